// The bench's sound: the mixer's rules with Web Audio. A loop sounds from
// the first play of its identifier until its stop or a terminate; one-shots
// overlap; a limiter keeps simultaneous warnings from clipping. `heard` is
// told of each sound started: {file, id, loop, frame}. Shared by the bench
// and the single screens.
export function createAudio(heard) {
  return {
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
      if (call.skipped && !looping) return;  // passed over by a seek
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
      heard({ file: call.file, id: call.id, loop: call.loop, frame: call.frame });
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
}
