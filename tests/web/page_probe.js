// SPDX-License-Identifier: GPL-2.0-or-later
// The browser tests' observer of the page, given to every engine before the
// page loads (the page calls it when it is there): the times of keys and
// pictures, the keys the program took, the tones as they were heard, the
// picture as shown, and, when asked, a recording of the audio output.
window.zirkProbe = {
  keyTimes: [],      // performance.now() at every key-down
  pictureTimes: [],  // performance.now() at every changed picture
  keyLog: [],        // every key the program's type-ahead queue took, as PC bytes
  tones: [],         // every tone and silence as it was heard: {divisor, units, at}
  pending: [],       // tones posted but not yet reached by the output
  playedFrames: 0,
  recording: null,   // the output's samples while recording, in blocks
  lastKeys: [],      // the last few key events the window saw and the program's answers, for a failure's message

  keyDown: function() { this.keyTimes.push(performance.now()); },
  sawKey: function(event) {
    this.noteKey([event.type, event.code, event.repeat]);
  },
  picture: function() { this.pictureTimes.push(performance.now()); },
  refusedKeys: [],   // keys the type-ahead queue had no room for, as PC bytes
  // The program's answer for each key it pushed, in the same record as the
  // window's events, so that a lost key shows where it went.
  keyPushed: function(bytes, taken) {
    (taken ? this.keyLog : this.refusedKeys).push(bytes);
    this.noteKey([taken ? 'taken' : 'refused', bytes]);
  },
  noteKey: function(entry) {
    this.lastKeys.push(entry.concat([Math.round(performance.now())]));
    if (this.lastKeys.length > 12) this.lastKeys.shift();
  },
  // frame: the stream frame the tone begins at, or -1 when it is heard now.
  tone: function(frame, divisor, units) {
    const tone = {divisor: divisor, units: units, at: performance.now()};
    if (frame < 0 || frame < this.playedFrames) {
      this.tones.push(tone);
    } else {
      tone.frame = frame;
      this.pending.push(tone);
    }
  },
  played: function(frames) {
    this.playedFrames = frames;
    while (this.pending.length > 0 && this.pending[0].frame < frames) this.heard(this.pending.shift());
  },
  // A flush passes over all that was posted.
  flushed: function() {
    while (this.pending.length > 0) this.heard(this.pending.shift());
  },
  heard: function(tone) {
    tone.at = performance.now();
    delete tone.frame;
    this.tones.push(tone);
  },
  // The picture as shown, 640 x 480 RGBA, in base 64.
  pictureBase64: function() {
    const data = Module.zirk.pictureContext.getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  },
  settled: function() {
    const z = Module.zirk;
    return z.keys.length == 0 && z.pendingKeys == 0 && z.idlePolls >= 3 && this.pending.length == 0;
  },

  // The output's samples, as a worklet beside the page's one hears them.
  recorderSource: `registerProcessor('zirk-recorder', class extends AudioWorkletProcessor {
    process(inputs) {
      const input = inputs[0][0];
      if (input) this.port.postMessage(input.slice());
      return true;
    }
  });`,
  startRecording: function() {
    const audio = Module.zirk.audio, probe = this;
    this.recording = [];
    const url = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(this.recorderSource);
    return audio.context.audioWorklet.addModule(url).then(() => {
      const recorder = new AudioWorkletNode(audio.context, 'zirk-recorder', {numberOfInputs: 1, numberOfOutputs: 1});
      recorder.port.onmessage = (message) => { if (probe.recording) probe.recording.push(message.data); };
      audio.node.connect(recorder);
      recorder.connect(audio.context.destination);
      probe.recorder = recorder;
    });
  },
  // The recording as its sounding stretches: [start, length] in samples,
  // a stretch ending at a run of at least `gap` silent samples.
  soundingStretches: function(gap) {
    const stretches = [];
    let at = 0, start = -1, silent = 0;
    for (const block of this.recording) {
      for (let i = 0; i < block.length; ++i, ++at) {
        if (block[i] != 0) {
          if (start < 0) start = at;
          silent = 0;
        } else if (start >= 0 && ++silent >= gap) {
          stretches.push([start, at - silent + 1 - start]);
          start = -1;
        }
      }
    }
    if (start >= 0) stretches.push([start, at - silent - start]);
    return stretches;
  },
};
['keydown', 'keyup'].forEach(type => window.addEventListener(type, event => zirkProbe.sawKey(event), true));
