// The bench under load (docs/figures.md): not a test, a timed command.
//   node tests/browser/measure_load.mjs [path/to/tovrix] [minutes at 16x]
// Frames a stream gets a second at 1x and 16x, 32 pages on one server (what
// each reads and paints, /api/state's latency, the server's CPU), and the
// server's memory over a long session at 16x.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.argv[2] ?? path.join(here, '../../build-test/bin/tovrix');
const minutes = Number(process.argv[3] ?? 2);
const asJson = { 'Content-Type': 'application/json' };
const server = spawn(tovrix, ['serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => { out += d; const m = out.match(/http:\S+\//); if (m) resolve(m[0]); });
});
const post = (p, body) => fetch(base + 'api/' + p, { method: 'POST', headers: asJson, body: JSON.stringify(body) });
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The server's CPU time (s) and resident memory (MB), from /proc.
const cpu = () => { const f = readFileSync(`/proc/${server.pid}/stat`, 'utf8').split(') ')[1].split(' '); return (Number(f[11]) + Number(f[12])) / 100; };
const rss = () => Number(readFileSync(`/proc/${server.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) / 1024;
async function busy(seconds) { const c0 = cpu(); await sleep(seconds * 1000); return (cpu() - c0) / seconds; }

// Frames and bytes a stream gets over `seconds`.
const stream = (seconds) => new Promise((resolve) => {
  const req = http.get(base + 'api/events', { agent: false }, (res) => {
    let frames = 0, bytes = 0;
    res.on('data', (d) => { bytes += d.length; frames += String(d).split('event: frame\n').length - 1; });
    setTimeout(() => { req.destroy(); resolve({ frames: frames / seconds, kb: bytes / 1024 / seconds }); }, seconds * 1000);
  });
});

console.log(`memory at start: ${rss().toFixed(0)} MB`);
await post('play', { scenario: 'default_flight.json' });
for (const speed of [1, 16]) {
  await post('speed', { speed });
  const s = await stream(5);
  console.log(`${speed}x, one stream: ${s.frames.toFixed(1)} frames/s, ${s.kb.toFixed(0)} KB/s`);
}

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium' });
const context = await browser.newContext({ viewport: { width: 1024, height: 600 } });
const pages = await Promise.all(Array.from({ length: 32 }, () => context.newPage()));
await Promise.all(pages.map((p) => p.goto(base)));
await Promise.all(pages.map((p) => p.waitForFunction(() => window.bench.ready && window.bench.painted > 2, null, { timeout: 120000 })));
console.log(`memory with 32 pages: ${rss().toFixed(0)} MB`);
for (const speed of [1, 16]) {
  await post('speed', { speed });
  await sleep(1000);
  const before = await Promise.all(pages.map((p) => p.evaluate(() => ({ in: window.bench.framesIn, read: window.bench.framesRead, painted: window.bench.painted }))));
  const load = await busy(5);
  const after = await Promise.all(pages.map((p) => p.evaluate(() => ({ in: window.bench.framesIn, read: window.bench.framesRead, painted: window.bench.painted }))));
  const per = (k) => median(after.map((a, n) => (a[k] - before[n][k]) / 5));
  const waits = [];
  for (let n = 0; n < 20; n++) { const t = performance.now(); await (await fetch(base + 'api/state')).arrayBuffer(); waits.push(performance.now() - t); }
  console.log(`${speed}x, 32 pages: each gets ${per('in').toFixed(1)} frames/s, reads ${per('read').toFixed(1)}, paints ${per('painted').toFixed(1)} (medians); server CPU ${(load * 100).toFixed(0)} % of a core; /api/state median ${median(waits).toFixed(1)} ms, max ${Math.max(...waits).toFixed(1)} ms`);
}
await context.close();
await browser.close();

// A long session at 16x, the default flight played again and again.
const start = Date.now();
let played = 0;
while (Date.now() - start < minutes * 60000) {
  await post('play', { scenario: 'default_flight.json' });
  await post('speed', { speed: 16 });
  played++;
  while ((await (await fetch(base + 'api/state')).json()).script && Date.now() - start < minutes * 60000) await sleep(1000);
}
const log = await fetch(base + 'api/log');
console.log(`after ${minutes} min at 16x (${played} flights): memory ${rss().toFixed(0)} MB; /api/log ${log.status}`);
server.kill('SIGTERM');
