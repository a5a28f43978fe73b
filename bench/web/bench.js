// The live bench's page: paints the panel from the server's display lists,
// sends clicks and inputs back, and plays the sounds the gauges call for.
// Everything the tests look at is on window.bench.

import { createAudio } from './audio.js';
import { openEvents } from './events.js';
import { feedLine } from './feed.js';
import { bitmaps, hex, paintFaces, paintGauge, paintShapes, sizeCanvas } from './painter.js';

const $ = (id) => document.getElementById(id);
const canvas = $('panel');
const ctx = canvas.getContext('2d');

const bench = {
  panel: null,        // /api/panel: windows, gauges with click areas, inputs
  state: null,        // the latest frame: display list, tokens, named variables
  window: 0,
  scale: 1,           // panel pixels to CSS pixels
  night: false,
  areas: false,
  painted: 0,         // frames painted
  paintMs: [],        // what the latest paints took, for the budgets
  heard: [],          // sounds started: {file, id, loop, frame}
  log: [],            // sound calls heard and marks as they came, as the main job's table names them
  focused: null,      // the click area the keys work: {gauge, index}
  areaLabels: null,   // with click areas shown: the labels drawn and the areas without one
  framesIn: 0,        // frames the stream brought
  framesRead: 0,      // frames read (the latest when the page paints)
};
window.bench = bench;
// Bitmaps asked for and not here yet (not drawn until they are).
Object.defineProperty(bench, 'loading', { get: () => bitmaps.loading });
bitmaps.onLoad = () => requestPaint();

// ---- Painting.
let paintQueued = false;
window.requestPaint = () => requestPaint();
function requestPaint() {
  if (paintQueued) return;
  paintQueued = true;
  requestAnimationFrame(() => { paintQueued = false; takeFrame(); paint(); });
}

function layout() {
  const w = bench.panel.windows[bench.window];
  const zoom = $('zoom').value;
  const room = $('panel-view').clientWidth || w.width;
  bench.scale = zoom === 'fit' ? Math.min(2, room / w.width) : Number(zoom);
  const dpr = window.devicePixelRatio || 1;
  const cssW = Math.round(w.width * bench.scale), cssH = Math.round(w.height * bench.scale);
  sizeCanvas(canvas, cssW, cssH, dpr);
  return { w, pixel: bench.scale * dpr };
}

function paint() {
  if (!bench.panel || !bench.state) return;
  const start = performance.now();
  const list = bench.state.display;
  const { w, pixel } = layout();
  const level = bench.night ? list.night_level : 1;
  ctx.setTransform(pixel, 0, 0, pixel, 0, -w.top * pixel);
  ctx.fillStyle = hex(list.background, level);
  ctx.fillRect(0, w.top, w.width, w.height);
  paintFaces(ctx, list, bench.window, level);  // the window's background bitmap, dimmed at night
  paintShapes(ctx, list, bench.night, list.night_level);  // the stand-ins, lit with the panel's lights
  for (const g of list.gauges) {
    if (g.y >= w.top + w.height || g.y + g.height * g.scale[1] <= w.top) continue;
    ctx.save();
    ctx.translate(g.x, g.y);
    ctx.scale(g.scale[0], g.scale[1]);
    paintGauge(ctx, g, bench.night, list.night_level);
    ctx.restore();
  }
  if (bench.areas) paintAreas(w);
  paintFocus();
  bench.painted++;
  bench.paintedFrame = bench.state.frame;
  bench.paintMs.push(performance.now() - start);
  if (bench.paintMs.length > 240) bench.paintMs.shift();
}

