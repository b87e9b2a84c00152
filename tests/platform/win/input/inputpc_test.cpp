/*
 * Tests of the PC device wsInputPC, reached through the manager's devices. They cover cursor
 * mapping into reference space, pointer activity, captured-mouse deltas, key bindings to engine
 * bits, presses between frames, code range limits, double clicks, wheel ownership, the primary
 * device and cursor visibility, plus the host's cursor-setting helper. The fixture installs the
 * fake pads and host before the manager and activates it. Most tests set host fields, send
 * messages, run updates and then read the device.
 */
#include <gtest/gtest.h>

#include <climits>

#include "input_fakes.h"
#include "platform/win/input/input.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputpc.h"

namespace {

struct PcFixture : ::testing::Test {
    FakePads pads;
    FakeHost host;
    wsInputManager manager;

    void SetUp() override {
        manager.createDevices();
        manager.activate();
    }
    wsInputPC& pc(int i) { return *manager.device(i)->pc(); }
    wsInput& player(int i) { return *manager.device(i); }
};

// With the reference size on, positions are scaled to 1280x720 after the picture offset is
// removed. 960 on a 1920 width gives 640, 639 on 640 gives 1278, and y 43 with offset 40 gives 3.
// Without it, client coordinates pass unchanged. A coordinate equal to the width, or a negative
// one, is outside.
TEST_F(PcFixture, CursorInReferenceSpace) {
    const struct {
        float w, h;
        int picX, picY;
        int clientX, clientY;
        bool reference;
        float x, y;
        bool inside;
    } cases[] = {
        {1920, 1080, 0, 0, 960, 540, true, 640, 360, true},
        {1920, 1080, 0, 0, 960, 540, false, 960, 540, true},
        {1280, 720, 0, 40, 10, 43, true, 10, 3, true},      // letterbox offset
        {640, 360, 0, 0, 639, 359, true, 1278, 718, true},
        {640, 360, 0, 0, 640, 100, true, 1280, 200, false},  // right edge is outside
        {1280, 720, 0, 0, -1, 5, true, -1, 5, false},
    };
    for (const auto& c : cases) {
        host.width = c.w;
        host.height = c.h;
        host.pictureX = c.picX;
        host.pictureY = c.picY;
        host.moveTo(c.clientX, c.clientY);
        pc(0).setUseReferenceSize(c.reference);
        manager.update(0.016f);
        EXPECT_FLOAT_EQ(pc(0).getMousePosition().x, c.x) << c.w << " " << c.clientX;
        EXPECT_FLOAT_EQ(pc(0).getMousePosition().y, c.y) << c.h << " " << c.clientY;
        EXPECT_EQ(player(0).isPointerInside(), c.inside) << c.clientX;
    }
}

TEST_F(PcFixture, MovedFlagAndPointerActivity) {
    host.moveTo(100, 100);
    manager.update(0.016f);
    EXPECT_TRUE(player(0).hasPointerActivity());  // from (-1, -1)
    manager.update(0.016f);
    EXPECT_FALSE(player(0).hasPointerActivity());
    // A button press counts as pointer activity for exactly one frame.
    manager.onMouseMessage(wsMsgLButtonDown, 0);
    manager.update(0.016f);
    EXPECT_TRUE(player(0).hasPointerActivity());
    manager.update(0.016f);
    EXPECT_FALSE(player(0).hasPointerActivity());
}

TEST_F(PcFixture, CapturedMouseReportsDeltaFromCentre) {
    // Capturing puts the cursor at the client centre (640, 360 for 1280x720) on the screen, and
    // the delta starts at 0.
    pc(0).setMouseCapture(true);
    // The cursor is put at the centre of the client area on the screen.
    EXPECT_EQ(host.cursorX, 640 + host.clientLeft);
    EXPECT_EQ(host.cursorY, 360 + host.clientTop);
    EXPECT_FLOAT_EQ(pc(0).getMouseDelta().x, 0.0f);

    host.moveTo(650, 360);
    // A move of 10 to the right reads as delta 10. The position reads 0 while captured, and the
    // cursor is recentred every frame.
    manager.update(0.016f);
    EXPECT_FLOAT_EQ(pc(0).getMouseDelta().x, 10.0f);
    EXPECT_FLOAT_EQ(pc(0).getMouseDelta().y, 0.0f);
    EXPECT_FLOAT_EQ(pc(0).getMousePosition().x, 0.0f);
    EXPECT_EQ(host.cursorX, 640 + host.clientLeft);  // back at the centre

    // An inactive window does not move the captured mouse: no delta, frame after frame.
    manager.deactivate();
    for (int frame = 0; frame < 2; ++frame) {
        manager.update(0.016f);
        EXPECT_FLOAT_EQ(pc(0).getMouseDelta().x, 0.0f);
        EXPECT_FLOAT_EQ(pc(0).getMouseDelta().y, 0.0f);
        EXPECT_FALSE(pc(0).mouseMoved());
    }
    manager.activate();

    // Releasing the capture also resets the delta.
    pc(0).setMouseCapture(false);
    EXPECT_FLOAT_EQ(pc(0).getMouseDelta().x, 0.0f);
}

TEST_F(PcFixture, InactiveWindowHasNoPosition) {
    host.moveTo(20, 20);
    manager.update(0.016f);
    manager.deactivate();
    manager.update(0.016f);
    // After deactivation the position is (-1, -1), and no movement is reported on that frame or
    // later ones.
    EXPECT_FLOAT_EQ(pc(0).getMousePosition().x, -1.0f);
    EXPECT_FLOAT_EQ(pc(0).getMousePosition().y, -1.0f);
    EXPECT_FALSE(player(0).isPointerInside());
    EXPECT_FALSE(pc(0).mouseMoved());
    manager.update(0.016f);
    EXPECT_FALSE(pc(0).mouseMoved());
}

TEST_F(PcFixture, ZeroSizedAreaGivesFinitePosition) {
    host.width = 0;
    host.height = 0;
    host.moveTo(5, 5);
    manager.update(0.016f);
    // With a zero-sized area the client coordinate passes unscaled, and the pointer counts as
    // outside.
    EXPECT_FLOAT_EQ(pc(0).getMousePosition().x, 5.0f);
    EXPECT_FALSE(player(0).isPointerInside());
}

TEST_F(PcFixture, KeyBindings) {
    // The default binding for bit 0x40 is key 38, and bit 3 has none.
    EXPECT_EQ(pc(0).getKeyBinding(0x40), 38);
    EXPECT_EQ(pc(0).getKeyBinding(3), 0);
    pc(0).setKeyBinding(3, 65);  // not a single bit: ignored
    pc(0).setKeyBinding(0x800, 65);
    // Neither rejected call binds 65 to any bit from 0x1 to 0x400.
    for (unsigned bit = 1; bit <= 0x400; bit <<= 1) EXPECT_NE(pc(0).getKeyBinding(bit), 65);

    pc(0).setKeyBinding(0x1, wsKeySpace);
    manager.onKeyMessage(wsMsgKeyDown, 13);
    manager.update(0.016f);
    // Rebinding bit 0x1 to Space takes it from Return.
    EXPECT_FALSE(player(0).isDown(0x1));  // Return no longer confirms
    manager.onKeyMessage(wsMsgKeyDown, wsKeySpace);
    manager.update(0.016f);
    EXPECT_TRUE(player(0).isDown(0x1));
    EXPECT_TRUE(player(0).wasPressed(0x1));

    // Bindings from a stored profile may hold any number: they bind nothing.
    const int odd[] = {-1, 256, 300, INT_MIN, INT_MAX};
    for (int key : odd) {
        pc(0).setKeyBinding(0x2, key);
        manager.update(0.016f);
        EXPECT_FALSE(player(0).isDown(0x2)) << key;
    }
}

// A press let go again before the next frame reads the state is kept: it is
// down and pressed for one frame (as a key, a mouse button and an engine bit),
// and a key let go and pressed again between two frames is pressed again.
TEST_F(PcFixture, PressesBetweenTwoFramesAreKept) {
    // Both players are active, so both PC devices must keep the press made between frames.
    manager.setActiveDevices(0x3);
    manager.update(0.016f);
    manager.onKeyMessage(wsMsgKeyDown, 13);  // Return: engine bit 0x1
    manager.onKeyMessage(wsMsgKeyUp, 13);
    manager.onMouseMessage(wsMsgLButtonDown, 0);
    manager.onMouseMessage(wsMsgLButtonUp, 0);
    manager.update(0.016f);
    for (int p = 0; p < 2; ++p) {
        EXPECT_TRUE(pc(p).wasPressed(13)) << p;
        EXPECT_TRUE(pc(p).isDown(13)) << p;
        EXPECT_TRUE(pc(p).wasPressed(elInputMouseLeft)) << p;
    }
    EXPECT_TRUE(player(0).wasPressed(0x1));
    EXPECT_NE(player(0).getPressedButtons() & 0x1u, 0u);
    manager.update(0.016f);
    EXPECT_FALSE(pc(0).isDown(13));
    // The frame after, the key reads released, and the press is gone.
    EXPECT_TRUE(pc(0).wasReleased(13));
    EXPECT_FALSE(pc(0).wasPressed(13));
    EXPECT_FALSE(player(0).wasPressed(0x1));
    EXPECT_FALSE(pc(0).wasPressed(elInputMouseLeft));

    // Held at both frames, but let go and pressed again in between.
    manager.onKeyMessage(wsMsgKeyDown, 40);  // Down: engine bit 0x80
    manager.update(0.016f);
    EXPECT_TRUE(player(0).wasPressed(0x80));
    manager.update(0.016f);
    EXPECT_FALSE(player(0).wasPressed(0x80));
    manager.onKeyMessage(wsMsgKeyUp, 40);
    manager.onKeyMessage(wsMsgKeyDown, 40);
    manager.update(0.016f);
    // A release and a new down between two frames counts as a new press of both the key and its
    // engine bit.
    EXPECT_TRUE(pc(0).wasPressed(40));
    EXPECT_TRUE(player(0).wasPressed(0x80));
    // A key held down sends repeats: they are no new presses.
    manager.onKeyMessage(wsMsgKeyDown, 40);
    manager.update(0.016f);
    EXPECT_FALSE(pc(0).wasPressed(40));
    EXPECT_FALSE(player(0).wasPressed(0x80));
}

TEST_F(PcFixture, CodesOutsideTheRangeAreNeverDown) {
    // Codes 0 to 255 are pressed by message, the modifiers through the host, and the five mouse
    // buttons fill codes 256 to 260. Together they make the whole valid range.
    for (int k = 0; k < 256; ++k) manager.onKeyMessage(wsMsgKeyDown, unsigned(k));
    for (int k = wsKeyLeftShift; k <= wsKeyRightAlt; ++k) host.held[k] = true;  // modifiers come from here
    for (unsigned m : {wsMsgLButtonDown, wsMsgMButtonDown, wsMsgRButtonDown}) manager.onMouseMessage(m, 0);
    manager.onMouseMessage(wsMsgXButtonDown, 1u << 16);
    manager.onMouseMessage(wsMsgXButtonDown, 2u << 16);
    manager.update(0.016f);
    for (int code = 0; code <= 260; ++code) EXPECT_TRUE(pc(0).isDown(code)) << code;
    const int outside[] = {-1, 261, 1000, INT_MIN, INT_MAX};
    for (int code : outside) {
        EXPECT_FALSE(pc(0).isDown(code)) << code;
        EXPECT_FALSE(pc(0).wasPressed(code)) << code;
        EXPECT_FALSE(pc(0).isDoubleClicked(code)) << code;
    }
    // Only wheel axes 0 and 1 exist; the others read 0.
    EXPECT_EQ(pc(0).getWheel(2), 0);
    EXPECT_EQ(pc(0).getWheel(-1), 0);
}

TEST_F(PcFixture, DoubleClickIsNotDown) {
    manager.onMouseMessage(wsMsgLButtonDown, 0);
    manager.update(0.016f);
    EXPECT_TRUE(pc(0).wasPressed(elInputMouseLeft));
    manager.onMouseMessage(wsMsgLButtonUp, 0);
    manager.onMouseMessage(wsMsgLButtonDoubleClick, 0);
    manager.update(0.016f);
    // State 2 (double-click) is not down, and the release check compares against the previous
    // state 1.
    EXPECT_FALSE(pc(0).isDown(elInputMouseLeft));
    EXPECT_TRUE(pc(0).isDoubleClicked(elInputMouseLeft));
    EXPECT_TRUE(pc(0).wasReleased(elInputMouseLeft));  // 1 before, 2 now
    manager.onMouseMessage(wsMsgLButtonUp, 0);
    manager.update(0.016f);
    EXPECT_FALSE(pc(0).wasReleased(elInputMouseLeft));  // the state before was 2, not 1
    EXPECT_FALSE(pc(0).isDoubleClicked(elInputMouseLeft));
}

TEST_F(PcFixture, FirstUpdatedDeviceTakesTheWheel) {
    manager.setActiveDevices(0x3);
    manager.onMouseMessage(wsMsgMouseWheel, 120u << 16);
    manager.update(0.016f);
    // The wheel lines go to the first device updated in the frame; the second sees 0, and the next
    // frame starts again at 0.
    EXPECT_EQ(pc(0).getWheel(1), 3);
    EXPECT_EQ(pc(1).getWheel(1), 0);
    manager.update(0.016f);
    EXPECT_EQ(pc(0).getWheel(1), 0);
}

TEST_F(PcFixture, PrimaryIsPlayerZero) {
    manager.setActiveDevices(0xF);
    manager.update(0.016f);
    EXPECT_TRUE(pc(0).isPrimary());
    EXPECT_FALSE(pc(3).isPrimary());
}

TEST_F(PcFixture, ShowCursorOnlyOnChange) {
    host.cursorVisible = false;
    // The host's shape is set only when the visibility changes, so hiding an already hidden cursor
    // calls nothing.
    pc(0).showCursor(false);
    EXPECT_EQ(host.shapeCalls, 0);
    pc(0).showCursor(true);
    EXPECT_EQ(host.shapeCalls, 1);
    EXPECT_TRUE(host.lastShape);
    EXPECT_TRUE(pc(0).isCursorShown());
    pc(0).showCursor(false);
    EXPECT_EQ(host.shapeCalls, 2);
    EXPECT_FALSE(pc(0).isCursorShown());
}

TEST(InputHost, CursorPositionTruncatesAndAddsPictureOffset) {
    FakeHost host;
    host.pictureX = 0;
    host.pictureY = 40;
    // The helper truncates toward zero, adds the picture offset, then converts to screen
    // coordinates. So (10.7, 3.2) with offset 40 becomes client (10, 43).
    host.setCursorPosition(10.7f, 3.2f);
    EXPECT_EQ(host.cursorX, 10 + host.clientLeft);
    EXPECT_EQ(host.cursorY, 43 + host.clientTop);
    // -0.9 truncates to 0, and 1e30 ends at INT_MAX, with no wrap to a negative value.
    host.setCursorPosition(-0.9f, 1e30f);  // toward zero; held at the int range
    EXPECT_EQ(host.cursorX, 0 + host.clientLeft);
    EXPECT_EQ(host.cursorY, INT_MAX);
}

}  // namespace
