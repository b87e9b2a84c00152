#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/host/window/window.h"

// The GL driver behind the offscreen window keeps allocations past exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace host;

namespace {

std::vector<Message> g_messages;
void* g_createParameter = nullptr;

intptr_t recordingProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == msg::NcCreate)
        g_createParameter = reinterpret_cast<const CreateParameters*>(lparam)->parameter;
    else
        g_messages.push_back(Message{window, message, wparam, lparam});
    if (message == msg::Close) return 0;  // keep the window
    return defaultWindowProc(window, message, wparam, lparam);
}

class HostWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initVideo());
        ASSERT_TRUE(registerWindowClass("TestClass", recordingProc));
        int tag = 0;
        window = createWindow("TestClass", "t", WindowStyle::Windowed, 0, 0, 64, 48, &tag);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(g_createParameter, &tag);
        drain();
        g_messages.clear();
    }
    void TearDown() override {
        destroyWindow(window);
        unregisterWindowClass("TestClass");
    }
    void drain() {
        Message m;
        while (peekMessage(m)) dispatchMessage(m);
    }
    void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdlWindow(window));
        e.key.keysym.scancode = code;
        injectEvent(&e);
    }
    WindowHandle window = nullptr;
};

}  // namespace

TEST(VirtualKeys, ScancodeTable) {
    struct Case {
        SDL_Scancode scancode;
        int key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},         {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_F1, 0x70},       {SDL_SCANCODE_F10, 0x79},
        {SDL_SCANCODE_F12, 0x7B},       {SDL_SCANCODE_RETURN, 0x0D},   {SDL_SCANCODE_ESCAPE, 0x1B},
        {SDL_SCANCODE_SPACE, 0x20},     {SDL_SCANCODE_LEFT, 0x25},     {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_9, 0x69},     {SDL_SCANCODE_LSHIFT, 160},
        {SDL_SCANCODE_RSHIFT, 161},     {SDL_SCANCODE_LCTRL, 162},     {SDL_SCANCODE_RCTRL, 163},
        {SDL_SCANCODE_LALT, 164},       {SDL_SCANCODE_RALT, 165},      {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_GRAVE, 0xC0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKeyForScancode(c.scancode), c.key) << c.scancode;
}

TEST_F(HostWindow, KeysBecomeKeyOrSystemKeyMessagesWithTheAltContextBit) {
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_LALT, true);
    EXPECT_TRUE(isKeyDown(vk::LAlt));
    EXPECT_TRUE(isKeyDown(vk::Alt));
    EXPECT_FALSE(isKeyDown(vk::RAlt));
    key(SDL_SCANCODE_RETURN, true);
    key(SDL_SCANCODE_LALT, false);
    EXPECT_FALSE(isKeyDown(vk::Alt));
    key(SDL_SCANCODE_A, false);
    key(SDL_SCANCODE_F10, true);
    key(SDL_SCANCODE_RSHIFT, true);
    EXPECT_TRUE(isKeyDown(vk::Shift));
    EXPECT_TRUE(isKeyDown(vk::RShift));
    key(SDL_SCANCODE_RSHIFT, false);
    drain();
    struct Expect {
        uint32_t message;
        uintptr_t code;
        bool alt;
    };
    const Expect expected[] = {
        {msg::KeyDown, 'A', false},         {msg::SysKeyDown, vk::Alt, true},  {msg::SysKeyDown, vk::Return, true},
        {msg::SysKeyUp, vk::Alt, false},    {msg::KeyUp, 'A', false},          {msg::SysKeyDown, vk::F10, false},
        {msg::KeyDown, vk::Shift, false},   {msg::KeyUp, vk::Shift, false},
    };
    ASSERT_EQ(g_messages.size(), std::size(expected));
    for (size_t i = 0; i < g_messages.size(); ++i) {
        EXPECT_EQ(g_messages[i].message, expected[i].message) << i;
        EXPECT_EQ(g_messages[i].wparam, expected[i].code) << i;
        EXPECT_EQ((g_messages[i].lparam & kAltContextBit) != 0, expected[i].alt) << i;
    }
}

