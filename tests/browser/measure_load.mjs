// The bench under load (docs/figures.md): not a test, a timed command.
//   node tests/browser/measure_load.mjs [path/to/tovrix] [minutes at 16x]
// Frames and bytes a stream gets a second at 1x and 16x, 32 pages on one
// server (what each reads and paints, /api/state's latency, the server's
// CPU), and one long session at 16x (3.75 minutes: an hour of flight): the
// server's memory and CPU over it, and its recording replayed by tovrix run
// to the same event log.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.argv[2] ?? path.join(here, '../../build-test/bin/tovrix');
const minutes = Number(process.argv[3] ?? 3.75);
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

// Frames (in full or changes only) and bytes a stream gets over `seconds`,
// after its first second (its first frame is in full).
const stream = (seconds) => new Promise((resolve) => {
  const req = http.get(base + 'api/events', { agent: false }, (res) => {
    let frames = 0, bytes = 0, counting = false;
    setTimeout(() => { counting = true; }, 1000);
    res.on('data', (d) => {
      if (!counting) return;
      bytes += d.length;
      frames += String(d).split(/event: (?:frame|delta)\n/).length - 1;
    });
    setTimeout(() => { req.destroy(); resolve({ frames: frames / seconds, kb: bytes / 1024 / seconds }); }, (seconds + 1) * 1000);
  });
});

console.log(`memory at start: ${rss().toFixed(0)} MB`);
await post('play', { scenario: 'default_flight.json' });
for (const speed of [1, 16]) {
  await post('speed', { speed });
  const s = await stream(5);
  console.log(`${speed}x, one stream: ${s.frames.toFixed(1)} frames/s, ${s.kb.toFixed(1)} KB/s, ${(s.kb / s.frames).toFixed(2)} KB a frame`);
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
  const counts = () => Promise.all(pages.map((p) => p.evaluate(() => ({ in: window.bench.framesIn, read: window.bench.framesRead, painted: window.bench.painted, full: window.benchFrames.full, resyncs: window.benchFrames.resyncs }))));
  const before = await counts();
  const load = await busy(5);
  const after = await counts();
  const per = (k) => median(after.map((a, n) => (a[k] - before[n][k]) / 5));
  const waits = [];
  for (let n = 0; n < 20; n++) { const t = performance.now(); await (await fetch(base + 'api/state')).arrayBuffer(); waits.push(performance.now() - t); }
  const sum = (k) => after.reduce((n, a, i) => n + a[k] - before[i][k], 0);
  console.log(`${speed}x, 32 pages: ${sum('resyncs')} resyncs asked, ${(sum('full') / 32).toFixed(1)} full frames a page in 5 s`);
  console.log(`${speed}x, 32 pages: each gets ${per('in').toFixed(1)} frames/s, reads ${per('read').toFixed(1)}, paints ${per('painted').toFixed(1)} (medians); server CPU ${(load * 100).toFixed(0)} % of a core; /api/state median ${median(waits).toFixed(1)} ms, max ${Math.max(...waits).toFixed(1)} ms`);
}
await context.close();
await browser.close();

// One session at 16x for `minutes` (3.75: an hour of flight): the default
// flight, then the session flying on, a signs switch clicked every 5 s.
await post('play', { scenario: 'default_flight.json' });
await post('speed', { speed: 16 });
const start = Date.now();
const c0 = cpu();
let peak = 0;
while (Date.now() - start < minutes * 60000) {
  await post('click', { gauge: 'TOVRIXSGN', x: 10, y: 20, button: 'left' });
  await sleep(5000);
  peak = Math.max(peak, rss());
}
const load = (cpu() - c0) / ((Date.now() - start) / 1000);
await post('pause', { paused: true });
const state = await (await fetch(base + 'api/state')).json();
const rate = (await (await fetch(base + 'api/playback')).json()).rate_hz;
const log = await fetch(base + 'api/log');
const recording = await fetch(base + 'api/recording');
console.log(`after ${minutes} min at 16x (${(state.frame / rate / 60).toFixed(1)} min of flight, ${state.frame} frames): memory ${rss().toFixed(0)} MB (at most ${peak.toFixed(0)}); server CPU ${(load * 100).toFixed(0)} % of a core; /api/log ${log.status}, /api/recording ${recording.status}`);
if (log.ok && recording.ok) {
  const live = await log.text();
  const dir = mkdtempSync(path.join(os.tmpdir(), 'bench-hour-'));
  writeFileSync(path.join(dir, 'recording.json'), await recording.text());
  execFileSync(tovrix, ['run', path.join(dir, 'recording.json'), '--events', path.join(dir, 'events.jsonl')]);
  const replayed = readFileSync(path.join(dir, 'events.jsonl'), 'utf8');
  const recorded = readFileSync(path.join(dir, 'recording.json')).length;
  // Past the live log only the end of the run: the gauges removed, the modules unloaded.
  const rest = replayed.slice(live.length).trim().split('\n').map((l) => JSON.parse(l).event);
  const same = replayed.startsWith(live) && rest.every((e) => ['stop', 'terminate', 'library'].includes(e));
  console.log(`the recording (${(recorded / 1024).toFixed(0)} KB) replayed by tovrix run: ${same ? 'the same event log' : 'A DIFFERENT EVENT LOG'} (${(live.length / 1048576).toFixed(1)} MB, ${live.split('\n').length - 1} lines)`);
}
server.kill('SIGTERM');
