// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard: every key, from the keyboard or from the on-screen
// controls, goes to the program's queue of key events; the host turns them
// into the PC's codes (web_keys.cpp).
var zirkKeys = {
  keys: [],  // key events not yet taken by the program
  altHeld: {AltLeft: false, AltRight: false},
  down: {},  // the codes seen going down and not yet up

  keyEvent: function(kind, code, key, modifiers) {
    if (this.ended) return;
    var flags = (modifiers.shift ? 1 : 0) | (modifiers.ctrl ? 2 : 0) | (modifiers.leftAlt ? 4 : 0) |
        (modifiers.rightAlt ? 8 : 0) | (modifiers.altGraph ? 16 : 0) | (modifiers.repeat ? 32 : 0);
    this.keys.push({kind: kind, code: code, key: key, flags: flags});
    this.idlePolls = 0;
    this.wake();
  },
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
      if (this.probe) this.probe.keyDown();
      this.startAudio();
      this.showTouch(false);
    }
    if (this.browserKeeps(event)) return;
    event.preventDefault();
    // A key held while the page got the focus is no press: its repeats
    // count only once it has been seen going down.
    if (down && event.repeat && !this.down[event.code]) return;
    if (down) this.down[event.code] = true;
    else delete this.down[event.code];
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
  // Keys let go elsewhere are not seen going up.
  onBlur: function() { this.down = {}; },
  startKeys: function() {
    window.addEventListener('keydown', this.onKey.bind(this), true);
    window.addEventListener('keyup', this.onKey.bind(this), true);
    window.addEventListener('blur', this.onBlur.bind(this));
  },
};