// Every area outlined; its label only where it fits inside the area and
// clear of the labels drawn before it (at fit zoom most would overlap),
// and always for the area pointed at or focused, on a dark ground.
function paintAreas(w) {
  const unit = 1 / bench.scale;  // a CSS pixel, in panel pixels
  ctx.lineWidth = unit;
  ctx.font = `${10 * unit}px sans-serif`;
  ctx.textBaseline = 'top';
  const shown = [], hidden = [], last = [];
  const css = (b) => ({ x: b.x * bench.scale, y: (b.y - w.top) * bench.scale, w: b.w * bench.scale, h: b.h * bench.scale });
  const meets = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  for (const { g, info } of placedGauges(w)) {
    info.areas.forEach((a, index) => {
      const box = { x: g.x + a.x * g.scale[0], y: g.y + a.y * g.scale[1], w: a.w * g.scale[0], h: a.h * g.scale[1] };
      ctx.strokeStyle = a.repeat ? '#f80' : '#0f0';  // orange says held
      ctx.strokeRect(box.x, box.y, box.w, box.h);
      const text = areaText(a, false);
      const label = { x: box.x + unit, y: box.y + unit, w: ctx.measureText(text).width, h: 10 * unit };
      const named = { gauge: g.gauge, index, area: css(box) };
      if ([hovered, focusedArea()].some((h) => h && h.gauge === g.gauge && h.area === a)) {
        last.push({ text, label, color: ctx.strokeStyle, named });
      } else if (label.w + 2 * unit <= box.w && label.h + 2 * unit <= box.h && !shown.some((l) => meets(l.label, label))) {
        ctx.fillStyle = ctx.strokeStyle;
        ctx.fillText(text, label.x, label.y);
        shown.push({ label, named });
      } else {
        hidden.push(named);
      }
    });
  }
  for (const { text, label, color, named } of last) {
    ctx.fillStyle = 'rgba(0, 0, 0, 0.75)';
    ctx.fillRect(label.x - unit, label.y - unit, label.w + 2 * unit, label.h + 2 * unit);
    ctx.fillStyle = color;
    ctx.fillText(text, label.x, label.y);
    shown.push({ label, named, on: true });
  }
  // For the tests: the labels drawn and the areas without one, in CSS pixels.
  bench.areaLabels = { shown: shown.map((l) => ({ ...l.named, label: css(l.label), on: Boolean(l.on) })), hidden };
}

// What an area does, in a few letters: its buttons and its cursor's kind.
function areaText(a, held = true) {
  const kind = { pointer: 'switch', 'n-resize': 'up', 's-resize': 'down' }[a.cursor] ?? '';
  return [[a.left && 'L', a.right && 'R'].filter(Boolean).join('+'), kind, held && a.repeat && 'held'].filter(Boolean).join(' ');
}

// Each gauge drawn in this window with its click areas, in drawing order.
function placedGauges(w) {
  const out = [];
  const list = bench.state.display.gauges;
  const infos = bench.panel.gauges;
  for (let n = 0; n < list.length && n < infos.length; n++)
    if (infos[n].window === bench.window) out.push({ g: list[n], info: infos[n] });
  return out;
}

// ---- Clicks: to the topmost gauge with an area under the pointer, at its own pixel.
function hit(event) {
  if (!bench.state) return null;
  const w = bench.panel.windows[bench.window];
  const r = canvas.getBoundingClientRect();
  const px = (event.clientX - r.left) / bench.scale, py = (event.clientY - r.top) / bench.scale + w.top;
  const placed = placedGauges(w);
  for (let n = placed.length - 1; n >= 0; n--) {
    const { g, info } = placed[n];
    const x = Math.floor((px - g.x) / g.scale[0]), y = Math.floor((py - g.y) / g.scale[1]);
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) continue;
    const area = info.areas.find((a) => x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h);
    if (area) return { gauge: g.gauge, x, y, area };
  }
  return null;
}

// One request at a time, in order: the session applies clicks and inputs in
// the order the user made them (a knob turned up then down ends where it should).
let sent = Promise.resolve();
async function send(path, body) {
  const res = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  if (!res.ok) {
    const said = (await res.json()).error;
    $('status').textContent = said;
    // Said for a while, not for ever.
    setTimeout(() => { if ($('status').textContent === said) $('status').textContent = recordingStopped ?? 'live'; }, 10000);
  }
  return res.ok;
}
function post(path, body) {
  const done = sent.then(() => send(path, body));
  sent = done.catch(() => false);
  return done;
}
// Once every request made so far is answered.
bench.answered = () => sent;

const repeatMs = 100;  // areas that repeat while held: ten clicks a second
let holding = null;
function release() { if (holding) clearInterval(holding); holding = null; }
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
// Pointer events: a mouse, a pen or a finger, held as long as it stays down.
canvas.addEventListener('pointerdown', (e) => {
  audio.resume();
  const h = hit(e);
  if (!h || (e.button !== 0 && e.button !== 2)) return;
  e.preventDefault();
  const click = { gauge: h.gauge, x: h.x, y: h.y, button: e.button === 2 ? 'right' : 'left' };
  post('/api/click', click);
  release();
  if (h.area.repeat) holding = setInterval(() => post('/api/click', click), repeatMs);
});
for (const end of ['pointerup', 'pointercancel']) addEventListener(end, release);

