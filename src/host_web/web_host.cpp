// SPDX-License-Identifier: GPL-2.0-or-later
// The game's host in a web page: canvas, keyboard events, Web Audio and the
// clock, reached through the page's script (web_library.js).
//
// The game waits by polling the keyboard, as it did on the PC. Every wait
// here gives the browser its turn: the program sleeps until a key comes, the
// audio output reports progress, or a short time-out ends, and then goes on
// where it was.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "host_common/changed_area.h"
#include "host_common/pad_rules.h"
#include "host_common/poll_pacing.h"
#include "host_web/web_keys.h"
#include "host_web/web_replay.h"
#include "services/host.h"
#include "services/machine_host.h"
#include "services/speaker_model.h"
#include "services/time_of_day.h"
#include "shell/title_menu.h"

extern "C" {
// Sleeps until the time-out, a key or news from the audio output.
void zirk_web_wait(int millis);
// The next key event the page queued: 0 none, 1 a keydown, 2 a keyup.
int zirk_web_next_key(char* code, int codeSize, char* key, int keySize, int* flags);
// A key press for the type-ahead queue, and whether the queue took it (a
// full queue loses it, as on a PC).
void zirk_web_key_pushed(int first, int second, int length, bool taken);
void zirk_web_toggle_fullscreen();
bool zirk_web_open_display();
bool zirk_web_visible();
void zirk_web_present(const uint32_t* rgba, int x, int y, int width, int height);
// 0: nothing consumes samples (the speaker follows the clock); 1: the
// audio output plays what is posted.
int zirk_web_audio_mode();
double zirk_web_audio_played();
// Streams the output dropped (a hidden page, a flush): a new count means
// the stream starts again at the output's position.
double zirk_web_audio_cuts();
void zirk_web_audio_post(const int16_t* samples, int count);
// Drops what the output has not played yet.
void zirk_web_audio_flush();
void zirk_web_tone_started(double streamFrame, int divisor, int units);
// How the program stands, for the tests: polls in a row that found nothing
// to do, and keys in the type-ahead queue.
void zirk_web_status(int idlePolls, int pendingKeys);
double zirk_web_now_millis();
// The local time: hour, minute, second and millisecond.
void zirk_web_local_time(int* fields);
void zirk_web_report(const char* line);
void zirk_web_end(int exitStatus);
}

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;
// How long an idle poll waits is the pacing's rule (host_common/poll_pacing.h).
// Where that rule would wait for an event alone, the page still gets a
// turn that grows from a millisecond, doubling at each idle poll, to this.
constexpr int kShortestWaitMillis = 1;
constexpr int kLongestStillWaitMillis = 1000;
// While a tone plays the audio output wakes the program as it goes.
constexpr int kSoundWaitMillis = 20;
// The stream is rendered this far ahead of the output at most (a tone of
// the longest kind is fed as it plays), in posts of at most kPostFrames.
constexpr int64_t kAheadFrames = 10 * kSampleRate;
constexpr int kPostFrames = kSampleRate / 4;
// Long work that neither polls nor waits gives the browser its turn this
// often, so that the page stays alive.
constexpr double kKeepAliveMillis = 50;

struct Picture {
    bool valid = false;  // shownPixels and shownPalette are what the page shows
    bool wasVisible = false;
    uint8_t shownPixels[kPixelCount] = {};
    PaletteEntry shownPalette[kAttributeCount] = {};
    uint32_t rgba[kPixelCount] = {};
};

struct Speaker {
    int mode = 0;
    // The silent speaker: frames of the clock already given to the player.
    bool clockStarted = false;
    double clockStartMillis = 0;
    int64_t framesAccounted = 0;
    // The stream. Every entry of the tone queue is rendered and posted to
    // the audio output as soon as it is queued; the queue itself advances
    // only as the output reports what it has played, so the program waits
    // for what is heard.
    bool streaming = false;
    double cuts = 0;        // the output's count of dropped streams, when last seen
    int64_t posted = 0;     // stream frames posted
    int64_t consumed = 0;   // stream frames the tone queue has advanced by
    int64_t nextEntry = 0;  // the queue's number of the next entry to render
    int64_t entryLeft = 0;  // frames of the entry being rendered not yet posted
    SpeakerModel model;
    std::vector<int16_t> samples = std::vector<int16_t>(kPostFrames);
};

struct HostState {
    PcKeyTranslator translator;
    int pollWaitMillis = kShortestWaitMillis;
    PictureHistory pictureHistory;
    // Keys went into the queue since the game last polled with none
    // pending: the picture's next change is theirs, not the clock's.
    bool keysUnseen = false;
    bool clockReadSincePoll = false;  // the game read the time of day since its last poll
    double lastTurnMillis = 0;        // when the browser last had its turn
    int idlePolls = 0;
    TimeOfDayStart timeOfDay;
};

