/*
 * Drives the host window layer through an offscreen SDL window. Tests inject SDL events and drain
 * the queue with peekMessage and dispatchMessage, while a window procedure records each message it
 * gets, so a test compares the recorded list with what its events should have become. The fixture
 * registers one class, creates one 64 by 48 window with a local's address as its create parameter,
 * and empties the record before the test starts. Other tests cover the scancode table, mouse
 * readings supplied through setMouseReadings, and close signals raised before any window exists.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/host/window/window.h"

// The GL driver behind the offscreen window keeps allocations past exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace host;

namespace {

// Every message the procedure saw except NcCreate, in order of arrival.
std::vector<Message> g_messages;
// The parameter NcCreate carried, compared in SetUp with the pointer given to createWindow.
void* g_createParameter = nullptr;

// NcCreate's lparam points to the CreateParameters built from createWindow's last argument. Every
// message except Close goes on to defaultWindowProc, whether it was recorded or not.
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
        // Only tag's address matters: it goes in as the create parameter and is checked against
        // what NcCreate delivered.
        int tag = 0;
        window = createWindow("TestClass", "t", WindowStyle::Windowed, 0, 0, 64, 48, &tag);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(g_createParameter, &tag);
        // Messages from creating the window are dispatched and then dropped from the record, so
        // tests see only their own.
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
    // Builds a key event addressed to the test window by its SDL window id and injects it into the
    // queue that drain empties.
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

// Letters and digits map to their own characters, and SDL_SCANCODE_UNKNOWN maps to 0.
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

// While Alt is held, key messages become system key messages with the Alt context bit set in
// lparam. F10 alone becomes a system key without that bit, and Alt's own release is a system key
// up without it. Left and right variants answer isKeyDown both for themselves and for the plain
// key, and the messages carry the plain key in wparam.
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
    // Motion gives two messages, SetCursor then MouseMove, so three events give four messages.
    ASSERT_EQ(g_messages.size(), 4u);
    EXPECT_EQ(g_messages[0].message, msg::XButtonDown);
    // The extra button's number, 2 for X2, sits in the high word of wparam. Positions pack x into
    // the low 16 bits of lparam and y into the high 16, as in 5 | 7 << 16.
    EXPECT_EQ(g_messages[0].wparam >> 16, 2u);
    EXPECT_EQ(g_messages[0].lparam, 5 | (7 << 16));
    EXPECT_EQ(g_messages[1].message, msg::MouseWheel);
    // A wheel step of -1 becomes -120 in the signed high word of wparam.
    EXPECT_EQ(static_cast<int16_t>(g_messages[1].wparam >> 16), -120);
    EXPECT_EQ(g_messages[2].message, msg::SetCursor);
    // The cursor message names the client area in the low word of lparam.
    EXPECT_EQ(g_messages[2].lparam & 0xFFFF, kHitClient);
    EXPECT_EQ(g_messages[3].message, msg::MouseMove);
    EXPECT_EQ(g_messages[3].lparam, 300 | (2 << 16));
}

// SIGTERM raised in the process leaves a pending close request. The next drain delivers it to the
// window as a second Close message and clears it.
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

// Maximising reaches the procedure as a SysCommand message, while minimise and restore only change
// isIconic and send nothing. Losing and gaining focus each send Activate, with wparam 0 and then
// 1. isIconic and foregroundWindow change when the event is injected, before any drain.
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

namespace {
// The readings setMouseReadings is pointed at, so each step of the next test decides what SDL has
// on record and what the device holds.
MouseReadings g_mouse;
MouseReadings readTestMouse() { return g_mouse; }
}  // namespace

// SDL drops a press of a button it still has on record as held. A release it
// never saw (let go over another window after the focus had gone) leaves the
// record held, and the next press in the window must still become a message.
// Each step is one pump: its SDL button event (if any), then the check of the
// record (SDL's held buttons) against the device's own buttons.
TEST_F(HostWindow, APressSdlDropsAfterAMissedReleaseStillBecomesAMessage) {
    constexpr uint32_t L = SDL_BUTTON_LMASK, R = SDL_BUTTON_RMASK, X1 = SDL_BUTTON_X1MASK;
    enum Event { none, press, release };
    struct Step {
        uint32_t recorded, device;
        bool over;     // the pointer is over the window
        Event event;   // SDL's own event for the step's button, sent before the check
    };
    struct Case {
        const char* name;
        uint8_t button;  // SDL button of the events
        std::vector<Step> steps;
        std::vector<uint32_t> messages;
        uintptr_t extra = 0;  // high word of the extra button's messages
    };
    // In the first case the press is reported and recorded. The device then lets go over another
    // window, so the record stays held for two pumps. Back in the window the device holds the
    // button again, which SDL would drop as a repeat press, yet a second LButtonDown is expected,
    // and the final release gives LButtonUp.
    const Case cases[] = {
        {"pressed in the window after a release over another window",
         SDL_BUTTON_LEFT,
         {{L, L, true, press}, {L, 0, false, none}, {L, 0, false, none}, {L, L, true, none}, {L, L, true, none},
          {0, 0, true, release}},
         {msg::LButtonDown, msg::LButtonDown, msg::LButtonUp}},
        {"a click quicker than one pump after the missed release",
         SDL_BUTTON_LEFT,
         {{L, 0, true, none}, {L, 0, true, none}, {0, 0, true, release}},
         {msg::LButtonDown, msg::LButtonUp}},
        {"a release still on its way is no missed release",
         SDL_BUTTON_LEFT,
         {{L, 0, true, none}, {0, 0, true, release}},
         {msg::LButtonUp}},
        {"a press over another window is not the window's; the next in it is",
         SDL_BUTTON_LEFT,
         {{L, 0, true, none}, {L, 0, false, none}, {L, L, false, none}, {L, L, true, none}, {L, 0, true, none},
          {L, L, true, none}},
         {msg::LButtonDown}},
        {"a hold SDL has on record makes no press",
         SDL_BUTTON_LEFT,
         {{L, L, true, press}, {L, L, true, none}, {L, L, true, none}, {0, 0, true, release}},
         {msg::LButtonDown, msg::LButtonUp}},
        {"presses SDL reports itself are not doubled",
         SDL_BUTTON_LEFT,
         {{0, 0, true, none}, {L, L, true, press}, {0, 0, true, release}, {0, 0, true, none}, {L, L, true, press}},
         {msg::LButtonDown, msg::LButtonUp, msg::LButtonDown}},
        {"the right button",
         SDL_BUTTON_RIGHT,
         {{R, 0, true, none}, {R, 0, true, none}, {R, R, true, none}, {0, 0, true, release}},
         {msg::RButtonDown, msg::RButtonUp}},
        {"the first extra button",
         SDL_BUTTON_X1,
         {{X1, 0, true, none}, {X1, 0, true, none}, {X1, X1, true, none}},
         {msg::XButtonDown},
         1u << 16},
    };
    // Each case starts from empty readings and a drained queue. The second and third cases differ
    // only by one extra pump of held record and free device. That extra pump is enough for the
    // second case to count as a missed release and to turn the release that follows into a full
    // click.
    for (const Case& c : cases) {
        g_mouse = MouseReadings{};
        setMouseReadings(&readTestMouse);
        drain();
        g_messages.clear();
        for (const Step& s : c.steps) {
            g_mouse.recorded = s.recorded;
            g_mouse.device = s.device;
            // The pointer is over the window when the pointer window is this window's SDL window,
            // and nowhere when it is null.
            g_mouse.pointerWindow = s.over ? sdlWindow(window) : nullptr;
            if (s.event != none) {
                SDL_Event e{};
                e.type = s.event == press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = SDL_GetWindowID(sdlWindow(window));
                e.button.button = c.button;
                injectEvent(&e);
            }
            drain();
        }
        std::vector<uint32_t> seen;
        for (const Message& m : g_messages) {
            // Only button messages are compared. Each must go to the test window and carry the
            // case's extra high word, which is 0 for the left and right buttons.
            if (m.message == msg::MouseMove || m.message == msg::SetCursor) continue;
            seen.push_back(m.message);
            EXPECT_EQ(m.wparam & 0xFFFF0000u, c.extra) << c.name;
            EXPECT_EQ(m.window, window) << c.name;
        }
        EXPECT_EQ(seen, c.messages) << c.name;
        // The button as the device holds it, for the input manager.
        EXPECT_EQ(isMouseButtonDown(c.button == SDL_BUTTON_LEFT ? 0 : c.button == SDL_BUTTON_RIGHT ? 2 : 3),
                  (c.steps.back().device & SDL_BUTTON(c.button)) != 0)
            << c.name;
    }
    // Clears the readings hook so later tests do not read g_mouse.
    setMouseReadings(nullptr);
}

// A posted message is delivered by the drain, a class name registers only once, and an unknown
// class creates no window. Once destroyed, a window refuses new posts and receives none of the
// messages posted to it before.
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
    // The client point lands at the window position plus the client offset, so this window's
    // client area starts at its window position.
    EXPECT_EQ(cx, wx + 10);
    EXPECT_EQ(cy, wy + 43);
}

// This test has no fixture, so no window exists when SIGINT arrives. Emptying the queue then
// leaves the request pending, unlike the fixture's close test, where a drain delivers it as Close
// and clears it.
TEST(HostWindowSignal, CloseSignalWaitsForAWindow) {
    installCloseSignalHandlers();
    std::raise(SIGINT);
    Message m;
    while (peekMessage(m)) {
    }
    EXPECT_TRUE(closeSignalPending()) << "a close request before any window exists is kept";
}
