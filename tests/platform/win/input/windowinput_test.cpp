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

TEST_F(WindowInput, CursorFlagAndPictureFromTheWindow) {
    wsInputPC& pc = *input->device(0)->pc();
    pc.showCursor(true);
    EXPECT_EQ(window.cursorVisible.load(), 1);
    EXPECT_TRUE(pc.isCursorShown());
    pc.showCursor(false);
    EXPECT_EQ(window.cursorVisible.load(), 0);
}

}  // namespace