Picture picture;
Speaker speaker;
HostState host;

uint32_t Rgba(const PaletteEntry& entry) {
    // Canvas pixels are R, G, B, A in memory order.
    const uint32_t rgb = PaletteEntryRgb(entry);
    return (rgb >> 16 & 0xFFu) | (rgb & 0xFF00u) | (rgb & 0xFFu) << 16 | 0xFF000000u;
}

// Shows the picture if it changed since it was last shown: only the
// rectangle that holds the changed pixels goes to the canvas. A hidden page
// draws nothing; back in view it gets the whole picture.
bool ShowPicture() {
    const bool visible = zirk_web_visible();
    if (!visible) {
        picture.wasVisible = false;
        return false;
    }
    if (!picture.wasVisible) picture.valid = false;
    picture.wasVisible = true;
    if (!TakePictureChanged() && picture.valid) return false;

    const uint8_t* pixels = ScreenPixels();
    const PaletteEntry* palette = ScreenPalette();
    PixelRect changed{0, 0, kScreenWidth, kScreenHeight};
    if (picture.valid && std::memcmp(picture.shownPalette, palette, sizeof picture.shownPalette) == 0) {
        changed = ChangedRect(picture.shownPixels, pixels);
        if (changed.width <= 0) return false;
    }
    uint32_t colours[kAttributeCount];
    for (int i = 0; i < kAttributeCount; ++i) colours[i] = Rgba(palette[i]);
    for (int y = changed.y; y < changed.y + changed.height; ++y) {
        const int row = y * kScreenWidth;
        for (int x = changed.x; x < changed.x + changed.width; ++x)
            picture.rgba[row + x] = colours[pixels[row + x] & (kAttributeCount - 1)];
    }
    std::memcpy(picture.shownPixels, pixels, kPixelCount);
    std::memcpy(picture.shownPalette, palette, sizeof picture.shownPalette);
    picture.valid = true;
    zirk_web_present(picture.rgba, changed.x, changed.y, changed.width, changed.height);
    return true;
}

// Frames at the sample rate in so many milliseconds.
int64_t FramesIn(double millis) { return static_cast<int64_t>(millis * kSampleRate / 1000.0); }

// Without an audio output the tone player follows the clock, so the game
// keeps its pace.
void AdvanceSilentSpeaker() {
    const double now = zirk_web_now_millis();
    if (!speaker.clockStarted) {
        speaker.clockStarted = true;
        speaker.clockStartMillis = now;
        speaker.framesAccounted = 0;
        return;
    }
    const int64_t due = FramesIn((now - speaker.clockStartMillis) * WebReplaySpeed());
    if (SoundBusy() && due > speaker.framesAccounted) SoundAdvance(due - speaker.framesAccounted);
    speaker.framesAccounted = due;
}

// The stream begins anew at the output's position: the tone now playing
// passes in silence (its time still counts) and the next one is heard whole.
void RestartStream(int64_t played) {
    speaker.streaming = true;
    speaker.posted = played;
    speaker.consumed = played;
    speaker.nextEntry = SoundEntriesBegun();
    speaker.entryLeft = 0;
    speaker.model = SpeakerModel{};
    ToneEntry playing{};
    if (SoundQueuedEntry(speaker.nextEntry - 1, playing)) {
        // Not begun to be heard: it is heard whole.
        if (SoundFramesToNextChange() == SoundUnitsToSamples(playing.units)) {
            --speaker.nextEntry;
        } else {
            speaker.entryLeft = SoundFramesToNextChange();
        }
    }
}

// Posts what the output will play next, from where the posts stand to the
// end of the queue: a tone's remainder as it renders, then every entry
// waiting, each begun at the stream frame where it will be heard.
void PostAhead(int64_t played) {
    while (speaker.posted - played < kAheadFrames) {
        if (speaker.entryLeft == 0) {
            ToneEntry entry{};
            if (!SoundQueuedEntry(speaker.nextEntry, entry)) break;
            ++speaker.nextEntry;
            speaker.entryLeft = SoundUnitsToSamples(entry.units);
            SpeakerStart(speaker.model, entry.divisor, speaker.entryLeft);
        }
        const int count = static_cast<int>(
            std::min<int64_t>({speaker.entryLeft, kPostFrames, kAheadFrames - (speaker.posted - played)}));
        SpeakerRender(speaker.model, speaker.samples.data(), count);
        zirk_web_audio_post(speaker.samples.data(), count);
        speaker.posted += count;
        speaker.entryLeft -= count;
    }
}

