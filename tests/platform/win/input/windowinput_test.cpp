// The input manager behind the real main window: SDL events go through the
// host window layer and the window procedure into the key table.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/host/window/window.h"
#include "platform/win/core/window.h"
#include "platform/win/input/input.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputpc.h"

// The video driver keeps some allocations until the process ends.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct WindowInput : ::testing::Test {
    wsWindow window;
    wsInputManager* input = nullptr;

    void SetUp() override {
        ASSERT_TRUE(host::initVideo()) << SDL_GetError();
        input = wsInputManager::create();
        input->createDevices();
        window.hooks.activate = [] { wsInputManager::instance()->activate(); };
        window.hooks.deactivate = [] { wsInputManager::instance()->deactivate(); };
        window.hooks.setKey = [](unsigned code, bool down) { wsInputManager::instance()->setKey(code, down); };
        window.hooks.mouseMessage = [](unsigned m, unsigned w) { wsInputManager::instance()->onMouseMessage(m, w); };
        ASSERT_TRUE(window.create(nullptr, 0, 0, 320, 180, false, "input", 1));
        wsWindow::instancePointer = &window;
        pumpMessages();
    }
    void TearDown() override {
        wsWindow::instancePointer = nullptr;
        window.destroy();
    }

    void sendKey(SDL_Scancode code, bool down) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(host::sdlWindow(window.window));
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        host::injectEvent(&e);
        pumpMessages();
    }
};

TEST_F(WindowInput, KeyReleasedWhileAltHeldDoesNotStayDown) {
    sendKey(SDL_SCANCODE_W, true);
    input->update(0.016f);
    ASSERT_EQ(input->key('W'), 1);
    sendKey(SDL_SCANCODE_LALT, true);
    sendKey(SDL_SCANCODE_W, false);  // reaches the procedure as a system key
    input->update(0.016f);
    EXPECT_EQ(input->key('W'), 0);
    EXPECT_EQ(input->key(wsKeyAlt), 1);
    EXPECT_EQ(input->key(wsKeyLeftAlt), 1);
    sendKey(SDL_SCANCODE_LALT, false);
    input->update(0.016f);
    EXPECT_EQ(input->key(wsKeyAlt), 0);
}

TEST_F(WindowInput, BoundKeyReachesTheDevice) {
    input->setActiveDevices(1);
    sendKey(SDL_SCANCODE_RETURN, true);
    input->update(0.016f);
    EXPECT_TRUE(input->device(0)->isDown(0x1));
    sendKey(SDL_SCANCODE_RETURN, false);
    input->update(0.016f);
    EXPECT_TRUE(input->device(0)->wasReleased(0x1));
}

host::MouseReadings g_mouse;
host::MouseReadings readTestMouse() { return g_mouse; }

