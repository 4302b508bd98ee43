// SPDX-License-Identifier: GPL-2.0-or-later
// The touch controls beside or below the picture, and the held direction's
// repeat that they share with the pad.
var zirkTouch = {
  // A held direction repeats as on the desktop's pad, by the module's rule
  // (zirk_web_hold and the calls beside it in web_host.cpp): at once, after
  // a delay, then at an interval; a repeat waits while the program still
  // has a key to read, so that letting go stops the disc where it is.
  holds: {},  // by source ('touch', 'pad'): {name, timer}
  directions: ['', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'],
  sources: {touch: 0, pad: 1},
  hold: function(source, name) {
    var held = this.holds[source];
    if (held && held.name == name) return;
    this.release(source);
    var page = this, hold = {name: name, timer: 0}, number = this.sources[source];
    this.holds[source] = hold;
    this.keyEvent(1, name, name, {});
    if (typeof Module._zirk_web_hold != 'function') return;  // the module is not there yet
    Module._zirk_web_hold(number, this.directions.indexOf(name), performance.now());
    var lookAgain = function() {
      var look = Module._zirk_web_next_repeat_look(number, performance.now());
      if (look) hold.timer = setTimeout(repeat, Math.max(0, look - performance.now()));
    };
    var repeat = function() {
      var queued = page.keys.length > 0 || page.pendingKeys > 0;
      if (Module._zirk_web_repeat_due(number, performance.now(), queued ? 1 : 0))
        page.keyEvent(1, name, name, {repeat: true});
      lookAgain();
    };
    lookAgain();
  },
  release: function(source) {
    var held = this.holds[source];
    if (!held) return;
    clearTimeout(held.timer);
    delete this.holds[source];
    if (typeof Module._zirk_web_release == 'function') Module._zirk_web_release(this.sources[source]);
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
};
