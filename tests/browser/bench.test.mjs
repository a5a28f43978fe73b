// The live bench in a real browser: `tovrix serve` on a free loopback port,
// the page in headless Chromium (the system's, through playwright-core),
// driven as a user would: clicks on the canvas, values typed into the inputs.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { applyPatch } from '../../bench/web/events.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const tovrix = process.env.TOVRIX ?? path.join(here, '../../build-test/bin/tovrix');
const executablePath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const asJson = { 'Content-Type': 'application/json' };

let server, base, port, browser, page;

// The bench on a free port; `base` on loopback, `printed` the address it printed.
function startServer(...args) {
  return new Promise((resolve, reject) => {
    const child = spawn(tovrix, ['serve', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/[^\s]+:(\d+)\/\S*/);
      if (m) resolve({ child, base: `http://127.0.0.1:${m[1]}/`, port: Number(m[1]), printed: m[0] });
    });
    child.on('exit', (code) => reject(new Error(`tovrix serve exited with ${code}: ${out}`)));
  });
}

// Until the child has exited: its exit code.
const exited = (child) => new Promise((resolve) => {
  if (child.exitCode !== null) resolve(child.exitCode);
  else child.on('exit', (code) => resolve(code));
});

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

test("the stand-ins for the aircraft's own instruments are painted as render draws them, dimmed at night with the lights off", async () => {
  // The captain's attitude indicator (standin00 at 210, 20, 180 wide): sky
  // above the middle, ground below; the clock's face (standin03) beside it.
  const at = (x, y) => page.evaluate(({ x, y }) => {
    const k = window.bench.scale * window.devicePixelRatio;
    return Array.from(document.getElementById('panel').getContext('2d').getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data);
  }, { x, y });
  const near = ([r, g, b], rgb, what) => {
    const want = [rgb >> 16, (rgb >> 8) & 255, rgb & 255];
    assert.ok([r, g, b].every((v, n) => Math.abs(v - want[n]) <= 4), `${what}: ${r},${g},${b}`);
  };
  const shapes = await page.evaluate(() => window.bench.state.display.shapes.length);
  assert.ok(shapes > 100, `the display list carries the stand-ins: ${shapes} shapes`);
  await settled();
  near(await at(300, 45), 0x3f7fbf, 'the attitude indicator\'s sky');
  near(await at(300, 150), 0x7a5632, 'its ground');
  near(await at(85, 445), 0x34414f, 'the clock\'s face');
  await page.locator('#night').check();
  await settled();
  const [r] = await at(300, 45);
  assert.ok(r < 0x3f / 2, `the sky dimmed at night with the panel's lights off: ${r}`);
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
  await page.evaluate(() => window.bench.answered());
  await settled(3);
  assert.notDeepEqual(await drums(), start, 'the hundreds drum rolled');
  assert.notEqual(await pixels(await gauge('TOVRIXALTALRT'), windowBox), before, 'the canvas shows it rolled');
  for (let n = 0; n < 3; n++) await page.mouse.click(p.x, p.y, { button: 'right' });
  await page.evaluate(() => window.bench.answered());
  // The drums roll back over a few frames once the third click is in: on a
  // busy machine the page may paint only every few frames.
  let back = await drums();
  for (let frames = 0; frames < 36 && JSON.stringify(back) !== JSON.stringify(start); frames += 3) {
    await framesLater(3);
    back = await drums();
  }
  assert.deepEqual(back, start, 'back at 0');
});

test("the wheel and the arrow keys turn the altitude alerter's knob", async () => {
  const drums = async () => JSON.stringify((await gauge('TOVRIXALTALRT')).items.filter((i) => i.window).map((i) => i.y));
  const start = await drums();
  const knob = await gauge('TOVRIXALTALRTKNB');
  const p = at(knob, 15, 15);
  await page.mouse.move(p.x, p.y);
  // Once the clicks are in, the drums roll over a few frames.
  const rolled = async (back) => {
    await page.evaluate(() => window.bench.answered());
    for (let frames = 0; frames < 36 && (await drums() === start) !== back; frames += 3) await framesLater(3);
    assert.equal(await drums() === start, back, back ? 'back where it was' : 'turned');
  };
  await page.mouse.wheel(0, -100);
  await rolled(false);
  await page.mouse.wheel(0, 100);
  await rolled(true);
  await page.focus('#panel');
  await page.keyboard.press('ArrowUp');
  await rolled(false);
  await page.keyboard.press('ArrowDown');
  await rolled(true);
});

test('at fit zoom click-area labels show only where they fit, clear of each other, and on the area pointed at', async () => {
  await page.check('#areas');
  try {
    await page.selectOption('#zoom', 'fit');
    await settled();
    await page.mouse.move(0, 0);
    await settled();
    const labels = await page.evaluate(() => window.bench.areaLabels);
    assert.ok(labels.shown.every((l) => !l.on), 'nothing pointed at');
    assert.ok(labels.shown.length > 0 && labels.hidden.length > 0, `${labels.shown.length} shown, ${labels.hidden.length} hidden`);
    const meets = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    const within = (l, a) => l.x >= a.x - 0.01 && l.y >= a.y - 0.01 && l.x + l.w <= a.x + a.w + 0.01 && l.y + l.h <= a.y + a.h + 0.01;
    labels.shown.forEach((l, n) => {
      assert.ok(within(l.label, l.area), `${l.gauge} area ${l.index}: its label inside it`);
      for (const k of labels.shown.slice(n + 1)) assert.ok(!meets(l.label, k.label), `${l.gauge} ${l.index} and ${k.gauge} ${k.index} apart`);
    });
    // Pointed at, an area without a label shows its own, on top.
    const r = await page.evaluate(() => { const b = document.getElementById('panel').getBoundingClientRect(); return { x: b.left, y: b.top }; });
    const h = labels.hidden[0];
    const point = { x: r.x + h.area.x + h.area.w / 2, y: r.y + h.area.y + h.area.h / 2 };
    await page.mouse.move(point.x, point.y);
    await page.waitForFunction(() => window.bench.areaLabels.shown.some((l) => l.on));
    const on = await page.evaluate(() => window.bench.areaLabels.shown.find((l) => l.on));
    assert.ok(within({ x: point.x - r.x, y: point.y - r.y, w: 0, h: 0 }, on.area), 'the label of the area under the pointer');
  } finally {
    await page.mouse.move(0, 0);
    await page.uncheck('#areas');
  }
});