// The accelerator (Left Mouse) pressed in the window after the focus went away
// and came back. SDL keeps its own record of the held buttons and drops a press
// of one it has on record as held; let go over another window once the focus
// has gone, the button stays on that record. Whatever happened before, a press
// in the window reads as a press and as held for as long as the button is held:
// through a lesson's end and a whole race.
TEST_F(WindowInput, APressAfterAFocusChangeIsHeldForItsWholeHold) {
    constexpr int kLeft = 256;
    constexpr uint32_t L = SDL_BUTTON_LMASK;
    enum Act {
        pressInWindow,          // SDL reports it when its record has the button up
        letGoInWindow,          // SDL reports it when its record has the button held
        focusLost,
        focusGained,
        pointerOut,             // the pointer moves over another window
        pointerIn,
        letGoOverAnotherWindow, // the device lets go; the window hears nothing
        pressOverAnotherWindow,
        frame,
        lesson,                 // ten seconds of frames
    };
    struct Case {
        const char* name;
        std::vector<Act> before;  // up to the press under test
        int heldFrames;           // frames the press is then held
    };
    const Case cases[] = {
        {"let go over another window, pressed again after the focus came back",
         {pressInWindow, frame, focusLost, frame, pointerOut, letGoOverAnotherWindow, frame, frame, focusGained, frame,
          pointerIn, frame},
         240},
        {"the same earlier in the lesson, pressed at its end and held into the race",
         {lesson, pressInWindow, frame, focusLost, pointerOut, letGoOverAnotherWindow, frame, frame, focusGained,
          pointerIn, lesson},
         900},
        {"held through the focus change, let go over another window after, pressed again",
         {pressInWindow, frame, focusLost, frame, focusGained, frame, pointerOut, letGoOverAnotherWindow, frame, frame,
          pointerIn, frame},
         240},
        {"pressed over another window while inactive and dragged in before the focus came back",
         {focusLost, pointerOut, pressOverAnotherWindow, frame, pointerIn, focusGained, frame, letGoInWindow, frame},
         240},
        {"let go in the window while inactive",
         {pressInWindow, frame, focusLost, letGoInWindow, frame, focusGained, frame},
         240},
    };
    wsInputPC& pc = *input->device(0)->pc();
    input->setActiveDevices(1);
    const uint32_t windowId = SDL_GetWindowID(host::sdlWindow(window.window));
    auto send = [&](uint32_t type, uint8_t focusEvent) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        if (type == SDL_WINDOWEVENT) {
            e.window.windowID = windowId;
            e.window.event = focusEvent;
        } else {
            e.button.windowID = windowId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        host::injectEvent(&e);
    };
    auto runFrame = [&] {
        pumpMessages();
        input->update(1.0f / 60.0f);
    };
    for (const Case& c : cases) {
        // Each case starts from a window that has just got the focus, nothing held.
        g_mouse = host::MouseReadings{};
        g_mouse.pointerWindow = host::sdlWindow(window.window);
        host::setMouseReadings(&readTestMouse);
        send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
        send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
        runFrame();
        runFrame();
        for (Act a : c.before) {
            switch (a) {
                case pressInWindow:
                    g_mouse.device |= L;
                    if (!(g_mouse.recorded & L)) send(SDL_MOUSEBUTTONDOWN, 0);
                    g_mouse.recorded |= L;
                    break;
                case letGoInWindow:
                    g_mouse.device &= ~L;
                    if (g_mouse.recorded & L) send(SDL_MOUSEBUTTONUP, 0);
                    g_mouse.recorded &= ~L;
                    break;
                case focusLost: send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST); break;
                case focusGained: send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED); break;
                case pointerOut: g_mouse.pointerWindow = nullptr; break;
                case pointerIn: g_mouse.pointerWindow = host::sdlWindow(window.window); break;
                case letGoOverAnotherWindow: g_mouse.device &= ~L; break;
                case pressOverAnotherWindow: g_mouse.device |= L; break;
                case frame: runFrame(); break;
                case lesson:
                    for (int i = 0; i < 600; ++i) runFrame();
                    break;
            }
        }
        ASSERT_FALSE(pc.isDown(kLeft)) << c.name << ": the button is up before the press";
        // The press under test, in the window, as SDL sends it: nothing when its
        // record still has the button held.
        g_mouse.device |= L;
        if (!(g_mouse.recorded & L)) send(SDL_MOUSEBUTTONDOWN, 0);
        g_mouse.recorded |= L;
        runFrame();
        EXPECT_TRUE(pc.wasPressed(kLeft)) << c.name;
        int heldFor = 0;
        for (; heldFor < c.heldFrames && pc.isDown(kLeft); ++heldFor) runFrame();
        EXPECT_EQ(heldFor, c.heldFrames) << c.name << ": held frames";
        g_mouse.device &= ~L;
        send(SDL_MOUSEBUTTONUP, 0);
        g_mouse.recorded &= ~L;
        runFrame();
        EXPECT_FALSE(pc.isDown(kLeft)) << c.name;
        EXPECT_TRUE(pc.wasReleased(kLeft)) << c.name;
    }
    host::setMouseReadings(nullptr);
}

TEST_F(WindowInput, CursorFlagAndPictureFromTheWindow) {
    wsInputPC& pc = *input->device(0)->pc();
    pc.showCursor(true);
    EXPECT_EQ(window.cursorVisible.load(), 1);
    EXPECT_TRUE(pc.isCursorShown());
    pc.showCursor(false);
    EXPECT_EQ(window.cursorVisible.load(), 0);
}

}  // namespace
