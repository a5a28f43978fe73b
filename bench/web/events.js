// The bench's events for a page: through the shared worker that holds one
// stream for every page of the bench in this browser (stream.js), or the
// page's own stream where there are no shared workers. `on` takes the
// events by name (frame, sound, mark, session, paused, recording: each
// given its data's text) and open and error of the stream. A full bench
// page (`bench` true) is told by `speaker` whether it is the one of this
// browser's bench pages to sound.
const kinds = ['frame', 'sound', 'mark', 'session', 'paused', 'recording'];

export function openEvents(on, bench = false) {
  if (typeof SharedWorker === 'function') {
    const worker = new SharedWorker('/stream.js', { name: 'tovrix events' });
    worker.port.onmessage = (e) => on[e.data.type]?.(e.data.data);
    addEventListener('pagehide', () => worker.port.postMessage('bye'));
    worker.port.start();
    if (bench) worker.port.postMessage('bench');
    return;
  }
  on.speaker?.(true);
  const source = new EventSource('/api/events');
  source.addEventListener('open', () => on.open?.());
  source.addEventListener('error', () => on.error?.());
  for (const kind of kinds) source.addEventListener(kind, (e) => on[kind]?.(e.data));
}