test('Tab and Shift-Tab move a visible focus from click area to click area; Enter clicks it, Shift-Enter right-clicks', async () => {
  const focused = () => page.evaluate(() => window.bench.focused);
  const areas = await page.evaluate(() => {
    const b = window.bench;
    return b.state.display.gauges.flatMap((g, n) => (b.panel.gauges[n]?.window === b.window ? b.panel.gauges[n].areas.map((_, index) => ({ gauge: g.gauge, index })) : []));
  });
  await page.focus('#panel');
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(), areas[0]);
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(), areas[1]);
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await focused(), areas[0]);
  // The focus is drawn: with the session paused, the pixels around the
  // area differ with it and without.
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": true}' });
  const g = await gauge(areas[0].gauge);
  const a = await page.evaluate((f) => window.bench.panel.gauges.find((g) => g.gauge === f.gauge).areas[f.index], areas[0]);
  const ring = async () => {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return pixels(g, { x: a.x - 3, y: a.y - 3, w: a.w + 6, h: a.h + 6 });
  };
  const withRing = await ring();
  await page.evaluate(() => document.getElementById('panel').blur());
  assert.notEqual(await ring(), withRing, 'the focused area is outlined');
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": false}' });
  await page.focus('#panel');
  await page.keyboard.press('Tab');
  // On to the signs switch's first area; Enter turns it on, and it chimes.
  const signs = areas.findIndex((a) => a.gauge === 'TOVRIXSGN');
  for (let n = 0; n < signs; n++) await page.keyboard.press('Tab');
  assert.deepEqual(await focused(), areas[signs]);
  const icon = async () => (await gauge('TOVRIXSGN')).items.find((i) => i.element === 1).bitmap;
  const before = await icon();
  const chimes = await heard('ZV4Signs.wav');
  await page.keyboard.press('Enter');
  await page.evaluate(() => window.bench.answered());
  await page.waitForFunction((b) => window.bench.state.display.gauges.find((g) => g.gauge === 'TOVRIXSGN').items.find((i) => i.element === 1).bitmap !== b, before);
  await page.keyboard.press(' ');
  await page.evaluate(() => window.bench.answered());
  await page.waitForFunction((b) => window.bench.state.display.gauges.find((g) => g.gauge === 'TOVRIXSGN').items.find((i) => i.element === 1).bitmap === b, before);
  assert.ok(await heard('ZV4Signs.wav') > chimes);
  // Shift-Enter on the altitude alerter's knob is its right click.
  const knob = areas.findIndex((a) => a.gauge === 'TOVRIXALTALRTKNB');
  await page.evaluate(() => document.getElementById('panel').blur());
  await page.focus('#panel');
  for (let n = 0; n <= knob; n++) await page.keyboard.press('Tab');
  assert.deepEqual(await focused(), areas[knob]);
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.press('Enter');
  await page.evaluate(() => window.bench.answered());
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": true}' });
  const steps = JSON.parse(await (await fetch(base + 'api/recording')).text()).steps;
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": false}' });
  const clicks = steps.filter((s) => s.click).map((s) => s.click).slice(-2);
  assert.deepEqual(clicks.map((c) => [c.gauge, c.button]), [['TOVRIXALTALRTKNB', 'right'], ['TOVRIXALTALRTKNB', 'left']]);
  // From the last area Tab leaves the panel for the page's next control.
  await page.evaluate(() => document.getElementById('panel').blur());
  assert.equal(await focused(), null);
  await page.focus('#panel');
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await focused(), areas.at(-1));
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'panel');
  assert.equal(await focused(), null);
});

