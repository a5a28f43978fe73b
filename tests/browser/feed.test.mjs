// The bench in feed mode in a real browser: `tovrix serve --feed udp:0` on
// free loopback ports, a stand-in for the simulator's link sending
// datagrams (link_sender.mjs), and the pages in headless Chromium: a gauge
// screen shows the value fed and says when the feed goes stale; the full
// bench leaves the inputs to the feed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { linkSender } from './link_sender.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.env.TOVRIX ?? path.join(here, '../../build-test/bin/tovrix');
const executablePath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const asJson = { 'Content-Type': 'application/json' };
const fpmToToken65 = (fpm) => (fpm * 0.3048 / 60) * 256;  // m/s x 256

let server, base, feedPort, browser, sender, feed;

// The bench in feed mode: its page's address and the feed's port, as it prints them.
function startFeedServer(...args) {
  return new Promise((resolve, reject) => {
    const child = spawn(tovrix, ['serve', '--port', '0', '--feed', 'udp:0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const page = out.match(/serving the bench at http:\/\/[^\s]+:(\d+)\//);
      const udp = out.match(/listening on udp:127\.0\.0\.1:(\d+)/);
      if (page && udp) resolve({ child, base: `http://127.0.0.1:${page[1]}/`, feedPort: Number(udp[1]) });
    });
    child.on('exit', (code) => reject(new Error(`tovrix serve exited with ${code}: ${out}`)));
  });
}

before(async () => {
  ({ child: server, base, feedPort } = await startFeedServer());
  feed = (await (await fetch(`${base}api/panel`)).json()).feed;
  sender = await linkSender(feedPort, feed);
  browser = await chromium.launch({ executablePath, args: ['--autoplay-policy=no-user-gesture-required'] });
});

after(async () => {
  sender?.close();
  await browser?.close();
  server?.kill('SIGTERM');
});

// The VSI needle's angle on the screen, once it stands (it turns a step a frame).
async function standingNeedle(page) {
  let last = null;
  for (;;) {
    const now = await page.evaluate(() => new Promise((resolve) => {
      const v = window.screenView, from = v.painted;
      const t = setInterval(() => {
        if (v.painted < from + 3) return;
        clearInterval(t);
        resolve(v.state.display.gauges.find((g) => g.gauge === 'TOVRIXVSI').items.find((i) => i.kind === 1).angle);
      }, 10);
    }));
    if (now === last) return now;
    last = now;
  }
}

test('a gauge screen shows the value fed, and a stopped feed as stale', async () => {
  const page = await browser.newPage({ viewport: { width: 600, height: 600 } });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(`${base}gauge/TOVRIXVSI`);
  await page.waitForFunction(() => window.screenView.ready && window.screenView.painted > 0);
  assert.equal(await page.evaluate(() => window.screenView.feed.state), 'waiting');
  assert.match(await page.locator('#feed').textContent(), /waiting/);

  const aim = async (fpm) => {
    sender.set({ 65: fpmToToken65(fpm), 556: fpm / 60 });
    await page.waitForFunction((v) => Math.abs(window.screenView.state.tokens['65'] - v) < 1e-9, fpmToToken65(fpm));
    return standingNeedle(page);
  };
  sender.start();
  const up = await aim(2000);
  assert.equal(await page.evaluate(() => window.screenView.feed.state), 'live');
  assert.match(await page.locator('#feed').textContent(), /feed live/);
  const down = await aim(-2000);
  assert.ok(Math.abs(up - down) > 60, `the needle follows the feed: ${up} climbing, ${down} sinking`);

  sender.stop();
  await page.waitForFunction(() => window.screenView.feed.state === 'stale', null, { timeout: 5000 });
  assert.match(await page.locator('#feed').textContent(), /stale/);
  await page.close();
});

test('the full bench leaves the inputs to the feed; its clicks still work', async () => {
  sender.start();
  const page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(base);
  await page.waitForFunction(() => window.bench.ready && window.bench.feed?.state === 'live');
  for (const id of ['#scenario', '#speed', '#seek', '#pause', '#fly', 'input[data-token="65"]'])
    assert.ok(await page.locator(id).isDisabled(), `${id} is the feed's`);
  assert.match(await page.locator('#feed').textContent(), /feed live from udp:127\.0\.0\.1:\d+; \d+ datagrams/);
  assert.equal(await page.locator('#mute').textContent(), 'unmute', 'the simulator plays the sounds');

  for (const [what, body] of [['set', { tokens: { 614: 100 } }], ['play', { scenario: null }], ['speed', { speed: 2 }], ['pause', { paused: true }]]) {
    const res = await page.request.post(`${base}api/${what}`, { headers: asJson, data: body });
    assert.equal(res.status(), 409, what);
    assert.match((await res.json()).error, /the feed drives the inputs/);
  }
  const click = await page.request.post(`${base}api/click`, { headers: asJson, data: { gauge: 'TOVRIXSGN', x: 10, y: 20, button: 'left' } });
  assert.equal(click.status(), 200, 'the gauges are the bench\'s own');

  // A datagram the link's format refuses is dropped and counted.
  const dropped = await page.evaluate(() => window.bench.feed.dropped);
  await sender.raw(Buffer.from('TVXL'));
  await page.waitForFunction((n) => window.bench.feed.dropped === n + 1, dropped);

  // Datagrams lost: a gap, until the next full frame.
  sender.stop();
  sender.lose(3);
  await sender.frame(false);
  await page.waitForFunction(() => window.bench.feed.state === 'gap');
  assert.match(await page.locator('#feed').textContent(), /gap seen.*1 gaps \(3 lost\)/);
  await sender.frame(true);
  await page.waitForFunction(() => window.bench.feed.state === 'live');
  await page.close();
});

test('a window screen says how the feed goes in its corner', async () => {
  sender.start();
  const page = await browser.newPage({ viewport: { width: 800, height: 400 } });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(`${base}window/0`);
  await page.waitForFunction(() => window.screenView.feed?.state === 'live');
  assert.equal(await page.locator('#feed').textContent(), 'feed live');
  assert.equal(await page.evaluate(() => window.screenView.sound), false, 'no sound unless asked');
  sender.stop();
  await page.close();
});
