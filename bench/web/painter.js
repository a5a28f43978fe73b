// Paints a gauge from its display list on a canvas: static images, needles
// turned about their pivots, icons, drums seen through their windows,
// strings in their boxes; a window's face, the panel's background bitmap;
// and the shapes the host draws itself (the stand-ins for the aircraft's
// own instruments), as the renderer draws them. Shared by the bench and the
// gallery.

// Gives the canvas cssW x cssH CSS pixels of dpr device pixels each; a
// canvas already of that size is left as it is (resizing clears it).
export function sizeCanvas(canvas, cssW, cssH, dpr) {
  if (canvas.width === Math.round(cssW * dpr) && canvas.height === Math.round(cssH * dpr)) return;
  canvas.width = Math.round(cssW * dpr);
  canvas.height = Math.round(cssH * dpr);
  canvas.style.width = `${cssW}px`;
  canvas.style.height = `${cssH}px`;
}

// ---- Bitmaps, as PNG from the server; black see-through where keyed.
// `loading` counts those asked for and not here yet (not drawn until they
// are); `onLoad` is told when one arrives.
export const bitmaps = { loading: 0, onLoad: () => {} };
const images = new Map();
export function image(module, id, keyed) {
  return loaded(`/api/bitmap/${module}/${id}.png${keyed ? '?key=black' : ''}`);
}
export function loaded(url) {
  let img = images.get(url);
  if (!img) {
    img = new Image();
    bitmaps.loading++;
    img.onload = img.onerror = () => { bitmaps.loading--; bitmaps.onLoad(); };
    img.src = url;
    images.set(url, img);
  }
  return img.complete && img.naturalWidth ? img : null;
}

export function hex(color, level) {
  const n = parseInt(color.slice(1), 16);
  const c = (v) => Math.round(((n >> v) & 255) * level);
  return `rgb(${c(16)},${c(8)},${c(0)})`;
}

// The faces of window `window` in the display list, under its gauges,
// dimmed by `level`; the context is in panel pixels.
export function paintFaces(ctx, list, window, level) {
  for (const f of list.faces ?? []) {
    const img = f.window === window ? loaded(`/api/face/${f.window}.png`) : null;
    if (!img) continue;
    ctx.filter = level < 1 ? `brightness(${level})` : 'none';
    ctx.drawImage(img, f.x, f.y, f.width, f.height);
    ctx.filter = 'none';
  }
}

// The shapes the host draws (the display list's `shapes`, in panel pixels),
// over the faces and under the gauges; at night those marked dim are dimmed
// to `nightLevel`. Discs, rings, round-capped lines, boxes, and bold texts
// centred on their point by their ink, as the renderer draws them.
export function paintShapes(ctx, list, night, nightLevel) {
  for (const s of list.shapes ?? []) {
    const color = hex(s.color, night && s.dim ? nightLevel : 1);
    if (s.kind === 'disc' || s.kind === 'ring') {
      ctx.beginPath();
      ctx.arc(s.x, s.y, s.radius, 0, 2 * Math.PI);
      if (s.kind === 'disc') { ctx.fillStyle = color; ctx.fill(); continue; }
      ctx.strokeStyle = color;
      ctx.lineWidth = s.line_width;
      ctx.stroke();
    } else if (s.kind === 'line') {
      ctx.beginPath();
      ctx.moveTo(s.x, s.y);
      ctx.lineTo(s.x2, s.y2);
      ctx.strokeStyle = color;
      ctx.lineWidth = s.line_width;
      ctx.lineCap = 'round';
      ctx.stroke();
      ctx.lineCap = 'butt';
    } else if (s.kind === 'box') {
      ctx.fillStyle = color;
      ctx.fillRect(s.x, s.y, s.width, s.height);
    } else if (s.kind === 'text' && s.text && s.font_size > 0) {
      ctx.fillStyle = color;
      ctx.font = `bold ${s.font_size}px sans-serif`;
      ctx.textAlign = 'left';
      ctx.textBaseline = 'alphabetic';
      const m = ctx.measureText(s.text);
      ctx.fillText(s.text, s.x - (m.actualBoundingBoxRight - m.actualBoundingBoxLeft) / 2,
        s.y + (m.actualBoundingBoxAscent - m.actualBoundingBoxDescent) / 2);
    }
  }
}

// The gauge's items in its own pixels, clipped to its box; the context is
// already where the gauge's top left goes. `nightLevel` dims what night
// lighting dims, when night is on.
export function paintGauge(ctx, g, night, nightLevel) {
  ctx.save();
  ctx.beginPath();
  ctx.rect(0, 0, g.width, g.height);
  ctx.clip();
  for (const item of g.items) paintItem(ctx, g.module, item, night && item.dim ? nightLevel : 1);
  ctx.restore();
}

export function paintItem(ctx, module, item, level) {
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
