// The live bench in a real browser: `tovrix serve` on a free loopback port,
// the page in headless Chromium (the system's, through playwright-core),
// driven as a user would: clicks on the canvas, values typed into the inputs.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.env.TOVRIX ?? path.join(here, '../../build-test/bin/tovrix');
const executablePath = process.env.CHROMIUM ?? '/usr/bin/chromium';

let server, base, port, browser, page;

function startServer(...args) {
  return new Promise((resolve, reject) => {
    const child = spawn(tovrix, ['serve', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ child, base: m[0], port: Number(m[1]) });
    });
    child.on('exit', (code) => reject(new Error(`tovrix serve exited with ${code}: ${out}`)));
  });
}

before(async () => {
  ({ child: server, base, port } = await startServer());
  browser = await chromium.launch({ executablePath, args: ['--autoplay-policy=no-user-gesture-required'] });
  page = await browser.newPage({ viewport: { width: 1600, height: 900 }, deviceScaleFactor: 2 });
  page.on('pageerror', (e) => { throw e; });
  await page.goto(base);
  await page.waitForFunction(() => window.bench.ready && window.bench.painted > 2);
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
});

// A gauge's display and its place on the page, from what the page holds.
const gauge = (name) => page.evaluate((name) => {
  const { bench } = window;
  const g = bench.state.display.gauges.find((g) => g.gauge === name);
  const w = bench.panel.windows[bench.window];
  const r = document.getElementById('panel').getBoundingClientRect();
  return { ...g, left: r.left, top: r.top, scale: bench.scale, windowTop: w.top, gscale: g.scale };
}, name);

// The page point of a gauge's own pixel (its centre).
function at(g, x, y) {
  return { x: g.left + (g.x + (x + 0.5) * g.gscale[0]) * g.scale, y: g.top + (g.y - g.windowTop + (y + 0.5) * g.gscale[1]) * g.scale };
}

// The canvas pixels over a gauge's box, as painted now.
const pixels = (g, box) => page.evaluate(({ g, box }) => {
  const c = document.getElementById('panel');
  const k = window.bench.scale * window.devicePixelRatio;
  const x = Math.round((g.x + box.x * g.gscale[0]) * k), y = Math.round((g.y - g.windowTop + box.y * g.gscale[1]) * k);
  const d = c.getContext('2d').getImageData(x, y, Math.max(1, Math.round(box.w * g.gscale[0] * k)), Math.max(1, Math.round(box.h * g.gscale[1] * k))).data;
  return Array.from(d).join(',');
}, { g, box });

// Frames painted with every bitmap they use at hand.
async function settled(frames = 2) {
  await framesLater(frames);
  await page.waitForFunction(() => window.bench.loading === 0);
  await framesLater(1);
}

const heard = (file) => page.evaluate((file) => window.bench.heard.filter((h) => h.file.endsWith(file)).length, file);
const framesLater = (n) => page.evaluate((n) => {
  const until = window.bench.state.frame + n;
  return new Promise((resolve) => { const t = setInterval(() => { if (window.bench.paintedFrame >= until) { clearInterval(t); resolve(); } }, 10); });
}, n);

test('a click on a signs switch turns its icon on and plays the chime', async () => {
  let g = await gauge('TOVRIXSGN');
  const icon = () => g.items.find((i) => i.element === 1).bitmap;
  assert.equal(icon(), 4368, 'the left switch starts off');
  await settled();
  const before = await pixels(g, { x: 1, y: 3, w: 30, h: 45 });
  const p = at(g, 10, 20);
  await page.mouse.click(p.x, p.y);
  await page.waitForFunction(() => window.bench.heard.some((h) => h.file.endsWith('ZV4Signs.wav')));
  await settled();
  g = await gauge('TOVRIXSGN');
  assert.equal(icon(), 4369, 'the left switch shows on');
  assert.notEqual(await pixels(g, { x: 1, y: 3, w: 30, h: 45 }), before, 'the canvas shows the new icon');
  assert.equal(await heard('ZV4Signs.wav'), 1);
});