TEST_F(HostWindow, MouseMessagesCarryButtonsPositionAndWheel) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(sdlWindow(window));
    e.button.button = SDL_BUTTON_X2;
    e.button.x = 5;
    e.button.y = 7;
    injectEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(sdlWindow(window));
    e.wheel.y = -1;
    injectEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(sdlWindow(window));
    e.motion.x = 300;
    e.motion.y = 2;
    injectEvent(&e);
    drain();
    ASSERT_EQ(g_messages.size(), 4u);
    EXPECT_EQ(g_messages[0].message, msg::XButtonDown);
    EXPECT_EQ(g_messages[0].wparam >> 16, 2u);
    EXPECT_EQ(g_messages[0].lparam, 5 | (7 << 16));
    EXPECT_EQ(g_messages[1].message, msg::MouseWheel);
    EXPECT_EQ(static_cast<int16_t>(g_messages[1].wparam >> 16), -120);
    EXPECT_EQ(g_messages[2].message, msg::SetCursor);
    EXPECT_EQ(g_messages[2].lparam & 0xFFFF, kHitClient);
    EXPECT_EQ(g_messages[3].message, msg::MouseMove);
    EXPECT_EQ(g_messages[3].lparam, 300 | (2 << 16));
}

TEST_F(HostWindow, CloseButtonAndSignalsBecomeCloseMessages) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlWindow(window));
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    injectEvent(&e);
    std::raise(SIGTERM);
    EXPECT_TRUE(closeSignalPending());
    drain();
    EXPECT_FALSE(closeSignalPending());
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0].message, msg::Close);
    EXPECT_EQ(g_messages[1].message, msg::Close);
    EXPECT_NE(sdlWindow(window), nullptr) << "the procedure kept the window";
}

TEST_F(HostWindow, MaximiseIsACommandForTheProcedureAndActivationIsTracked) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlWindow(window));
    e.window.event = SDL_WINDOWEVENT_MAXIMIZED;
    injectEvent(&e);
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    injectEvent(&e);
    EXPECT_TRUE(isIconic(window));
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    injectEvent(&e);
    EXPECT_FALSE(isIconic(window));
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    injectEvent(&e);
    EXPECT_NE(foregroundWindow(), window);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    injectEvent(&e);
    EXPECT_EQ(foregroundWindow(), window);
    drain();
    ASSERT_EQ(g_messages.size(), 3u);
    EXPECT_EQ(g_messages[0].message, msg::SysCommand);
    EXPECT_EQ(g_messages[0].wparam, syscmd::Maximize);
    EXPECT_EQ(g_messages[1].message, msg::Activate);
    EXPECT_EQ(g_messages[1].wparam, 0u);
    EXPECT_EQ(g_messages[2].message, msg::Activate);
    EXPECT_EQ(g_messages[2].wparam, 1u);
}

TEST_F(HostWindow, PostedMessagesAndDestroyedWindows) {
    EXPECT_TRUE(postMessage(window, msg::Close, 0, 0));
    drain();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_FALSE(registerWindowClass("TestClass", recordingProc)) << "a class registers once";
    EXPECT_EQ(createWindow("NoSuchClass", "t", WindowStyle::Windowed, 0, 0, 10, 10, nullptr), nullptr);
    WindowHandle other = createWindow("TestClass", "t", WindowStyle::Windowed, 0, 0, 10, 10, nullptr);
    ASSERT_NE(other, nullptr);
    postMessage(other, msg::Paint, 0, 0);
    destroyWindow(other);
    EXPECT_FALSE(postMessage(other, msg::Paint, 0, 0));
    g_messages.clear();
    drain();
    for (const Message& m : g_messages) EXPECT_NE(m.window, other) << "no message reaches a destroyed window";
}

TEST_F(HostWindow, CursorQueriesAndClientToScreen) {
    int x = -1, y = -1;
    EXPECT_TRUE(cursorPosition(x, y));
    EXPECT_EQ(wheelScrollLines(), 3u);
    int wx = 0, wy = 0;
    ASSERT_TRUE(windowPosition(window, wx, wy));
    int cx = 10, cy = 43;
    ASSERT_TRUE(clientToScreen(window, cx, cy));
    EXPECT_EQ(cx, wx + 10);
    EXPECT_EQ(cy, wy + 43);
}

TEST(HostWindowSignal, CloseSignalWaitsForAWindow) {
    installCloseSignalHandlers();
    std::raise(SIGINT);
    Message m;
    while (peekMessage(m)) {
    }
    EXPECT_TRUE(closeSignalPending()) << "a close request before any window exists is kept";
}