// The wheel, and the arrow keys on the area last pointed at, turn a knob: up
// is its left click (or its up area), down its right click (or its down area).
let pointedAt = null;
function turn(a, up) {
  if (a.left && a.right) return up ? 'left' : 'right';
  if ((a.cursor === 'n-resize' && up) || (a.cursor === 's-resize' && !up)) return a.left ? 'left' : 'right';
  return null;
}
function turnKnob(h, up) {
  const button = h && turn(h.area, up);
  if (button) post('/api/click', { gauge: h.gauge, x: h.x, y: h.y, button });
  return Boolean(button);
}
canvas.addEventListener('wheel', (e) => { if (turnKnob(hit(e), e.deltaY < 0)) e.preventDefault(); }, { passive: false });
canvas.addEventListener('keydown', (e) => {
  const knob = focusedArea() ?? pointedAt;
  if ((e.key === 'ArrowUp' || e.key === 'ArrowDown') && turnKnob(knob, e.key === 'ArrowUp')) e.preventDefault();
});

// ---- Keys: Tab and Shift-Tab move a focus from click area to click area of
// the window shown (in the gauges' drawing order, then the areas'), leaving
// the panel past the last or the first; Enter or Space clicks the focused
// area (left; with Shift, right), the arrow keys turn it as a knob.
let focus = null;  // the focused area's index among windowAreas()
let tabbedIn = 0;  // the panel reached by Tab (1) or Shift-Tab (-1)
function windowAreas() {
  if (!bench.state) return [];
  const out = [];
  for (const { g, info } of placedGauges(bench.panel.windows[bench.window]))
    info.areas.forEach((area, index) => out.push({ gauge: g.gauge, g, area, index, x: area.x + (area.w >> 1), y: area.y + (area.h >> 1) }));
  return out;
}
function focusedArea() { return focus === null ? null : windowAreas()[focus] ?? null; }
function moveFocus(to) {
  focus = to;
  const f = focusedArea();
  bench.focused = f && { gauge: f.gauge, index: f.index };
  requestPaint();
}
function paintFocus() {
  const f = focusedArea();
  if (!f || document.activeElement !== canvas) return;
  const unit = 1 / bench.scale;
  const x = f.g.x + f.area.x * f.g.scale[0], y = f.g.y + f.area.y * f.g.scale[1];
  ctx.lineWidth = 2 * unit;
  ctx.setLineDash([3 * unit, 2 * unit]);
  ctx.strokeStyle = '#ff0';
  ctx.strokeRect(x - unit, y - unit, f.area.w * f.g.scale[0] + 2 * unit, f.area.h * f.g.scale[1] + 2 * unit);
  ctx.setLineDash([]);
}
// Tab's own move of the focus follows its keydown at once.
addEventListener('keydown', (e) => {
  tabbedIn = e.key === 'Tab' ? (e.shiftKey ? -1 : 1) : 0;
  setTimeout(() => { tabbedIn = 0; });
}, true);
canvas.addEventListener('focus', () => {
  const n = windowAreas().length;
  if (tabbedIn && n) moveFocus(tabbedIn > 0 ? 0 : n - 1);
  tabbedIn = 0;
});
canvas.addEventListener('blur', () => moveFocus(null));
canvas.addEventListener('keydown', (e) => {
  if (e.altKey || e.ctrlKey || e.metaKey) return;
  if (e.key === 'Tab') {
    const n = windowAreas().length;
    const to = focus === null ? (e.shiftKey ? n - 1 : 0) : focus + (e.shiftKey ? -1 : 1);
    if (to < 0 || to >= n) return moveFocus(null);  // on to the page's next control
    e.preventDefault();
    moveFocus(to);
  } else if (e.key === 'Enter' || e.key === ' ') {
    const f = focusedArea();
    if (!f) return;
    e.preventDefault();
    const button = e.shiftKey ? 'right' : 'left';
    if (f.area[button]) post('/api/click', { gauge: f.gauge, x: f.x, y: f.y, button });
  }
});
let hovered = null;  // the area under the pointer now, its label shown
canvas.addEventListener('pointerleave', () => { release(); hovered = null; if (bench.areas) requestPaint(); });
canvas.addEventListener('pointermove', (e) => {
  const h = hit(e);
  if (h) pointedAt = h;
  if (h?.area !== hovered?.area && bench.areas) requestPaint();
  hovered = h;
  canvas.style.cursor = h ? h.area.cursor : 'default';
  // The gauge and its own pixel, as a scenario's click step names them.
  canvas.title = h ? `${h.gauge} (${h.x}, ${h.y}): ${areaText(h.area)}` : '';
});

