// SPDX-License-Identifier: GPL-2.0-or-later
// The page's audio output: an AudioWorklet that plays the samples the host
// posts. Its module comes as a data URL: a page opened from disk may not
// load a blob or a file as a module, and a data URL loads in every origin,
// so that one path (and the worklet's reports, which the tone queue follows)
// serves the served page and the single file alike. Without an output the
// host lets the speaker follow the clock and the game plays on silent.
var zirkAudio = {
  audio: {context: null, node: null, played: 0, posted: 0, cuts: 0, resumeAsked: 0, refused: false,
          asleep: false, idleTimer: 0, failed: false, unsent: []},

  // The output may start only at a gesture: it is made at the first, and a
  // refused start is asked again at each one after.
  startAudio: function() {
    var audio = this.audio;
    if (audio.failed || this.ended) return;
    if (audio.context) {
      if (audio.refused && audio.node) this.resumeAudio(true);
      return;
    }
    if (typeof AudioContext == 'undefined') {
      this.audioFailed();
      return;
    }
    try {
      audio.context = new AudioContext({sampleRate: 48000, latencyHint: 'interactive'});
      if (!audio.context.audioWorklet) throw new Error('no AudioWorklet');
    } catch (error) {
      this.audioFailed();
      return;
    }
    var page = this;
    var url = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(zirkSpeakerSource);
    audio.context.audioWorklet.addModule(url).then(function() {
      if (page.ended || audio.failed) return;
      audio.node = new AudioWorkletNode(audio.context, 'zirk-speaker', {numberOfInputs: 0, outputChannelCount: [1]});
      audio.node.port.onmessage = function(message) { page.audioProgress(message.data); };
      audio.node.connect(audio.context.destination);
      audio.played = audio.posted;
      page.armIdleSuspend();
      page.wake();
    }, function() { page.audioFailed(); });
  },
  // No output can start: the context goes, and the page says so once.
  audioFailed: function() {
    var audio = this.audio;
    if (audio.failed) return;
    audio.failed = true;
    audio.node = null;
    clearTimeout(audio.idleTimer);
    if (audio.context) audio.context.close().catch(function() {});
    audio.context = null;
    document.title += ' (ohne Ton)';
    console.info('ZIRK 1.0: kein Ton in diesem Browser; das Spiel läuft ohne.');
    this.wake();
  },
  // 1 while the output plays what is posted, 0 while the speaker must
  // follow the clock (no output yet, a hidden page, a start refused).
  audioMode: function() {
    var audio = this.audio;
    if (!audio.node || document.hidden || audio.refused) return 0;
    // Asleep for want of anything to play: the next post wakes it.
    if (audio.asleep || audio.context.state == 'running') return 1;
    // Suspended by the browser: asked to go on.
    if (!audio.resumeAsked) {
      this.resumeAudio(false);
    } else if (performance.now() - audio.resumeAsked > 400) {
      this.audioRefused();
      return 0;
    }
    return 1;
  },
  audioRefused: function() {
    var audio = this.audio;
    audio.refused = true;
    audio.resumeAsked = 0;
    this.flushAudio();
  },
  // What one turn of the program posts goes to the output as one message:
  // the audio thread may play between two messages, and a tone posted
  // right behind another (a click running into a tune's first note) would
  // then be heard after a gap.
  postSamples: function(samples) {
    var audio = this.audio, count = samples.length, page = this;
    if (audio.unsent.length == 0) queueMicrotask(function() { page.sendSamples(); });
    audio.unsent.push(samples);
    audio.posted += count;
    clearTimeout(audio.idleTimer);
    audio.idleTimer = 0;
    this.resumeAudio(false);
  },
  sendSamples: function() {
    var audio = this.audio, blocks = audio.unsent;
    audio.unsent = [];
    if (blocks.length == 0 || !audio.node) return;
    var length = 0;
    blocks.forEach(function(block) { length += block.length; });
    var samples = new Int16Array(length), at = 0;
    blocks.forEach(function(block) { samples.set(block, at); at += block.length; });
    audio.node.port.postMessage({type: 'samples', samples: samples}, [samples.buffer]);
  },
  // gesture: asked from a key, a touch, a click or a pad's button, when a
  // browser allows what it refused before.
  resumeAudio: function(gesture) {
    var audio = this.audio;
    // A context asked to sleep may still say it runs until it has. An ask
    // that has not settled in 400 ms (one made just before the page was
    // hidden may never settle) is asked again.
    var pending = audio.resumeAsked && performance.now() - audio.resumeAsked <= 400;
    if ((audio.context.state == 'running' && !audio.asleep) || (pending && !gesture)) return;
    audio.asleep = false;
    audio.resumeAsked = performance.now();
    var page = this;
    audio.context.resume().then(function() {
      audio.resumeAsked = 0;
      if (audio.refused && audio.context && audio.context.state == 'running') {
        audio.refused = false;
        page.wake();
      }
    }, function() { if (audio.context) page.audioRefused(); });
  },
  // Drops what the output has not played yet; the host's stream starts
  // again where the output stands.
  flushAudio: function() {
    var audio = this.audio;
    audio.unsent = [];
    if (audio.node) audio.node.port.postMessage({type: 'flush', played: audio.posted});
    audio.played = audio.posted;
    audio.cuts += 1;
    if (this.probe) this.probe.flushed();
  },
  audioProgress: function(data) {
    var audio = this.audio;
    if (!data || typeof data.played != 'number') return;
    audio.played = Math.max(audio.played, data.played);
    if (this.probe) this.probe.played(audio.played);
    if (data.drained && audio.played >= audio.posted && !audio.idleTimer) this.armIdleSuspend();
    this.wake();
  },
  // A running output costs a little even in silence: it stops after a
  // second with nothing to play.
  armIdleSuspend: function() {
    var audio = this.audio, page = this;
    clearTimeout(audio.idleTimer);
    audio.idleTimer = setTimeout(function() {
      audio.idleTimer = 0;
      if (audio.context && audio.played >= audio.posted) page.sleepAudio();
    }, 1000);
  },
  sleepAudio: function() {
    var audio = this.audio;
    audio.asleep = true;
    // A resume still asked for is overtaken: the next post asks again.
    audio.resumeAsked = 0;
    audio.context.suspend();
  },
  toneStarted: function(streamFrame, divisor, units) {
    if (this.probe) this.probe.tone(streamFrame, divisor, units);
  },
  // Hiding silences the output and drops what it holds; shown again, the
  // host's stream goes on from the next tone.
  onVisibility: function() {
    var audio = this.audio;
    if (document.hidden && audio.node) {
      this.flushAudio();
      this.sleepAudio();
    }
    this.wake();
  },
  // At the end the output is closed before the end is told.
  closeAudio: function() {
    var audio = this.audio;
    clearTimeout(audio.idleTimer);
    audio.idleTimer = 0;
    if (!audio.context) return Promise.resolve();
    if (audio.node) this.flushAudio();
    var context = audio.context;
    audio.context = null;
    audio.node = null;
    return context.close().catch(function() {});
  },
};
