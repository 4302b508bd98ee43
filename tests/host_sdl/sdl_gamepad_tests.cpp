// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers through SDL's own virtual joystick: what a pad's buttons
// and stick put into the type-ahead queue, and how pads come and go.
#include "host_sdl/sdl_gamepad.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/machine.h"
#include "services/machine_host.h"
#include "services/pc_keys.h"
#include "services/unit_reset.h"

namespace {

namespace fs = std::filesystem;
using Keys = std::vector<std::string>;

const std::string kUp = PcExtendedKey(kPcScanUp);
const std::string kDown = PcExtendedKey(kPcScanDown);
const std::string kLeft = PcExtendedKey(kPcScanLeft);
const std::string kRight = PcExtendedKey(kPcScanRight);
const std::string kEnter = PcCharacterKey(kPcEnter);
const std::string kEsc = PcCharacterKey(kPcEscape);
const std::string kF1 = PcExtendedKey(kPcScanF1);
const std::string kF2 = PcExtendedKey(kPcScanF2);

struct StickCase {
    int x;
    int y;
    PadDirection previous;
    PadDirection expected;
};

TEST(StickDirection, DeadZoneAndHysteresis) {
    using D = PadDirection;
    const StickCase cases[] = {
        // At rest, drifting, pushed a little: nothing.
        {0, 0, D::kNone, D::kNone},
        {3000, -2500, D::kNone, D::kNone},
        {kStickPress - 1, 0, D::kNone, D::kNone},
        // Past the press threshold: the larger axis wins; y grows downwards.
        {kStickPress, 0, D::kNone, D::kRight},
        {-20000, 0, D::kNone, D::kLeft},
        {0, -20000, D::kNone, D::kUp},
        {12000, 25000, D::kNone, D::kDown},
        {-32768, 0, D::kNone, D::kLeft},
        // A held direction lasts down to the release threshold...
        {kStickRelease, 0, D::kRight, D::kRight},
        {kStickRelease - 1, 0, D::kRight, D::kNone},
        // ...and through a diagonal, until another direction is clearly further.
        {20000, -24000, D::kRight, D::kRight},
        {20000, -26000, D::kRight, D::kUp},
        // Let go of one direction and push another at once.
        {0, 30000, D::kRight, D::kDown},
    };
    for (const StickCase& c : cases) {
        EXPECT_EQ(StickDirection(c.x, c.y, c.previous), c.expected)
            << c.x << ", " << c.y << " from " << static_cast<int>(c.previous);
    }
}

// SDL with the dummy video driver and a virtual pad or two.
class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ResetKeyboardUnit();
    }
    void TearDown() override {
        CloseGamepads(gamepads);
        SDL_Quit();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
    }
    void Start(const std::string& settingsDirectory = "") {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(OpenGamepadSupport(gamepads, settingsDirectory, warnings));
    }
    // A virtual joystick; a game controller with every button and axis, or
    // a plain joystick SDL has no mapping for.
    int Attach(bool gameController, const char* name = "Virtual pad") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = gameController ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = 0x1234;
        desc.product_id = gameController ? 0x0001 : 0x0002;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        Pump();
        return index;
    }
    void Detach() {
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0);
            }
        }
        Pump();
    }
    // Lets SDL see the virtual pad's state and hands its events over; the
    // keys go into the type-ahead queue as the host puts them.
    void Pump() {
        SDL_PumpEvents();
        SDL_Event event;
        Keys keys;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            HandleGamepadEvent(gamepads, event, now, keys, warnings);
        }
        RepeatGamepadKeys(gamepads, now, keys);
        for (const std::string& key : keys) KeyboardPush(key);
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        Pump();
    }
    void Stick(int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        Pump();
    }
    // The type-ahead queue's keys, taken as the game takes them.
    static Keys Queue() {
        Keys keys;
        while (KeyboardPending() > 0) keys.push_back(PollKey());
        return keys;
    }

    Gamepads gamepads;
    std::vector<std::string> warnings;
    SDL_Joystick* joystick = nullptr;
    uint64_t now = 1000;
};

TEST_F(GamepadTest, ButtonsGiveTheirPcKeys) {
    Start();
    Attach(true);
    ASSERT_EQ(gamepads.pads.size(), 1u);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    struct ButtonCase {
        SDL_GameControllerButton button;
        Keys expected;
    };
    const ButtonCase cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {kEnter}},
        {SDL_CONTROLLER_BUTTON_START, {kEnter}},
        {SDL_CONTROLLER_BUTTON_B, {kEsc}},
        {SDL_CONTROLLER_BUTTON_BACK, {kF1}},
        {SDL_CONTROLLER_BUTTON_Y, {kF2}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {kUp}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {kDown}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kLeft}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kRight}},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
    };
    for (const ButtonCase& c : cases) {
        Button(c.button, true);
        Button(c.button, false);
        EXPECT_EQ(Queue(), c.expected) << SDL_GameControllerGetStringForButton(c.button);
    }
}

TEST_F(GamepadTest, RestingOrDriftingStickSendsNothing) {
    Start();
    Attach(true);
    const int drift[][2] = {{0, 0},    {1200, -800},          {-3000, 2500},
                            {9000, 0}, {0, -kStickPress + 1}, {-500, 300}};
    for (const auto& position : drift) {
        Stick(position[0], position[1]);
        now += 300;
        Pump();
    }
    EXPECT_EQ(Queue(), Keys{});
    // A push wobbling about the press threshold is one press.
    for (const int x : {kStickPress, kStickPress - 3000, kStickPress + 2000, kStickRelease + 100})
        Stick(x, 0);
    EXPECT_EQ(Queue(), Keys{kRight});
}