test('what was done on the page, saved as a scenario, replays to the same event log', async () => {
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": true}' });
  const live = await (await fetch(base + 'api/log')).text();
  const recording = await (await fetch(base + 'api/recording')).text();
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": false}' });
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
function raw(pathname, headers = {}, body, method = body === undefined ? 'GET' : 'POST') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method, headers, agent: false }, (res) => {
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve({ status: res.statusCode, body: data, headers: res.headers }));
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

test('writes from other pages, bodies not JSON, too deep or too large (chunked too) are refused, and the server stays up', async () => {
  const json = { 'Content-Type': 'application/json' };
  const deep = '['.repeat(30000);
  const cases = [
    { name: 'another site\'s page', path: '/api/pause', headers: { ...json, Origin: 'http://other.example' }, body: '{"paused": false}', status: 403 },
    { name: 'a name of its own for this server', path: '/api/mark', headers: { ...json, Origin: 'http://127.0.0.1:1' }, body: '"x"', status: 403 },
    { name: 'a form post', path: '/api/mark', headers: { 'Content-Type': 'text/plain' }, body: '"x"', status: 415 },
    { name: 'no content type', path: '/api/step', headers: {}, body: '{}', status: 415 },
    { name: 'the page\'s own origin', path: '/api/pause', headers: { ...json, Origin: `http://127.0.0.1:${port}` }, body: '{"paused": false}', status: 200 },
    { name: 'nested deep, under the size cap', path: '/api/mark', headers: json, body: deep, status: 400, error: /nested/ },
    { name: 'a scenario nested deep', path: '/api/play', headers: json, body: JSON.stringify({ name: 'deep.json', text: deep }), status: 400, error: /deep.json: nested/ },
    { name: 'a name that is not a string', path: '/api/play', headers: json, body: '{"name": 5, "text": "{}"}', status: 400, error: /expected/ },
    { name: 'a speed the page does not offer', path: '/api/speed', headers: json, body: '{"speed": 3}', status: 400, error: /0\.25, 0\.5/ },
    { name: 'chunked, past the cap', path: '/api/mark', headers: { ...json, 'Transfer-Encoding': 'chunked' }, body: JSON.stringify('x'.repeat(900000)), status: 413 },
  ];
  for (const c of cases) {
    const res = await raw(c.path, c.headers, c.body).catch((e) => ({ status: e.code }));
    // Past the cap the connection may close before all of it is sent.
    const ok = c.status === 413 ? [413, 'ECONNRESET', 'EPIPE'].includes(res.status) : res.status === c.status;
    assert.ok(ok, `${c.name}: ${res.status} ${res.body}`);
    if (c.error) assert.match(JSON.parse(res.body).error, c.error, c.name);
    if (res.body && res.status >= 400) assert.equal(res.body.trim().split('\n').length, 1, `${c.name}: one line`);
  }
  const preflight = await raw('/api/pause', { Origin: 'http://other.example', 'Access-Control-Request-Method': 'POST' }, undefined, 'OPTIONS');
  assert.equal(preflight.headers['access-control-allow-origin'], undefined, 'no preflight is granted');
  assert.equal((await raw('/api/state')).status, 200, 'the server is up');
  const recording = await raw('/api/recording');
  assert.match(recording.headers['content-disposition'], /filename="[\w.-]+-\d{4}-\d\d-\d\d-\d{4}\.json"/);
});

test('a second bench on a taken port is refused with one line', async () => {
  const second = spawn(tovrix, ['serve', '--port', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  second.stderr.on('data', (d) => { err += d; });
  assert.equal(await exited(second), 1);
  assert.match(err, /^tovrix: 127\.0\.0\.1:\d+: cannot listen there[^\n]*\n$/);
});

test('event streams and slow connections do not hold the bench, and frames come at most 60 a second', async () => {
  const open = [];
  try {
    for (let n = 0; n < 40; n++) {
      const s = net.connect({ host: '127.0.0.1', port });
      s.on('error', () => {});
      // Streams, and connections that never finish their headers.
      s.write(n % 4 === 0 ? 'GET /api/state HTTP/1.1\r\nHost: 127.0.0' : 'GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
      open.push(s);
    }
    await new Promise((r) => setTimeout(r, 300));
    const start = Date.now();
    const res = await fetch(base + 'api/state', { signal: AbortSignal.timeout(5000) });
    assert.equal(res.status, 200);
    const took = Date.now() - start;
    assert.ok(took < 2000, `/api/state took ${took} ms beside 40 connections`);
    // At 16x (288 frames a second) a stream gets frames no faster than a page paints.
    await fetch(base + 'api/speed', { method: 'POST', headers: asJson, body: '{"speed": 16}' });
    const frames = await new Promise((resolve) => {
      const req = http.get({ host: '127.0.0.1', port, path: '/api/events', agent: false }, (res) => {
        let n = 0;
        res.on('data', (d) => { n += String(d).split(/event: (?:frame|delta)\n/).length - 1; });
        setTimeout(() => { req.destroy(); resolve(n); }, 2000);
      });
    });
    assert.ok(frames > 10 && frames <= 2 * 62, `${frames} frames in 2 s`);
  } finally {
    for (const s of open) s.destroy();
    await fetch(base + 'api/speed', { method: 'POST', headers: asJson, body: '{"speed": 1}' });
  }
});

test('a long seek lets other requests through, and the bench stops at once when told', async () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'bench-'));
  // Days of flying at 1000 Hz before the mark.
  writeFileSync(path.join(dir, 'long.json'), JSON.stringify({ rate_hz: 1000, steps: [{ frames: 500000000 }, { mark: 'end' }] }));
  const long = await startServer('--scenario', path.join(dir, 'long.json'));
  try {
    const seeking = fetch(long.base + 'api/seek', { method: 'POST', headers: asJson, body: '{"mark": 0}' }).catch(() => null);
    await new Promise((r) => setTimeout(r, 500));
    for (let n = 0; n < 3; n++) {
      const start = Date.now();
      const state = await (await fetch(long.base + 'api/state', { signal: AbortSignal.timeout(5000) })).json();
      assert.ok(Date.now() - start < 2000, `answered in ${Date.now() - start} ms during the seek`);
      assert.ok(state.frame >= 0);
    }
    const told = Date.now();
    long.child.kill('SIGTERM');
    assert.equal(await exited(long.child), 0);
    assert.ok(Date.now() - told < 3000, `stopped ${Date.now() - told} ms after SIGTERM`);
    await seeking;
  } finally {
    long.child.kill('SIGKILL');
  }
});

test('off loopback every request needs the access token printed; a page opened with it keeps it', async () => {
  const lan = await startServer('--host', '0.0.0.0');
  const other = await startServer('--host', '127.0.0.2');
  try {
    const token = new URL(lan.printed).searchParams.get('token');
    assert.match(token ?? '', /^[0-9a-f]{32}$/, lan.printed);
    assert.doesNotMatch(lan.printed, /0\.0\.0\.0/, 'an address others can open');
    const get = (p, headers = {}) => fetch(lan.base + p, { headers });
    const cases = [
      { name: 'none', path: 'api/state', status: 403 },
      { name: 'a wrong one', path: `api/state?token=${'0'.repeat(32)}`, status: 403 },
      { name: 'a wrong cookie', path: 'api/state', headers: { Cookie: `tovrix_token=${token.slice(1)}x` }, status: 403 },
      { name: 'in the address', path: `api/state?token=${token}`, status: 200 },
      { name: 'in the cookie', path: 'api/events', headers: { Cookie: `tovrix_token=${token}` }, status: 200 },
    ];
    for (const c of cases) {
      const res = await get(c.path, c.headers);
      assert.equal(res.status, c.status, c.name);
      res.body?.cancel();
    }
    const tablet = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    try {
      await tablet.goto(`${lan.base}?token=${token}`);
      await tablet.waitForFunction(() => window.bench.ready && window.bench.painted > 2);
    } finally {
      await tablet.close();
    }
    assert.equal((await fetch(other.base.replace('127.0.0.1', '127.0.0.2') + 'api/playback')).status, 200, '--host 127.0.0.2 answers');
  } finally {
    lan.child.kill('SIGTERM');
    other.child.kill('SIGTERM');
  }
});

test('32 pages, full benches and one-instrument screens, follow one session: every click answered, every page painting, /api/state in milliseconds', async () => {
  const context = await browser.newContext({ viewport: { width: 800, height: 480 } });
  // 20 benches, 6 screens of a gauge, 6 of a window.
  const gauges = ['TOVRIXSGN', 'TOVRIXVSI', 'TOVRIXALTALRT', 'TOVRIXRADALT', 'TOVRIXASPD', 'TOVRIX_EPR1'];
  const paths = [...Array(20).fill(''), ...gauges.map((g) => `gauge/${g}`), ...[0, 1, 2, 3, 4, 5].map((n) => `window/${n}`)];
  const view = (p) => p.evaluate(() => {
    const v = window.bench ?? window.screenView;
    return { ready: Boolean(v?.ready), painted: v?.painted ?? 0, token: v?.state?.tokens['614'] };
  });
  try {
    const pages = await Promise.all(paths.map(() => context.newPage()));
    await Promise.all(pages.map((p, n) => p.goto(base + paths[n])));
    await Promise.all(pages.map((p) => p.waitForFunction(() => {
      const v = window.bench ?? window.screenView;
      return v?.ready && v.painted > 1;
    }, null, { timeout: 60000 })));
    const painted = await Promise.all(pages.map(view));
    // Each page clicks a signs switch, all at once: every click is answered.
    const clicks = await Promise.all(pages.map((p) => p.evaluate(async () => (await fetch('/api/click', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ gauge: 'TOVRIXSGN', x: 10, y: 20, button: 'left' }),
    })).status)));
    assert.deepEqual(clicks, pages.map(() => 200));
    const waits = [];
    for (let n = 0; n < 20; n++) {
      const start = performance.now();
      await (await fetch(base + 'api/state')).arrayBuffer();
      waits.push(performance.now() - start);
    }
    waits.sort((a, b) => a - b);
    assert.ok(waits[10] < 50, `/api/state with 32 pages open: median ${waits[10].toFixed(1)} ms (${waits.map((w) => w.toFixed(0))})`);
    await fetch(base + 'api/set', { method: 'POST', headers: asJson, body: '{"tokens": {"614": 321}}' });
    await Promise.all(pages.map((p) => p.waitForFunction(() => (window.bench ?? window.screenView).state.tokens['614'] === 321, null, { timeout: 30000 })));
    const now = await Promise.all(pages.map(view));
    const still = paths.filter((_, n) => now[n].painted <= painted[n].painted);
    assert.deepEqual(still, [], 'every page paints as the session goes');
    const sounding = await Promise.all(pages.slice(0, 20).map((p) => p.evaluate(() => document.getElementById('mute').textContent)));
    assert.equal(sounding.filter((t) => t === 'mute').length, 1, 'one page of the browser sounds, the others start muted');
  } finally {
    await context.close();
    await fetch(base + 'api/set', { method: 'POST', headers: asJson, body: '{"tokens": {"614": 0}}' });
  }
});

