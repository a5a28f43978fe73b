// A stand-in for the simulator's TOVRIX_LINK gauge: datagrams as docs/link.md
// lays them out, sent over UDP on loopback to a bench in feed mode. The
// variable list (its identifier, tokens then named variables) is the one
// the bench's /api/panel says its feed reads.
import dgram from 'node:dgram';

const FULL = 1, CHANGES = 2;

export function linkDatagram({ kind, sequence, frame, listId, rate = 18, entries = [] }) {
  const d = Buffer.alloc(32 + 10 * entries.length);
  d.write('TVXL', 0, 'latin1');
  d.writeUInt16LE(1, 4);  // version
  d.writeUInt8(kind, 6);
  d.writeUInt8(0, 7);     // part
  d.writeUInt8(1, 8);     // parts
  d.writeUInt16LE(entries.length, 10);
  d.writeUInt32LE(sequence >>> 0, 12);
  d.writeUInt32LE(frame >>> 0, 16);
  d.writeUInt32LE(listId >>> 0, 20);
  d.writeDoubleLE(rate, 24);
  entries.forEach(([index, value], n) => { d.writeUInt16LE(index, 32 + 10 * n); d.writeDoubleLE(value, 34 + 10 * n); });
  return d;
}

// Sends to the bench's feed port: `set` names tokens (numbers) and named
// variables (strings) and their values; each frame sends what changed, a
// full frame every `rate` frames (`start` sends a frame every 1/rate s). `sent` keeps each frame's number and the
// moment it was sent (performance.timeOrigin + performance.now(), as the
// page's).
export async function linkSender(port, feed, { rate = 18 } = {}) {
  const socket = dgram.createSocket('udp4');
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  const index = (key) => {
    const n = typeof key === 'number' ? feed.tokens.indexOf(key) : feed.named.indexOf(key);
    if (n < 0) throw new Error(`${key} is not in the feed's list`);
    return typeof key === 'number' ? n : feed.tokens.length + n;
  };
  const values = new Map(), changed = new Set();
  let sequence = 0, frame = 0, timer = null;
  const sender = {
    sent: [],  // [frame, moment]
    set(pairs) { for (const [key, value] of Object.entries(pairs)) { const i = index(/^\d+$/.test(key) ? Number(key) : key); values.set(i, value); changed.add(i); } },
    // One frame's datagram: full on the first and every `rate` frames on,
    // unless told.
    async frame(full = (frame + 1) % rate === 1) {
      frame++;
      const entries = [...(full ? values.keys() : changed)].map((i) => [i, values.get(i)]);
      changed.clear();
      const d = linkDatagram({ kind: full ? FULL : CHANGES, sequence, frame, listId: feed.list_id, rate, entries });
      const at = performance.timeOrigin + performance.now();
      await new Promise((resolve, reject) => socket.send(d, port, '127.0.0.1', (e) => (e ? reject(e) : resolve())));
      sender.sent.push([frame, at]);
      if (sender.sent.length > 5000) sender.sent.splice(0, 2500);
      return sequence++;
    },
    // Datagrams lost on the way: the next one's sequence number jumps.
    lose(n) { sequence += n; },
    raw(buffer) { return new Promise((resolve) => socket.send(buffer, port, '127.0.0.1', resolve)); },
    start() { timer ??= setInterval(() => sender.frame(), 1000 / rate); },
    stop() { clearInterval(timer); timer = null; },
    close() { sender.stop(); socket.close(); },
  };
  return sender;
}