TEST_F(GamepadTest, HeldDirectionRepeatsLikeAHeldKeyWhileTheGameTakesIt) {
    Start();
    Attach(true);
    Stick(0, 30000);
    EXPECT_EQ(Queue(), Keys{kDown});
    now += kPadRepeatDelayMillis - 1;
    Pump();
    EXPECT_EQ(Queue(), Keys{});
    now += 1;
    Pump();
    EXPECT_EQ(Queue(), Keys{kDown});
    // The game has not taken the repeat yet: no more pile up behind it.
    now += kPadRepeatIntervalMillis;
    Pump();
    now += kPadRepeatIntervalMillis;
    Pump();
    EXPECT_EQ(Queue(), Keys{kDown});
    Pump();
    EXPECT_EQ(Queue(), Keys{kDown});
    // Let go: the repeat stops.
    Stick(0, 0);
    now += 10 * kPadRepeatIntervalMillis;
    Pump();
    EXPECT_EQ(Queue(), Keys{});
    EXPECT_EQ(NextGamepadRepeatMillis(gamepads), 0u);

    // The d-pad repeats the same way; the last direction pressed is the one.
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(Queue(), (Keys{kLeft, kUp}));
    now += kPadRepeatDelayMillis;
    Pump();
    EXPECT_EQ(Queue(), Keys{kUp});
    // Letting go of the other one does not stop it.
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    now += kPadRepeatIntervalMillis;
    Pump();
    EXPECT_EQ(Queue(), Keys{kUp});
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    now += kPadRepeatIntervalMillis;
    Pump();
    EXPECT_EQ(Queue(), Keys{});
}

TEST_F(GamepadTest, DetachWhileHeldStopsTheRepeatAndANewPadIsTaken) {
    Start();
    Attach(true);
    Stick(-30000, 0);
    EXPECT_EQ(Queue(), Keys{kLeft});
    now += kPadRepeatDelayMillis;
    Pump();
    EXPECT_EQ(Queue(), Keys{kLeft});
    Detach();
    EXPECT_FALSE(GamepadsOpen(gamepads));
    for (int i = 0; i < 5; ++i) {
        now += kPadRepeatIntervalMillis;
        Pump();
    }
    EXPECT_EQ(Queue(), Keys{});

    // Plugged in again while the game runs.
    Attach(true, "Second pad");
    EXPECT_TRUE(GamepadsOpen(gamepads));
    Button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(Queue(), Keys{kEsc});
}

TEST_F(GamepadTest, JoystickWithoutMappingIsIgnoredWithOneLine) {
    Start();
    Attach(false, "Odd\nstick");
    EXPECT_FALSE(GamepadsOpen(gamepads));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Odd?stick"), std::string::npos) << warnings[0];
    SDL_JoystickSetVirtualButton(joystick, 0, 1);
    SDL_JoystickSetVirtualAxis(joystick, 0, 30000);
    Pump();
    EXPECT_EQ(Queue(), Keys{});
    EXPECT_EQ(warnings.size(), 1u);
}

// The mapping of the plain virtual joystick: its button 0 is A.
std::string PlainJoystickMapping() {
    EXPECT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x0002;
    desc.name = "Plain stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    SDL_Quit();
    return std::string(guid) + ",Plain stick,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,";
}

TEST_F(GamepadTest, MappingsComeFromTheEnvironmentOrTheSettingsDirectory) {
    const std::string mapping = PlainJoystickMapping();

    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    Start();
    Attach(false, "Plain stick");
    EXPECT_TRUE(GamepadsOpen(gamepads));
    Button(static_cast<SDL_GameControllerButton>(0), true);
    EXPECT_EQ(Queue(), Keys{kEnter});
    TearDown();
    gamepads = {};

    std::string pattern = (fs::temp_directory_path() / "zirk-pads-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    {
        // The pad's own line last, behind many for other pads.
        std::ofstream file(fs::path(pattern) / "gamecontrollerdb.txt");
        file << "# mappings\n";
        for (int i = 0; i < 300; ++i) {
            char guid[33];
            std::snprintf(guid, sizeof guid, "03000000%08x0000000000000000", 0x10000 + i);
            file << guid << ",Other pad " << i << ",a:b0,b:b1,platform:Linux,\n";
        }
        file << mapping << "\n";
    }
    Start(pattern);
    // The pad plugged in before the mappings are in is not yet named as one
    // without a mapping.
    Attach(false, "Plain stick");
    EXPECT_FALSE(GamepadsOpen(gamepads));
    EXPECT_TRUE(GamepadMappingsPending(gamepads));
    int steps = 0;
    while (AddPendingMappings(gamepads, 0, warnings)) ++steps;
    EXPECT_GE(steps, 4) << "added a few lines at a time";
    EXPECT_FALSE(GamepadMappingsPending(gamepads));
    EXPECT_TRUE(GamepadsOpen(gamepads)) << "looked at again once the mappings are in";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    Button(static_cast<SDL_GameControllerButton>(1), true);
    EXPECT_EQ(Queue(), Keys{kEsc});
    fs::remove_all(pattern);
}

TEST_F(GamepadTest, RefusedMappingFileIsOneLine) {
    std::string pattern = (fs::temp_directory_path() / "zirk-pads-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::create_directory(fs::path(pattern) / "gamecontrollerdb.txt");
    Start(pattern);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("gamecontrollerdb.txt"), std::string::npos) << warnings[0];
    fs::remove_all(pattern);
}

}  // namespace
