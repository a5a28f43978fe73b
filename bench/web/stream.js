// A shared worker: the bench's one event stream for all of its pages open in
// this browser (a browser keeps only a few connections to one server, and
// every page would hold one for as long as it is open). Each page is told
// every event, in order.
const kinds = ['frame', 'sound', 'mark', 'session', 'paused', 'recording'];
const ports = new Set();
let source = null;

function send(message) { for (const port of ports) port.postMessage(message); }

function connect() {
  source = new EventSource('/api/events');
  source.addEventListener('open', () => send({ type: 'open' }));
  source.addEventListener('error', () => send({ type: 'error' }));
  for (const kind of kinds) source.addEventListener(kind, (e) => send({ type: kind, data: e.data }));
}

onconnect = (e) => {
  const port = e.ports[0];
  ports.add(port);
  port.onmessage = (m) => {
    if (m.data !== 'bye') return;
    ports.delete(port);
    if (ports.size === 0) { source?.close(); source = null; }
  };
  if (!source) connect();
  else if (source.readyState === EventSource.OPEN) port.postMessage({ type: 'open' });
};
