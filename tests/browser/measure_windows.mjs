// The bench's frame against the windows it draws (docs/figures.md): not a
// test, a timed command.
//   node tests/browser/measure_windows.mjs [path/to/tovrix] [panel file]
// The server's frame at 1x with one stream of the main window, what a frame
// message holds then, and at 16x with 31 such streams the frames a stream
// gets a second and the server's frame; every gauge of the panel is flown.
import { spawn } from 'node:child_process';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.argv[2] ?? path.join(here, '../../build-test/bin/tovrix');
const panel = process.argv[3];
const server = spawn(tovrix, ['serve', '--port', '0', ...(panel ? ['--panel', panel] : [])], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => { out += d; const m = out.match(/http:\S+\//); if (m) resolve(m[0]); });
});
const port = new URL(base).port;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const stats = async () => (await fetch(base + 'api/stats')).json();
// The mean of a stat over the frames between two readings.
const between = (a, b, key) => (b[key] * b.frames - a[key] * a.frames) / (b.frames - a.frames);
// A stream of the main window (none named): `frames` counts its frames, `bytes` the last one's.
function stream() {
  const s = { frames: 0, bytes: 0 };
  let text = '';
  s.req = http.get({ host: '127.0.0.1', port, path: '/api/events', agent: false }, (res) => res.on('data', (d) => {
    text += d;
    let end;
    while ((end = text.indexOf('\n\n')) >= 0) {
      if (text.startsWith('event: frame\n')) { s.frames++; s.bytes = end; }
      text = text.slice(end + 2);
    }
  }));
  return s;
}

const gauges = (await (await fetch(base + 'api/panel')).json()).gauges.length;
const one = stream();
await sleep(2000);
const a = await stats();
await sleep(3000);
const b = await stats();
console.log(`${gauges} gauges flown; 1x, one stream of the main window: session step ${between(a, b, 'step_us').toFixed(0)} us, the bench's frame ${between(a, b, 'frame_us').toFixed(0)} us, a frame message ${(one.bytes / 1000).toFixed(0)} kB`);
const streams = [one, ...Array.from({ length: 30 }, stream)];
await fetch(base + 'api/speed', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"speed": 16}' });
await sleep(1000);
const c = await stats(), f0 = one.frames;
await sleep(3000);
const d = await stats();
console.log(`16x, 31 streams: ${((one.frames - f0) / 3).toFixed(0)} frames a second to a stream, the bench's frame ${between(c, d, 'frame_us').toFixed(0)} us`);
for (const s of streams) s.req.destroy();
server.kill('SIGTERM');
process.exit(0);