test('a page after many frames of changes only paints what a fresh page paints; a gap or a late tab gets a full frame', async () => {
  const post = (p, body) => fetch(base + 'api/' + p, { method: 'POST', headers: asJson, body: JSON.stringify(body) });
  const view = { viewport: { width: 1024, height: 600 }, deviceScaleFactor: 1 };
  const [oldContext, freshContext] = [await browser.newContext(view), await browser.newContext(view)];
  // What a page holds and paints once every bitmap is at hand.
  const seen = async (p) => {
    await p.waitForFunction(() => window.bench.loading === 0 && window.bench.paintedFrame === window.bench.state.frame);
    await p.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return p.evaluate(() => ({ state: JSON.stringify(window.bench.state), pixels: document.getElementById('panel').toDataURL() }));
  };
  const frames = (p) => p.evaluate(() => ({ ...window.benchFrames, frame: undefined }));
  try {
    const old = await oldContext.newPage();
    await old.goto(base);
    await old.waitForFunction(() => window.bench.ready && window.bench.painted > 2);
    await post('play', { scenario: 'default_flight.json' });
    await post('speed', { speed: 16 });
    await old.waitForFunction(() => window.benchFrames.number > 120, null, { timeout: 30000 });
    await post('pause', { paused: true });
    await post('step', {});
    const got = await frames(old);
    assert.equal(got.resyncs, 0, 'the page had every change');
    const fresh = await freshContext.newPage();
    await fresh.goto(base);
    await fresh.waitForFunction(() => window.bench.ready && window.bench.painted > 0);
    const [a, b] = [await seen(old), await seen(fresh)];
    assert.equal(a.state, b.state, 'the frame from changes is the full frame');
    assert.ok(a.pixels === b.pixels, 'and paints the same');

    // A tab joining the running stream (paused: nothing new comes) asks for the frame.
    const late = await oldContext.newPage();
    await late.goto(base);
    await late.waitForFunction(() => window.bench.ready && window.bench.painted > 0, null, { timeout: 10000 });
    assert.equal((await seen(late)).state, b.state);
    // A missed frame message: the next change does not apply, and the page asks again.
    await old.evaluate(() => { window.benchFrames.number -= 1; });
    await post('step', {});
    await old.waitForFunction(() => window.benchFrames.resyncs === 1);
    await fresh.waitForFunction((f) => window.bench.state.frame === f, JSON.parse(b.state).frame + 1);
    const [c, d] = [await seen(old), await seen(fresh)];
    assert.equal(c.state, d.state);
    assert.ok(c.pixels === d.pixels);
  } finally {
    await oldContext.close();
    await freshContext.close();
    await post('pause', { paused: false });
    await post('play', { scenario: null });
    await post('speed', { speed: 1 });
  }
});

