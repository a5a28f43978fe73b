// The bench's events for a page: through the shared worker that holds one
// stream for every page of the bench in this browser (stream.js), or the
// page's own stream where there are no shared workers. `on` takes the
// events by name (frame, sound, mark, session, paused, recording: each
// given its data's text) and open and error of the stream. A full bench
// page (`bench` true) is told by `speaker` whether it is the one of this
// browser's bench pages to sound. The page says which panel windows it
// shows with the answer's watch([N, ...]): frames draw only the windows
// some page shows (the main window until told).
const kinds = ['frame', 'sound', 'mark', 'session', 'paused', 'recording'];

export function openEvents(on, bench = false) {
  if (typeof SharedWorker === 'function') {
    const worker = new SharedWorker('/stream.js', { name: 'tovrix events' });
    worker.port.onmessage = (e) => on[e.data.type]?.(e.data.data);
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
  source.addEventListener('stream', (e) => { stream = JSON.parse(e.data).id; tell(); });
  for (const kind of kinds) source.addEventListener(kind, (e) => on[kind]?.(e.data));
  return { watch: (windows) => { shown = windows; tell(); } };
}
