// SPDX-License-Identifier: GPL-2.0-or-later
// The host functions the program calls in the page (see web_host.cpp); the
// page itself is in web_page.js.
mergeInto(LibraryManager.library, {
  zirk_web_wait: function(millis) {
    Asyncify.handleSleep(function(wakeUp) { zirkPage.sleep(millis, wakeUp); });
  },
  zirk_web_next_key: function(code, codeSize, key, keySize, flags) {
    var event = zirkPage.keys.shift();
    if (!event) return 0;
    zirkPage.idlePolls = 0;
    stringToUTF8(event.code, code, codeSize);
    stringToUTF8(event.key, key, keySize);
    HEAP32[flags >> 2] = event.flags;
    return event.kind;
  },
  zirk_web_key_pushed: function(first, second, length, taken) {
    if (zirkPage.probe) zirkPage.probe.keyPushed(length == 1 ? [first] : [first, second], taken);
  },
  zirk_web_toggle_fullscreen: function() { zirkPage.toggleFullscreen(); },
  zirk_web_open_display: function() { return zirkPage.openDisplay(); },
  zirk_web_visible: function() { return !document.hidden; },
  zirk_web_present: function(rgba, x, y, width, height) {
    zirkPage.present(rgba, x, y, width, height);
  },
  zirk_web_audio_mode: function() { return zirkPage.audioMode(); },
  zirk_web_audio_played: function() { return zirkPage.audio.played; },
  zirk_web_audio_cuts: function() { return zirkPage.audio.cuts; },
  zirk_web_audio_flush: function() { zirkPage.flushAudio(); },
  zirk_web_audio_post: function(samples, count) {
    zirkPage.postSamples(HEAP16.slice(samples >> 1, (samples >> 1) + count));
  },
  zirk_web_tone_started: function(streamFrame, divisor, units) {
    zirkPage.toneStarted(streamFrame, divisor, units);
  },
  zirk_web_status: function(idlePolls, pendingKeys) {
    zirkPage.idlePolls = idlePolls;
    zirkPage.pendingKeys = pendingKeys;
  },
  zirk_web_now_millis: function() { return performance.now(); },
  zirk_web_local_time: function(fields) {
    var now = new Date();
    HEAP32[fields >> 2] = now.getHours();
    HEAP32[(fields >> 2) + 1] = now.getMinutes();
    HEAP32[(fields >> 2) + 2] = now.getSeconds();
    HEAP32[(fields >> 2) + 3] = now.getMilliseconds();
  },
  zirk_web_report: function(line) { zirkPage.report(UTF8ToString(line)); },
  zirk_web_end: function(exitStatus) {
    Asyncify.handleSleep(function() { zirkPage.end(exitStatus); });
  },
});