// ---- Sound: played as the mixer plays it (audio.js).
const audio = createAudio((h) => bench.heard.push(h));

// The time of a frame of the session, m:ss.ss.
function clockOf(frame) {
  const seconds = frame / (bench.playback?.rate_hz ?? bench.panel.rate_hz);
  return `${Math.floor(seconds / 60)}:${(seconds % 60).toFixed(2).padStart(5, '0')}`;
}

const logKept = { heard: [], idle: [], unshown: [] };
function logLine(entry) {
  const li = document.createElement('li');
  // A mark's label may be long: the line shows its start.
  const name = entry.name.length > 200 ? `${entry.name.slice(0, 200)}…` : entry.name;
  li.textContent = `${clockOf(entry.frame)} ${entry.event} ${name}`;
  if (entry.heard) li.append(` ${entry.heard}`);
  if (entry.cause) {
    const cause = document.createElement('span');
    cause.className = 'cause';
    cause.textContent = ` ${entry.cause}`;
    li.append(cause);
  }
  li.className = [entry.idle && 'idle', entry.skipped && 'skipped'].filter(Boolean).join(' ');
  li.hidden = entry.idle && !$('show-idle').checked;
  // The latest calls of each kind: idle calls come every frame.
  const kept = entry.idle ? logKept.idle : logKept.heard;
  kept.push(li);
  if (kept.length > (entry.idle ? 300 : 2000)) {
    const old = kept.shift();
    old.dataset.dropped = '1';  // not to be added if it has not been yet
    old.remove();
  }
  // Added to the page once a paint, however many came (idle calls come by
  // the hundred a second at 16x).
  logKept.unshown.push(li);
  if (logKept.unshown.length === 1) requestAnimationFrame(showLog);
}

function showLog() {
  const ol = $('log');
  const lines = logKept.unshown.filter((li) => !li.dataset.dropped);
  logKept.unshown = [];
  ol.append(...lines);
  if (lines.some((li) => !li.hidden)) ol.scrollTop = ol.scrollHeight;
}

// Each call as the main job's table names it: once, loop, stop, silence,
// refused; the repeated play of a playing loop and the stop of a silent
// identifier are idle calls. Kept on bench.log, shown in the log, drawn on
// the timeline.
const playing = new Map();  // identifier -> the play call of its loop
function onSound(call) {
  let entry;
  if (call.kind === 'play') {
    const idle = call.loop !== 0 && audio.loops.has(call.id);
    if (!call.refused) audio.play(call);
    const event = call.refused ? 'refused' : call.loop ? 'loop' : 'once';
    if (event === 'loop' && !idle) playing.set(call.id, call);
    entry = { ...call, event, idle, cause: call.refused ? `GaugeSound refused "${call.file}": ${call.refused}` : call.cause };
  } else if (call.kind === 'stop') {
    const loop = playing.get(call.id);
    const idle = !audio.loops.has(call.id);
    audio.stop(call.id);
    playing.delete(call.id);
    entry = { ...call, event: 'stop', idle, name: loop?.name ?? call.id, heard: loop?.heard, cause: loop && `no longer: ${loop.cause}` };
  } else {
    const idle = audio.loops.size === 0 && audio.shots.size === 0;
    audio.terminate();
    playing.clear();
    entry = { ...call, event: 'silence', idle, name: '(all)' };
  }
  if (!entry.idle) {  // the log keeps what was heard (idle calls are most calls)
    bench.log.push(entry);
    timeline.sound(entry);
  }
  logLine(entry);
}

function onMark(m) {
  const entry = { kind: 'mark', event: 'mark', name: m.label, ...m };
  bench.log.push(entry);
  logLine(entry);
}

