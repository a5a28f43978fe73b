// The live bench's page: paints the panel from the server's display lists,
// sends clicks and inputs back, and plays the sounds the gauges call for.
// Everything the tests look at is on window.bench.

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
  loading: 0,         // bitmaps asked for and not here yet (not drawn until they are)
  heard: [],          // sounds started: {file, id, loop, frame}
  log: [],            // sound calls and marks as they came
};
window.bench = bench;

// ---- Bitmaps, as PNG from the server; black see-through where keyed.
const images = new Map();
function image(module, id, keyed) {
  return loaded(`/api/bitmap/${module}/${id}.png${keyed ? '?key=black' : ''}`);
}
function loaded(url) {
  let img = images.get(url);
  if (!img) {
    img = new Image();
    bench.loading++;
    img.onload = img.onerror = () => { bench.loading--; requestPaint(); };
    img.src = url;
    images.set(url, img);
  }
  return img.complete && img.naturalWidth ? img : null;
}

// ---- Painting.
let paintQueued = false;
window.requestPaint = () => requestPaint();
function requestPaint() {
  if (paintQueued) return;
  paintQueued = true;
  requestAnimationFrame(() => { paintQueued = false; paint(); });
}

function hex(color, level) {
  const n = parseInt(color.slice(1), 16);
  const c = (v) => Math.round(((n >> v) & 255) * level);
  return `rgb(${c(16)},${c(8)},${c(0)})`;
}

function layout() {
  const w = bench.panel.windows[bench.window];
  const zoom = $('zoom').value;
  const room = $('panel-view').clientWidth || w.width;
  bench.scale = zoom === 'fit' ? Math.min(2, room / w.width) : Number(zoom);
  const dpr = window.devicePixelRatio || 1;
  const cssW = Math.round(w.width * bench.scale), cssH = Math.round(w.height * bench.scale);
  if (canvas.width !== Math.round(cssW * dpr) || canvas.height !== Math.round(cssH * dpr)) {
    canvas.width = Math.round(cssW * dpr);
    canvas.height = Math.round(cssH * dpr);
    canvas.style.width = `${cssW}px`;
    canvas.style.height = `${cssH}px`;
  }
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
  for (const f of list.faces ?? []) {  // the window's background bitmap, dimmed at night
    const img = f.window === bench.window ? loaded(`/api/face/${f.window}.png`) : null;
    if (!img) continue;
    ctx.filter = level < 1 ? `brightness(${level})` : 'none';
    ctx.drawImage(img, f.x, f.y, f.width, f.height);
    ctx.filter = 'none';
  }
  for (const g of list.gauges) {
    if (g.y >= w.top + w.height || g.y + g.height * g.scale[1] <= w.top) continue;
    ctx.save();
    ctx.translate(g.x, g.y);
    ctx.scale(g.scale[0], g.scale[1]);
    ctx.beginPath();
    ctx.rect(0, 0, g.width, g.height);
    ctx.clip();
    for (const item of g.items) paintItem(g.module, item, bench.night && item.dim ? list.night_level : 1);
    ctx.restore();
  }
  if (bench.areas) paintAreas(w);
  bench.painted++;
  bench.paintedFrame = bench.state.frame;
  bench.paintMs.push(performance.now() - start);
  if (bench.paintMs.length > 240) bench.paintMs.shift();
}

function paintItem(module, item, level) {
  ctx.filter = level < 1 ? `brightness(${level})` : 'none';
  if (item.kind === 2) {  // a string
    const [bw, bh] = item.box;
    if (item.background) { ctx.fillStyle = hex(item.background, level); ctx.fillRect(item.x, item.y, bw, bh); }
    ctx.filter = 'none';
    ctx.fillStyle = hex(item.color, level);
    ctx.font = `${item.font_size}px "${item.font}", "Liberation Mono", monospace`;
    ctx.textBaseline = 'top';
    ctx.save();
    ctx.beginPath();
    ctx.rect(item.x, item.y, bw, bh);
    ctx.clip();
    ctx.fillText(item.text, item.x, item.y);
    ctx.restore();
    return;
  }
  const img = image(module, item.bitmap, item.transparent);
  if (item.window) {  // a moving image seen through its window
    const win = image(module, item.window.bitmap, true);
    if (!img || !win) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(item.window.x, item.window.y, win.naturalWidth, win.naturalHeight);
    ctx.clip();
    ctx.drawImage(img, item.x, item.y);
    ctx.restore();
    ctx.drawImage(win, item.window.x, item.window.y);
  } else if (img && item.angle) {  // a needle, turned about its pivot
    ctx.save();
    ctx.translate(item.x, item.y);
    ctx.rotate(item.angle * Math.PI / 180);
    ctx.drawImage(img, -item.pivot[0], -item.pivot[1]);
    ctx.restore();
  } else if (img) {
    ctx.drawImage(img, item.x - item.pivot[0], item.y - item.pivot[1]);
  }
  ctx.filter = 'none';
}

