// One instrument on a screen of its own: /gauge/NAME shows that gauge,
// /window/N panel window N, scaled to fill the screen, with no controls;
// clicked or touched (an area that repeats repeats while held). Any number
// of such screens follow one session. Sound only with ?sound=1 (a tap
// starts it, as browsers ask). Everything the tests look at is on
// window.screenView.
import { createAudio } from './audio.js';
import { openEvents } from './events.js';
import { feedWord } from './feed.js';
import { bitmaps, hex, paintFaces, paintGauge, paintShapes, sizeCanvas } from './painter.js';

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const ctx = canvas.getContext('2d');
const [, kind, what] = decodeURIComponent(location.pathname).split('/');
const sound = new URLSearchParams(location.search).get('sound') === '1';

const view = { panel: null, state: null, region: null, scale: 1, painted: 0, heard: [], ready: false, sound };
window.screenView = view;
const audio = createAudio((h) => view.heard.push(h));
const repeatMs = 100;

// What the screen shows, in panel pixels: the gauge's box, or the window.
function region() {
  const { panel, state } = view;
  if (kind === 'gauge') {
    const n = state.display.gauges.findIndex((g) => g.gauge === what);
    if (n < 0) return null;
    const g = state.display.gauges[n];
    return { window: panel.gauges[n].window, gauges: [n], x: g.x, y: g.y, w: g.width * g.scale[0], h: g.height * g.scale[1] };
  }
  const w = panel.windows[Number(what)];
  if (!/^\d+$/.test(what ?? '') || !w) return null;
  const gauges = panel.gauges.map((g, n) => (g.window === Number(what) ? n : -1)).filter((n) => n >= 0);
  return { window: Number(what), gauges, x: 0, y: w.top, w: w.width, h: w.height };
}

let unread = null;
let queued = false;
function requestPaint() {
  if (queued) return;
  queued = true;
  requestAnimationFrame(() => {
    queued = false;
    if (unread !== null) { view.state = unread; unread = null; }
    paint();
  });
}
bitmaps.onLoad = requestPaint;
addEventListener('resize', requestPaint);

function paint() {
  if (!view.panel || !view.state) return;
  const r = view.region = region();
  if (!r) { $('status').textContent = `no ${kind === 'gauge' ? `gauge ${what}` : `window ${what}`} on this panel`; return; }
  const dpr = window.devicePixelRatio || 1;
  view.scale = Math.min(innerWidth / r.w, innerHeight / r.h);
  const cssW = Math.round(r.w * view.scale), cssH = Math.round(r.h * view.scale);
  sizeCanvas(canvas, cssW, cssH, dpr);
  canvas.style.left = `${Math.round((innerWidth - cssW) / 2)}px`;
  canvas.style.top = `${Math.round((innerHeight - cssH) / 2)}px`;
  const list = view.state.display;
  const pixel = view.scale * dpr;
  ctx.setTransform(pixel, 0, 0, pixel, -r.x * pixel, -r.y * pixel);
  ctx.fillStyle = hex(list.background, 1);
  ctx.fillRect(r.x, r.y, r.w, r.h);
  if (kind === 'window') {
    paintFaces(ctx, list, r.window, 1);
    paintShapes(ctx, list, false, list.night_level);
  }
  for (const n of r.gauges) {
    const g = list.gauges[n];
    ctx.save();
    ctx.translate(g.x, g.y);
    ctx.scale(g.scale[0], g.scale[1]);
    paintGauge(ctx, g, false, list.night_level);
    ctx.restore();
  }
  view.painted++;
  if (view.state.feed) showFeed(view.state.feed);
}

// Feed mode: a word in the corner says how the feed goes, and each paint
// notes the simulator's latest panel frame it shows and when.
const feedPaints = [];
view.feedPaints = feedPaints;
function showFeed(feed) {
  view.feed = feed;
  $('feed').textContent = `feed ${feedWord(feed)}`;
  $('feed').className = feed.state;
  feedPaints.push({ frame: feed.frame, at: performance.timeOrigin + performance.now() });
  if (feedPaints.length > 2000) feedPaints.splice(0, 1000);
}

// The topmost gauge with a click area under the point, at its own pixel.
function hit(event) {
  const r = view.region;
  if (!r) return null;
  const box = canvas.getBoundingClientRect();
  const px = r.x + (event.clientX - box.left) / view.scale, py = r.y + (event.clientY - box.top) / view.scale;
  for (let k = r.gauges.length - 1; k >= 0; k--) {
    const g = view.state.display.gauges[r.gauges[k]];
    const x = Math.floor((px - g.x) / g.scale[0]), y = Math.floor((py - g.y) / g.scale[1]);
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) continue;
    const area = view.panel.gauges[r.gauges[k]].areas.find((a) => x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h);
    if (area) return { gauge: g.gauge, x, y, area };
  }
  return null;
}

let sent = Promise.resolve();
function post(path, body) {
  sent = sent.then(() => fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) })).catch(() => {});
  return sent;
}
view.answered = () => sent;

let holding = null;
function release() { if (holding) clearInterval(holding); holding = null; }
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
canvas.addEventListener('pointerdown', (e) => {
  if (sound) audio.resume();
  const h = hit(e);
  if (!h || !(e.button === 2 ? h.area.right : h.area.left)) return;
  e.preventDefault();
  const click = { gauge: h.gauge, x: h.x, y: h.y, button: e.button === 2 ? 'right' : 'left' };
  post('/api/click', click);
  release();
  if (h.area.repeat) holding = setInterval(() => post('/api/click', click), repeatMs);
});
for (const end of ['pointerup', 'pointercancel', 'pointerleave']) canvas.addEventListener(end, release);
canvas.addEventListener('pointermove', (e) => { canvas.style.cursor = hit(e)?.area.cursor ?? 'default'; });

function onSound(call) {
  if (!sound) return;
  if (call.kind === 'play') { if (!call.refused) audio.play(call); }
  else if (call.kind === 'stop') audio.stop(call.id);
  else audio.terminate();
}

// The window the screen shows, for the frames to draw it: the gauge's
// (its first placement's) or the window asked for.
function shownWindows() {
  if (kind === 'gauge') {
    const g = view.panel.gauges.find((g) => g.gauge === what);
    return g ? [g.window] : [];
  }
  const n = Number(what);
  return /^\d+$/.test(what ?? '') && view.panel.windows[n] ? [n] : [];
}

async function main() {
  view.panel = await (await fetch('/api/panel')).json();
  view.state = await (await fetch('/api/state')).json();
  const events = openEvents({
    open: () => { $('status').textContent = ''; },
    error: () => { $('status').textContent = 'reconnecting'; },
    frame: (data) => { unread = data; requestPaint(); },
    sound: (data) => onSound(JSON.parse(data)),
    session: async () => {
      view.panel = await (await fetch('/api/panel')).json();
      events.watch(shownWindows());
      requestPaint();
    },
  });
  events.watch(shownWindows());
  requestPaint();
  view.ready = true;
}
main();
