/*
 * Drives gaInputManager through fake pads, a fake host keyboard and a recording gaInputServices,
 * and checks the per-player control records, the pause and restart call sequences, the profile key
 * options and the touch panel path. RecordingServices installs itself as the global services in
 * its constructor and clears them in its destructor, and logs each side-effect call as a string so
 * tests compare the exact order. The GameInput fixture creates and activates the platform input
 * with all four devices. Its step() runs the platform update before the manager's update, because
 * the manager reads the device state that the platform update latched. Touch tests instead call
 * update() directly, with the panel reached through services.touchControls().
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "game/input/inputmanager.h"
#include "game/input/inputservices.h"
#include "game/input/touchcontrols.h"
#include "game/hud/faketouch.h"
#include "engine/physics/physworld.h"
#include "platform/win/input/input.h"
#include "platform/win/input/input_fakes.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputpc.h"

namespace {

// Keys of the test profile: letters and digits, none of them bound to an
// engine bit by default, so each test sees only the path it drives.
const int kProfileKeys[gaInputManager::kControlKeys] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U',
};

// Answers every service query from a plain field the test sets, and turns each action into a
// logged string.
struct RecordingServices : gaInputServices {
    std::vector<std::string> calls;
    int players = 1;
    // Identity mapping: player p reads input index p unless a test overrides it.
    int inputIndex[4] = {0, 1, 2, 3};
    // One enable bit per input index, all four on by default.
    unsigned controlMask = 0xF;
    bool paused = false;
    bool restartFlags[2] = {false, false};
    // -1 is the value the restart sequence test pairs with playKind 0.
    int pending = -1;
    bool hotSeat = false;
    int event = 0;
    int kind = 0;
    bool minimised = false;
    int scheme = 0;
    // The profile's key table, seeded from kProfileKeys; keyWrites counts setProfileControlKey
    // calls, so tests can tell whether the profile was written.
    int keys[gaInputManager::kControlKeys];
    int keyWrites = 0;

    RecordingServices() {
        for (int k = 0; k < gaInputManager::kControlKeys; ++k) keys[k] = kProfileKeys[k];
        // Installed on construction, and declared before input in the fixture, so every
        // gaInputManager built in a test body sees these services.
        gaSetInputServices(this);
    }
    ~RecordingServices() override { gaSetInputServices(nullptr); }

    void log(std::string s) { calls.push_back(std::move(s)); }
    int localPlayerCount() override { return players; }
    int playerInputIndex(int p) override { return inputIndex[p]; }
    // A non-negative k tests its own bit; a negative k asks whether any bit is set, e.g. mask 0x1
    // gives false for k = 1 but true for k = -1.
    bool isControlEnabled(int k) override { return k >= 0 ? (controlMask >> k) & 1 : controlMask != 0; }
    bool isRacePaused() override { return paused; }
    void setRacePaused() override {
        paused = true;
        log("racePaused");
    }
    void setRestartFlags(bool a, bool b) override {
        restartFlags[0] = a;
        restartFlags[1] = b;
        log(std::string("restartFlags ") + (a ? "1" : "0") + (b ? "1" : "0"));
    }
    // w indexes the two stored flags directly.
    bool restartFlag(int w) override { return restartFlags[w]; }
    void restartRace() override { log("restartRace"); }
    int pendingIndex() override { return pending; }
    bool isHotSeatRunning() override { return hotSeat; }
    int eventType() override { return event; }
    int playKind() override { return kind; }
    bool isWindowMinimised() override { return minimised; }
    void screenEffectsOff() override { log("effectsOff"); }
    void setHudVisible(bool show, int reason, int flag) override {
        log(std::string(show ? "hudShow " : "hudHide ") + std::to_string(reason) + "/" + std::to_string(flag));
    }
    void notifyHudPaused() override { log("hudPaused"); }
    void pauseMusic() override { log("pauseMusic"); }
    void fadeAudioGroups(float level, float seconds, int mask) override {
        // The level and the seconds are truncated to int, the seconds first scaled to
        // milliseconds, so a 0.5 s fade logs as "500".
        log("fadeAudio " + std::to_string(int(level)) + " " + std::to_string(int(seconds * 1000)) + " " +
            std::to_string(mask));
    }
    void resumeAudio() override { log("resumeAudio"); }
    void openPauseState() override { log("openPause"); }
    void reenterCurrentState() override { log("reenterState"); }
    void fadeGameViews(float level, float seconds, int mode) override {
        log("fadeViews " + std::to_string(int(level)) + " " + std::to_string(int(seconds * 1000)) + " " +
            std::to_string(mode));
    }
    void setPauseTint(int r, int g, int b, int a) override {
        log("tint " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a));
    }
    void setTimeFrozen(bool on) override { log(on ? "freeze" : "unfreeze"); }
    void resetCameras() override { log("resetCameras"); }
    // Null by default, so the GameInput tests run with no touch panel.
    gaTouchControls* panel = nullptr;
    gaTouchControls* touchControls() override { return panel; }
    int profileControlScheme() override { return scheme; }
    // Returns the stored copy unchanged, so tests can feed codes outside the key range.
    int profileControlKey(int i) override { return keys[i]; }
    void setProfileControlKey(int i, int key) override {
        keys[i] = key;
        ++keyWrites;
    }
};

struct GameInput : ::testing::Test {
    FakePads pads;
    FakeHost host;
    RecordingServices services;
    wsInputManager input;

    void SetUp() override {
        input.createDevices();
        input.activate();
        input.setActiveDevices(0xF);
    }

    // Sends the message to the platform input as the window would; nothing reaches the manager
    // until step().
    void key(int code, bool down) { input.onKeyMessage(down ? wsMsgKeyDown : wsMsgKeyUp, unsigned(code)); }
    // Stores a full pad reading in the fake slot; omitted sticks and triggers read as zero, and
    // setting a slot also marks the pad connected.
    void padState(int slot, uint16_t buttons, int16_t lx = 0, int16_t ly = 0, uint8_t lt = 0, uint8_t rt = 0,
                  int16_t rx = 0, int16_t ry = 0) {
        hostpad::PadState s;
        s.buttons = buttons;
        s.thumbLX = lx;
        s.thumbLY = ly;
        s.thumbRX = rx;
        s.thumbRY = ry;
        s.leftTrigger = lt;
        s.rightTrigger = rt;
        pads.set(slot, s);
    }
    // A raw stick reading that scales to v on the left stick.
    static int16_t leftRaw(float v) {
        // Zero stays exactly zero rather than landing on the edge of the offset.
        if (v == 0.0f) return 0;
        // The 0.5 terms round to the nearest value under truncation. E.g. v = 0.5 gives 0.5 *
        // 24918 + 7849.5 = 20308.5, stored as 20308; v = -1 gives -24918 - 7850.5 = -32768.5,
        // truncated to -32768. The negative side offsets by one more because the raw range reaches
        // -32768.
        const float r = v * (32767 - 7849);
        return int16_t(v > 0 ? r + 7849.5f : r - 7849 - 1 - 0.5f);
    }
    void step(gaInputManager& m) {
        // A fixed 60 Hz step, platform first so the manager sees this step's latched presses.
        input.update(1.0f / 60.0f);
        m.update();
    }
};

// The scheme and the control keys are copied from the profile services when the manager is
// constructed, so services.scheme must be set before m is built.
TEST_F(GameInput, ConstructionTakesTheProfile) {
    services.scheme = 1;
    gaInputManager m;
    EXPECT_EQ(m.controlScheme, 1);
    EXPECT_EQ(m.pausingPlayer, -1);
    EXPECT_EQ(m.restartAllowed, 1);
    EXPECT_EQ(m.restartRequested, 0);
    EXPECT_EQ(m.reverseRace, 0);
    for (int k = 0; k < gaInputManager::kControlKeys; ++k) EXPECT_EQ(m.controlKey(k), kProfileKeys[k]);
    // The fourth record gets the same spare defaults as the others, -π/4 and enabled.
    EXPECT_FLOAT_EQ(m.controls(3).spareAngle, -0.7853982f);
    EXPECT_EQ(m.controls(3).spareEnabled, 1);
    // The keyboard's own bindings are left alone.
    EXPECT_EQ(input.device(0)->pc()->getKeyBinding(0x1), 13);
}

// With no pad in slot 0, player 0 is keyboard driven and each case holds a set of profile keys for
// one step.
TEST_F(GameInput, KeyboardKeysWithoutPad) {
    struct Case {
        std::vector<int> held;  // control key indices
        float accelerate, brake, steer, pitch, leanPitch, roll;
        int drift, trick1, trick2;
    };
    const Case cases[] = {
        {{gaInputManager::keyAccelerate}, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {{gaInputManager::keyBrake}, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {{gaInputManager::keySteerLeft}, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {{gaInputManager::keySteerRight}, 0, 0, -1, 0, 0, 0, 0, 0, 0},
        {{gaInputManager::keySteerLeft, gaInputManager::keySteerRight}, 0, 0, 1, 0, 0, 0, 0, 0, 0},  // left wins
        {{gaInputManager::keySteerLeft, gaInputManager::keySteerRight, gaInputManager::keyLean}, 0, 0, 0, 0, 0, -1, 0, 0, 0},
        {{gaInputManager::keySteerRight, gaInputManager::keyLean}, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {{gaInputManager::keyPitchForward}, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {{gaInputManager::keyPitchBack}, 0, 0, 0, -1, 0, 0, 0, 0, 0},
        {{gaInputManager::keyPitchForward, gaInputManager::keyLean}, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {{gaInputManager::keyPitchBack, gaInputManager::keyLean}, 0, 0, 0, 0, -1, 0, 0, 0, 0},
        {{gaInputManager::keyRollLeft}, 0, 0, 0, 0, 0, -1, 0, 0, 0},
        {{gaInputManager::keyRollRight}, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {{gaInputManager::keyRollLeft, gaInputManager::keyLean}, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // lean ignores roll keys
        {{gaInputManager::keyDrift}, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {{gaInputManager::keyTrick1}, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {{gaInputManager::keyTrick2}, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {{gaInputManager::keyLeftShoulder, gaInputManager::keyRightShoulder, gaInputManager::keyMenuBack}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    gaInputManager m;
    // Each case presses, steps, checks, then releases and steps again, so the next case starts
    // from no held keys.
    for (const Case& c : cases) {
        for (int k : c.held) key(kProfileKeys[k], true);
        step(m);
        const gaPlayerControls& r = m.controls(0);
        // Labels a failure by the first key index and the count of extra keys held.
        const std::string what = "keys " + std::to_string(c.held.front()) + "+" + std::to_string(c.held.size() - 1);
        EXPECT_EQ(r.keyboardControlled, 1) << what;
        EXPECT_FLOAT_EQ(r.accelerate, c.accelerate) << what;
        EXPECT_FLOAT_EQ(r.brake, c.brake) << what;
        EXPECT_FLOAT_EQ(r.steer, c.steer) << what;
        EXPECT_FLOAT_EQ(r.pitch, c.pitch) << what;
        EXPECT_FLOAT_EQ(r.leanPitch, c.leanPitch) << what;
        EXPECT_FLOAT_EQ(r.roll, c.roll) << what;
        EXPECT_EQ(r.drift, c.drift) << what;
        EXPECT_EQ(r.trick1, c.trick1) << what;
        EXPECT_EQ(r.trick2, c.trick2) << what;
        for (int k : c.held) key(kProfileKeys[k], false);
        step(m);
    }
}

// Camera and action fire only on the step their key goes down; still held on the next step, they
// read 0. The reset key instead raises restartRequested on the manager.
TEST_F(GameInput, KeyboardPressesLastOneStep) {
    gaInputManager m;
    key(kProfileKeys[gaInputManager::keyChangeCamera], true);
    key(kProfileKeys[gaInputManager::keyAction], true);
    step(m);
    EXPECT_EQ(m.controls(0).changeCamera, 1);
    EXPECT_EQ(m.controls(0).action, 1);
    step(m);
    EXPECT_EQ(m.controls(0).changeCamera, 0);
    EXPECT_EQ(m.controls(0).action, 0);

    key(kProfileKeys[gaInputManager::keyReset], true);
    step(m);
    EXPECT_EQ(m.restartRequested, 1);
}

// Once slot 0 holds a pad, the profile keys stop driving player 0 (accelerate stays 0), but keys
// bound to engine bits still reach the pad mapping, so Left arrow steers to 1.
TEST_F(GameInput, PadConnectedArrowsSteerButKeysDoNot) {
    padState(0, 0);
    gaInputManager m;
    key(kProfileKeys[gaInputManager::keyAccelerate], true);
    key(37, true);  // Left arrow: the keyboard's binding of engine bit 0x100
    step(m);
    EXPECT_FLOAT_EQ(m.controls(0).steer, 1.0f);
    EXPECT_FLOAT_EQ(m.controls(0).accelerate, 0.0f);
    EXPECT_EQ(m.controls(0).keyboardControlled, 0);
}

// Stick X maps to the negated steer after a 0.1 dead zone is rescaled out: 0.55 gives -(0.55 -
// 0.1) / 0.9 = -0.5, and 0.05 falls inside the dead zone and gives 0. In a reverse race the sign
// flips again.
TEST_F(GameInput, StickSteeringAndDeadZone) {
    const struct {
        float stickX;
        bool reverse;
        float steer;
    } cases[] = {
        {0.05f, false, 0.0f}, {0.55f, false, -0.5f}, {-1.0f, false, 1.0f}, {-1.0f, true, -1.0f}, {1.0f, true, 1.0f},
    };
    padState(0, 0);
    for (const auto& c : cases) {
        // Event type 9 is the one the manager treats as a reverse race; resetControls reads it, as
        // the next check shows.
        services.event = c.reverse ? 9 : 0;
        gaInputManager m;
        m.resetControls();
        EXPECT_EQ(m.reverseRace, c.reverse ? 1 : 0);
        // Left Y at 0.8 gives pitch (0.8 - 0.1) / 0.9 ≈ 0.778 in both directions of the race.
        padState(0, 0, leftRaw(c.stickX), leftRaw(0.8f));
        step(m);
        EXPECT_NEAR(m.controls(0).steer, c.steer, 2e-4f) << c.stickX << (c.reverse ? " reversed" : "");
        EXPECT_NEAR(m.controls(0).pitch, (0.8f - 0.1f) / 0.9f, 2e-4f);  // never reversed
    }
}

// A reverse race negates the keyboard's steer (left gives -1), while pitch keeps its sign.
TEST_F(GameInput, ReverseRaceNegatesKeyboardSteering) {
    services.event = 9;
    gaInputManager m;
    m.resetControls();
    key(kProfileKeys[gaInputManager::keySteerLeft], true);
    key(kProfileKeys[gaInputManager::keyPitchForward], true);
    step(m);
    EXPECT_FLOAT_EQ(m.controls(0).steer, -1.0f);
    EXPECT_FLOAT_EQ(m.controls(0).pitch, 1.0f);
}

struct SchemeCase {
    int scheme;
    uint16_t buttons;
    uint8_t leftTrigger, rightTrigger;
    float accelerate, brake;
    int drift, trick1, trick2, changeCamera;
};

TEST_F(GameInput, ControlSchemes) {
    // Trigger byte 128 scales to (129 * 128 - 30) / 32737 = 16482 / 32737 ≈ 0.5035, and the 0.1
    // dead zone then gives accelerate ≈ (0.5035 - 0.1) / 0.9 ≈ 0.448.
    const float half = (129 * 128 - 30) / 32737.0f;  // right trigger byte 128
    const SchemeCase cases[] = {
        {0, 0, 0, 255, 1.0f, 0.0f, 0, 0, 0, 0},
        {0, 0, 255, 0, 0.0f, 1.0f, 0, 0, 0, 0},
        {0, 0, 0, 128, (half - 0.1f) / 0.9f, 0.0f, 0, 0, 0, 0},
        {0, hostpad::kX, 0, 0, 0.0f, 0.0f, 1, 0, 0, 0},
        {0, hostpad::kY, 0, 0, 0.0f, 0.0f, 0, 1, 0, 0},
        {0, hostpad::kLeftShoulder, 0, 0, 0.0f, 0.0f, 0, 0, 0, 1},
        {1, hostpad::kX, 0, 0, 1.0f, 0.0f, 0, 0, 0, 0},
        {1, 0, 0, 255, 0.0f, 0.0f, 1, 0, 0, 0},
        {1, 0, 0, 128, 0.0f, 0.0f, 1, 0, 0, 0},  // about 0.5: 0.615 after the dead zone
        {1, 0, 0, 109, 0.0f, 0.0f, 1, 0, 0, 0},
        {1, 0, 0, 108, 0.0f, 0.0f, 0, 0, 0, 0},
        {1, 0, 0, 103, 0.0f, 0.0f, 0, 0, 0, 0},  // about 0.4: 0.46
        {1, 0, 255, 0, 0.0f, 1.0f, 0, 0, 0, 0},
        {1, hostpad::kRightShoulder, 0, 0, 0.0f, 0.0f, 0, 1, 0, 0},
        {1, hostpad::kLeftShoulder, 0, 0, 0.0f, 0.0f, 0, 0, 1, 0},
        {1, hostpad::kY, 0, 0, 0.0f, 0.0f, 0, 0, 0, 1},
        {2, hostpad::kX | hostpad::kY | hostpad::kLeftShoulder, 255, 255, 0.0f, 0.0f, 0, 0, 0, 0},
        {-1, hostpad::kX | hostpad::kRightShoulder, 255, 255, 0.0f, 0.0f, 0, 0, 0, 0},
    };
    // Scheme 0 puts the pedals on the triggers; scheme 1 moves accelerate to X and drift to the
    // right trigger, with a threshold between bytes 108 and 109. Scheme 2 and -1 map none of these
    // buttons or triggers.
    for (const SchemeCase& c : cases) {
        gaInputManager m;
        m.controlScheme = c.scheme;
        // The idle first step makes the second step's buttons count as new presses, which camera
        // changes need.
        padState(0, 0);
        step(m);
        padState(0, c.buttons, 0, 0, c.leftTrigger, c.rightTrigger);
        step(m);
        const gaPlayerControls& r = m.controls(0);
        const std::string what = "scheme " + std::to_string(c.scheme) + " buttons " + std::to_string(c.buttons) +
                                 " triggers " + std::to_string(c.leftTrigger) + "/" + std::to_string(c.rightTrigger);
        EXPECT_NEAR(r.accelerate, c.accelerate, 1e-5f) << what;
        EXPECT_NEAR(r.brake, c.brake, 1e-5f) << what;
        EXPECT_EQ(r.drift, c.drift) << what;
        EXPECT_EQ(r.trick1, c.trick1) << what;
        EXPECT_EQ(r.trick2, c.trick2) << what;
        EXPECT_EQ(r.changeCamera, c.changeCamera) << what;
        EXPECT_EQ(r.keyboardControlled, 0) << what;
        if (c.changeCamera) {
            step(m);  // held, not pressed again
            EXPECT_EQ(m.controls(0).changeCamera, 0) << what;
        }
    }
}

// A fires action only on its press step; right stick X at 32767 gives roll 1 and Y at -32768 gives
// leanPitch -1, with Y negated.
TEST_F(GameInput, PadActionAndRightStick) {
    gaInputManager m;
    padState(0, 0);
    step(m);
    padState(0, hostpad::kA, 0, 0, 0, 0, 32767, -32768);
    step(m);
    EXPECT_EQ(m.controls(0).action, 1);
    EXPECT_FLOAT_EQ(m.controls(0).roll, 1.0f);
    EXPECT_FLOAT_EQ(m.controls(0).leanPitch, -1.0f);
    step(m);
    EXPECT_EQ(m.controls(0).action, 0);
}

// Start on player 0 runs the whole pause sequence in the logged order and ends the update, so
// player 1's new stick reading of -1 (steer 1) is never mapped and the previous step's -1 stays.
TEST_F(GameInput, StartPausesAndEndsTheStep) {
    services.players = 2;
    padState(0, 0);
    padState(1, 0);
    gaInputManager m;
    step(m);
    padState(1, 0, leftRaw(1.0f));
    step(m);
    ASSERT_FLOAT_EQ(m.controls(1).steer, -1.0f);

    padState(0, hostpad::kStart);
    padState(1, 0, leftRaw(-1.0f));
    step(m);
    EXPECT_EQ(m.pausingPlayer, 0);
    const std::vector<std::string> expected = {
        "racePaused", "effectsOff", "hudHide 3/1", "pauseMusic", "fadeAudio 0 500 0", "hudPaused", "openPause",
    };
    EXPECT_EQ(services.calls, expected);
    EXPECT_FLOAT_EQ(m.controls(1).steer, -1.0f);  // player 1 was not mapped this step
}

// Mask 0x1 enables only input index 0, so Start on player 1 (index 1) makes no service call.
TEST_F(GameInput, StartHonoursTheControlMask) {
    services.players = 2;
    services.controlMask = 0x1;
    padState(0, 0);
    padState(1, 0);
    gaInputManager m;
    step(m);
    padState(1, hostpad::kStart);
    step(m);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(m.pausingPlayer, -1);

    // Input index -1 asks for any bit of the mask.
    services.inputIndex[1] = -1;
    // The button is released first, because a pause needs a fresh press.
    padState(1, 0);
    step(m);
    padState(1, hostpad::kStart);
    step(m);
    EXPECT_EQ(m.pausingPlayer, 1);
}

// The pause screens step the race with the controls read; a pause press there
// (Escape is back and pause by default) must not open the pause over itself.
TEST_F(GameInput, StartWhilePausedDoesNotPauseAgain) {
    padState(0, 0);
    gaInputManager m;
    step(m);
    services.paused = true;
    padState(0, hostpad::kStart);
    step(m);
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(m.pausingPlayer, -1);

    services.paused = false;
    padState(0, 0);
    step(m);
    padState(0, hostpad::kStart);
    step(m);
    EXPECT_EQ(m.pausingPlayer, 0);
}

// A minimised window pauses as player 0 without any button. Once the pause is taken, later steps
// make no calls, and a fully cleared control mask stops the pause altogether.
TEST_F(GameInput, MinimisedWindowPausesOnce) {
    gaInputManager m;
    services.minimised = true;
    step(m);
    EXPECT_EQ(m.pausingPlayer, 0);
    EXPECT_TRUE(services.paused);
    services.calls.clear();
    step(m);
    EXPECT_TRUE(services.calls.empty());  // already paused

    services.paused = false;
    services.controlMask = 0;  // controls disabled: no pause
    step(m);
    EXPECT_TRUE(services.calls.empty());
}

// Back requests a restart only when no hot-seat game runs and restartAllowed is set.
TEST_F(GameInput, RestartRequests) {
    const struct {
        bool hotSeat;
        int allowed;
        int expected;
    } cases[] = {{false, 1, 1}, {true, 1, 0}, {false, 0, 0}};
    for (const auto& c : cases) {
        services.hotSeat = c.hotSeat;
        gaInputManager m;
        m.restartAllowed = uint8_t(c.allowed);
        padState(0, 0);
        step(m);
        padState(0, hostpad::kBack);
        step(m);
        EXPECT_EQ(m.restartRequested, c.expected) << c.hotSeat << c.allowed;
        m.restartRequested = 0;
        // restartEvent(false) sets restartRequested back to the same result, and
        // restartEvent(true) makes service calls only when a restart is allowed.
        m.restartEvent(false);
        EXPECT_EQ(m.restartRequested, c.expected) << c.hotSeat << c.allowed;
        services.calls.clear();
        m.restartEvent(true);
        EXPECT_EQ(services.calls.empty(), c.expected == 0) << c.hotSeat << c.allowed;
    }
}

// The whole restart-now call order is compared. Play kind 0 with no pending index includes the
// view fade and the camera reset and clears both restart flags; kind 2 with pending 4 skips those
// two and sets the first flag.
TEST_F(GameInput, RestartNowSequence) {
    const struct {
        int kind;
        int pending;
        std::vector<std::string> calls;
    } cases[] = {
        {0, -1, {"hudShow 3/0", "hudShow 5/0", "hudShow 2/0", "hudShow 7/0", "hudShow 11/0", "restartFlags 00", "restartRace",
                 "fadeViews 0 500 1", "tint 0,0,0,127", "unfreeze", "resetCameras", "resumeAudio", "reenterState"}},
        {2, 4, {"hudShow 3/0", "hudShow 5/0", "hudShow 2/0", "hudShow 7/0", "hudShow 11/0", "restartFlags 10", "restartRace",
                "tint 0,0,0,127", "unfreeze", "resumeAudio", "reenterState"}},
    };
    for (const auto& c : cases) {
        services.kind = c.kind;
        services.pending = c.pending;
        services.calls.clear();
        gaInputManager m;
        m.restartEvent(true);
        EXPECT_EQ(services.calls, c.calls) << c.kind;
        // The restart request is left clear after the sequence in both cases.
        EXPECT_EQ(m.restartRequested, 0);
    }
}

// resetControls zeroes the step's controls and the restart request but restores the spare defaults
// rather than zeroing them.
TEST_F(GameInput, ResetControlsClearsTheStep) {
    gaInputManager m;
    key(kProfileKeys[gaInputManager::keyAccelerate], true);
    step(m);
    m.restartRequested = 1;
    ASSERT_FLOAT_EQ(m.controls(0).accelerate, 1.0f);
    m.resetControls();
    EXPECT_FLOAT_EQ(m.controls(0).accelerate, 0.0f);
    EXPECT_EQ(m.restartRequested, 0);
    EXPECT_FLOAT_EQ(m.controls(0).spareAngle, -0.7853982f);
}

// The action option also rebinds engine bit 0x1 on the keyboard device, so one key is both the
// driving action and the menu confirm.
TEST_F(GameInput, ControlOptions) {
    gaInputManager m;
    m.setControlOption(gaInputManager::keyAction, ' ');
    EXPECT_EQ(m.controlKey(gaInputManager::keyAction), ' ');
    EXPECT_EQ(services.keys[gaInputManager::keyAction], ' ');
    EXPECT_EQ(input.device(0)->pc()->getKeyBinding(0x1), ' ');

    key(' ', true);
    step(m);
    EXPECT_EQ(m.controls(0).action, 1);  // the action key while driving
    EXPECT_TRUE(input.device(0)->wasPressed(0x1));  // and the menu confirm key

    // The left shoulder option changes no engine bit from 0x2 up to 0x400.
    m.setControlOption(gaInputManager::keyLeftShoulder, ' ');  // only stored
    EXPECT_EQ(m.controlKey(gaInputManager::keyLeftShoulder), ' ');
    for (unsigned bit = 0x2; bit <= 0x400; bit <<= 1) EXPECT_NE(input.device(0)->pc()->getKeyBinding(bit), ' ');

    const struct {
        int index;
        unsigned bit;
    } rebinds[] = {{15, 0x2}, {16, 0x4}, {17, 0x8}, {18, 0x10}};
    // Options 15 to 18 rebind engine bits 0x2, 0x4, 0x8 and 0x10 in order.
    for (const auto& r : rebinds) {
        m.setControlOption(r.index, 'Z');
        EXPECT_EQ(input.device(0)->pc()->getKeyBinding(r.bit), 'Z') << r.index;
    }

    // The profile is only written when the value changes.
    const int writes = services.keyWrites;
    m.setControlOption(gaInputManager::keyBrake, kProfileKeys[gaInputManager::keyBrake]);
    EXPECT_EQ(services.keyWrites, writes);

    // Indices outside the table are ignored.
    for (int index : {-1, 21, 1000}) m.setControlOption(index, 'Q');
    EXPECT_EQ(services.keyWrites, writes);
}

// Codes 5000 and -7 lie outside the 0 to 255 key range, so no key press can match a control.
TEST_F(GameInput, StoredKeyCodesOutOfRangeNeverMatch) {
    for (int k = 0; k < gaInputManager::kControlKeys; ++k) services.keys[k] = k % 2 ? 5000 : -7;
    gaInputManager m;
    // Every key but the keyboard's own bindings, which reach the pad mapping.
    for (int code = 0; code < 256; ++code) {
        bool bound = false;
        // Keys bound to an engine bit are skipped, since those feed the pad mapping and could move
        // the controls.
        for (unsigned bit = 1; bit <= 0x400; bit <<= 1) bound |= input.device(0)->pc()->getKeyBinding(bit) == code;
        if (!bound) key(code, true);
    }
    step(m);
    const gaPlayerControls& r = m.controls(0);
    EXPECT_EQ(r.keyboardControlled, 1);
    EXPECT_FLOAT_EQ(r.accelerate, 0.0f);
    EXPECT_FLOAT_EQ(r.steer, 0.0f);
    EXPECT_EQ(r.drift, 0);
    EXPECT_EQ(r.changeCamera, 0);
    EXPECT_EQ(m.restartRequested, 0);
}

// The axes read the held keys straight from the devices after input.update, with no manager
// update. Turn is the opposite sign of the record's steer (left gives -1), left wins over right
// and forward wins over back.
TEST_F(GameInput, KeyboardAxes) {
    gaInputManager m;
    const struct {
        std::vector<int> held;
        float turn, pitch;
    } cases[] = {
        {{}, 0, 0},
        {{gaInputManager::keySteerLeft}, -1, 0},
        {{gaInputManager::keySteerRight}, 1, 0},
        {{gaInputManager::keySteerLeft, gaInputManager::keySteerRight}, -1, 0},
        {{gaInputManager::keyPitchForward}, 0, 1},
        {{gaInputManager::keyPitchBack, gaInputManager::keyPitchForward}, 0, 1},
        {{gaInputManager::keyPitchBack}, 0, -1},
    };
    for (const auto& c : cases) {
        for (int k : c.held) key(kProfileKeys[k], true);
        input.update(0.016f);
        EXPECT_FLOAT_EQ(m.getKeyboardTurnAxis(), c.turn);
        EXPECT_FLOAT_EQ(m.getKeyboardPitchAxis(), c.pitch);
        for (int k : c.held) key(kProfileKeys[k], false);
    }
}

TEST_F(GameInput, FourPlayersEachFromTheirDevice) {
    // Six local players are reported, yet only the four records are read.
    services.players = 6;  // more than four local players never index past the records
    for (int p = 0; p < 4; ++p) padState(p, 0);
    gaInputManager m;
    step(m);
    // Only slot 2 gets a full right trigger, so a wrong player-to-device mapping shows up as
    // acceleration on the wrong record.
    for (int p = 0; p < 4; ++p) padState(p, 0, 0, 0, 0, uint8_t(p == 2 ? 255 : 0));
    step(m);
    for (int p = 0; p < 4; ++p) EXPECT_FLOAT_EQ(m.controls(p).accelerate, p == 2 ? 1.0f : 0.0f) << p;
}

// A system object whose minimised flag the test sets.
struct MinimisableSystem final : elSystem, elSingleton<elSystem>, elSystemPC {
    MinimisableSystem() : elSingleton<elSystem>(this) {}
    int32_t getLanguage() override { return 0; }
    int32_t setLanguage(int32_t index) override { return index; }
    const char16_t* getUserNameWide() override { return u""; }
    const char* getUserName() override { return ""; }
    void getDate(int32_t& y, int32_t& m, int32_t& d) override { y = m = d = 0; }
    void getTime(int32_t& h, int32_t& m, int32_t& s) override { h = m = s = 0; }
    uint64_t getTimeStamp() override { return 0; }
    elSystemPC* getPC() override { return this; }
    void requestQuit() override {}
    bool prefersBritishEnglish() override { return false; }
    bool prefersLatinAmericanText() override { return false; }
    bool isForeground() override { return !minimised; }
    bool isMinimised() override { return minimised; }
    void restrictPadPolling(bool) override {}
    bool minimised = false;
};

TEST_F(GameInput, StandInServicesPauseOnTheSystemsMinimisedFlag) {
    gaSetInputServices(nullptr);  // the services used until the game flow installs its own
    MinimisableSystem system;
    gaInputManager m;
    step(m);
    EXPECT_EQ(m.pausingPlayer, -1);
    system.minimised = true;
    step(m);
    EXPECT_EQ(m.pausingPlayer, 0) << "a minimised window pauses the race";
    EXPECT_TRUE(gaGetInputServices().isRacePaused());
    gaGetInputServices().restartRace();  // leave the stand-in unpaused for later tests
    // Reinstalls the recording services, so the fixture's destructor clears the ones it installed.
    gaSetInputServices(&services);
}

}  // namespace

namespace {

// A touch panel answering from plain fields.
struct FakePanel : gaTouchControls {
    // Each field answers one panel query; previous, current and start are the positions of the
    // drag.
    float steer = 0.0f;
    bool handbrake = false, brake = false, both = false, pause = false;
    bool held = false;
    elVec2 previous, current, start;
    void getSteer(elVec2& out) const override { out = elVec2(steer, 0.0f); }
    bool isHandbrake() const override { return handbrake; }
    // Always reports a drag, so the manager reads the three positions on every update.
    bool getTrickDrag(elVec2& p, elVec2& c, elVec2& s) const override {
        p = previous;
        c = current;
        s = start;
        return true;
    }
    bool getTrickTap(bool& tap) const override {
        tap = false;
        if (!held) return false;
        const elVec2 d = current - start;
        // A tap is a drag that ends within 25 units of its start (25 squared is 625); e.g. start
        // (500, 300) to current (510, 300) gives 100, so it is a tap.
        tap = d.x * d.x + d.y * d.y <= 625.0f;
        return true;
    }
    bool pauseTapped() const override { return pause; }
    bool brakeHeld() const override { return brake; }
    bool bothSidesHeld() const override { return both; }
};

// The global stepTimeScaled is set to a 60 Hz step for the touch updates and zeroed afterwards, so
// later tests start from zero.
struct TouchInput : ::testing::Test {
    RecordingServices services;
    FakeTouchInput input;
    FakePanel panel;
    void SetUp() override {
        services.panel = &panel;
        stepTimeScaled = 1.0f / 60.0f;
    }
    void TearDown() override { stepTimeScaled = 0.0f; }
};

// The panel's steer, brake and drift reach player 0's record directly, and nothing calls the
// services. Clearing the panel clears them on the next update.
TEST_F(TouchInput, PanelFillsTheRecord) {
    gaInputManager m;
    panel.steer = -1.0f;
    panel.brake = panel.handbrake = panel.both = true;
    m.update();
    const gaPlayerControls& c = m.controls(0);
    EXPECT_FLOAT_EQ(c.steer, -1.0f);
    EXPECT_FLOAT_EQ(c.brake, 1.0f);
    EXPECT_EQ(c.drift, 1);
    EXPECT_EQ(c.spareFlag, 1);
    EXPECT_TRUE(services.calls.empty());
    panel = FakePanel{};
    m.update();
    EXPECT_EQ(m.controls(0).drift, 0);
    EXPECT_FLOAT_EQ(m.controls(0).brake, 0.0f);
}

TEST_F(TouchInput, PauseTapPausesLikeTheButton) {
    gaInputManager m;
    panel.pause = true;
    m.update();
    EXPECT_EQ(m.pausingPlayer, 0);
    EXPECT_EQ(services.calls.back(), "openPause");
}

// A drag from (540, 300) to (540.5, 299.75) gives roll 0.5 from the x move and leanPitch 0.25 from
// the negated y move. A large drag clamps both to 1, a finger within 25 units of its start counts
// as a tap and lets roll drop to 0, and positions that are not finite move nothing.
TEST_F(TouchInput, DragMovesTheTrickStickAFingerInPlaceDoesNot) {
    gaInputManager m;
    panel.held = true;
    panel.start = elVec2(500, 300);
    panel.previous = elVec2(540, 300);
    panel.current = elVec2(540.5f, 299.75f);
    m.update();
    EXPECT_FLOAT_EQ(m.controls(0).roll, 0.5f);
    EXPECT_FLOAT_EQ(m.controls(0).leanPitch, 0.25f);
    // A big drag is clamped.
    panel.current = elVec2(900, 0);
    m.update();
    EXPECT_FLOAT_EQ(m.controls(0).roll, 1.0f);
    EXPECT_FLOAT_EQ(m.controls(0).leanPitch, 1.0f);
    // Within 25 units of the start the stick only decays.
    panel.previous = elVec2(500, 300);
    panel.current = elVec2(510, 300);
    m.update();
    EXPECT_FLOAT_EQ(m.controls(0).roll, 0.0f);
    // Positions that are not numbers move nothing.
    panel.previous = elVec2(0, 0);
    panel.current = elVec2(std::numeric_limits<float>::quiet_NaN(), 1e30f);
    m.update();
    EXPECT_FLOAT_EQ(m.controls(0).roll, 0.0f);
}

// readTouchControls fails with no panel and for player 7; a device without touch makes update
// leave the panel's steer unread.
TEST_F(TouchInput, NoPanelOrNoTouchDeviceReadsNothing) {
    gaInputManager m;
    services.panel = nullptr;
    EXPECT_FALSE(m.readTouchControls(0));
    services.panel = &panel;
    panel.steer = 1.0f;
    input.first().hasTouch = false;
    m.update();
    EXPECT_FLOAT_EQ(m.controls(0).steer, 0.0f);
    EXPECT_FALSE(m.readTouchControls(7));
}

}  // namespace