function paintAreas(w) {
  ctx.lineWidth = 1 / bench.scale;
  ctx.font = `${10 / bench.scale}px sans-serif`;
  ctx.textBaseline = 'top';
  for (const { g, info } of placedGauges(w)) {
    for (const a of info.areas) {
      const x = g.x + a.x * g.scale[0], y = g.y + a.y * g.scale[1];
      ctx.strokeStyle = a.repeat ? '#f80' : '#0f0';
      ctx.strokeRect(x, y, a.w * g.scale[0], a.h * g.scale[1]);
      ctx.fillStyle = ctx.strokeStyle;
      ctx.fillText(areaText(a, false), x + 1, y + 1);  // orange says held
    }
  }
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
function post(path, body) {
  const done = sent.then(async () => {
    const res = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    if (!res.ok) $('status').textContent = (await res.json()).error;
    return res.ok;
  });
  sent = done.catch(() => false);
  return done;
}

const repeatMs = 100;  // areas that repeat while held: ten clicks a second
let holding = null;
function release() { if (holding) clearInterval(holding); holding = null; }
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
canvas.addEventListener('mousedown', (e) => {
  audio.resume();
  const h = hit(e);
  if (!h || (e.button !== 0 && e.button !== 2)) return;
  const click = { gauge: h.gauge, x: h.x, y: h.y, button: e.button === 2 ? 'right' : 'left' };
  post('/api/click', click);
  release();
  if (h.area.repeat) holding = setInterval(() => post('/api/click', click), repeatMs);
});
addEventListener('mouseup', release);
canvas.addEventListener('mouseleave', release);
canvas.addEventListener('mousemove', (e) => {
  const h = hit(e);
  canvas.style.cursor = h ? h.area.cursor : 'default';
  // The gauge and its own pixel, as a scenario's click step names them.
  canvas.title = h ? `${h.gauge} (${h.x}, ${h.y}): ${areaText(h.area)}` : '';
});

// ---- Sound: the mixer's rules with Web Audio. A loop sounds from the first
// play of its identifier until its stop or a terminate; one-shots overlap;
// a limiter keeps simultaneous warnings from clipping.
const audio = {
  ctx: null, out: null, buffers: new Map(), loops: new Map(), shots: new Set(), muted: false,
  start() {
    if (this.ctx) return;
    this.ctx = new AudioContext();
    const limiter = this.ctx.createDynamicsCompressor();
    limiter.threshold.value = -3; limiter.knee.value = 0; limiter.ratio.value = 20;
    limiter.attack.value = 0.002; limiter.release.value = 0.1;
    this.out = this.ctx.createGain();
    this.out.gain.value = this.muted ? 0 : 1;
    this.out.connect(limiter).connect(this.ctx.destination);
  },
  resume() { this.start(); if (this.ctx.state === 'suspended') this.ctx.resume(); },
  buffer(url) {
    if (!this.buffers.has(url))
      this.buffers.set(url, fetch(url).then((r) => r.arrayBuffer()).then((b) => this.ctx.decodeAudioData(b)));
    return this.buffers.get(url);
  },
  async play(call) {
    this.start();
    const looping = call.loop !== 0;
    if (looping && this.loops.has(call.id)) return;
    const url = '/' + call.file.replaceAll('\\', '/').split('/').map(encodeURIComponent).join('/');
    const token = {};
    if (looping) this.loops.set(call.id, token);
    const buf = await this.buffer(url).catch(() => null);
    if (!buf || (looping && this.loops.get(call.id) !== token)) return;
    const src = this.ctx.createBufferSource();
    src.buffer = buf;
    src.loop = looping;
    src.connect(this.out);
    src.start();
    if (looping) token.src = src;
    else { this.shots.add(src); src.onended = () => this.shots.delete(src); }
    bench.heard.push({ file: call.file, id: call.id, loop: call.loop, frame: call.frame });
  },
  stop(id) {
    const token = this.loops.get(id);
    if (!token) return;
    this.loops.delete(id);
    token.src?.stop();
  },
  terminate() {
    for (const id of [...this.loops.keys()]) this.stop(id);
    for (const s of this.shots) s.stop();
    this.shots.clear();
  },
  mute(on) { this.muted = on; if (this.out) this.out.gain.value = on ? 0 : 1; },
};

function logLine(text, idle) {
  const li = document.createElement('li');
  li.textContent = text;
  if (idle) li.className = 'idle';
  li.hidden = idle && !$('show-idle').checked;
  const ol = $('log');
  ol.append(li);
  while (ol.children.length > 500) ol.firstChild.remove();
  ol.scrollTop = ol.scrollHeight;
}

function onSound(call) {
  bench.log.push(call);
  if (call.kind === 'play') {
    const repeat = call.loop !== 0 && audio.loops.has(call.id);
    if (!call.refused) audio.play(call);
    const name = call.file.split('\\').pop();
    logLine(`${call.frame} ${call.refused ? 'refused' : call.loop ? 'loop' : 'once'} ${name}${call.id ? ' (' + call.id + ')' : ''}`, repeat);
  } else if (call.kind === 'stop') {
    const heard = audio.loops.has(call.id);
    audio.stop(call.id);
    logLine(`${call.frame} stop ${call.id}`, !heard);
  } else {
    const heard = audio.loops.size > 0 || audio.shots.size > 0;
    audio.terminate();
    logLine(`${call.frame} silence`, !heard);
  }
}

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
      (v) => post('/api/set', { tokens: { [t.token]: v } }));
    f.number.title = `read by ${t.read_by.join(', ')}`;
    f.number.dataset.token = t.token;
    fields.set(String(t.token), f);
  }
  const h = document.createElement('h3');
  h.textContent = 'XML variables';
  root.append(h);
  bench.namedBox = document.createElement('div');
  root.append(bench.namedBox);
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
      f = inputRow(bench.namedBox, name, '', null, 0, 1, 1, (v) => post('/api/set', { named: { [name]: v } }));
      f.number.dataset.named = name;
      fields.set('named:' + name, f);
    }
    if (document.activeElement !== f.number && document.activeElement !== f.range) {
      f.number.value = value;
      f.range.value = value;
    }
  }
}

