/*
 * Drives wsWindow in a 320x200 window. Its hooks append keys and mouse messages to g_seen and
 * count toggles and activations there. Messages are sent straight through host::sendMessage. Keys
 * are instead injected as SDL events and pumped, so both the message path and the SDL path reach
 * the same hooks.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/host/window/window.h"
#include "platform/win/core/window.h"

// The GL driver behind the offscreen window keeps allocations past exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct Seen {
    std::vector<std::pair<unsigned, bool>> keys;
    std::vector<std::pair<unsigned, unsigned>> mouse;
    int toggles = 0, activations = 0, deactivations = 0;
} g_seen;

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        // g_seen is reset before the hooks are set, so that creation starts from an empty record.
        g_seen = Seen{};
        window.hooks.activate = [] { ++g_seen.activations; };
        window.hooks.deactivate = [] { ++g_seen.deactivations; };
        window.hooks.setKey = [](unsigned code, bool down) { g_seen.keys.emplace_back(code, down); };
        window.hooks.mouseMessage = [](unsigned m, unsigned w) { g_seen.mouse.emplace_back(m, w); };
        window.hooks.toggleFullScreen = [] { ++g_seen.toggles; };
        ASSERT_TRUE(window.create(nullptr, 0, 0, 320, 200, false, "Pelmar", 1));
        pumpMessages();
        // Keys and mouse messages seen while the window was being created are kept. The toggle and
        // activation counts are zeroed, so each test counts only its own.
        g_seen = Seen{g_seen.keys, g_seen.mouse, 0, 0, 0};
    }
    void TearDown() override { window.destroy(); }

    intptr_t send(uint32_t message, uintptr_t wparam, intptr_t lparam) {
        return host::sendMessage(window.window, message, wparam, lparam);
    }
    // The event carries the window's SDL id so the pump routes it to this window. Pumping right
    // away means the hooks have run before key returns.
    void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(host::sdlWindow(window.window));
        e.key.keysym.scancode = code;
        host::injectEvent(&e);
        pumpMessages();
    }

    wsWindow window;
};

}  // namespace

// Close returns 0 and leaves the window and its SDL window alive, only raising a request.
// takeCloseRequest reports that request and clears it.
TEST_F(MainWindow, CloseSetsTheFlagAndKeepsTheWindow) {
    EXPECT_EQ(send(host::msg::Close, 0, 0), 0);
    ASSERT_NE(window.window, nullptr);
    EXPECT_NE(host::sdlWindow(window.window), nullptr);
    EXPECT_TRUE(window.takeCloseRequest());
    EXPECT_FALSE(window.takeCloseRequest()) << "reading clears the request";
}

// SIGTERM and SIGINT raise the same request as Close, but only once the pump runs.
TEST_F(MainWindow, SignalRaisesTheSameCloseRequest) {
    std::raise(SIGTERM);
    EXPECT_FALSE(window.takeCloseRequest()) << "nothing until the pump runs";
    pumpMessages();
    EXPECT_TRUE(window.takeCloseRequest());
    std::raise(SIGINT);
    pumpMessages();
    EXPECT_TRUE(window.takeCloseRequest());
}

TEST_F(MainWindow, KeyMessagesFeedTheKeyTable) {
    struct Case {
        uint32_t message;
        uintptr_t code;
        intptr_t lparam;
        std::vector<std::pair<unsigned, bool>> keys;
        int toggles;
    };
    // Codes above 255 fall outside the key table and are dropped. Under the Alt context bit, only
    // Alt (18) and F10 (121) reach the table. Alt+Return toggles full screen once, and Return
    // without the Alt bit does nothing.
    const Case cases[] = {
        {host::msg::KeyDown, 'A', 0, {{'A', true}}, 0},
        {host::msg::KeyUp, 'A', 0, {{'A', false}}, 0},
        {host::msg::KeyDown, 256, 0, {}, 0},  // beyond the table: ignored
        {host::msg::KeyDown, 255, 0, {{255, true}}, 0},
        {host::msg::SysKeyDown, host::vk::Alt, host::kAltContextBit, {{18, true}}, 0},
        {host::msg::SysKeyUp, host::vk::Alt, 0, {{18, false}}, 0},
        {host::msg::SysKeyDown, host::vk::F10, 0, {{121, true}}, 0},
        {host::msg::SysKeyDown, 'B', host::kAltContextBit, {}, 0},  // other keys under Alt: not in the table
        {host::msg::SysKeyDown, host::vk::Return, host::kAltContextBit, {}, 1},
        {host::msg::SysKeyDown, host::vk::Return, 0, {}, 0},
    };
    for (const Case& c : cases) {
        g_seen = Seen{};
        send(c.message, c.code, c.lparam);
        EXPECT_EQ(g_seen.keys, c.keys) << c.message << " " << c.code;
        EXPECT_EQ(g_seen.toggles, c.toggles) << c.message << " " << c.code;
    }
}

TEST_F(MainWindow, SystemCommands) {
    // Maximize with low bits added still counts as maximise and toggles once. KeyMenu returns 0
    // without toggling.
    EXPECT_EQ(send(host::msg::SysCommand, host::syscmd::Maximize | 2, 0), 0);
    EXPECT_EQ(g_seen.toggles, 1) << "maximise toggles full screen";
    EXPECT_EQ(send(host::msg::SysCommand, host::syscmd::KeyMenu, 0), 0);
    EXPECT_EQ(g_seen.toggles, 1);
}

// Through the pump, Alt+Enter toggles full screen, and Return is not recorded as a key. Keys
// pressed while F10 is held go through as normal keys and show up in host::isKeyDown.
TEST_F(MainWindow, SdlKeysThroughThePump) {
    key(SDL_SCANCODE_LALT, true);
    key(SDL_SCANCODE_RETURN, true);  // Alt+Enter
    key(SDL_SCANCODE_RETURN, false);
    key(SDL_SCANCODE_LALT, false);
    EXPECT_EQ(g_seen.toggles, 1);
    EXPECT_EQ(g_seen.keys, (std::vector<std::pair<unsigned, bool>>{{18, true}, {18, false}}));
    g_seen = Seen{};
    key(SDL_SCANCODE_F10, true);
    key(SDL_SCANCODE_W, true);
    EXPECT_TRUE(host::isKeyDown('W'));
    key(SDL_SCANCODE_W, false);
    key(SDL_SCANCODE_F10, false);
    EXPECT_FALSE(host::isKeyDown('W'));
    EXPECT_EQ(g_seen.keys, (std::vector<std::pair<unsigned, bool>>{{121, true}, {'W', true}, {'W', false}, {121, false}}));
}

TEST_F(MainWindow, ActivationAndMouseMessages) {
    // A wparam whose low word is non-zero activates. A low word of 0 deactivates, even when the
    // minimised flag is set in the high word.
    send(host::msg::Activate, 1, 0);
    send(host::msg::Activate, 0, 0);
    send(host::msg::Activate, 0x10000, 0);  // minimised flag in the high word, low word 0
    EXPECT_EQ(g_seen.activations, 1);
    EXPECT_EQ(g_seen.deactivations, 2);
    send(host::msg::MouseMove, host::mk::LButton, 0);
    send(host::msg::MouseHWheel, 120u << 16, 0);
    send(host::msg::Paint, 0, 0);
    // Mouse messages are forwarded as the message id and wparam exactly as sent. Paint is not
    // forwarded.
    EXPECT_EQ(g_seen.mouse, (std::vector<std::pair<unsigned, unsigned>>{{0x200, 1}, {0x20E, 120u << 16}}));
}

// The cursor is hidden only when cursorVisible is 0 and the hit test reports the client area. Over
// the caption, or with cursorVisible set, it stays shown.
TEST_F(MainWindow, CursorHiddenOverTheClientAreaOnly) {
    window.cursorVisible = 0;
    send(host::msg::SetCursor, 0, host::kHitClient);
    EXPECT_FALSE(host::cursorShown());
    send(host::msg::SetCursor, 0, 2);  // caption
    EXPECT_TRUE(host::cursorShown());
    window.cursorVisible = 1;
    send(host::msg::SetCursor, 0, host::kHitClient);
    EXPECT_TRUE(host::cursorShown());
}

TEST(MainWindowCursor, PicturePixelsToClientPoint) {
    struct Case {
        float x, y;
        int32_t offsetX, offsetY;
        int32_t clientX, clientY;
    };
    // Each coordinate is truncated toward zero and then offset. 10.7 gives 10, -0.5 gives 0 and so
    // 8 with an offset of 8, and -1.5 gives -1 rather than -2.
    const Case cases[] = {{10.7f, 3.2f, 0, 40, 10, 43}, {-0.5f, 0.9f, 8, 0, 8, 0}, {-1.5f, 2.0f, 0, 0, -1, 2}};
    for (const Case& c : cases) {
        wsWindow w;
        w.pictureX = c.offsetX;
        w.pictureY = c.offsetY;
        int32_t x = 0, y = 0;
        w.clientPointFor(c.x, c.y, x, y);
        EXPECT_EQ(x, c.clientX) << c.x;
        EXPECT_EQ(y, c.clientY) << c.y;
    }
}
