// Windows of the host on SDL2: a window class with its procedure, windows, a message
// queue fed from SDL events, the key state, the cursor, and close requests raised by
// SIGINT/SIGTERM as if the close button had been pressed.
#pragma once
#include <cstdint>
#include <climits>

struct SDL_Window;

namespace host {

struct WindowRecord;
using WindowHandle = WindowRecord*;
using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Message numbers, keyed as the engine's window procedure and input manager expect.
namespace msg {
constexpr uint32_t Create = 0x0001, Activate = 0x0006, Paint = 0x000F, Close = 0x0010, SetCursor = 0x0020,
                   NcCreate = 0x0081, KeyDown = 0x0100, KeyUp = 0x0101, SysKeyDown = 0x0104, SysKeyUp = 0x0105,
                   SysCommand = 0x0112, MouseMove = 0x0200, LButtonDown = 0x0201, LButtonUp = 0x0202,
                   RButtonDown = 0x0204, RButtonUp = 0x0205, MButtonDown = 0x0207, MButtonUp = 0x0208,
                   MouseWheel = 0x020A, XButtonDown = 0x020B, XButtonUp = 0x020C, MouseHWheel = 0x020E,
                   MouseFirst = MouseMove, MouseLast = MouseHWheel;
}
// System command types (first parameter of SysCommand with its low four bits cleared).
namespace syscmd {
constexpr uintptr_t Minimize = 0xF020, Maximize = 0xF030, KeyMenu = 0xF100, Restore = 0xF120;
}
// Mouse key flags of mouse messages.
namespace mk {
constexpr uintptr_t LButton = 0x1, RButton = 0x2, Shift = 0x4, Control = 0x8, MButton = 0x10, XButton1 = 0x20,
                    XButton2 = 0x40;
}
constexpr intptr_t kHitClient = 1;       // SetCursor: low word of the second parameter
constexpr intptr_t kAltContextBit = 1 << 29;  // key messages: Alt was held
constexpr int kWheelDelta = 120;

// Virtual-key codes used by the host itself.
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Alt = 0x12, Escape = 0x1B,
              Space = 0x20, F10 = 0x79, LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3,
              LAlt = 0xA4, RAlt = 0xA5;
}

enum class WindowStyle { Windowed, FullScreen };

// A window position that leaves the placement to the desktop.
constexpr int kDefaultPosition = INT32_MIN;

struct CreateParameters {
    void* parameter;  // what the creator passed; NcCreate and Create carry a pointer to this
};

struct Message {
    WindowHandle window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

// Starts SDL video once (primary thread) and installs the SIGINT/SIGTERM handlers.
bool initVideo();
void shutdownVideo();
// Only the handlers, for processes that open no window.
void installCloseSignalHandlers();
// Set by SIGINT/SIGTERM; the pump turns it into a close message for every window.
bool closeSignalPending();

bool registerWindowClass(const char* name, WindowProcedure procedure);
bool unregisterWindowClass(const char* name);

// Sends NcCreate then Create to the class procedure before it returns. Null on failure.
WindowHandle createWindow(const char* className, const char* title, WindowStyle style, int x, int y, int width,
                          int height, void* parameter);
void destroyWindow(WindowHandle window);
// Show commands: 0 hides, anything else shows.
void showWindow(WindowHandle window, int showCommand);
void setWindowStyle(WindowHandle window, WindowStyle style);
// Resizes the client area; moves the window too when `move` is set.
void setWindowPlacement(WindowHandle window, int x, int y, int width, int height, bool move);
bool clientSize(WindowHandle window, int& width, int& height);
bool windowPosition(WindowHandle window, int& x, int& y);
void setWindowTitle(WindowHandle window, const char* title);

void setWindowUserData(WindowHandle window, void* data);
void* windowUserData(WindowHandle window);
intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Removes the next message without waiting (SDL events are gathered first).
bool peekMessage(Message& message);
intptr_t dispatchMessage(const Message& message);
// Thread-safe; the message is delivered by the next pump on the primary thread.
bool postMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Calls the window's procedure at once (primary thread).
intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Kept up to date by the pump; safe to read from any thread.
bool isIconic(WindowHandle window);
WindowHandle foregroundWindow();

using CursorHandle = const void*;
CursorHandle loadArrowCursor();
// Null hides the cursor; any loaded cursor shows it.
void setCursor(CursorHandle cursor);
bool cursorShown();
bool clientToScreen(WindowHandle window, int& x, int& y);
void setCursorPosition(int screenX, int screenY);
// The cursor in screen coordinates; false before video is started.
bool cursorPosition(int& screenX, int& screenY);
// Lines scrolled per wheel notch (the desktop's usual 3).
unsigned wheelScrollLines();

// The system key state: true while the key (virtual-key code 0..255, left/right
// modifiers included) is held. Safe from any thread.
bool isKeyDown(int virtualKey);
// The mouse's own button state: true while the button (0 left, 1 middle,
// 2 right, 3 and 4 the extra buttons) is held, wherever the cursor is; false
// before video is started. Read on the thread that reads cursorPosition.
bool isMouseButtonDown(int button);
// The mouse as the pump reads it after each batch of events: SDL's record of
// the held buttons, the device's own buttons (both SDL button masks) and the
// SDL window under the pointer.
struct MouseReadings {
    uint32_t recorded = 0;
    uint32_t device = 0;
    SDL_Window* pointerWindow = nullptr;
};
// The virtual-key code for an SDL scancode; 0 when the key has none.
int virtualKeyForScancode(int scancode);

// A plain GL surface on the window for a render pass that only clears and presents
// (primary thread). False when the driver offers no GL; clearAndPresent then does nothing.
bool createPresentSurface(WindowHandle window);
void clearAndPresent(WindowHandle window, float red, float green, float blue);
void destroyPresentSurface(WindowHandle window);

// A count of the program's changes to which GL context is current, on any thread:
// every GL context made or deleted, every switch and every window destroyed is
// noted, so that a drawing device can tell its context is still the current one
// without asking the window system before each call.
uint32_t glContextChanges();
void noteGlContextChange();

// The SDL window behind a handle, for the GPU layer's context.
SDL_Window* sdlWindow(WindowHandle window);
// Test hook: feeds one SDL event through the translation, as the pump would.
void injectEvent(const void* sdlEvent);
// Test hook: the pump and isMouseButtonDown take the mouse's readings from
// `read` instead of SDL (null restores SDL); what the pump learnt of earlier
// readings is forgotten.
void setMouseReadings(MouseReadings (*read)());

}  // namespace host
