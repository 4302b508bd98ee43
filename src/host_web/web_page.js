// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: the canvas the picture is shown on, the
// keyboard, the audio output, full screen and the end of the program. The
// program reaches it through web_library.js; the tests read its logs.
var zirkPage = {
  keys: [],     // key events not yet taken by the program
  keyLog: [],   // every key the program's type-ahead queue took, as PC bytes
  tones: [],    // every tone and silence as it began: {divisor, units, at}
  idlePolls: 0, // polls in a row that found nothing to do
  pendingKeys: 0, // keys in the program's type-ahead queue
  keyTimes: [],     // performance.now() at every key-down
  pictureTimes: [], // performance.now() at every changed picture
  ended: false,
  exitStatus: null,
  wakeUp: null,
  timer: 0,
  canvas: null,
  context: null,
  picture: null,   // the 640 x 480 picture as the program gave it
  enlarged: null,  // the picture at a whole multiple, for the sharp scale
  imageData: null,
  audio: {context: null, node: null, played: 0, posted: 0, pending: [], resumeAsked: 0, idleTimer: 0, failed: false},

  // ---- waiting -------------------------------------------------------------

  sleep: function(millis, wakeUp) {
    this.wakeUp = wakeUp;
    this.timer = setTimeout(this.wake.bind(this), millis);
  },
  wake: function() {
    var wakeUp = this.wakeUp;
    if (!wakeUp) return;
    this.wakeUp = null;
    clearTimeout(this.timer);
    wakeUp();
  },

  // ---- keyboard ------------------------------------------------------------

  // Every key, from the keyboard or from on-screen controls, comes in here.
  keyEvent: function(kind, code, key, modifiers) {
    if (this.ended) return;
    var flags = (modifiers.shift ? 1 : 0) | (modifiers.ctrl ? 2 : 0) | (modifiers.leftAlt ? 4 : 0) |
        (modifiers.rightAlt ? 8 : 0) | (modifiers.altGraph ? 16 : 0) | (modifiers.repeat ? 32 : 0);
    this.keys.push({kind: kind, code: code, key: key, flags: flags});
    this.idlePolls = 0;
    this.wake();
  },
  altHeld: {AltLeft: false, AltRight: false},
  // Keys the browser keeps for itself: reload, its own full screen, the
  // developer tools, and its window and tab shortcuts.
  browserKeeps: function(event) {
    if (event.metaKey) return true;
    if (event.code == 'F5' || event.code == 'F11' || event.code == 'F12') return true;
    if (event.ctrlKey && !event.altKey) {
      return ['KeyR', 'KeyW', 'KeyT', 'KeyN', 'KeyL', 'KeyQ', 'Tab', 'PageUp', 'PageDown'].indexOf(event.code) >= 0 ||
          (event.shiftKey && event.code == 'KeyI');
    }
    return false;
  },
  onKey: function(event) {
    if (this.ended) return;
    var down = event.type == 'keydown';
    if (down) {
      this.keyTimes.push(performance.now());
      this.startAudio();
      this.showTouch(false);
    }
    if (this.browserKeeps(event)) return;
    event.preventDefault();
    // An Esc that leaves full screen is the browser's.
    if (event.code == 'Escape' && document.fullscreenElement) {
      if (down) document.exitFullscreen().catch(function() {});
      return;
    }
    // The event says only that some Alt is held: the page follows which.
    if (event.code in this.altHeld) this.altHeld[event.code] = down;
    var rightAlt = event.altKey && this.altHeld.AltRight;
    this.keyEvent(down ? 1 : 2, event.code, event.key, {
      shift: event.shiftKey, ctrl: event.ctrlKey, leftAlt: event.altKey && (this.altHeld.AltLeft || !rightAlt), rightAlt: rightAlt,
      altGraph: event.getModifierState('AltGraph'), repeat: event.repeat});
  },

  // ---- picture -------------------------------------------------------------

  openDisplay: function() {
    this.canvas = document.getElementById('screen');
    if (!this.canvas) return false;
    this.context = this.canvas.getContext('2d', {alpha: false});
    this.picture = document.createElement('canvas');
    this.picture.width = 640;
    this.picture.height = 480;
    this.pictureContext = this.picture.getContext('2d', {alpha: false});
    this.enlarged = document.createElement('canvas');
    this.layout();
    return true;
  },
  // The canvas fills the window keeping 4:3, in whole device pixels.
  layout: function() {
    if (!this.canvas) return;
    // The room for the picture: all of the window, or with the touch
    // controls beside it (landscape) or below it (portrait), never over it.
    var roomWidth = window.innerWidth, roomHeight = window.innerHeight, left = 0, top = 0;
    var controls = document.getElementById('touch');
    if (controls) controls.className = '';
    if (this.touch.shown && controls) {
      if (roomWidth > roomHeight) {
        var side = Math.min(Math.max(roomWidth * 0.22, 150), 240);
        roomWidth -= 2 * side;
        left = side;
        controls.className = 'landscape';
        controls.style.setProperty('--side', side + 'px');
      } else {
        var below = Math.min(Math.max(roomHeight * 0.4, 170), 320);
        roomHeight -= below;
        controls.className = 'portrait';
        controls.style.setProperty('--below', below + 'px');
      }
    }
    var ratio = window.devicePixelRatio || 1;
    var width = Math.floor(Math.min(roomWidth, roomHeight * 4 / 3) * ratio);
    var height = Math.floor(width * 3 / 4);
    width = Math.max(1, Math.round(height * 4 / 3));
    height = Math.max(1, height);
    this.canvas.width = width;
    this.canvas.height = height;
    this.canvas.style.width = width / ratio + 'px';
    this.canvas.style.height = height / ratio + 'px';
    this.canvas.style.left = left + (roomWidth - width / ratio) / 2 + 'px';
    this.canvas.style.top = top + (roomHeight - height / ratio) / 2 + 'px';
    this.render();
  },
  // Sharp at every size: a whole multiple by repeating pixels, anything in
  // between by scaling smoothly down from the next whole multiple above.
  // Only the rectangle x, y, w, h of the picture changed (all of it when
  // none is given): only what it covers on the canvas is drawn again.
  render: function(x, y, w, h) {
    if (!this.context || !this.imageData) return;
    if (x === undefined) {
      x = 0, y = 0, w = 640, h = 480;
    }
    var width = this.canvas.width, height = this.canvas.height;
    var multiple = Math.ceil(width / 640);
    var source = this.picture, scale = 1;
    if (width % 640 != 0 && multiple > 1) {
      if (this.enlarged.width != 640 * multiple) {
        this.enlarged.width = 640 * multiple;
        this.enlarged.height = 480 * multiple;
        this.enlargedContext = this.enlarged.getContext('2d', {alpha: false});
      }
      this.enlargedContext.imageSmoothingEnabled = false;
      this.enlargedContext.drawImage(this.picture, x, y, w, h, x * multiple, y * multiple, w * multiple,
                                     h * multiple);
      source = this.enlarged;
      scale = multiple;
    }
    var context = this.context, across = width / 640, down = height / 480;
    context.imageSmoothingEnabled = width % 640 != 0;
    context.imageSmoothingQuality = 'high';
    if (w == 640 && h == 480) {
      context.drawImage(source, 0, 0, width, height);
      return;
    }
    // A smooth scale blends each pixel with its neighbours: the source
    // reaches two pixels further, the drawing stays inside the changed
    // rectangle's own canvas pixels.
    var left = Math.max(0, x - 2), top = Math.max(0, y - 2);
    var right = Math.min(640, x + w + 2), bottom = Math.min(480, y + h + 2);
    context.save();
    context.beginPath();
    context.rect(Math.floor(x * across), Math.floor(y * down), Math.ceil((x + w) * across) - Math.floor(x * across),
                 Math.ceil((y + h) * down) - Math.floor(y * down));
    context.clip();
    context.drawImage(source, left * scale, top * scale, (right - left) * scale, (bottom - top) * scale,
                      left * across, top * down, (right - left) * across, (bottom - top) * down);
    context.restore();
  },
  present: function(rgba, x, y, width, height) {
    if (!this.imageData || this.imageData.data.buffer !== HEAPU8.buffer) {
      this.imageData = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
    }
    this.pictureContext.putImageData(this.imageData, 0, 0, x, y, width, height);
    this.render(x, y, width, height);
    this.pictureTimes.push(performance.now());
  },
  // The picture as shown, 640 x 480 RGBA, in base 64 (for the tests).
  pictureBase64: function() {
    var data = this.pictureContext.getImageData(0, 0, 640, 480).data;
    var text = '';
    for (var i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  },
  toggleFullscreen: function() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else {
      document.documentElement.requestFullscreen().catch(function() {});
    }
  },

  // ---- sound ---------------------------------------------------------------

  // The audio output may start only after a key: it is made at the first.
  startAudio: function() {
    var audio = this.audio;
    if (audio.context || audio.failed || typeof AudioContext == 'undefined') return;
    try {
      audio.context = new AudioContext({sampleRate: 48000, latencyHint: 'interactive'});
    } catch (error) {
      audio.failed = true;
      return;
    }
    var url = URL.createObjectURL(new Blob([zirkSpeakerSource], {type: 'application/javascript'}));
    var page = this;
    audio.context.audioWorklet.addModule(url).then(function() {
      audio.node = new AudioWorkletNode(audio.context, 'zirk-speaker',
                                        {numberOfInputs: 0, outputChannelCount: [1]});
      audio.node.port.onmessage = function(message) { page.audioProgress(message.data); };
      audio.node.connect(audio.context.destination);
      audio.played = audio.posted;
      page.armIdleSuspend();
    }, function() { audio.failed = true; });
  },
  // 1 while an audio output plays what is posted, 0 while the speaker must
  // follow the clock (no output yet, a hidden page, an output that does not
  // start).
  audioMode: function() {
    var audio = this.audio;
    if (!audio.node || document.hidden) return 0;
    if (audio.context.state == 'running') return 1;
    if (audio.resumeAsked && performance.now() - audio.resumeAsked > 400) {
      this.flushAudio();
      return 0;
    }
    return 1;
  },
  postSamples: function(samples) {
    var audio = this.audio;
    audio.node.port.postMessage({samples: samples}, [samples.buffer]);
    audio.posted += samples.length;
    clearTimeout(audio.idleTimer);
    audio.idleTimer = 0;
    this.resumeAudio();
  },
  resumeAudio: function() {
    var audio = this.audio;
    if (audio.context.state == 'running' || audio.resumeAsked) return;
    audio.resumeAsked = performance.now();
    audio.context.resume().then(function() { audio.resumeAsked = 0; }, function() {});
  },
  // Drops what the output has not played yet.
  flushAudio: function() {
    var audio = this.audio;
    if (audio.node) audio.node.port.postMessage({flush: audio.posted});
    audio.played = audio.posted;
    this.logTonesPlayed(true);
  },
  audioProgress: function(data) {
    var audio = this.audio;
    audio.played = Math.max(audio.played, data.played);
    this.logTonesPlayed();
    if (data.drained && audio.played >= audio.posted && !audio.idleTimer) this.armIdleSuspend();
    this.wake();
  },
  // A running output costs a little even in silence: it stops after a
  // second with nothing to play.
  armIdleSuspend: function() {
    var audio = this.audio;
    clearTimeout(audio.idleTimer);
    audio.idleTimer = setTimeout(function() {
      audio.idleTimer = 0;
      if (audio.played >= audio.posted) audio.context.suspend();
    }, 1000);
  },
  toneStarted: function(streamFrame, divisor, units) {
    var tone = {divisor: divisor, units: units, at: performance.now()};
    if (streamFrame < 0) {
      this.tones.push(tone);
    } else {
      tone.frame = streamFrame;
      this.audio.pending.push(tone);
      this.logTonesPlayed();
    }
  },
  // A tone is heard when the output has played its first frame; a flush
  // passes over all that was posted (all: true).
  logTonesPlayed: function(all) {
    var pending = this.audio.pending;
    while (pending.length > 0 && (all || pending[0].frame < this.audio.played)) {
      var tone = pending.shift();
      tone.at = performance.now();
      delete tone.frame;
      this.tones.push(tone);
    }
  },
  onVisibility: function() {
    var audio = this.audio;
    if (document.hidden && audio.node) {
      this.flushAudio();
      audio.context.suspend();
    }
    this.wake();
  },

  // ---- touch controls and the gamepad ----------------------------------------

  // A held direction repeats as on the desktop's pad: at once, after half a
  // second, then every 50 ms; a repeat waits while the program still has a
  // key to read, so that letting go stops the disc where it is.
  repeatDelay: 500,
  repeatInterval: 50,
  holds: {},  // by source ('touch', 'pad'): {name, timer}
  hold: function(source, name) {
    var held = this.holds[source];
    if (held && held.name == name) return;
    this.release(source);
    var page = this, hold = {name: name, timer: 0};
    this.holds[source] = hold;
    this.keyEvent(1, name, name, {});
    hold.timer = setTimeout(function repeat() {
      if (page.keys.length == 0 && page.pendingKeys == 0) page.keyEvent(1, name, name, {repeat: true});
      hold.timer = setTimeout(repeat, page.repeatInterval);
    }, this.repeatDelay);
  },
  release: function(source) {
    var held = this.holds[source];
    if (!held) return;
    clearTimeout(held.timer);
    delete this.holds[source];
    this.keyEvent(2, held.name, held.name, {});
  },

  touch: {shown: false},
  showTouch: function(shown) {
    var controls = document.getElementById('touch');
    if (!controls || this.touch.shown == shown) return;
    this.touch.shown = shown;
    controls.hidden = !shown;
    this.layout();
  },
  // The d-pad's direction under a touch: the axis it is further out on,
  // nothing near the middle.
  padDirection: function(element, touch) {
    var box = element.getBoundingClientRect();
    var x = (touch.clientX - box.left) / box.width - 0.5, y = (touch.clientY - box.top) / box.height - 0.5;
    if (Math.abs(x) < 0.1 && Math.abs(y) < 0.1) return null;
    if (Math.abs(x) > Math.abs(y)) return x < 0 ? 'ArrowLeft' : 'ArrowRight';
    return y < 0 ? 'ArrowUp' : 'ArrowDown';
  },
  startTouch: function() {
    var page = this;
    document.addEventListener('touchstart', function() {
      page.startAudio();
      page.showTouch(true);
    }, {capture: true, passive: true});
    var dpad = document.getElementById('dpad');
    if (dpad) {
      var steer = function(event) {
        event.preventDefault();
        var touch = event.targetTouches[0];
        var direction = touch ? page.padDirection(dpad, touch) : null;
        if (direction) page.hold('touch', direction);
        else page.release('touch');
      };
      ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function(type) {
        dpad.addEventListener(type, steer, {passive: false});
      });
    }
    document.querySelectorAll('#touch button[data-key]').forEach(function(button) {
      var name = button.dataset.key;
      button.addEventListener('touchstart', function(event) {
        event.preventDefault();
        page.keyEvent(1, name, name, {});
      }, {passive: false});
      button.addEventListener('touchend', function(event) {
        event.preventDefault();
        page.keyEvent(2, name, name, {});
      }, {passive: false});
    });
    document.addEventListener('contextmenu', function(event) { event.preventDefault(); });
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) this.showTouch(true);
  },

  // The pad by the standard mapping: the d-pad or the left stick steer, A
  // and Start are Enter, B is Esc, Back is F1 and Y is F2. It is polled only
  // while one is connected. Chromium looks for pads on a thread of its own,
  // a few percent of a core, from the moment a page listens for one: the
  // page listens only after a click of the mouse, which a player with a pad
  // at a computer gives to bring the page forward.
  padButtons: [[0, 'Enter'], [9, 'Enter'], [1, 'Escape'], [8, 'F1'], [3, 'F2']],
  padArrows: [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight']],
  pad: {timer: 0, pressed: {}, stick: null},
  // As on the desktop: the stick steers once it is this far out, until it
  // is back within stickOff or another direction is pushed clearly further.
  stickOn: 16000 / 32767,
  stickOff: 10000 / 32767,
  stickSwitch: 6000 / 32767,
  pollPad: function() {
    var pad = this.pad;
    var pads = Array.prototype.filter.call(navigator.getGamepads ? navigator.getGamepads() : [], Boolean);
    if (pads.length == 0) {
      clearInterval(pad.timer);
      pad.timer = 0;
      for (var index in pad.pressed) this.keyEvent(2, pad.pressed[index], pad.pressed[index], {});
      pad.pressed = {};
      pad.stick = null;
      this.release('pad');
      return;
    }
    var gamepad = pads[0], page = this;
    var down = function(index) { return !!(gamepad.buttons[index] && gamepad.buttons[index].pressed); };
    this.padButtons.forEach(function(entry) {
      var index = entry[0], name = entry[1];
      if (down(index) && !pad.pressed[index]) {
        pad.pressed[index] = name;
        page.startAudio();
        page.keyEvent(1, name, name, {});
      } else if (!down(index) && pad.pressed[index]) {
        delete pad.pressed[index];
        page.keyEvent(2, name, name, {});
      }
    });
    var x = gamepad.axes[0] || 0, y = gamepad.axes[1] || 0;
    var horizontal = pad.stick == 'ArrowLeft' || pad.stick == 'ArrowRight';
    var along = horizontal ? Math.abs(x) : Math.abs(y), across = horizontal ? Math.abs(y) : Math.abs(x);
    if (!pad.stick || along < this.stickOff || across > along + this.stickSwitch) {
      pad.stick = null;
      if (Math.max(Math.abs(x), Math.abs(y)) > this.stickOn) {
        pad.stick = Math.abs(x) > Math.abs(y) ? (x < 0 ? 'ArrowLeft' : 'ArrowRight') : (y < 0 ? 'ArrowUp' : 'ArrowDown');
      }
    }
    var direction = pad.stick;
    this.padArrows.forEach(function(entry) {
      if (down(entry[0])) direction = entry[1];
    });
    if (direction) this.hold('pad', direction);
    else this.release('pad');
  },
  startPad: function() {
    var page = this;
    var listen = function(event) {
      if (event.pointerType != 'mouse') return;
      window.removeEventListener('pointerdown', listen, true);
      window.addEventListener('gamepadconnected', function() {
        if (!page.pad.timer) page.pad.timer = setInterval(page.pollPad.bind(page), 16);
      });
      window.addEventListener('gamepaddisconnected', function() { page.pollPad(); });
    };
    window.addEventListener('pointerdown', listen, true);
  },

  // ---- the end ---------------------------------------------------------------

  report: function(line) {
    console.error(line);
    var shown = document.getElementById('report');
    if (shown) shown.textContent += (shown.textContent ? '\n' : '') + line;
  },
  end: function(exitStatus) {
    this.ended = true;
    this.exitStatus = exitStatus;
    if (this.audio.node) {
      this.flushAudio();
      this.audio.context.suspend();
    }
    var closing = document.getElementById('ended');
    if (closing) closing.hidden = false;
    var again = document.getElementById('again');
    if (again) again.focus();
    console.log('program exited (with status: ' + exitStatus + ')');
  },

  start: function() {
    var page = this;
    window.addEventListener('keydown', this.onKey.bind(this), true);
    window.addEventListener('keyup', this.onKey.bind(this), true);
    window.addEventListener('resize', this.layout.bind(this));
    document.addEventListener('visibilitychange', this.onVisibility.bind(this));
    var button = document.getElementById('fullscreen');
    if (button) button.addEventListener('click', function() { page.toggleFullscreen(); button.blur(); });
    var again = document.getElementById('again');
    if (again) again.addEventListener('click', function() { location.reload(); });
    this.startTouch();
    this.startPad();
    window.focus();
  },
};
Module['zirk'] = zirkPage;
zirkPage.start();