// ---- Playback: a scenario flown from its start in a fresh session, at a
// speed, with seeks to its marks; the timeline strip shows its course.
const timeline = {
  lanes: new Map(),  // identifier -> [{from, to, name}] (to: null while a loop sounds)
  left: 90,          // CSS pixels of lane names before the frames
  queued: false,
  sound(e) {
    const id = e.id || e.name;
    if (!this.lanes.has(id)) this.lanes.set(id, []);
    const lane = this.lanes.get(id);
    if (e.event === 'once' || e.event === 'refused') lane.push({ from: e.frame, to: e.frame, name: e.name });
    else if (e.event === 'loop') lane.push({ from: e.frame, to: null, name: e.name });
    else if (e.event === 'stop') { const last = lane.at(-1); if (last && last.to === null) last.to = e.frame; }
    else for (const l of this.lanes.values()) { const last = l.at(-1); if (last && last.to === null) last.to = e.frame; }
    this.request();
  },
  clear() { this.lanes.clear(); this.request(); },
  request() {
    if (this.queued) return;
    this.queued = true;
    setTimeout(() => { this.queued = false; this.paint(); }, 100);  // ten times a second at most
  },
  // Frames shown across the strip: the scenario's, or the session's so far.
  span() { return Math.max(bench.playback?.frames ?? 0, bench.state?.frame ?? 0, 1); },
  paint() {
    const c = $('timeline');
    const lanes = [...this.lanes.entries()];
    const seriesH = 48, laneH = 9, left = 90;  // the lanes' names on the left
    const cssW = c.clientWidth || 800, cssH = seriesH + lanes.length * laneH + 4;
    const dpr = window.devicePixelRatio || 1;
    if (c.width !== Math.round(cssW * dpr) || c.height !== Math.round(cssH * dpr)) {
      c.width = Math.round(cssW * dpr); c.height = Math.round(cssH * dpr); c.style.height = `${cssH}px`;
    }
    const g = c.getContext('2d');
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.fillStyle = '#17191b';
    g.fillRect(0, 0, cssW, cssH);
    this.left = left;
    const span = this.span(), x = (f) => left + (f / span) * (cssW - left);
    const p = bench.playback;
    g.font = '9px sans-serif';
    g.textBaseline = 'top';
    if (p) {
      g.strokeStyle = '#444';
      for (const m of p.marks) { g.beginPath(); g.moveTo(x(m.frame) + 0.5, 0); g.lineTo(x(m.frame) + 0.5, seriesH); g.stroke(); }
      const series = [['614', 'radio altitude', '#6cf'], ['556', 'vertical speed', '#fc6'], ['61', 'airspeed', '#9f9'], ['624', 'N1', '#f9c']];
      series.forEach(([token, label, color], n) => {
        const v = p.series[token];
        if (!v?.length) return;
        const lo = Math.min(...v), hi = Math.max(...v), k = hi > lo ? (seriesH - 4) / (hi - lo) : 0;
        g.strokeStyle = color;
        g.beginPath();
        v.forEach((value, i) => { const px = x(i * p.every), py = seriesH - 2 - (value - lo) * k; i ? g.lineTo(px, py) : g.moveTo(px, py); });
        g.stroke();
        g.fillStyle = color;
        g.fillText(label, 4, 2 + n * 11);
      });
    }
    const now = bench.state?.frame ?? 0;
    lanes.forEach(([id, marks], n) => {
      const y = seriesH + 2 + n * laneH;
      g.fillStyle = `hsl(${(n * 67) % 360} 70% 60%)`;
      g.fillText(id, 4, y);
      for (const m of marks) g.fillRect(x(m.from), y + 1, Math.max(2, x(m.to ?? now) - x(m.from)), laneH - 2);
    });
    if (bench.state) {
      g.fillStyle = '#fff';
      g.fillRect(x(now), 0, 1, cssH);
    }
  },
  // A click seeks to the last mark at or before it.
  seekAt(event) {
    const p = bench.playback;
    if (!p) return;
    const r = $('timeline').getBoundingClientRect();
    const frame = ((event.clientX - r.left - this.left) / (r.width - this.left)) * this.span();
    let index = -1;
    p.marks.forEach((m, n) => { if (m.frame <= frame) index = n; });
    if (index >= 0) send('/api/seek', { mark: index });
  },
};