// The tone queue follows the output, entry by entry, so that an entry
// begins at a known stream frame.
void FollowStream(int64_t played) {
    while (speaker.consumed < played && SoundBusy()) {
        const int64_t toChange = SoundFramesToNextChange();
        const int64_t count = toChange > 0 ? std::min(toChange, played - speaker.consumed) : 1;
        SoundAdvance(count);
        speaker.consumed += count;
    }
    speaker.consumed = std::max(speaker.consumed, played);
}

void FeedStream() {
    const double cuts = zirk_web_audio_cuts();
    const auto played = static_cast<int64_t>(zirk_web_audio_played());
    if (!speaker.streaming || cuts != speaker.cuts) {
        speaker.cuts = cuts;
        RestartStream(played);
    }
    FollowStream(played);
    // The queue stopped with frames of it still posted: they go too.
    if (!SoundBusy() && speaker.posted > played) {
        zirk_web_audio_flush();
        speaker.cuts = zirk_web_audio_cuts();
        RestartStream(static_cast<int64_t>(zirk_web_audio_played()));
    }
    PostAhead(played);
}

void FeedSpeaker() {
    speaker.mode = zirk_web_audio_mode();
    if (speaker.mode == 0) {
        speaker.streaming = false;
        AdvanceSilentSpeaker();
    } else {
        speaker.clockStarted = false;
        FeedStream();
    }
}

// Takes the key events the page queued into the type-ahead queue. True
// when a key came.
bool TakeKeys() {
    char code[32];
    char key[32];
    int flags = 0;
    std::vector<std::string> keys;
    for (;;) {
        const int kind = zirk_web_next_key(code, sizeof code, key, sizeof key, &flags);
        if (kind == 0) break;
        DomKeyEvent event;
        event.code = code;
        event.key = key;
        event.shift = (flags & 1) != 0;
        event.ctrl = (flags & 2) != 0;
        event.leftAlt = (flags & 4) != 0;
        event.rightAlt = (flags & 8) != 0;
        event.altGraph = (flags & 16) != 0;
        event.repeat = (flags & 32) != 0;
        if (kind == 2) {
            TranslateDomKeyUp(host.translator, event, keys);
        } else if (TranslateDomKeyDown(host.translator, event, keys) == PcKeyAction::kToggleFullscreen) {
            zirk_web_toggle_fullscreen();
        }
    }
    FinishKeyEvents(host.translator, keys);
    for (const std::string& bytes : keys) {
        if (!WebReplayLetsKeyIn(bytes)) continue;  // a replay plays: the player's keys stay out
        const bool ok = KeyboardPush(bytes);
        if (ok) {
            WebReplayKeyWentIn(bytes,
                               TimeOfDayCentiseconds(host.timeOfDay, int64_t(zirk_web_now_millis() * 1000)));
        }
        zirk_web_key_pushed(static_cast<unsigned char>(bytes[0]),
                            bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0,
                            static_cast<int>(bytes.size()), ok);
    }
    if (keys.empty()) return false;
    // Keys may come while a tone is waited for, where no poll tells the page
    // how full the queue stands.
    zirk_web_status(0, KeyboardPending());
    host.keysUnseen = true;
    return true;
}

// performance.now(): steady, unlike Date.
int64_t SteadyMicros() { return static_cast<int64_t>(zirk_web_now_millis() * 1000.0); }

// Gives the browser its turn.
void Wait(int millis) {
    if (millis < 0) return;  // a replay behind its pace
    zirk_web_wait(millis);
    host.lastTurnMillis = zirk_web_now_millis();
}

// Shows the picture if it changed, and tells the pacing when that change
// was due.
void ShowAndNote() {
    const int64_t handedOver = SteadyMicros();
    if (!ShowPicture()) return;
    host.pollWaitMillis = kShortestWaitMillis;
    NotePictureChange(host.pictureHistory,
                      ChangeDueMicros(handedOver, UntilClockTickMicros(host.timeOfDay, handedOver)),
                      host.keysUnseen);
}

// How long an idle poll sleeps, unless a key or the audio output wakes it.
int IdleWaitMillis() {
    const int64_t now = SteadyMicros();
    const PacingInput input{now, UntilClockTickMicros(host.timeOfDay, now), false, host.clockReadSincePoll};
    host.clockReadSincePoll = false;
    const int64_t wait = PacingWaitMicros(host.pictureHistory, input);
    if (wait == kWaitForEvent) return host.pollWaitMillis;
    // Rounded up: a wait that ends early would only wake the program again.
    return static_cast<int>(std::min<int64_t>((wait + 999) / 1000, kLongestStillWaitMillis));
}

}  // namespace

bool HostOpenDisplay() {
    int fields[4] = {0, 0, 0, 0};
    zirk_web_local_time(fields);
    host.timeOfDay.steadyMicros = SteadyMicros();
    host.timeOfDay.microsSinceMidnight =
        LocalMicrosSinceMidnight(fields[0], fields[1], fields[2], fields[3] * 1000LL);
    host.lastTurnMillis = zirk_web_now_millis();
    return zirk_web_open_display();
}

