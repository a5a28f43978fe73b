// The bench's budgets, measured (docs/serve.md): not a test, a timed command.
//   node tests/browser/measure.mjs [path/to/tovrix]
// Paints of the full main panel at 1x and 2x (device pixels), the time from a
// click on the radio altimeter's SET knob to the page painting the turned
// bug, the server's frame cost against the session's own step, and the
// default flight played at 16x and seeked across.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.argv[2] ?? path.join(here, '../../build-test/bin/tovrix');
const asJson = { 'Content-Type': 'application/json' };
const server = spawn(tovrix, ['serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => { out += d; const m = out.match(/http:\S+\//); if (m) resolve(m[0]); });
});
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium' });
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

for (const dpr of [1, 2]) {
  const page = await browser.newPage({ viewport: { width: 2500, height: 900 }, deviceScaleFactor: dpr });
  await page.goto(base);
  await page.selectOption('#zoom', '1');
  await page.check('#night');
  await page.waitForFunction(() => window.bench.painted > 60);
  await page.evaluate(() => { window.bench.paintMs.length = 0; });
  // Repaint as fast as the browser shows frames for two seconds.
  const fps = await page.evaluate(() => new Promise((resolve) => {
    let n = 0; const t0 = performance.now();
    const loop = () => { window.bench.state && (n++, requestAnimationFrame(loop)); if (performance.now() - t0 > 2000) resolve(n / ((performance.now() - t0) / 1000)); };
    const tick = () => { if (performance.now() - t0 < 2000) { window.requestPaint?.(); requestAnimationFrame(tick); } };
    requestAnimationFrame(loop); tick();
  }));
  const ms = await page.evaluate(() => window.bench.paintMs);
  console.log(`paint, full main panel at night, ${dpr}x: median ${median(ms).toFixed(2)} ms, max ${Math.max(...ms).toFixed(2)} ms over ${ms.length} paints; ${fps.toFixed(0)} animation frames/s`);
  await page.close();
}

const page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
await page.goto(base);
await page.waitForFunction(() => window.bench.painted > 5);
const waits = [];
for (let n = 0; n < 20; n++) {
  const p = await page.evaluate(() => {
    const { bench } = window;
    const gi = bench.state.display.gauges.findIndex((g) => g.gauge === 'TOVRIXRADALT');
    const g = bench.state.display.gauges[gi];
    const r = document.getElementById('panel').getBoundingClientRect();
    bench.measureFrom = JSON.stringify(g.items.map((i) => i.angle));
    return { x: r.left + (g.x + 240 * g.scale[0]) * bench.scale, y: r.top + (g.y + 220 * g.scale[1]) * bench.scale };
  });
  const t0 = await page.evaluate(() => performance.now());
  await page.mouse.click(p.x, p.y);
  const t1 = await page.evaluate(() => new Promise((resolve) => {
    const check = () => {
      const g = window.bench.state.display.gauges.find((g) => g.gauge === 'TOVRIXRADALT');
      if (JSON.stringify(g.items.map((i) => i.angle)) !== window.bench.measureFrom && window.bench.paintedFrame === window.bench.state.frame) resolve(performance.now());
      else requestAnimationFrame(check);
    };
    check();
  }));
  waits.push(t1 - t0);
}
console.log(`click on the SET knob to the bug painted turned: median ${median(waits).toFixed(1)} ms, max ${Math.max(...waits).toFixed(1)} ms (20 clicks, frames at 18 Hz)`);
const stats = await (await fetch(base + 'api/stats')).json();
console.log(`server, per frame over ${stats.frames} frames: session step ${stats.step_us.toFixed(1)} us, all of the bench's frame ${stats.frame_us.toFixed(1)} us`);

// The default flight at 16x: frames flown a second, what the server spends
// on a frame then; and a seek across it, to its last mark.
const post = (p, body) => fetch(base + 'api/' + p, { method: 'POST', headers: asJson, body: JSON.stringify(body) });
const frame = async () => (await (await fetch(base + 'api/state')).json()).frame;
await post('speed', { speed: 16 });
await post('play', { scenario: 'default_flight.json' });
const f0 = await frame(), s0 = await (await fetch(base + 'api/stats')).json(), t0 = performance.now();
await new Promise((r) => setTimeout(r, 3000));
const f1 = await frame(), s1 = await (await fetch(base + 'api/stats')).json(), t1 = performance.now();
const perFrame = (s1.frame_us * s1.frames - s0.frame_us * s0.frames) / (s1.frames - s0.frames);
console.log(`16x: ${((f1 - f0) / ((t1 - t0) / 1000)).toFixed(0)} frames/s, the server's frame ${perFrame.toFixed(0)} us`);
const marks = (await (await fetch(base + 'api/playback')).json()).marks;
const t2 = performance.now();
await post('seek', { mark: marks.length - 1 });
console.log(`seek from frame ${f1} to ${marks.at(-1).frame}: ${(performance.now() - t2).toFixed(0)} ms`);
await browser.close();
server.kill('SIGTERM');