const bundled = new Set();
async function listScenarios() {
  for (const name of await (await fetch('/api/scenarios')).json()) {
    bundled.add(name);
    $('scenario').append(new Option(name, name));
  }
}

// A new session began (a scenario played, or a seek back): what the page
// kept of the one before goes.
function onSession(playback) {
  recordingStopped = null;  // a new session records anew
  audio.terminate();
  playing.clear();
  bench.log = [];
  $('log').textContent = '';
  logKept.heard = [];
  logKept.idle = [];
  logKept.unshown = [];
  fly.at = null;  // from the new session's heights, at its first frame
  timeline.clear();
  showPlayback(playback);
}

function showPlayback(playback) {
  bench.playback = playback;
  document.body.classList.toggle('playing', Boolean(playback));  // the timeline's room kept
  const select = $('scenario');
  if (playback && !bundled.has(playback.name) && ![...select.options].some((o) => o.value === playback.name))
    select.append(new Option(`${playback.name} (opened)`, playback.name));
  select.value = playback?.name ?? '';
  const seek = $('seek');
  seek.length = 1;
  (playback?.marks ?? []).forEach((m, n) => seek.append(new Option(`${clockOf(m.frame)} ${m.label}`, n)));
  timeline.request();
}

async function playFile(file) {
  post('/api/play', { name: file.name, text: await file.text() });
}

$('scenario').addEventListener('change', (e) => {
  const name = e.target.value;
  if (name && !bundled.has(name)) return;  // an opened file: open it again to replay it
  post('/api/play', { scenario: name || null });
});
$('file').addEventListener('change', (e) => { if (e.target.files[0]) playFile(e.target.files[0]); e.target.value = ''; });
addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
addEventListener('dragleave', () => document.body.classList.remove('dragging'));
addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dragging');
  if (e.dataTransfer.files[0] && !bench.panel?.feed) playFile(e.dataTransfer.files[0]);
});
$('speed').addEventListener('change', (e) => post('/api/speed', { speed: Number(e.target.value) }));
$('seek').addEventListener('change', (e) => {
  if (e.target.value !== '') send('/api/seek', { mark: Number(e.target.value) });
  e.target.value = '';
});
$('timeline').addEventListener('click', (e) => timeline.seekAt(e));

// ---- Inputs: tokens in the pilot's units where the gauges want others.
const fields = new Map();  // token or name -> {number, range, factor}
function inputRow(parent, label, unit, pilot, min, max, step, send) {
  const factor = pilot ? pilot.factor : 1;
  const row = document.createElement('div');
  row.className = 'input';
  const name = document.createElement('span');
  name.className = 'name';
  name.textContent = label;
  const range = Object.assign(document.createElement('input'), { type: 'range', min: min * factor, max: max * factor, step: step * factor });
  const number = Object.assign(document.createElement('input'), { type: 'number', step: 'any' });
  const both = document.createElement('div');
  both.className = 'both';
  const show = (v) => { both.textContent = pilot ? `${(v * factor).toFixed(1)} ${pilot.unit} = ${v.toFixed(2)} ${unit}` : unit; };
  const changed = (pilotValue) => {
    const v = Number(pilotValue) / factor;
    if (!Number.isFinite(v)) return;
    range.value = number.value = pilotValue;
    show(v);
    send(v);
  };
  if (bench.panel.feed) range.disabled = number.disabled = true;  // the feed sets them
  range.addEventListener('input', () => changed(range.value));
  number.addEventListener('change', () => changed(number.value));
  row.append(name, range, number, both);
  parent.append(row);
  return { number, range, factor, show, label };
}

function buildInputs() {
  const root = $('inputs');
  const groups = new Map();
  for (const t of bench.panel.inputs) {
    if (!groups.has(t.group)) {
      const h = document.createElement('h3');
      h.textContent = t.group;
      root.append(h);
      groups.set(t.group, h);
    }
    const box = document.createElement('div');
    groups.get(t.group).after(box);
    groups.set(t.group, box);
    const f = inputRow(box, `${t.token} ${t.name}`, t.unit, t.pilot, t.min, t.max, t.step,
      (v) => post('/api/set', { tokens: fly.linked(String(t.token), v) }));
    f.number.title = `read by ${t.read_by.join(', ')}`;
    f.number.dataset.token = t.token;
    fields.set(String(t.token), f);
  }
  // The named variables, as they register: the cockpit's switches (known
  // from the gauges' notes), then any others.
  bench.namedBoxes = {};
  for (const group of ['Cockpit switches', 'XML variables']) {
    const h = Object.assign(document.createElement('h3'), { textContent: group, hidden: true });
    const box = document.createElement('div');
    root.append(h, box);
    bench.namedBoxes[group] = { h, box };
  }
}

