// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program: its parts (web_page_layout.js, _keys,
// _touch, _pad and _audio, loaded before this one) made one object, the
// program's waits and the end of the program. The program reaches it
// through web_library.js. A test run may give the page an observer
// (window.zirkProbe) before it loads; the page itself keeps no record.
var zirkPage = Object.assign({
  probe: typeof window.zirkProbe == 'object' ? window.zirkProbe : null,
  idlePolls: 0,    // polls in a row that found nothing to do
  pendingKeys: 0,  // keys in the program's type-ahead queue
  ended: false,
  exitStatus: null,
  wakeUp: null,
  timer: 0,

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

  // ---- the end ---------------------------------------------------------------

  report: function(line) {
    console.error(line);
    var shown = document.getElementById('report');
    if (shown) shown.textContent += (shown.textContent ? '\n' : '') + line;
  },
  // Nothing runs after the end's line: the output is closed, the held
  // directions and the pad's polling stop.
  end: function(exitStatus) {
    this.ended = true;
    this.exitStatus = exitStatus;
    clearTimeout(this.timer);
    this.wakeUp = null;
    for (var source in this.holds) clearTimeout(this.holds[source].timer);
    this.holds = {};
    clearInterval(this.pad.timer);
    clearTimeout(this.pad.ending);
    this.pad.timer = 0;
    clearTimeout(this.control.timer);
    var closing = document.getElementById('ended');
    if (closing) closing.hidden = false;
    var again = document.getElementById('again');
    if (again) again.focus();
    this.closeAudio().then(function() { console.log('program exited (with status: ' + exitStatus + ')'); });
  },

  start: function() {
    var page = this;
    this.startKeys();
    this.startLayout();
    document.addEventListener('visibilitychange', this.onVisibility.bind(this));
    // A click may allow the sound a browser refused before.
    window.addEventListener('pointerdown', function() { page.startAudio(); }, true);
    var again = document.getElementById('again');
    if (again) again.addEventListener('click', function() { location.reload(); });
    this.startTouch();
    this.startPad();
    this.startReplay();
    window.focus();
  },
}, zirkLayout, zirkKeys, zirkTouch, zirkPad, zirkAudio, zirkReplay);
Module['zirk'] = zirkPage;
zirkPage.start();