test('the window face lies under the gauges, dimmed at night', async () => {
  // Panel paint between the radio altimeter and the heading indicator's plate.
  const paint = () => page.evaluate(() => {
    const k = window.bench.scale * window.devicePixelRatio;
    return Array.from(document.getElementById('panel').getContext('2d').getImageData(Math.round(200 * k), Math.round(300 * k), 1, 1).data);
  });
  assert.equal((await page.request.get(`${base}api/face/0.png`)).headers()['content-type'], 'image/png');
  assert.equal((await page.request.get(`${base}api/face/99.png`)).status(), 404);
  await settled();
  const [r, g, b] = await paint();
  assert.ok(Math.abs(r - 74) <= 4 && Math.abs(g - 79) <= 4 && Math.abs(b - 84) <= 4, `the face's paint by day: ${r},${g},${b}`);
  await page.locator('#night').check();
  await settled();
  const [nr] = await paint();
  assert.ok(nr < r / 2, `the face dimmed at night: ${nr} after ${r}`);
  await page.locator('#night').uncheck();
  await settled();
});

test('the radio altitude moved down through the 500 ft band plays the callout once', async () => {
  const type = async (selector, value) => {
    const input = page.locator(selector);
    await input.fill(String(value));
    await input.dispatchEvent('change');
    await framesLater(3);
  };
  await type('input[data-token="556"]', -900);  // ft/min, descending
  for (const feet of [700, 560, 506, 500, 497, 470, 400, 503]) await type('input[data-token="614"]', feet);
  await framesLater(4);
  assert.equal(await heard('ZV4500.wav'), 1);
  const metres = await page.evaluate(() => window.bench.state.tokens['614']);
  assert.ok(Math.abs(metres - 503 * 0.3048) < 1e-9, `the page sends metres: ${metres}`);
});

test("the altitude alerter knob's clicks roll the drums", async () => {
  const drums = async () => (await gauge('TOVRIXALTALRT')).items.filter((i) => i.window).map((i) => i.y);
  const start = await drums();
  await settled();
  const alerter = await gauge('TOVRIXALTALRT');
  const windowBox = (() => { const i = alerter.items.find((i) => i.window); return { x: i.window.x, y: i.window.y, w: 40, h: 20 }; })();
  const before = await pixels(alerter, windowBox);
  const knob = await gauge('TOVRIXALTALRTKNB');
  const p = at(knob, 15, 15);
  // Up 100 ft a left click, down 100 a right one, never below 0: three down
  // bring three up back only if every click arrives, in order.
  for (let n = 0; n < 3; n++) await page.mouse.click(p.x, p.y);
  await settled(3);
  assert.notDeepEqual(await drums(), start, 'the hundreds drum rolled');
  assert.notEqual(await pixels(await gauge('TOVRIXALTALRT'), windowBox), before, 'the canvas shows it rolled');
  for (let n = 0; n < 3; n++) await page.mouse.click(p.x, p.y, { button: 'right' });
  // The drums roll back over a few frames once the third click is in: on a
  // busy machine the page may paint only every few frames.
  let back = await drums();
  for (let frames = 0; frames < 36 && JSON.stringify(back) !== JSON.stringify(start); frames += 3) {
    await framesLater(3);
    back = await drums();
  }
  assert.deepEqual(back, start, 'back at 0');
});

test('what was done on the page, saved as a scenario, replays to the same event log', async () => {
  await fetch(base + 'api/pause', { method: 'POST', body: '{"paused": true}' });
  const live = await (await fetch(base + 'api/log')).text();
  const recording = await (await fetch(base + 'api/recording')).text();
  await fetch(base + 'api/pause', { method: 'POST', body: '{"paused": false}' });
  const dir = mkdtempSync(path.join(os.tmpdir(), 'bench-'));
  writeFileSync(path.join(dir, 'recording.json'), recording);
  execFileSync(tovrix, ['run', path.join(dir, 'recording.json'), '--events', path.join(dir, 'events.jsonl')]);
  const replayed = readFileSync(path.join(dir, 'events.jsonl'), 'utf8');
  assert.ok(live.includes('ZV4Signs.wav') && live.includes('ZV4500.wav'));
  assert.ok(replayed.startsWith(live), 'the replay logs what the page did, in order, byte for byte');
  // Past the live log only the end of the run: the gauges removed, the modules unloaded.
  const rest = replayed.slice(live.length).trim().split('\n').map((l) => JSON.parse(l).event);
  assert.ok(rest.every((e) => ['stop', 'terminate', 'library'].includes(e)), rest.join(' '));
});