// Shows the aircraft's values where the user is not typing.
function showInputs(state) {
  for (const [token, value] of Object.entries(state.tokens)) {
    const f = fields.get(token);
    if (!f || document.activeElement === f.number || document.activeElement === f.range) continue;
    const pilot = value * f.factor;
    f.number.value = Number(pilot.toFixed(3));
    f.range.value = pilot;
    f.show(value);
  }
  for (const [name, value] of Object.entries(state.named)) {
    let f = fields.get('named:' + name);
    if (!f) {
      const known = bench.panel.named_inputs.find((n) => n.name === name);
      const { h, box } = bench.namedBoxes[known ? known.group : 'XML variables'];
      h.hidden = false;
      f = inputRow(box, known ? `${name} ${known.what}` : name, known?.unit ?? '', null, 0, 1, 1,
        (v) => post('/api/set', { named: { [name]: v } }));
      f.number.dataset.named = name;
      fields.set('named:' + name, f);
    }
    if (document.activeElement !== f.number && document.activeElement !== f.range) {
      f.number.value = value;
      f.range.value = value;
      f.show(value);
    }
  }
}

// ---- "fly": radio altitude, altitude and vertical speed move together. A
// change of one altitude moves the other and the radio altitude by as much
// (the radio altitude never below 0), the two vertical speeds are the same
// speed, and each frame the aircraft climbs or sinks at that speed.
const m_per_ft = 0.3048;
const fly = {
  on: false,
  at: null,  // {frame, ft (altitude), ra (m)} as last sent
  toggle(on) {
    this.on = on;
    this.at = null;
    this.start(bench.state);
  },
  // From the aircraft's heights as the session has them.
  start(state) {
    const t = state?.tokens;
    if (this.on && t) this.at = { frame: state.frame, ft: t['74'] ?? 0, ra: t['614'] ?? 0 };
  },
  // The tokens to set for one input changed to v (in the gauge's unit).
  linked(token, v) {
    if (!this.on || !this.at) return { [token]: v };
    const at = this.at;
    const climb = (ft) => { at.ft += ft; at.ra = Math.max(0, at.ra + ft * m_per_ft); };
    if (token === '74') climb(v - at.ft);
    else if (token === '73') climb(v / m_per_ft - at.ft);
    else if (token === '614') { at.ft += (v - at.ra) / m_per_ft; at.ra = Math.max(0, v); }
    else if (token === '556') return { 556: v, 65: v * m_per_ft * 256 };
    else if (token === '65') return { 65: v, 556: v / 256 / m_per_ft };
    else return { [token]: v };
    return this.heights();
  },
  heights() { return { 74: this.at.ft, 73: this.at.ft * m_per_ft, 614: this.at.ra }; },
  // Each frame, the climb or sink since the one before, unless a scenario flies.
  frame(state) {
    if (this.on && !this.at) this.start(state);
    if (!this.on || !this.at) return;
    const frames = state.frame - this.at.frame;
    this.at.frame = state.frame;
    const fps = state.tokens['556'] ?? 0;
    if (state.script || frames <= 0 || !fps) return;
    const ft = fps * frames / (bench.playback?.rate_hz ?? bench.panel.rate_hz);
    this.at.ft += ft;
    this.at.ra = Math.max(0, this.at.ra + ft * m_per_ft);
    post('/api/set', { tokens: this.heights() });
  },
};
bench.fly = fly;  // the heights it last sent, for the tests

// ---- The controls and the stream.
function pickWindow() {
  const select = $('window');
  bench.panel.windows.forEach((w, n) => select.append(new Option(w.title || w.section, n)));
  select.addEventListener('change', () => {
    bench.window = Number(select.value);
    events?.watch([bench.window]);  // frames draw the windows pages show
    moveFocus(null);
  });
}

