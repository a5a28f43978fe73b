// A shared worker: the bench's one event stream for all of its pages open in
// this browser (a browser keeps only a few connections to one server, and
// every page would hold one for as long as it is open). Each page is told
// every event, in order. Of the bench's full pages one sounds: the first
// open, then the next when it goes (each is told whether it is the one),
// so that two tabs do not play every call twice. Frame messages go with
// their number on the stream (events.js applies them), and a page that
// comes later is told the stream's number (to ask for a full frame). Each
// page says which panel windows it shows ({watch: [N, ...]}); the stream
// tells the server all of them, whose frames then draw those windows only.
const kinds = ['stream', 'frame', 'delta', 'sound', 'mark', 'session', 'paused', 'recording'];
const ports = new Set();
const benches = [];  // the bench pages, in the order they came: the first sounds
const watching = new Map();  // port to the windows its page shows
let source = null;
let stream = null;  // the stream's opening message (its number), while it is open
let told = '';      // the windows the server was told of for it

function send(message) { for (const port of ports) port.postMessage(message); }

function windows() { return [...new Set([...watching.values()].flat())].sort((a, b) => a - b); }

// The server told of the windows shown now, once for each change.
function tell() {
  const shown = windows();
  if (stream === null || String(shown) === told) return;
  told = String(shown);
  fetch('/api/watch', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ stream: JSON.parse(stream).stream, windows: shown }) }).catch(() => {});
}

function connect() {
  source = new EventSource(`/api/events?windows=${windows().join(',')}`);
  source.addEventListener('open', () => send({ type: 'open' }));
  source.addEventListener('error', () => { stream = null; send({ type: 'error' }); });
  for (const kind of kinds) source.addEventListener(kind, (e) => send({ type: kind, data: e.data, id: e.lastEventId }));
  // A new stream (a reconnection too): the server learns its windows anew.
  source.addEventListener('stream', (e) => { stream = e.data; told = ''; tell(); });
}

onconnect = (e) => {
  const port = e.ports[0];
  ports.add(port);
  port.onmessage = (m) => {
    if (m.data === 'bench') {
      benches.push(port);
      port.postMessage({ type: 'speaker', data: benches.length === 1 });
      return;
    }
    if (m.data?.watch) {
      watching.set(port, m.data.watch);
      tell();
      return;
    }
    if (m.data !== 'bye') return;
    ports.delete(port);
    watching.delete(port);
    tell();
    const at = benches.indexOf(port);
    if (at >= 0) benches.splice(at, 1);
    if (at === 0 && benches.length) benches[0].postMessage({ type: 'speaker', data: true });
    if (ports.size === 0) { source?.close(); source = null; stream = null; }
  };
  if (!source) connect();
  else if (source.readyState === EventSource.OPEN) port.postMessage({ type: 'open' });
  if (stream !== null) port.postMessage({ type: 'stream', data: stream });
};
