// What a page says of the feed in feed mode (`tovrix serve --feed`): the
// simulator's link drives the inputs, and the state's `feed` says how it
// goes: waiting for a first datagram, live, a gap seen (datagrams lost or
// out of order), stale (nothing for a second).

// The full bench's line: the state and every count.
export function feedLine(feed) {
  const counts = `${feed.datagrams} datagrams, ${feed.gaps} gaps (${feed.lost} lost), ${feed.dropped} dropped`;
  const head = {
    waiting: `feed: waiting for the simulator on ${feed.address}`,
    live: `feed live from ${feed.address}`,
    gap: `feed: gap seen on ${feed.address}`,
    stale: `feed stale: nothing from ${feed.address} for ${feed.silent_s.toFixed(0)} s`,
  }[feed.state] ?? `feed: ${feed.state}`;
  return `${head}; ${counts}`;
}

// A screen's word or two.
export function feedWord(feed) {
  if (feed.state === 'stale') return `stale ${feed.silent_s.toFixed(0)} s`;
  return feed.state === 'gap' ? `gap (${feed.gaps})` : feed.state;
}
