// SPDX-License-Identifier: GPL-2.0-or-later
// The gamepad, polled while one is connected.
var zirkPad = {
  // The pad by the standard mapping: the d-pad or the left stick steer, A
  // and Start are Enter, B is Esc, Back is F1 and Y is F2. It is polled only
  // while one is connected. Chromium looks for pads on a thread of its own,
  // a few percent of a core, while a page listens for one, and stops once
  // the page's last pad listener is gone. So the page listens for a while
  // after it loads and each time it is seen again or gets the focus (a
  // player with a pad alone presses a button then), for good after a click
  // of the mouse, and always while a pad is connected.
  padButtons: [[0, 'Enter'], [9, 'Enter'], [1, 'Escape'], [8, 'F1'], [3, 'F2']],
  padArrows: [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight']],
  pad: {timer: 0, pressed: {}, stick: null, listening: false, until: 0, ending: 0},
  padListenMs: 10000,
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
      // A pad that went (flat, unplugged) may come back soon.
      this.listenForPads(this.padListenMs);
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
    // The stick's dead zone and hysteresis are the desktop's, from the module.
    if (typeof Module._zirk_web_stick_direction == 'function') {
      var previous = pad.stick ? this.directions.indexOf(pad.stick) : 0;
      pad.stick = this.directions[Module._zirk_web_stick_direction(gamepad.axes[0] || 0, gamepad.axes[1] || 0,
                                                                    previous)] || null;
    }
    var direction = pad.stick;
    this.padArrows.forEach(function(entry) {
      if (down(entry[0])) direction = entry[1];
    });
    if (direction) this.hold('pad', direction);
    else this.release('pad');
  },
  onPadConnected: function() {
    if (!this.pad.timer) this.pad.timer = setInterval(this.pollPad.bind(this), 16);
  },
  onPadDisconnected: function() { this.pollPad(); },
  // Listens for pads for the given time, or for good when it is Infinity;
  // a window never shortens one already open.
  listenForPads: function(milliseconds) {
    var pad = this.pad, page = this;
    if (!pad.listening) {
      pad.listening = true;
      window.addEventListener('gamepadconnected', this.padConnected);
      window.addEventListener('gamepaddisconnected', this.padDisconnected);
    }
    var until = performance.now() + milliseconds;
    if (until <= pad.until) return;
    pad.until = until;
    clearTimeout(pad.ending);
    pad.ending = 0;
    if (milliseconds == Infinity) return;
    pad.ending = setTimeout(function() {
      pad.ending = 0;
      if (pad.timer) {
        // Connected: listening goes on until the pad goes.
        pad.until = 0;
        return;
      }
      pad.listening = false;
      pad.until = 0;
      window.removeEventListener('gamepadconnected', page.padConnected);
      window.removeEventListener('gamepaddisconnected', page.padDisconnected);
    }, milliseconds);
  },
  startPad: function() {
    var page = this;
    this.padConnected = this.onPadConnected.bind(this);
    this.padDisconnected = this.onPadDisconnected.bind(this);
    var listen = function(event) {
      if (event.pointerType != 'mouse') return;
      window.removeEventListener('pointerdown', listen, true);
      page.listenForPads(Infinity);
    };
    window.addEventListener('pointerdown', listen, true);
    var again = function() {
      if (!document.hidden) page.listenForPads(page.padListenMs);
    };
    document.addEventListener('visibilitychange', again);
    window.addEventListener('focus', again);
    again();
  },
};
