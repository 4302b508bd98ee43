// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's audio output: plays the samples the page posts, in order,
// and silence when it has none, and reports how far it has played, so that
// the tone queue advances with what is heard. The page posts a tone whole
// as soon as it is queued; a flush drops what is left and moves the count
// on to where the page's stream goes on. Anything else is not the page's
// and is left alone.
class ZirkSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // posted Int16Array blocks not yet played through
    this.offset = 0;   // samples of the first block already played
    this.played = 0;   // samples of the stream played since the start
    this.port.onmessage = (message) => {
      const data = message.data;
      if (!data || typeof data != 'object') return;
      if (data.type == 'samples' && data.samples instanceof Int16Array && data.samples.length > 0) {
        this.blocks.push(data.samples);
      } else if (data.type == 'flush' && Number.isFinite(data.played)) {
        this.blocks = [];
        this.offset = 0;
        this.played = data.played;
      }
    };
  }

  process(inputs, outputs) {
    const output = outputs[0][0];
    if (this.blocks.length === 0) return true;
    let filled = 0;
    while (filled < output.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const count = Math.min(output.length - filled, block.length - this.offset);
      for (let i = 0; i < count; ++i) output[filled + i] = block[this.offset + i] / 32768;
      filled += count;
      this.offset += count;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    this.played += filled;
    this.port.postMessage({played: this.played, drained: this.blocks.length === 0});
    return true;
  }
}

registerProcessor('zirk-speaker', ZirkSpeaker);
