// The gauge gallery: every gauge of both modules drawn alone at 2x from the
// live session's display list, beside its reference as tools/gaugedoc
// writes it from the modules' declarations and the gauge notes (the same
// facts as docs/gauges.md), and the tokens it reads with their units, as
// the bench's inputs know them.
import { openEvents } from './events.js';
import { bitmaps, paintGauge } from './painter.js';

const $ = (id) => document.getElementById(id);
const gallery = { reference: null, panel: null, state: null, cards: new Map(), painted: 0 };
window.gallery = gallery;
const zoom = 2;

function el(tag, props = {}, ...children) {
  const e = Object.assign(document.createElement(tag), props);
  e.append(...children);
  return e;
}

// The notes' Markdown: paragraphs, lists, code spans, bold, links.
function inline(text) {
  const safe = text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  return safe.replace(/`([^`]+)`/g, '<code>$1</code>').replace(/\*\*([^*]+)\*\*/g, '<b>$1</b>')
    .replace(/\[([^\]]+)\]\(([^)]+)\)/g, '$1');
}
function markdown(text) {
  const out = [];
  for (const block of text.split(/\n\s*\n/)) {
    const lines = block.split('\n');
    if (lines[0].trimStart().startsWith('- ')) {
      const items = [];
      for (const line of lines) {
        if (line.trimStart().startsWith('- ')) items.push(line.trimStart().slice(2));
        else if (items.length) items[items.length - 1] += ' ' + line.trim();
      }
      out.push(`<ul>${items.map((i) => `<li>${inline(i)}</li>`).join('')}</ul>`);
    } else if (lines.every((l) => l.startsWith('    '))) {
      out.push(`<pre>${inline(lines.map((l) => l.slice(4)).join('\n'))}</pre>`);
    } else {
      out.push(`<p>${inline(lines.map((l) => l.trim()).join(' '))}</p>`);
    }
  }
  return out.join('');
}

// The reference's cells carry the notes' Markdown too (code spans, bold).
function table(head, rows) {
  return el('table', {}, el('tr', {}, ...head.map((h) => el('th', { textContent: h }))),
    ...rows.map((r) => el('tr', {}, ...r.map((c) => el('td', { innerHTML: inline(String(c)) })))));
}

function card(module, g) {
  const canvas = el('canvas');
  const reads = gallery.panel.inputs.filter((t) => t.read_by.includes(g.name)).map((t) => [
    String(t.token), t.name, t.unit + (t.pilot ? ` (shown in ${t.pilot.unit})` : ''), `${t.min} to ${t.max}`]);
  const size = g.size ? `${g.size[0]} x ${g.size[1]} px` : 'unknown';
  const placed = gallery.panel.gauges.some((p) => p.gauge === g.name);
  const reference = el('div', { className: 'reference' });
  reference.append(el('div', { innerHTML: markdown(g.notes) }));
  reference.append(el('p', { textContent: `Native size: ${size}; drawn here at ${zoom}x.` }));
  if (reads.length) reference.append(el('h3', { textContent: 'Tokens it reads' }), table(['token', 'what', 'unit', 'range'], reads));
  reference.append(el('h3', { textContent: 'Elements' }),
    table(['element', 'at', 'bitmaps (id, file, size)', 'reads', 'drawn'], g.elements.map((e) => [e.kind, e.at, e.bitmaps, e.reads, e.drawn])));
  reference.append(el('h3', { textContent: 'Click areas' }), g.areas.length
    ? table(['#', 'x, y, w, h', 'buttons', 'cursor', 'what it does'], g.areas.map((a, n) => [String(n + 1), a.box.join(', '), a.buttons, a.cursor, a.does + (a.key_event ? ` (key event ${a.key_event})` : '')]))
    : el('p', { textContent: 'none' }));
  const picture = el('div', { className: 'picture' }, canvas);
  if (!placed) picture.append(el('p', { className: 'missing', textContent: 'not placed by this panel file: nothing to draw' }));
  // Shown while a flood overlay's picture is hidden (paint() says when).
  const dark = el('p', { className: 'missing', hidden: true,
    innerHTML: 'its picture is hidden while the flood lights are off: it shows while tokens 10 and 769 are both 1 ' +
      '(set them in <a href="/">the bench</a>\'s inputs); <code>tovrix gallery</code> draws it lit' });
  picture.append(dark);
  const section = el('section', { className: 'gauge', id: g.name },
    el('h2', { textContent: `${module}!${g.name}` }), picture, reference);
  section.dataset.gauge = g.name;
  gallery.cards.set(g.name, { canvas, info: g, dark, overlay: module === 'TOVRIX_PNLFLD' && g.elements.length === 2 });
  return section;
}

function paint() {
  if (!gallery.state) return;
  const dpr = window.devicePixelRatio || 1;
  const list = gallery.state.display;
  for (const g of list.gauges) {
    const c = gallery.cards.get(g.gauge);
    if (!c || c.drawn || g.drawn === false) continue;
    c.drawn = true;  // the first placed instance drawn only
    // An overlay is its canvas and its picture: the picture hidden, only the see-through canvas is drawn.
    c.dark.hidden = !(c.overlay && g.items.length < c.info.elements.length);
    const w = Math.round(g.width * zoom), h = Math.round(g.height * zoom);
    if (c.canvas.width !== w * dpr) { c.canvas.width = w * dpr; c.canvas.height = h * dpr; c.canvas.style.width = `${w}px`; c.canvas.style.height = `${h}px`; }
    const ctx = c.canvas.getContext('2d');
    ctx.setTransform(zoom * dpr, 0, 0, zoom * dpr, 0, 0);
    ctx.clearRect(0, 0, g.width, g.height);
    paintGauge(ctx, g, false, 1);
    if ($('areas').checked) {
      ctx.lineWidth = 1 / zoom;
      ctx.font = `${9 / zoom}px sans-serif`;
      ctx.textBaseline = 'top';
      c.info.areas.forEach((a, n) => {
        ctx.strokeStyle = a.buttons.includes('repeats') ? '#f80' : '#0f0';
        ctx.strokeRect(a.box[0], a.box[1], a.box[2], a.box[3]);
        ctx.fillStyle = ctx.strokeStyle;
        ctx.fillText(String(n + 1), a.box[0] + 1, a.box[1] + 1);
      });
    }
  }
  for (const c of gallery.cards.values()) c.drawn = false;
  gallery.painted++;
}

let queued = false;
let unread = null;  // the latest frame, read when the page paints next
function requestPaint() {
  if (queued) return;
  queued = true;
  requestAnimationFrame(() => {
    queued = false;
    if (unread !== null) { gallery.state = unread; unread = null; }
    paint();
  });
}
bitmaps.onLoad = requestPaint;
Object.defineProperty(gallery, 'loading', { get: () => bitmaps.loading });

async function main() {
  const res = await fetch('/api/gauges');
  if (!res.ok) { $('status').textContent = (await res.json()).error; return; }
  gallery.reference = await res.json();
  gallery.panel = await (await fetch('/api/panel')).json();
  for (const m of gallery.reference) {
    $('index').append(el('strong', { textContent: `${m.module}:` }));
    for (const g of m.gauges) $('index').append(el('a', { href: `#${g.name}`, textContent: g.name }));
    for (const g of m.gauges) $('gallery').append(card(m.module, g));
  }
  const count = gallery.reference.reduce((n, m) => n + m.gauges.length, 0);
  $('status').textContent = `${count} gauges`;
  $('areas').addEventListener('change', requestPaint);
  // The needles move as the session flies.
  // Every window is shown: each gauge's first placement may lie in any.
  openEvents({ frame: (data) => { unread = data; requestPaint(); } }).watch(gallery.panel.windows.map((w, n) => n));
  gallery.state = await (await fetch('/api/state')).json();
  requestPaint();
  gallery.ready = true;
}
main();