test('a session past what the bench keeps stops recording, and its page says so', async () => {
  const big = await startServer();
  const watcher = await browser.newPage({ viewport: { width: 1024, height: 600 } });
  try {
    await watcher.goto(big.base);
    await watcher.waitForFunction(() => window.bench.ready);
    await fetch(big.base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": true}' });
    // Marks of 60 KB: past the 64 MiB of the kept log and of the recording.
    const label = JSON.stringify('m'.repeat(60000));
    for (let n = 0; n < 1150; n++) await fetch(big.base + 'api/mark', { method: 'POST', headers: asJson, body: label });
    assert.equal((await fetch(big.base + 'api/log')).status, 409);
    const recording = await fetch(big.base + 'api/recording');
    assert.equal(recording.status, 409);
    assert.match((await recording.json()).error, /recording stopped/);
    await watcher.waitForFunction(() => /recording stopped/.test(document.getElementById('status').textContent));
    assert.match((await (await fetch(big.base + 'api/state')).json()).recording_stopped, /recording stopped/);
  } finally {
    await watcher.close();
    big.child.kill('SIGTERM');
  }
});

test('frames draw only the windows the pages show: a stream says which, the page follows its window picker', async () => {
  const panel = await (await fetch(base + 'api/panel')).json();
  const windowOf = panel.gauges.map((g) => g.window);
  // What a list draws: the windows of its gauges with items, and of those placed but not drawn.
  const drawnWindows = (display) => [...new Set(display.gauges.flatMap((g, n) => (g.drawn === false ? [] : [windowOf[n]])))].sort((a, b) => a - b);
  const undrawn = (display) => display.gauges.filter((g) => g.drawn === false);
  // A raw stream: its events as they come, parsed.
  const events = [];
  let latest = null;  // the stream's frame, its changes applied
  const req = http.get({ host: '127.0.0.1', port, path: '/api/events?windows=3', agent: false }, (res) => {
    let text = '';
    res.on('data', (d) => {
      text += d;
      let end;
      while ((end = text.indexOf('\n\n')) >= 0) {
        const m = text.slice(0, end).match(/^event: (\w+)\n(?:id: \d+\n)?data: (.*)$/s);
        text = text.slice(end + 2);
        if (!m) continue;
        // A frame's changes give the frame they make.
        if (m[1] === 'delta') events.push({ kind: 'frame', data: (latest = applyPatch(structuredClone(latest), JSON.parse(m[2]))) });
        else events.push({ kind: m[1], data: JSON.parse(m[2]) });
        if (m[1] === 'frame') latest = events.at(-1).data;
      }
    });
  });
  const next = async (kind, since = 0) => {
    for (let t = 0; t < 500; t++) {
      const e = events.slice(since).find((e) => e.kind === kind);
      if (e) return e;
      await new Promise((r) => setTimeout(r, 10));
    }
    throw new Error(`no ${kind} event`);
  };
  try {
    const { data: { stream: id } } = await next('stream');
    assert.equal(events[0].kind, 'stream', 'the first event names the stream');
    // The bench page shows window 0, this stream window 3: both drawn, the others placed only.
    let frame = (await next('frame')).data;
    assert.deepEqual(drawnWindows(frame.display), [0, 3]);
    assert.equal(frame.display.gauges.length, panel.gauges.length, 'every gauge keeps its place');
    assert.ok(undrawn(frame.display).every((g) => g.items.length === 0 && g.width > 0));
    const watch = (body) => fetch(base + 'api/watch', { method: 'POST', headers: asJson, body: JSON.stringify(body) });
    assert.equal((await watch({ stream: id, windows: [1] })).status, 200);
    const since = events.length;
    frame = (await next('frame', since)).data;
    assert.deepEqual(drawnWindows(frame.display), [0, 1]);
    // The page's picker: its window is drawn once picked, and no longer once left.
    await page.selectOption('#window', '3');
    await page.waitForFunction(() => window.bench.state.display.gauges.some((g, n) => window.bench.panel.gauges[n].window === 3 && g.drawn !== false));
    await page.selectOption('#window', '0');
    await page.waitForFunction(() => !window.bench.state.display.gauges.some((g, n) => window.bench.panel.gauges[n].window === 3 && g.drawn !== false));
    // Errors: windows the panel has not, a body without them, a stream gone.
    assert.equal((await fetch(base + 'api/events?windows=0,99')).status, 400);
    assert.equal((await watch({ stream: id, windows: [99] })).status, 400);
    assert.equal((await watch({ stream: id })).status, 400);
    assert.equal((await watch({ stream: id + 1000, windows: [0] })).status, 404);
  } finally {
    req.destroy();
  }
  // /api/state draws every window.
  const state = await (await fetch(base + 'api/state')).json();
  assert.equal(undrawn(state.display).length, 0);
});

test('without shared workers a screen holds its own stream: its window drawn, changes applied, the session followed', async () => {
  const context = await browser.newContext({ viewport: { width: 800, height: 480 } });
  try {
    await context.addInitScript(() => { delete window.SharedWorker; });
    const screen = await context.newPage();
    screen.on('pageerror', (e) => { throw e; });
    const panel = await (await fetch(base + 'api/panel')).json();
    const shown = panel.gauges.findIndex((g) => g.window === 3);
    assert.ok(shown >= 0, 'window 3 has gauges');
    await screen.goto(base + 'window/3');
    assert.equal(await screen.evaluate(() => typeof window.SharedWorker), 'undefined');
    // The stream opened by the page itself tells the server its window:
    // the frames it gets draw it.
    await screen.waitForFunction(() => window.screenView.ready && window.benchFrames?.number > 3, null, { timeout: 10000 });
    await screen.waitForFunction((n) => window.benchFrames.frame.display.gauges[n].drawn !== false, shown, { timeout: 5000 });
    assert.equal(await screen.evaluate(() => window.benchFrames.full), 1, 'one full frame, then changes');
    await fetch(base + 'api/set', { method: 'POST', headers: asJson, body: '{"tokens": {"614": 123}}' });
    await screen.waitForFunction(() => window.screenView.state.tokens['614'] === 123);
    await fetch(base + 'api/set', { method: 'POST', headers: asJson, body: '{"tokens": {"614": 0}}' });
    await screen.waitForFunction(() => window.screenView.state.tokens['614'] === 0);
  } finally {
    await context.close();
  }
});

test('one gauge or one window on a screen of its own, touched, following the session; sound only where asked', async () => {
  const context = await browser.newContext({ viewport: { width: 800, height: 480 }, hasTouch: true });
  try {
    const [quiet, loud, window0, none] = await Promise.all(Array.from({ length: 4 }, () => context.newPage()));
    await quiet.goto(base + 'gauge/TOVRIXSGN');
    await loud.goto(base + 'gauge/TOVRIXSGN?sound=1');
    await window0.goto(base + 'window/0');
    await none.goto(base + 'gauge/NOSUCH');
    for (const p of [quiet, loud, window0]) await p.waitForFunction(() => window.screenView.ready && window.screenView.painted > 1);
    const size = await quiet.evaluate(() => { const c = document.getElementById('screen'); return [c.clientWidth, c.clientHeight]; });
    assert.ok(size[0] === 800 || size[1] === 480, `the gauge fills the screen: ${size}`);
    // The window's screen paints the stand-ins too: the attitude indicator's sky.
    await window0.waitForFunction(() => window.screenView.state.display.shapes?.length > 0);
    const sky = await window0.evaluate(() => {
      const v = window.screenView, k = v.scale * window.devicePixelRatio;
      return Array.from(document.getElementById('screen').getContext('2d').getImageData(Math.round(300 * k), Math.round(45 * k), 1, 1).data);
    });
    assert.ok(Math.abs(sky[0] - 0x3f) <= 4 && Math.abs(sky[2] - 0xbf) <= 4, `the window's screen paints the stand-ins: ${sky}`);
    const before = await quiet.evaluate(() => window.screenView.state.display.gauges.find((g) => g.gauge === 'TOVRIXSGN').items.find((i) => i.element === 1).bitmap);
    // A touch on the left switch, at the gauge's own pixel (10, 20).
    const point = await loud.evaluate(() => {
      const v = window.screenView, r = document.getElementById('screen').getBoundingClientRect();
      const g = v.state.display.gauges.find((g) => g.gauge === 'TOVRIXSGN');
      return { x: r.left + 10.5 * g.scale[0] * v.scale, y: r.top + 20.5 * g.scale[1] * v.scale };
    });
    const shows = (p, on) => p.waitForFunction(({ on, before }) => {
      const bitmap = window.screenView.state.display.gauges.find((g) => g.gauge === 'TOVRIXSGN').items.find((i) => i.element === 1).bitmap;
      return on ? bitmap !== before : bitmap === before;
    }, { on, before });
    // Off and on again (or on and off): one of the two turns it on, and chimes.
    await loud.touchscreen.tap(point.x, point.y);
    for (const p of [quiet, loud, window0]) await shows(p, true);
    await loud.touchscreen.tap(point.x, point.y);
    for (const p of [quiet, loud, window0]) await shows(p, false);
    await loud.waitForFunction(() => window.screenView.heard.some((h) => h.file.endsWith('ZV4Signs.wav')));
    assert.equal(await quiet.evaluate(() => window.screenView.heard.length), 0, 'no sound where none was asked for');
    await none.waitForFunction(() => /no gauge NOSUCH/.test(document.getElementById('status').textContent));
  } finally {
    await context.close();
  }
});

test('the page fits phones and tablets upright, and keeps the timeline\'s room while a flight plays', async () => {
  for (const viewport of [{ width: 412, height: 915 }, { width: 800, height: 1280 }]) {
    const small = await browser.newPage({ viewport });
    try {
      await small.goto(base);
      await small.waitForFunction(() => window.bench.ready && window.bench.painted > 1);
      const width = await small.evaluate(() => document.getElementById('panel').getBoundingClientRect().width);
      assert.ok(width >= viewport.width * 0.9, `at ${viewport.width} px the panel is ${width} px wide`);
    } finally {
      await small.close();
    }
  }
  const top = () => page.evaluate(() => document.getElementById('panel').getBoundingClientRect().top);
  try {
    await fetch(base + 'api/speed', { method: 'POST', headers: asJson, body: '{"speed": 16}' });
    await fetch(base + 'api/play', { method: 'POST', headers: asJson, body: '{"scenario": "default_flight.json"}' });
    await page.waitForFunction(() => window.bench.playback?.name === 'default_flight.json');
    const start = await top();
    await page.waitForFunction(() => window.bench.state.frame > 1500, null, { timeout: 20000 });
    assert.equal(await top(), start, 'the panel stays where it was as the timeline gains lanes');
  } finally {
    await fetch(base + 'api/play', { method: 'POST', headers: asJson, body: '{"scenario": null}' });
    await fetch(base + 'api/speed', { method: 'POST', headers: asJson, body: '{"speed": 1}' });
    await page.waitForFunction(() => window.bench.playback === null);
  }
});

test('after the server restarts, the page shows what the new one plays', async () => {
  const first = await startServer('--scenario', path.join(here, 'live_scenario.json'));
  const tab = await browser.newPage({ viewport: { width: 1024, height: 600 } });
  let second;
  try {
    await tab.goto(first.base);
    await tab.waitForFunction(() => window.bench.ready && window.bench.playback?.name === 'live_scenario.json' && window.bench.log.length > 0);
    first.child.kill('SIGTERM');
    await exited(first.child);
    second = spawn(tovrix, ['serve', '--port', String(first.port)], { stdio: 'ignore' });
    await tab.waitForFunction(() => window.bench.playback === null && window.bench.log.length === 0, null, { timeout: 20000 });
    assert.equal(await tab.evaluate(() => document.getElementById('scenario').value), '');
  } finally {
    await tab.close();
    first.child.kill('SIGTERM');
    second?.kill('SIGTERM');
  }
});

test('with idle calls shown, the page keeps painting at 16x', async () => {
  await page.check('#show-idle');
  try {
    await fetch(base + 'api/speed', { method: 'POST', headers: asJson, body: '{"speed": 16}' });
    await fetch(base + 'api/play', { method: 'POST', headers: asJson, body: '{"scenario": "default_flight.json"}' });
    await page.waitForFunction(() => window.bench.playback?.name === 'default_flight.json' && window.bench.state.frame > 300);
    const before = await page.evaluate(() => window.bench.painted);
    await new Promise((r) => setTimeout(r, 3000));
    const painted = await page.evaluate(() => window.bench.painted) - before;
    assert.ok(painted >= 9, `${painted} paints in 3 s`);
    assert.ok(await page.evaluate(() => document.querySelectorAll('#log li.idle:not([hidden])').length) > 0, 'idle calls shown');
  } finally {
    await page.uncheck('#show-idle');
    await fetch(base + 'api/play', { method: 'POST', headers: asJson, body: '{"scenario": null}' });
    await fetch(base + 'api/speed', { method: 'POST', headers: asJson, body: '{"speed": 1}' });
    await page.waitForFunction(() => window.bench.playback === null);
  }
});

test('a scenario given to serve is flown live as tovrix run flies it', async () => {
  const fixture = path.join(here, 'live_scenario.json');
  const live = await startServer('--scenario', fixture);
  try {
    const api = (p) => fetch(live.base + 'api/' + p);
    while ((await (await api('state')).json()).script) await new Promise((r) => setTimeout(r, 50));
    await fetch(live.base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": true}' });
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

// The needle's own pixels at radii along a direction from its pivot, on the canvas.
const along = (g, pivot, degrees) => page.evaluate(({ g, pivot, degrees }) => {
  const c = document.getElementById('panel').getContext('2d');
  const k = window.bench.scale * window.devicePixelRatio;
  const a = degrees * Math.PI / 180;
  const out = [];
  for (let r = 50; r <= 90; r += 8) {
    const x = (g.x + (pivot[0] + r * Math.cos(a)) * g.gscale[0]) * k;
    const y = (g.y - g.windowTop + (pivot[1] + r * Math.sin(a)) * g.gscale[1]) * k;
    out.push(Array.from(c.getImageData(Math.round(x), Math.round(y), 1, 1).data).join(','));
  }
  return out;
}, { g, pivot, degrees });

test("the VSI needle's pixels sit where the display list aims it", async () => {
  const needle = async () => (await gauge('TOVRIXVSI')).items.find((i) => i.kind === 1);
  const aim = async (fpm) => {
    const input = page.locator('input[data-token="65"]');
    await input.fill(String(fpm));
    await input.dispatchEvent('change');
    // The needle turns a step a frame: wait until it stands.
    let last;
    for (;;) {
      await framesLater(2);
      const angle = (await needle()).angle;
      if (angle === last) break;
      last = angle;
    }
    await settled();
    return { g: await gauge('TOVRIXVSI'), n: await needle() };
  };
  const up = await aim(2000), down = await aim(-2000);
  assert.ok(Math.abs(up.n.angle - down.n.angle) > 60, `${up.n.angle} and ${down.n.angle}`);
  const pivot = [up.n.x, up.n.y];
  // Angles are clockwise from the needle bitmap's own direction (its tip to
  // the right of the pivot). Up and down, the points along the aimed
  // direction change as the needle leaves them; a few degrees off it, on
  // the far side from the other needle, nothing changes.
  const upNow = await along(down.g, pivot, up.n.angle);
  const downNow = await along(down.g, pivot, down.n.angle);
  const side = Math.sign(up.n.angle - down.n.angle) * 12;
  const offNow = await along(down.g, pivot, up.n.angle + side);
  await aim(2000);
  const upThen = await along(up.g, pivot, up.n.angle);
  const downThen = await along(up.g, pivot, down.n.angle);
  const offThen = await along(up.g, pivot, up.n.angle + side);
  const changed = (a, b) => a.filter((p, n) => p !== b[n]).length;
  assert.ok(changed(upNow, upThen) >= 5, `the needle on the climb side: ${upThen} against ${upNow}`);
  assert.ok(changed(downNow, downThen) >= 5, `the needle on the sink side: ${downNow} against ${downThen}`);
  assert.equal(changed(offNow, offThen), 0, 'beside the needle the dial stays as it was');
});

test('with "fly" on, radio altitude, altitude and vertical speed move together', async () => {
  const tokens = () => page.evaluate(() => ({ ...window.bench.state.tokens, frame: window.bench.state.frame }));
  // Typed in the box's unit; done when the session has it.
  const type = async (token, value) => {
    const input = page.locator(`input[data-token="${token}"]`);
    await input.fill(String(value));
    await input.dispatchEvent('change');
    await page.waitForFunction(({ token, value }) => {
      const t = window.bench.panel.inputs.find((i) => i.token === token);
      return Math.abs(window.bench.state.tokens[token] * (t.pilot?.factor ?? 1) - value) < 1e-6;
    }, { token, value });
  };
  await type(556, 0);
  await type(614, 1000);  // ft, before fly: only the radio altitude
  await type(74, 3000);
  await page.check('#fly');
  await type(74, 3500);  // the altitude 500 ft up: the radio altitude too
  let t = await tokens();
  assert.ok(Math.abs(t['614'] - 1500 * 0.3048) < 1e-6 && Math.abs(t['73'] - 3500 * 0.3048) < 1e-6, JSON.stringify(t));
  await type(614, 1000);  // the radio altitude 500 ft down: the altitude too
  t = await tokens();
  assert.ok(Math.abs(t['74'] - 3000) < 1e-6, JSON.stringify(t));
  try {
    await type(556, -1800);  // ft/min down: both vertical speeds, and the aircraft sinks
    const start = await tokens();
    assert.ok(Math.abs(start['65'] - (-30 * 0.3048 * 256)) < 1e-6, `the VSI's token follows: ${start['65']}`);
    // The heights the page sent, frame by frame; on a busy machine the
    // session has them a few frames late.
    const sent = () => page.evaluate(() => ({ ...window.bench.fly.at }));
    const from = await sent();
    await framesLater(18);
    const to = await sent();
    const fell = from.ft - to.ft;
    const due = (30 * (to.frame - from.frame)) / 18;  // 30 ft/s
    assert.ok(fell > 10 && Math.abs(fell - due) < 1e-6, `sank ${fell} ft in ${to.frame - from.frame} frames at 1800 ft/min`);
    assert.ok(Math.abs((from.ra - to.ra) / 0.3048 - fell) < 1e-6, 'the radio altitude fell as much');
    await page.waitForFunction((ft) => window.bench.state.tokens['74'] <= ft + 1e-6, to.ft);
    t = await tokens();
    assert.ok(Math.abs((start['614'] - t['614']) / 0.3048 - (start['74'] - t['74'])) < 1e-6, 'the session has them together');
  } finally {
    await page.uncheck('#fly');
    await type(556, 0);
    await type(65, 0);
  }
});

test("the default flight played at 16x shows every callout of the main job's table in the log, in order", async () => {
  // The main job's table of the same flight: time, event, sound, ...
  const dir = mkdtempSync(path.join(os.tmpdir(), 'bench-'));
  const table = new Promise((resolve, reject) => {
    execFile(tovrix, ['run', '--out', dir], { maxBuffer: 1 << 22 }, (e, out) => (e ? reject(e) : resolve(out)));
  });

  await page.selectOption('#speed', '16');
  await page.selectOption('#scenario', 'default_flight.json');
  await page.waitForFunction(() => window.bench.playback?.name === 'default_flight.json');
  const heardBefore = await page.evaluate(() => window.bench.heard.length);
  const seek = async (label) => {
    const index = await page.evaluate((label) => window.bench.playback.marks.findIndex((m) => m.label === label), label);
    await page.selectOption('#seek', String(index));
    await page.waitForFunction((label) => window.bench.log.some((e) => e.event === 'mark' && e.name === label), label);
  };
  const callouts = () => page.evaluate(() => window.bench.log.filter((e) => e.event !== 'mark' && !e.idle).map((e) => `${e.event} ${e.name}`));
  // Over the quiet parts by seeks; the approach and landing played at 16x.
  await seek('final: sinking fast');
  const started = Date.now();
  await page.waitForFunction(() => window.bench.log.some((e) => e.event === 'mark' && e.name === 'spoilers stowed'), null, { timeout: 30000 });
  const played = (Date.now() - started) / 1000;
  await seek('parking brake set');
  const expected = (await table).trim().split('\n').slice(1).map((l) => l.trim().split(/\s+/).slice(1, 3).join(' '));
  assert.ok(expected.length > 40, expected.join('\n'));
  await page.waitForFunction((n) => window.bench.log.filter((e) => e.event !== 'mark' && !e.idle).length >= n, expected.length, { timeout: 10000 });
  assert.deepEqual(await callouts(), expected);
  // 1890 frames of the approach at 16 x 18 frames a second: about 6.6 s.
  assert.ok(played > 5 && played < 20, `the approach took ${played} s`);
  // Before the seek's mark, calls passed over; from it to the next seek, every call played as it came.
  const { passed, approach } = await page.evaluate(() => {
    const log = window.bench.log;
    const at = (label) => log.findIndex((e) => e.event === 'mark' && e.name === label);
    const calls = (from, to) => log.slice(from, to).filter((e) => e.event !== 'mark');
    return { passed: calls(0, at('final: sinking fast')), approach: calls(at('final: sinking fast'), at('spoilers stowed')) };
  });
  assert.ok(passed.some((e) => e.skipped), 'the seek passed calls over');
  assert.ok(approach.every((e) => !e.skipped), 'the approach was played');
  assert.deepEqual(approach.slice(0, 2).map((e) => e.name), ['ZV4SINKRT', 'ZV4SINKRT']);
  const heard = await page.evaluate((n) => window.bench.heard.slice(n).map((h) => h.file.split('\\').pop()), heardBefore);
  assert.ok(heard.includes('ZV4500.wav') && !heard.includes('ZV4Signs.wav'), `sounded: ${heard}`);
  // A seek back starts the flight afresh.
  await page.selectOption('#seek', '0');
  await page.waitForFunction(() => window.bench.state.frame < 100 && window.bench.log.length > 0);
  assert.equal(await page.evaluate(() => window.bench.log[0].name), await page.evaluate(() => window.bench.playback.marks[0].label));
  // That fresh session, seeks and all, replays to its event log.
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": true}' });
  const live = await (await fetch(base + 'api/log')).text();
  writeFileSync(path.join(dir, 'recording.json'), await (await fetch(base + 'api/recording')).text());
  await fetch(base + 'api/pause', { method: 'POST', headers: asJson, body: '{"paused": false}' });
  execFileSync(tovrix, ['run', path.join(dir, 'recording.json'), '--events', path.join(dir, 'events.jsonl')]);
  assert.ok(readFileSync(path.join(dir, 'events.jsonl'), 'utf8').startsWith(live), 'the replay logs the session byte for byte');
  await page.selectOption('#speed', '1');
});

test('a scenario opened on the page plays; one that cannot be played is refused and the one playing goes on', async () => {
  await page.setInputFiles('#file', path.join(here, 'live_scenario.json'));
  await page.waitForFunction(() => window.bench.playback?.name === 'live_scenario.json');
  const seeks = await page.locator('#seek option').allTextContents();
  assert.deepEqual(seeks.slice(1), ['0:01.28 below 500 ft'], 'its marks to seek to, at their times');
  await page.waitForFunction(() => window.bench.log.some((e) => e.event === 'mark' && e.name === 'below 500 ft'));
  await page.setInputFiles('#file', { name: 'bad.json', mimeType: 'application/json', buffer: Buffer.from('{"steps": [{"place": "TOVRIXVSI"}]}') });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('bad.json: '));
  assert.equal(await page.evaluate(() => window.bench.playback.name), 'live_scenario.json');
  assert.ok(await page.evaluate(() => window.bench.log.some((e) => e.name === 'below 500 ft')), 'nothing of it lost');
});

test('a flight profile plays from the picker or a file as the scenario it converts to; a bad one is refused', async () => {
  const profile = path.join(here, '../../scenarios/profiles/go_around.json');
  const phases = JSON.parse(readFileSync(profile, 'utf8')).phases.map((p) => p.name);
  await page.selectOption('#scenario', 'go_around.json');
  await page.waitForFunction(() => window.bench.playback?.name === 'go_around.json');
  const played = await page.evaluate(() => window.bench.playback);
  assert.deepEqual(played.marks.map((m) => m.label), phases, 'a mark at each phase');
  const converted = execFileSync(tovrix, ['convert', profile, '--out', '-'], { encoding: 'utf8' });
  const asScenario = await (await fetch(base + 'api/play', { method: 'POST', headers: asJson, body: JSON.stringify({ name: 'go_around.json', text: converted }) })).json();
  assert.deepEqual(asScenario, played, 'the same marks, length and timeline as its scenario');
  // A profile of one's own, opened on the page; then one the profile reader refuses.
  await page.setInputFiles('#file', profile);
  await page.waitForFunction(() => window.bench.playback?.marks.length > 0 && window.bench.log.some((e) => e.event === 'mark' && e.name === 'power on'));
  const bad = readFileSync(path.join(here, '../app/bad_profiles/unknown_quantity.json'));
  await page.setInputFiles('#file', { name: 'bad_profile.json', mimeType: 'application/json', buffer: bad });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('bad_profile.json: '));
  assert.match(await page.locator('#status').textContent(), /phase/, 'the profile reader\'s message');
  assert.equal(await page.evaluate(() => window.bench.playback.name), 'go_around.json', 'the one playing goes on');
  await fetch(base + 'api/play', { method: 'POST', headers: asJson, body: '{"scenario": null}' });
  await page.waitForFunction(() => window.bench.playback === null);
});

test('the gallery shows every gauge of both modules alone at 2x with the reference of docs/gauges.md', async () => {
  const gallery = await browser.newPage({ viewport: { width: 1400, height: 900 }, deviceScaleFactor: 1 });
  try {
    await gallery.goto(base + 'gallery.html');
    await gallery.waitForFunction(() => window.gallery.ready && window.gallery.painted > 1 && window.gallery.loading === 0);
    await gallery.waitForFunction((n) => window.gallery.painted > n, await gallery.evaluate(() => window.gallery.painted));
    const shown = await gallery.evaluate(() => window.gallery.reference.flatMap((m) => m.gauges.map((g) => ({
      name: `${m.module}!${g.name}`, notes: g.notes, areas: g.areas.map((a) => a.box),
      canvas: (() => { const c = window.gallery.cards.get(g.name).canvas; return [c.width, c.height]; })(),
    }))));
    const listed = execFileSync(tovrix, ['list'], { encoding: 'utf8' }).trim().split('\n');
    assert.deepEqual(shown.map((g) => g.name), listed, 'all 26 gauges, in registry order');
    assert.equal(await gallery.locator('section.gauge').count(), 26);
    // The same reference as docs/gauges.md, and the same click areas as the loaded modules route.
    const doc = readFileSync(path.join(here, '../../docs/gauges.md'), 'utf8');
    const panel = await (await fetch(base + 'api/panel')).json();
    const display = (await (await fetch(base + 'api/state')).json()).display;
    for (const g of shown) {
      const name = g.name.split('!')[1];
      assert.ok(doc.includes(`### ${name}\n\n${g.notes}\n`), `${name}: its notes as docs/gauges.md has them`);
      const routed = panel.gauges.find((p) => p.gauge === name);
      assert.deepEqual(g.areas, routed.areas.map((a) => [a.x, a.y, a.w, a.h]), `${name}: click areas`);
      const d = display.gauges.find((p) => p.gauge === name);
      assert.deepEqual(g.canvas, [d.width * 2, d.height * 2], `${name}: at 2x its own size`);
    }
    // The VSI drawn: its dial's pixels are there.
    const lit = await gallery.evaluate(() => {
      const c = window.gallery.cards.get('TOVRIXVSI').canvas;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 300) n++;
      return n;
    });
    assert.ok(lit > 1000, `the VSI's dial drawn: ${lit} bright pixels`);
    const sgn = await gallery.locator('#TOVRIXSGN').innerText();
    assert.match(sgn, /ZV4Signs/);
    assert.match(sgn, /96 x 51 px/);
  } finally {
    await gallery.close();
  }
});