// Raw requests, so that no client tidies the path first.
function raw(pathname, headers = {}, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method: body ? 'POST' : 'GET', headers }, (res) => {
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve({ status: res.statusCode, body: data }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

test('the server refuses paths outside its folders, other host names and oversized requests', async () => {
  const outside = [
    '/../../../../etc/passwd',
    '/%2e%2e/%2e%2e/%2e%2e/etc/passwd',
    '/sound/../panels/panel.cfg',
    '/sound/%2e%2e/%2e%2e/%2e%2e/etc/passwd',
    '/sound/TOVRIX/..%2f..%2f..%2fetc%2fpasswd',
    '/api/bitmap/TOVRIX/..%2f4368.png',
    '/api/bitmap/OTHER/4368.png',
  ];
  for (const p of outside) {
    const res = await raw(p);
    assert.ok(res.status === 400 || res.status === 404, `${p}: ${res.status}`);
    assert.ok(!res.body.includes('root:') && !res.body.includes('[Window'), `${p} leaked a file`);
  }
  assert.equal((await raw('/sound/TOVRIX/ZV4Signs.wav')).status, 200, 'a sound in its folder is served');
  assert.equal((await raw('/', { Host: 'bench.example:80' })).status, 403);
  // Refused with 413, or the connection closed before all of it was sent.
  const big = await raw('/api/set', { 'Content-Type': 'application/json' }, 'x'.repeat(100000)).catch((e) => ({ status: e.code }));
  assert.ok([413, 'ECONNRESET', 'EPIPE'].includes(big.status), `an oversized body: ${big.status}`);
  const bad = await raw('/api/click', { 'Content-Type': 'application/json' }, '{"gauge": "TOVRIXSGN", "x": "left", "y": 1}');
  assert.equal(bad.status, 400);
  assert.match(JSON.parse(bad.body).error, /x/);
});

test('the server listens on loopback only by default', async () => {
  const others = Object.values(os.networkInterfaces()).flat().filter((a) => !a.internal && a.family === 'IPv4');
  for (const a of others) {
    const refused = await new Promise((resolve) => {
      const s = net.connect({ host: a.address, port }, () => { s.destroy(); resolve(false); });
      s.on('error', () => resolve(true));
    });
    assert.ok(refused, `reachable at ${a.address}`);
  }
  const loopbackOnly = execFileSync('ss', ['-ltnH', `sport = :${port}`], { encoding: 'utf8' }).trim().split('\n');
  assert.ok(loopbackOnly.length >= 1 && loopbackOnly.every((l) => l.includes('127.0.0.1:')), loopbackOnly.join('\n'));
});

test('a scenario given to serve is flown live as tovrix run flies it', async () => {
  const fixture = path.join(here, 'live_scenario.json');
  const live = await startServer('--scenario', fixture);
  try {
    const api = (p) => fetch(live.base + 'api/' + p);
    while ((await (await api('state')).json()).script) await new Promise((r) => setTimeout(r, 50));
    await fetch(live.base + 'api/pause', { method: 'POST', body: '{"paused": true}' });
    const log = await (await api('log')).text();
    const { gauges } = JSON.parse(await (await api('recording')).text());
    // The same scenario, its gauges placed as the panel file places them.
    const dir = mkdtempSync(path.join(os.tmpdir(), 'bench-'));
    const scenario = { ...JSON.parse(readFileSync(fixture, 'utf8')), gauges };
    writeFileSync(path.join(dir, 'flight.json'), JSON.stringify(scenario));
    const run = execFileSync(tovrix, ['run', path.join(dir, 'flight.json'), '--events', '-'], { encoding: 'utf8' });
    const frameOf = (line) => JSON.parse(line).frame;
    const flown = log.trim().split('\n').filter((l) => frameOf(l) <= 25);
    assert.ok(log.includes('"mark"') && log.includes('ZV4Signs.wav'));
    assert.deepEqual(flown, run.trim().split('\n').slice(0, flown.length));
  } finally {
    live.child.kill('SIGTERM');
  }
});
