// Feed to pixel (docs/figures.md): not a test, a timed command.
//   node tests/browser/measure_feed.mjs [path/to/tovrix] [datagrams]
// A stand-in for the simulator's link sends a datagram every panel frame
// (18 a second, the VSI's vertical speed changed in each) to `tovrix serve
// --feed`; a gauge screen in headless Chromium notes, at each paint, the
// simulator's latest frame it shows. For each datagram: from its sending (on
// loopback, its arrival) to the first paint showing it or a later one.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { linkSender } from './link_sender.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.argv[2] ?? path.join(here, '../../build-test/bin/tovrix');
const count = Number(process.argv[3] ?? 360);
const server = spawn(tovrix, ['serve', '--port', '0', '--feed', 'udp:0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const { base, port } = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const page = out.match(/http:\S+\//), udp = out.match(/listening on udp:127\.0\.0\.1:(\d+)/);
    if (page && udp) resolve({ base: page[0], port: Number(udp[1]) });
  });
});
const feed = (await (await fetch(`${base}api/panel`)).json()).feed;
const sender = await linkSender(port, feed);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium' });
const page = await browser.newPage({ viewport: { width: 800, height: 800 } });
await page.goto(`${base}gauge/TOVRIXVSI`);
await page.waitForFunction(() => window.screenView.ready && window.screenView.painted > 0);

// A second to settle, then the datagrams measured.
for (let n = 0; n < 18; n++) { sender.set({ 65: n }); await sender.frame(); await new Promise((r) => setTimeout(r, 1000 / 18)); }
const first = sender.sent.length;
for (let n = 0; n < count; n++) {
  sender.set({ 65: 100 * Math.sin(n / 9), 556: n });
  await sender.frame();
  await new Promise((r) => setTimeout(r, 1000 / 18));
}
await new Promise((r) => setTimeout(r, 500));
const paints = await page.evaluate(() => window.screenView.feedPaints);
const waits = [];
for (const [frame, at] of sender.sent.slice(first)) {
  const shown = paints.find((p) => p.frame !== null && p.frame >= frame && p.at >= at);
  if (shown) waits.push(shown.at - at);
}
const sorted = waits.sort((a, b) => a - b);
const q = (f) => sorted[Math.min(sorted.length - 1, Math.floor(f * sorted.length))];
console.log(`feed to pixel, ${sorted.length} of ${count} datagrams painted: median ${q(0.5).toFixed(1)} ms, p95 ${q(0.95).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`);
sender.close();
await browser.close();
server.kill('SIGTERM');
