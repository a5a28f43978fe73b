// The bench's events for a page: through the shared worker that holds one
// stream for every page of the bench in this browser (stream.js), or the
// page's own stream where there are no shared workers. `on` takes the
// events by name (sound, mark, session, paused, recording: each given its
// data's text) and open and error of the stream. A full bench page (`bench`
// true) is told by `speaker` whether it is the one of this browser's bench
// pages to sound. The page says which panel windows it shows with the
// answer's watch([N, ...]): frames draw only the windows some page shows
// (the main window until told).
//
// `frame` is given the latest frame, an object kept here: the stream sends
// a frame in full when it starts and then only what changed (a JSON Patch
// of the frame), which is applied onto it. The page reads it and never
// changes it. Frame messages are numbered on their stream; on a gap, or
// with no frame to apply changes to (a page that joined a running stream),
// the page asks the server for a full frame again.
const kinds = ['sound', 'mark', 'session', 'paused', 'recording'];

// Applies a JSON Patch's add, remove and replace (all a diff of two
// documents holds) onto `doc`, changing it; returns the document.
export function applyPatch(doc, ops) {
  for (const op of ops) {
    if (op.path === '') {
      if (op.op !== 'add' && op.op !== 'replace') throw new Error(`patch: cannot ${op.op} the document`);
      doc = op.value;
      continue;
    }
    const keys = op.path.slice(1).split('/').map((k) => k.replace(/~1/g, '/').replace(/~0/g, '~'));
    const last = keys.pop();
    let parent = doc;
    for (const k of keys) {
      parent = parent?.[k];
      if (typeof parent !== 'object' || parent === null) throw new Error(`patch: no ${op.path}`);
    }
    if (Array.isArray(parent)) {
      const at = last === '-' ? parent.length : Number(last);
      if (!(at >= 0 && at <= parent.length)) throw new Error(`patch: no ${op.path}`);
      if (op.op === 'add') parent.splice(at, 0, op.value);
      else if (op.op === 'remove') parent.splice(at, 1);
      else if (op.op === 'replace') parent[at] = op.value;
      else throw new Error(`patch: no ${op.op}`);
    } else if (op.op === 'remove') {
      delete parent[last];
    } else if (op.op === 'add' || op.op === 'replace') {
      parent[last] = op.value;
    } else {
      throw new Error(`patch: no ${op.op}`);
    }
  }
  return doc;
}

// The latest frame from a stream's frame and delta messages.
function frames(on) {
  const s = { stream: null, frame: null, number: 0, asked: false, resyncs: 0, full: 0 };
  const resync = () => {
    if (s.asked || s.stream === null) return;
    s.asked = true;
    s.resyncs++;
    fetch('/api/resync', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ stream: s.stream }),
    }).catch(() => {}).finally(() => { setTimeout(() => { s.asked = false; }, 1000); });
  };
  window.benchFrames = s;  // for the tests
  return {
    // A page joining a stream under way waits for no full frame: it asks
    // for one if none comes.
    stream(data) { s.stream = JSON.parse(data).stream; setTimeout(() => { if (s.frame === null) resync(); }, 300); },
    frame(data, id) {
      s.frame = JSON.parse(data);
      s.number = Number(id);
      s.asked = false;
      s.full++;
      on.frame?.(s.frame);
    },
    delta(data, id) {
      if (s.frame === null || Number(id) !== s.number + 1) return resync();
      try {
        s.frame = applyPatch(s.frame, JSON.parse(data));
      } catch {
        s.frame = null;
        return resync();
      }
      s.number = Number(id);
      on.frame?.(s.frame);
    },
  };
}

export function openEvents(on, bench = false) {
  const frame = frames(on);
  if (typeof SharedWorker === 'function') {
    const worker = new SharedWorker('/stream.js', { name: 'tovrix events' });
    worker.port.onmessage = (e) => {
      const { type, data, id } = e.data;
      if (frame[type]) frame[type](data, id);
      else on[type]?.(data);
    };
    addEventListener('pagehide', () => worker.port.postMessage('bye'));
    worker.port.start();
    if (bench) worker.port.postMessage('bench');
    return { watch: (windows) => worker.port.postMessage({ watch: windows }) };
  }
  on.speaker?.(true);
  let stream = null, shown = [0];
  const tell = () => {
    if (stream === null) return;
    fetch('/api/watch', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ stream, windows: shown }) }).catch(() => {});
  };
  const source = new EventSource('/api/events');
  source.addEventListener('open', () => on.open?.());
  source.addEventListener('error', () => on.error?.());
  source.addEventListener('stream', (e) => { stream = JSON.parse(e.data).stream; frame.stream(e.data); tell(); });
  for (const kind of ['frame', 'delta']) source.addEventListener(kind, (e) => frame[kind](e.data, e.lastEventId));
  for (const kind of kinds) source.addEventListener(kind, (e) => on[kind]?.(e.data));
  return { watch: (windows) => { shown = windows; tell(); } };
}
