// SPDX-License-Identifier: GPL-2.0-or-later
// Replays in the page: the last finished game kept in the page's storage
// and shared by the "Teilen" button as a link (the page's address with the
// replay in its fragment, #replay=...); a link's replay, or a .zrp file
// dropped on the page, handed to the program to play (web_replay.cpp). The
// replay's line, the button and the link to copy stand beside the picture.
var zirkReplay = {
  replayWaiting: null,  // {kind: 0 link or 1 text, speed, bytes}: for the program to take
  replayFast: false,    // a replay plays faster than its pace: silent
  replayLink: '',       // the last finished game's link form
  replayStartedAt: -1,  // performance.now() as a replay's game started
  storageSaid: false,

  // The most a link's fragment or a dropped file may hold: the readers'
  // own bound for the text form, and as much for a link.
  // The replay reader's own limit; before the module is there, none.
  replayMaxBytes: function() {
    return typeof Module._zirk_web_replay_max_bytes == 'function' ? Module._zirk_web_replay_max_bytes() : Infinity;
  },
  replayKey: 'zirk.replay',
  clipboardWaitMillis: 2000,

  replayElement: function(id, tag, style) {
    var element = document.getElementById(id);
    if (element) return element;
    element = document.createElement(tag);
    element.id = id;
    element.style.cssText = 'position: fixed; z-index: 2; font-size: 13px; ' + style;
    document.body.appendChild(element);
    return element;
  },
  replayLine: function(line) {
    var shown = this.replayElement('replay-line', 'p',
                                   'margin: 0; color: #ccc;');
    shown.textContent = line;
    shown.hidden = false;
    this.layout();
  },

  // ---- the program's calls ---------------------------------------------------

  // kind: 0 no game, 1 a game played, 2 a game played back (at speed).
  replayGame: function(kind, speed) {
    this.replayFast = kind == 2 && speed > 1;
    if (kind == 2) this.replayStartedAt = performance.now();  // for bench/web_bench.py
    if (kind == 1) {
      this.shareButton().hidden = true;
      this.linkField().hidden = true;
      this.layout();
    }
  },
  // A finished game: kept in one write, so that a crash never leaves half
  // of it; a storage that refuses is said once and the game goes on.
  keepReplay: function(link, total) {
    this.replayLink = link;
    try {
      window.localStorage.setItem(this.replayKey, link);
    } catch (error) {
      if (!this.storageSaid) this.replayLine('replay not kept in this browser: ' + (error.name || error));
      this.storageSaid = true;
    }
    this.shareButton().hidden = false;
    this.layout();
  },
  // A dropped file that reads: played from the start, as its link.
  openReplay: function(link) {
    history.replaceState(null, '', this.replayAddress(link));
    location.reload();
  },

  // ---- sharing ---------------------------------------------------------------

  replayAddress: function(link) {
    return location.href.split('#')[0] + '#replay=' + link;
  },
  shareButton: function() {
    var button = document.getElementById('share');
    if (button) return button;
    button = this.replayElement('share', 'button', 'min-height: 24px; background: #222; ' +
                                'color: #ccc; border: 1px solid #555; cursor: pointer;');
    button.type = 'button';
    button.textContent = 'Teilen';
    button.hidden = true;
    button.addEventListener('click', this.share.bind(this));
    return button;
  },
  linkField: function() {
    var field = document.getElementById('share-link');
    if (field) return field;
    field = this.replayElement('share-link', 'input', 'background: #111; ' +
                               'color: #ccc; border: 1px solid #555; user-select: text;');
    field.readOnly = true;
    field.hidden = true;
    // Keys typed into it are its own, not the game's.
    field.addEventListener('keydown', function(event) { event.stopPropagation(); }, true);
    return field;
  },
  // The share sheet where there is one, else the clipboard, else the link
  // shown to copy.
  share: function() {
    var page = this, address = this.replayAddress(this.replayLink);
    this.shareButton().blur();
    var show = function() {
      var field = page.linkField();
      field.value = address;
      field.hidden = false;
      page.layout();
      field.focus();
      field.select();
    };
    if (navigator.share) {
      navigator.share({title: 'ZIRK 1.0', url: address}).catch(function(error) {
        if (error.name != 'AbortError') show();
      });
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
      // A write the browser keeps waiting (a permission asked and never
      // answered) shows the link after a moment, as a refused one does.
      var settled = false, timer = setTimeout(function() { if (!settled) show(); }, this.clipboardWaitMillis);
      var done = function(copied) {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        if (copied) page.replayLine('Link kopiert.');
        else show();
      };
      try {
        navigator.clipboard.writeText(address).then(function() { done(true); }, function() { done(false); });
      } catch (error) {
        done(false);
      }
    } else {
      show();
    }
  },

  // ---- playing ---------------------------------------------------------------

  // A fragment's replay: #replay=LINK, and &speed=N for a faster clock.
  replayFromAddress: function() {
    var fragment = location.hash.slice(1);
    if (fragment.slice(0, 7) != 'replay=') return;
    var parts = fragment.slice(7).split('&'), speed = 1;
    for (var i = 1; i < parts.length; ++i) {
      var match = /^speed=(\d{1,2})$/.exec(parts[i]);
      if (match) speed = Math.max(1, Number(match[1]));
    }
    if (parts[0].length > this.replayMaxBytes()) {
      this.replayLine('replay link not played: it is ' + parts[0].length + ' characters long, longer than any game');
      return;
    }
    var bytes = new Uint8Array(parts[0].length);
    for (var j = 0; j < bytes.length; ++j) bytes[j] = Math.min(parts[0].charCodeAt(j), 255);
    this.replayWaiting = {kind: 0, speed: speed, bytes: bytes};
  },
  dropReplay: function(event) {
    event.preventDefault();
    var file = event.dataTransfer && event.dataTransfer.files[0], page = this;
    if (!file || this.ended) return;
    if (file.size > this.replayMaxBytes()) {
      this.replayLine('replay file not played: ' + file.name + ' is ' + file.size + ' bytes, larger than any game');
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      page.replayWaiting = {kind: 1, speed: 1, bytes: new Uint8Array(buffer)};
      page.wake();
    }, function(error) { page.replayLine('replay file not played: ' + file.name + ': ' + error.name); });
  },

  startReplay: function() {
    var page = this, audioMode = this.audioMode;
    // Faster than its pace, the tones would not keep up.
    this.audioMode = function() { return page.replayFast ? 0 : audioMode.call(page); };
    this.shareButton();
    this.linkField();
    this.replayFromAddress();
    window.addEventListener('dragover', function(event) { event.preventDefault(); });
    window.addEventListener('drop', this.dropReplay.bind(this));
  },
};
