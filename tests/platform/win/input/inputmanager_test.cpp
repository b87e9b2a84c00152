/*
 * Tests of wsInputManager: which devices it updates, how key and mouse window messages fill its
 * key and button tables, how wheel deltas become lines, how mouse capture is counted, what
 * deactivation and reactivation do to held buttons, and how the keyboard stands in for player
 * zero's pad. The fixture builds the fakes before the manager, then creates devices and activates
 * before each test. The tests drive the manager only through messages and update calls, then read
 * its tables or the player devices.
 */
#include <gtest/gtest.h>

#include "input_fakes.h"
#include "platform/win/input/input.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputpc.h"
#include "platform/win/input/inputx360.h"

namespace {

// The delta travels as a signed 16-bit number in the high half of the parameter: -120 becomes
// 0xFF88 << 16.
unsigned wheelParam(int delta) { return unsigned(uint16_t(int16_t(delta))) << 16; }

struct ManagerFixture : ::testing::Test {
    FakePads pads;
    FakeHost host;
    wsInputManager manager;

    void SetUp() override {
        manager.createDevices();
        manager.activate();
    }
    // The device is dereferenced with no check, so i must be 0 to 3.
    wsInput& player(int i) { return *manager.device(i); }
};

TEST_F(ManagerFixture, OnlyActiveDevicesAreUpdated) {
    hostpad::PadState s;
    s.buttons = hostpad::kA;
    pads.set(1, s);
    // Mask 0x3 makes players 0 and 1 active, so player 1 reads pad slot 1.
    manager.setActiveDevices(0x3);
    manager.update(0.016f);
    ASSERT_TRUE(player(1).isDown(elButtonA));
    manager.setActiveDevices(0x1);
    EXPECT_EQ(manager.getActiveDevices(), 1u);
    // Player 1 is no longer active, so neither the timed update nor the argument-free one clears
    // the A it last read.
    pads.set(1, {});
    manager.update(0.016f);
    manager.update();
    EXPECT_TRUE(player(1).isDown(elButtonA));  // kept from its last update
    EXPECT_EQ(manager.getDevice(1), static_cast<elInputDevice*>(&player(1)));
    EXPECT_EQ(manager.getPlatformIndex(5), -1);
}

TEST_F(ManagerFixture, ModifiersFollowTheSystemKeyState) {
    host.held[wsKeyLeftShift] = true;
    host.held[wsKeyRightShift] = true;
    manager.update(0.016f);
    // The combined Shift entry is down while either side is held.
    EXPECT_EQ(manager.key(wsKeyShift), 1);
    host.held[wsKeyLeftShift] = false;
    manager.update(0.016f);
    // With only right Shift held, Shift stays 1 while the left entry drops to 0.
    EXPECT_EQ(manager.key(wsKeyShift), 1);
    EXPECT_EQ(manager.key(wsKeyLeftShift), 0);
    host.held[wsKeyRightShift] = false;
    host.held[wsKeyRightAlt] = true;
    manager.update(0.016f);
    EXPECT_EQ(manager.key(wsKeyShift), 0);
    // Right Alt alone sets Alt. Control stays 0 because no control key is held.
    EXPECT_EQ(manager.key(wsKeyAlt), 1);
    EXPECT_EQ(manager.key(wsKeyControl), 0);
}

TEST_F(ManagerFixture, KeyMessages) {
    const struct {
        unsigned message, code;
        int expected;  // entry afterwards
    } steps[] = {
        {wsMsgKeyDown, 65, 1},
        {wsMsgKeyUp, 65, 0},
        {wsMsgSysKeyDown, 66, 0},        // other system keys are not recorded
        {wsMsgSysKeyDown, wsKeyAlt, 1},
        {wsMsgSysKeyDown, wsKeyF10, 1},
        {wsMsgSysKeyUp, wsKeyF10, 0},
    };
    // Each step checks the entry straight after its message. A system key-down records only Alt
    // and F10, and leaves other codes at 0.
    for (const auto& s : steps) {
        manager.onKeyMessage(s.message, s.code);
        EXPECT_EQ(manager.key(int(s.code)), s.expected) << s.message << "/" << s.code;
    }
    // Codes 300 and 0xFFFFFFFF lie beyond the key table and must be ignored without writing
    // outside it.
    manager.onKeyMessage(wsMsgKeyDown, 300);  // beyond the table: ignored, no crash
    manager.onKeyMessage(wsMsgKeyDown, 0xFFFFFFFFu);
}

TEST_F(ManagerFixture, KeyReleasedWhileAltHeldComesUp) {
    manager.onKeyMessage(wsMsgKeyDown, 87);
    manager.onKeyMessage(wsMsgSysKeyDown, wsKeyAlt);
    manager.onKeyMessage(wsMsgSysKeyUp, 87);  // release seen as a system key
    // A key pressed with a normal message and released with a system-key message still comes up.
    EXPECT_EQ(manager.key(87), 0);
}

TEST_F(ManagerFixture, KeysTheSystemReleasedComeUp) {
    // With tracksAll set, the host's key state may lower an entry the messages left down.
    host.tracksAll = true;
    host.held[87] = true;
    manager.onKeyMessage(wsMsgKeyDown, 87);
    manager.onKeyMessage(wsMsgKeyDown, 65);
    host.held[65] = true;
    manager.update(0.016f);
    EXPECT_EQ(manager.key(87), 1);
    host.held[87] = false;  // released while Alt was held; the table missed it
    manager.update(0.016f);
    EXPECT_EQ(manager.key(87), 0);
    EXPECT_EQ(manager.key(65), 1);
    // The system state never presses a key by itself.
    host.held[90] = true;
    manager.update(0.016f);
    EXPECT_EQ(manager.key(90), 0);
}

TEST_F(ManagerFixture, DevicesOutsideThePlayersAreNull) {
    // Only indices 0 to 3 give a device.
    EXPECT_EQ(manager.getDevice(-1), nullptr);
    EXPECT_EQ(manager.getDevice(4), nullptr);
    EXPECT_NE(manager.getDevice(3), nullptr);
}

struct WheelCase {
    const char* name;
    bool settingOk;
    unsigned setting;
    std::vector<int> deltas;  // messages before one frame
    int lines;
    int remainder;
};

// One line is 120/setting units of delta, and whatever is short of a line is kept as the
// remainder. With setting 3 a line is 40: 40 gives 1 line; 30 waits as remainder 30, and 90 more
// makes 120, which is 3 lines. With setting 1, 60 waits. An unreadable setting counts as 3, zero
// counts as 1, and 10 or the whole-page value both give 6.
TEST_F(ManagerFixture, WheelLinesPerNotch) {
    const WheelCase cases[] = {
        {"two notches in one frame add", true, 3, {120, 120}, 6, 0},
        {"a third of a notch", true, 3, {40}, 1, 0},
        {"a quarter notch then the rest", true, 3, {30, 90}, 3, 0},
        {"quarter notch waits", true, 3, {30}, 0, 30},
        {"backwards", true, 3, {-40}, -1, 0},
        {"setting unreadable", false, 99, {120}, 3, 0},
        {"zero setting is one line", true, 0, {120}, 1, 0},
        {"large setting capped", true, 10, {120}, 6, 0},
        {"whole page capped", true, 0xFFFFFFFFu, {120}, 6, 0},
        {"one line per notch, half notch", true, 1, {60}, 0, 60},
    };
    for (const WheelCase& c : cases) {
        host.wheelOk = c.settingOk;
        host.wheelSetting = c.setting;
        manager.deactivate();  // clears lines and remainders
        manager.activate();
        for (int d : c.deltas) manager.onMouseMessage(wsMsgMouseWheel, wheelParam(d));
        EXPECT_EQ(manager.wheelLines(1), c.lines) << c.name;
        EXPECT_EQ(manager.wheelRemainder(1), c.remainder) << c.name;
        // Axis 1 is the vertical wheel and axis 0 the horizontal one.
        EXPECT_EQ(manager.wheelLines(0), 0) << c.name;
    }
    host.wheelSetting = 3;
    // No deactivate runs here, so the last case's state carries over: wheelOk is still true, and
    // the vertical remainder of 60 gives no line.
    manager.onMouseMessage(wsMsgMouseHWheel, wheelParam(-120));
    EXPECT_EQ(manager.wheelLines(0), -3);
    EXPECT_EQ(manager.wheelLines(1), 0);
}

// The host capture is asked for only on the first button down and released only when the held
// count returns to 0.
TEST_F(ManagerFixture, CaptureCountsHeldButtons) {
    manager.onMouseMessage(wsMsgLButtonDown, 0);
    manager.onMouseMessage(wsMsgRButtonDown, 0);
    manager.onMouseMessage(wsMsgLButtonUp, 0);
    EXPECT_EQ(host.captures, 1);
    EXPECT_EQ(host.releases, 0);
    EXPECT_EQ(manager.captureCount(), 1);
    manager.onMouseMessage(wsMsgRButtonUp, 0);
    EXPECT_EQ(host.releases, 1);
    EXPECT_EQ(manager.captureCount(), 0);
    // A stray release never drives the count below zero.
    manager.onMouseMessage(wsMsgMButtonUp, 0);
    EXPECT_EQ(manager.captureCount(), 0);
    manager.onMouseMessage(wsMsgMButtonDown, 0);
    EXPECT_EQ(host.captures, 2);
    EXPECT_EQ(manager.captureCount(), 1);
}

// States are 0 up, 1 down and 2 double-click. Buttons are left 0, middle 1 and right 2. The high
// word of wparam (1 or 2) picks the extra buttons 3 and 4.
TEST_F(ManagerFixture, MouseButtonStates) {
    const struct {
        unsigned message, wparam;
        int button, state;
    } steps[] = {
        {wsMsgLButtonDown, 0, 0, 1},
        {wsMsgLButtonDoubleClick, 0, 0, 2},
        {wsMsgLButtonUp, 0, 0, 0},
        {wsMsgMButtonDown, 0, 1, 1},
        {wsMsgRButtonDown, 0, 2, 1},
        {wsMsgXButtonDown, 1u << 16, 3, 1},
        {wsMsgXButtonDown, 2u << 16, 4, 1},
        {wsMsgXButtonUp, 2u << 16, 4, 0},
        {wsMsgXButtonDoubleClick, 1u << 16, 3, 2},
    };
    for (const auto& s : steps) {
        manager.onMouseMessage(s.message, s.wparam);
        EXPECT_EQ(manager.mouseButton(s.button), s.state) << s.message;
    }
    // An unknown extra button changes no state but still counts for capture.
    const int count = manager.captureCount();
    // A high word of 3 matches neither extra button.
    manager.onMouseMessage(wsMsgXButtonDown, 3u << 16);
    EXPECT_EQ(manager.captureCount(), count + 1);
    manager.onMouseMessage(wsMsgMouseMove, 0);
}

TEST_F(ManagerFixture, DeactivationClearsStateButKeepsCapture) {
    manager.onKeyMessage(wsMsgKeyDown, 65);
    manager.onMouseMessage(wsMsgLButtonDown, 0);
    manager.onMouseMessage(wsMsgMouseWheel, wheelParam(30));
    manager.deactivate();
    EXPECT_FALSE(manager.isActive());
    EXPECT_FALSE(pads.enabled);
    EXPECT_EQ(manager.key(65), 0);
    EXPECT_EQ(manager.mouseButton(0), 0);
    EXPECT_EQ(manager.wheelRemainder(1), 0);
    // Deactivation clears keys, buttons and the wheel remainder and turns the pad backend off, but
    // the capture count stays at 1 because the left button still counts as held.
    EXPECT_EQ(manager.captureCount(), 1);
    manager.activate();
    EXPECT_TRUE(manager.isActive());
    EXPECT_TRUE(pads.enabled);
}

// A button held through a focus change: deactivation lets go of it, and the
// activation finds it still held on the device. It reads as held again, with
// no press, whether or not frames ran while the window was inactive; a button
// let go meanwhile stays up, and a real press after the activation still counts.
// The hold found at the activation then follows the device: let go where the
// window never hears of it (over another window), it comes up by the next frame.
TEST(ManagerActivation, AButtonStillHeldAtActivationReadsAsHeldWithoutAPress) {
    // Each case builds its own host and manager, so no state leaks between cases. kLeft and kRight
    // are the codes this test reads for the left and right mouse buttons on the PC device.
    FakePads pads;
    constexpr int kLeft = 256, kRight = 258;
    const struct {
        const char* name;
        bool framesWhileInactive;
        bool leftHeldAtActivation, rightHeldAtActivation;
        bool pressLeftAfter;
        bool leftDown, leftPressed, rightDown;
        bool leftLetGoUnseen;  // the device lets go with no message to the window
    } cases[] = {
        {"held through", false, true, false, false, true, false, false, false},
        {"held through with frames between", true, true, false, false, true, false, false, false},
        {"let go while inactive", true, false, false, false, false, false, false, false},
        {"only the other button held", false, false, true, false, false, false, true, false},
        {"pressed again after", false, true, false, true, true, true, false, false},
        {"let go over another window after", false, true, false, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        FakeHost caseHost;
        wsInputManager m;
        m.createDevices();
        m.activate();
        wsInputPC& pc = *m.device(0)->pc();
        m.onMouseMessage(wsMsgLButtonDown, 0);
        m.onMouseMessage(wsMsgRButtonDown, 0);
        // Two frames make the left button held rather than just pressed before the focus change.
        m.update(0.016f);
        m.update(0.016f);
        ASSERT_TRUE(pc.isDown(kLeft)) << c.name;
        m.deactivate();
        if (c.framesWhileInactive) {
            m.update(0.016f);
            EXPECT_FALSE(pc.isDown(kLeft)) << c.name;
        }
        // At activation the manager reads the mouse's own state from buttonsHeld. That state
        // decides which buttons read as held again.
        caseHost.buttonsHeld[0] = c.leftHeldAtActivation;
        caseHost.buttonsHeld[2] = c.rightHeldAtActivation;
        m.activate();
        if (c.pressLeftAfter) {
            // A release and a new down after activation count as a real press in that frame.
            m.onMouseMessage(wsMsgLButtonUp, 0);
            m.onMouseMessage(wsMsgLButtonDown, 0);
        }
        m.update(0.016f);
        EXPECT_EQ(c.leftDown, pc.isDown(kLeft)) << c.name;
        EXPECT_EQ(c.leftPressed, pc.wasPressed(kLeft)) << c.name;
        EXPECT_EQ(c.rightDown, pc.isDown(kRight)) << c.name;
        EXPECT_FALSE(pc.wasPressed(kRight)) << c.name;
        // The hold goes on in the frames after, until the button is let go.
        m.update(0.016f);
        EXPECT_EQ(c.leftDown, pc.isDown(kLeft)) << c.name;
        EXPECT_FALSE(pc.wasPressed(kLeft)) << c.name;
        if (c.leftLetGoUnseen) {
            caseHost.buttonsHeld[0] = false;
            m.update(0.016f);
            EXPECT_FALSE(pc.isDown(kLeft)) << c.name;
            // The device let go with no message, so the next frame reads a release.
            EXPECT_TRUE(pc.wasReleased(kLeft)) << c.name;
            m.update(0.016f);
            EXPECT_FALSE(pc.isDown(kLeft)) << c.name;
            // A new press after it is a press, held until its release comes.
            caseHost.buttonsHeld[0] = true;
            m.onMouseMessage(wsMsgLButtonDown, 0);
            m.update(0.016f);
            EXPECT_TRUE(pc.wasPressed(kLeft)) << c.name;
            m.update(0.016f);
            EXPECT_TRUE(pc.isDown(kLeft)) << c.name;
        }
        // The final release message ends the hold in every case.
        m.onMouseMessage(wsMsgLButtonUp, 0);
        m.update(0.016f);
        EXPECT_FALSE(pc.isDown(kLeft)) << c.name;
    }
}

TEST_F(ManagerFixture, KeyboardStandsInForPlayerZeroPad) {
    manager.onKeyMessage(wsMsgKeyDown, 38);  // Up: bound to engine bit 0x40
    manager.onKeyMessage(wsMsgKeyDown, wsKeySpace);
    host.held[wsKeyLeftControl] = true;
    manager.update(0.016f);
    // In this test, with Space held, Up drives stick 1 instead of stick 0 and sets no direction
    // bits.
    EXPECT_FLOAT_EQ(player(0).getStick(1).x, 0.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(1).y, 1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, 0.0f);
    EXPECT_EQ(player(0).getDirections(), 0u);
    // Control and Shift are no triggers: the control keys accelerate and brake.
    host.held[wsKeyLeftShift] = true;
    manager.update(0.016f);
    EXPECT_FLOAT_EQ(player(0).getAxis(0), 0.0f);
    EXPECT_FLOAT_EQ(player(0).getAxis(1), 0.0f);
    host.held[wsKeyLeftShift] = false;

    manager.onKeyMessage(wsMsgKeyUp, wsKeySpace);
    manager.onKeyMessage(wsMsgKeyDown, 37);  // Left
    manager.update(0.016f);
    // With Space up, Left and Up drive stick 0 and set the matching direction bits.
    EXPECT_FLOAT_EQ(player(0).getStick(0).x, -1.0f);
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, 1.0f);
    EXPECT_EQ(player(0).getDirections(), unsigned(elButtonUp | elButtonLeft));
}

TEST_F(ManagerFixture, PadPresentMeansNoKeyboardSticks) {
    // A present pad on slot 0 stops the keyboard from driving sticks, though the bound key still
    // sets its engine bit.
    pads.set(0, {});
    manager.onKeyMessage(wsMsgKeyDown, 38);
    manager.update(0.016f);
    EXPECT_TRUE(player(0).isDown(elButtonUp));  // the bound key still sets the bit
    EXPECT_FLOAT_EQ(player(0).getStick(0).y, 0.0f);
}

TEST_F(ManagerFixture, DirectionPressedOnlyOnFirstUpdate) {
    hostpad::PadState s;
    s.thumbLX = int16_t(-0.3f * (32767 - 7849) - 7849 - 1);  // reads about -0.3
    pads.set(0, s);
    manager.update(0.016f);
    ASSERT_NEAR(player(0).getStick(0).x, -0.3f, 0.001f);
    // A deflection of about 0.3 already counts as Left, and it reads as pressed only in the frame
    // it first appears.
    EXPECT_EQ(player(0).getDirections(), unsigned(elButtonLeft));
    EXPECT_TRUE(player(0).wasDirectionPressed(elButtonLeft));
    EXPECT_EQ(player(0).getPressedDirections(), unsigned(elButtonLeft));
    manager.update(0.016f);
    EXPECT_EQ(player(0).getDirections(), unsigned(elButtonLeft));
    EXPECT_FALSE(player(0).wasDirectionPressed(elButtonLeft));
}

}  // namespace