// ---- The controls and the stream.
function pickWindow() {
  const select = $('window');
  bench.panel.windows.forEach((w, n) => select.append(new Option(w.title || w.section, n)));
  select.addEventListener('change', () => { bench.window = Number(select.value); requestPaint(); });
}

$('zoom').addEventListener('change', requestPaint);
addEventListener('resize', requestPaint);
$('night').addEventListener('change', (e) => { bench.night = e.target.checked; requestPaint(); });
$('areas').addEventListener('change', (e) => { bench.areas = e.target.checked; requestPaint(); });
$('show-idle').addEventListener('change', (e) => { for (const li of $('log').querySelectorAll('.idle')) li.hidden = !e.target.checked; });
$('mute').addEventListener('click', (e) => { audio.mute(!audio.muted); e.target.textContent = audio.muted ? 'unmute' : 'mute'; });
$('pause').addEventListener('click', () => post('/api/pause', { paused: !bench.state?.paused }));
$('step').addEventListener('click', () => post('/api/step', {}));
$('mark').addEventListener('click', () => post('/api/mark', $('mark-label').value || 'mark'));

async function main() {
  bench.panel = await (await fetch('/api/panel')).json();
  pickWindow();
  buildInputs();
  const events = new EventSource('/api/events');
  events.addEventListener('open', () => { $('status').textContent = 'live'; });
  events.addEventListener('error', () => { $('status').textContent = 'reconnecting'; });
  events.addEventListener('frame', (e) => {
    bench.state = JSON.parse(e.data);
    $('pause').textContent = bench.state.paused ? 'play' : 'pause';
    $('step').disabled = !bench.state.paused;
    showInputs(bench.state);
    requestPaint();
  });
  events.addEventListener('sound', (e) => onSound(JSON.parse(e.data)));
  events.addEventListener('mark', (e) => {
    const m = JSON.parse(e.data);
    bench.log.push({ kind: 'mark', ...m });
    logLine(`${m.frame} mark ${m.label}`, false);
  });
  events.addEventListener('paused', (e) => {
    const paused = JSON.parse(e.data).paused;
    $('pause').textContent = paused ? 'play' : 'pause';
    $('step').disabled = !paused;
    if (bench.state) bench.state.paused = paused;
  });
  bench.ready = true;
}
main();