$('zoom').addEventListener('change', requestPaint);
// Space with nothing focused is no reason to scroll the panel away.
addEventListener('keydown', (e) => { if (e.key === ' ' && e.target === document.body) e.preventDefault(); });
addEventListener('resize', requestPaint);
$('night').addEventListener('change', (e) => { bench.night = e.target.checked; requestPaint(); });
$('areas').addEventListener('change', (e) => { bench.areas = e.target.checked; requestPaint(); });
$('show-idle').addEventListener('change', (e) => { for (const li of $('log').querySelectorAll('.idle')) li.hidden = !e.target.checked; });
$('fly').addEventListener('change', (e) => fly.toggle(e.target.checked));
let muteChosen = false;  // the user's own choice outweighs being told
function mute(on) { audio.mute(on); $('mute').textContent = on ? 'unmute' : 'mute'; }
$('mute').addEventListener('click', () => { muteChosen = true; mute(!audio.muted); });
$('pause').addEventListener('click', () => post('/api/pause', { paused: !bench.paused }));
$('step').addEventListener('click', () => post('/api/step', {}));
$('mark').addEventListener('click', () => post('/api/mark', $('mark-label').value || 'mark'));

// The bench's events (openEvents); the latest frame, not read yet; why
// recording stopped, once it has.
let events = null;
let unread = null;
let recordingStopped = null;

// Told by the frames and by the paused event (the frame is the stream's,
// not the page's to change).
function showPaused(paused) {
  bench.paused = paused;
  $('pause').textContent = paused ? 'play' : 'pause';
  $('step').disabled = !paused;
}

function takeFrame() {
  if (unread === null) return;
  bench.state = unread;
  unread = null;
  bench.framesRead++;
  recordingStopped ??= bench.state.recording_stopped ?? null;
  if (recordingStopped) $('status').textContent = recordingStopped;
  if (document.activeElement !== $('speed')) $('speed').value = String(bench.state.speed);
  $('clock').textContent = `${clockOf(bench.state.frame)}${bench.playback ? ` of ${clockOf(bench.playback.frames)}, ${bench.playback.name}` : ''}`;
  fly.frame(bench.state);
  timeline.request();
  showPaused(bench.state.paused);
  showInputs(bench.state);
  if (bench.state.feed) showFeed(bench.state.feed);
}

// ---- Feed mode: the simulator's link drives the inputs; what would fight
// it is disabled (clicks still work: the gauges are the bench's own), and
// the page is muted unless asked (the simulator plays the sounds).
function feedMode() {
  document.body.classList.add('fed');
  for (const id of ['scenario', 'file', 'speed', 'seek', 'pause', 'step', 'fly']) $(id).disabled = true;
  $('feed').hidden = false;
  $('feed').textContent = `the feed drives the inputs: ${bench.panel.feed.address}`;
  mute(true);
}

function showFeed(feed) {
  bench.feed = feed;
  $('feed').textContent = `${feedLine(feed)}; the feed drives the inputs`;
  $('feed').className = feed.state;
}

async function main() {
  bench.panel = await (await fetch('/api/panel')).json();
  pickWindow();
  buildInputs();
  if (bench.panel.feed) feedMode();
  await listScenarios();
  showPlayback(await (await fetch('/api/playback')).json());
  let lost = false;
  events = openEvents({
    open: async () => {
      $('status').textContent = recordingStopped ?? 'live';
      if (!lost) return;
      // The server may have restarted: what it plays now, and its latest frame.
      lost = false;
      onSession(await (await fetch('/api/playback')).json());
      unread = await (await fetch('/api/state')).json();
      requestPaint();
    },
    error: () => { lost = true; $('status').textContent = 'reconnecting'; },
    // Only the latest frame is read, when the page paints next.
    frame: (data) => { unread = data; bench.framesIn++; requestPaint(); },
    sound: (data) => onSound(JSON.parse(data)),
    mark: (data) => onMark(JSON.parse(data)),
    session: (data) => onSession(JSON.parse(data).playback),
    recording: (data) => { recordingStopped = JSON.parse(data).stopped; $('status').textContent = recordingStopped; },
    // Only one of this browser's bench pages sounds; the others start muted.
    speaker: (first) => { if (!muteChosen && !bench.panel.feed) mute(!first); },
    paused: (data) => showPaused(JSON.parse(data).paused),
  }, true);
  events.watch([bench.window]);
  bench.ready = true;
}
main();