namespace {

void PollOnce() {
    FeedSpeaker();
    ShowAndNote();
    TakeKeys();
    if (KeyboardPending() > 0) {
        host.idlePolls = 0;
        zirk_web_status(0, KeyboardPending());
        return;
    }
    // The game has taken every key and drawn what they did.
    host.keysUnseen = false;
    host.idlePolls = SoundBusy() ? 0 : host.idlePolls + 1;
    zirk_web_status(host.idlePolls, 0);
    Wait(WebReplayCapWait(SoundBusy() ? std::min(host.pollWaitMillis, kSoundWaitMillis) : IdleWaitMillis()));
    const bool keyCame = TakeKeys();
    if (keyCame) host.idlePolls = 0;
    host.pollWaitMillis =
        keyCame ? kShortestWaitMillis : std::min(host.pollWaitMillis * 2, kLongestStillWaitMillis);
    FeedSpeaker();
    ShowAndNote();
}

}  // namespace

void HostPoll() {
    WebReplayPollBegins();
    PollOnce();
    WebReplayPollEnds();
}

void HostWaitForSound() {
    host.idlePolls = 0;
    // The game may have taken a key since the last poll told the page.
    zirk_web_status(0, KeyboardPending());
    FeedSpeaker();
    ShowPicture();
    Wait(speaker.mode == 0 ? kShortestWaitMillis : kSoundWaitMillis);
    TakeKeys();
    FeedSpeaker();
}

void HostKeepAlive() {
    if (zirk_web_now_millis() - host.lastTurnMillis < kKeepAliveMillis) return;
    FeedSpeaker();
    ShowAndNote();
    TakeKeys();
    Wait(0);
}

int32_t HostTimeOfDayCentiseconds() {
    host.clockReadSincePoll = true;
    return WebReplayClockRead(TimeOfDayCentiseconds(host.timeOfDay, SteadyMicros()));
}

void HostToneStarted(const ToneEntry& entry) {
    // The queue follows the stream: an entry begins where the stream stands
    // (the output has played it, or is about to when the queue was idle).
    zirk_web_tone_started(
        speaker.mode == 0 || !speaker.streaming ? -1.0 : static_cast<double>(speaker.consumed), entry.divisor,
        entry.units);
}

void HostReportLine(std::string_view line) { zirk_web_report(std::string(line).c_str()); }

// The pages lie in the page's own disk, in its working directory.
std::vector<std::string> HostPageDirectories() { return {""}; }

void HostEnd(int exitStatus) {
    zirk_web_end(exitStatus);
    // The page parks the program in a wait that never ends.
    std::abort();
}

// What the page's pad and touch controls ask of the module (pad_rules.h),
// so that they follow the desktop's rules: the stick's direction, and when
// a held direction repeats. Directions are PadDirection's numbers, 0 for
// none; a source is the page's own number for the control that holds one
// (touch 0, pad 1).
namespace {
PadRepeat heldRepeats[2];
PadRepeat& HeldRepeat(int source) { return heldRepeats[source == 1 ? 1 : 0]; }
uint64_t PageMillis(double millis) { return millis > 0 ? static_cast<uint64_t>(millis) : 0; }
}  // namespace

extern "C" {
// Axes as the Gamepad API gives them, -1 to 1.
EMSCRIPTEN_KEEPALIVE int zirk_web_stick_direction(double x, double y, int previous) {
    const auto axis = [](double value) { return static_cast<int>(std::clamp(value, -1.0, 1.0) * 32767.0); };
    return static_cast<int>(StickDirection(axis(x), axis(y), static_cast<PadDirection>(previous)));
}
EMSCRIPTEN_KEEPALIVE void zirk_web_hold(int source, int direction, double nowMillis) {
    PadPressed(HeldRepeat(source), static_cast<PadDirection>(direction), PageMillis(nowMillis));
}
EMSCRIPTEN_KEEPALIVE void zirk_web_release(int source) { HeldRepeat(source) = {}; }
// 1 when the held direction's repeat goes now; keyQueued: the page or the
// program still holds a key.
EMSCRIPTEN_KEEPALIVE int zirk_web_repeat_due(int source, double nowMillis, int keyQueued) {
    return PadRepeatDue(HeldRepeat(source), PageMillis(nowMillis), keyQueued != 0) != PadDirection::kNone;
}
// When the page's timer looks at the repeat again; 0 when nothing is held.
EMSCRIPTEN_KEEPALIVE double zirk_web_next_repeat_look(int source, double nowMillis) {
    return static_cast<double>(PadNextLookMillis(HeldRepeat(source), PageMillis(nowMillis)));
}
}

int main() {
    WebReplayBegin();
    TitleMenu();
}
