/*
 * Emulates a message-based windowing layer on SDL: names registered as window classes map to
 * procedures, createWindow makes an SDL window plus a WindowRecord, and SDL events are translated
 * under g_lock into Message entries on one shared queue. peekMessage returns queued messages first
 * and pumps SDL only when the queue is empty; dispatchMessage checks that the window is still live
 * and calls its procedure outside the lock. Held keys and buttons are kept in g_keys for
 * isKeyDown, and after each pump catchDroppedPresses repairs presses SDL swallowed. A window can
 * also get a GL context for clearing and presenting, and each context create or delete bumps a
 * counter other layers read.
 */
#include "platform/host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/os/fixedstep.h"

namespace host {

// The object a WindowHandle points to: created by createWindow, listed in g_windows while live,
// and deleted by destroyWindow. iconic is atomic because isIconic reads it without the lock.
struct WindowRecord {
    SDL_Window* sdl = nullptr;
    SDL_GLContext gl = nullptr;
    void (*glClearColor)(float, float, float, float) = nullptr;
    void (*glClear)(unsigned) = nullptr;
    uint32_t sdlId = 0;
    WindowProcedure procedure = nullptr;
    void* userData = nullptr;
    std::atomic<bool> iconic{false};
    WindowStyle style = WindowStyle::Windowed;
    bool expectMaximize = false;  // a maximise we asked for, not a user command
};

namespace {

std::mutex g_lock;  // classes, windows and the queue
std::map<std::string, WindowProcedure> g_classes;
// The only list of live windows; handles are checked against it before messages are queued or
// dispatched, so a handle to a destroyed window is refused instead of dereferenced.
std::vector<WindowRecord*> g_windows;
std::deque<Message> g_queue;
// Set on focus gain or on the first show, cleared on focus loss or when that window is destroyed;
// atomic so foregroundWindow reads it without the lock.
std::atomic<WindowRecord*> g_foreground{nullptr};
// Indexed by virtual key code 1..255, nonzero while held; written during event translation and
// read by isKeyDown and mouseKeyFlags.
std::atomic<uint8_t> g_keys[256];
std::atomic<bool> g_cursorShown{true};
bool g_videoStarted = false;

// Written from the signal handler, so only this sig_atomic_t flag is set there; gatherEvents turns
// it into Close messages on the pumping thread.
volatile std::sig_atomic_t g_closeSignal = 0;

// Its address is the only non-null cursor handle handed out; setCursor only tells null from
// non-null.
const char kArrowCursor[] = "arrow";

extern "C" void onCloseSignal(int) { g_closeSignal = 1; }

// Caller holds g_lock. A null handle or one already removed by destroyWindow is not live.
bool isLive(WindowHandle w) {
    return w && std::find(g_windows.begin(), g_windows.end(), w) != g_windows.end();
}

// An event whose id matches no window goes to the first window in the list, so it still reaches a
// procedure; null only when no window exists.
WindowRecord* windowForId(uint32_t id) {
    for (WindowRecord* w : g_windows)
        if (w->sdlId == id) return w;
    return g_windows.empty() ? nullptr : g_windows.front();
}

void queueLocked(WindowHandle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    g_queue.push_back(Message{w, message, wparam, lparam});
}

// x fills the low 16 bits and y the high 16, each truncated to 16 bits, so negatives keep their
// two's-complement bits: (-1, 2) packs to 0x0002FFFF.
intptr_t packPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(x))) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

// The flag word carried by mouse messages: buttons from SDL's own record, plus Shift and Control
// from g_keys; Alt is never included.
uintptr_t mouseKeyFlags() {
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    uintptr_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= mk::LButton;
    if (buttons & SDL_BUTTON_RMASK) flags |= mk::RButton;
    if (buttons & SDL_BUTTON_MMASK) flags |= mk::MButton;
    if (buttons & SDL_BUTTON_X1MASK) flags |= mk::XButton1;
    if (buttons & SDL_BUTTON_X2MASK) flags |= mk::XButton2;
    if (g_keys[vk::Shift].load()) flags |= mk::Shift;
    if (g_keys[vk::Control].load()) flags |= mk::Control;
    return flags;
}

int genericModifier(int code) {
    switch (code) {
        case vk::LShift: case vk::RShift: return vk::Shift;
        case vk::LControl: case vk::RControl: return vk::Control;
        case vk::LAlt: case vk::RAlt: return vk::Alt;
        default: return 0;
    }
}

// Codes outside 1..255 are dropped, including the 0 that virtualKeyForScancode returns for
// unmapped keys.
void setKeyState(int code, bool down) {
    if (code <= 0 || code > 255) return;
    g_keys[code].store(down ? 1 : 0);
    // The shared modifier stays held while either side is; the right-side code is taken as left +
    // 1, so releasing left Shift while right Shift is down keeps Shift held.
    if (int generic = genericModifier(code)) {
        int left = generic == vk::Shift ? vk::LShift : generic == vk::Control ? vk::LControl : vk::LAlt;
        g_keys[generic].store((g_keys[left].load() || g_keys[left + 1].load()) ? 1 : 0);
    }
}

// SDL keeps its own record of the held mouse buttons and drops a press of a
// button it has on record as held, as if it were a repeat. A release it never
// saw (let go over another window once the focus had gone) leaves the record
// held, so the next press in the window would bring no message at all, and the
// window would read the button as up for that whole hold. After each batch of
// events the pump compares the record with the device's own buttons and gives
// the window each press SDL dropped.
constexpr int kMouseButtons = 5;  // left, middle, right, extra 1, extra 2
// Ordered left, middle, right, X1, X2: the same index order as mouseButtonIndex, g_mouseButtons,
// queueButtonMessage's tables and isMouseButtonDown.
constexpr uint32_t kButtonMasks[kMouseButtons] = {SDL_BUTTON_LMASK, SDL_BUTTON_MMASK, SDL_BUTTON_RMASK,
                                                  SDL_BUTTON_X1MASK, SDL_BUTTON_X2MASK};
// Batches in a row that must find a button on SDL's record while the device has
// it up before the release counts as missed: in one batch the device may
// already be up while SDL's release event is still on its way.
constexpr uint8_t kMissedReleaseBatches = 2;

struct MouseButtonTrack {
    uint8_t missedRelease = 0;  // batches in a row with the button held on SDL's record only
    bool deviceDown = false;    // the device's state at the last batch
};
MouseButtonTrack g_mouseButtons[kMouseButtons];
// When set, readMouse and deviceButtons take readings from this function instead of SDL, so the
// dropped-press logic can run without a device or before video starts.
std::atomic<MouseReadings (*)()> g_mouseReadingsHook{nullptr};

// recorded is SDL's own button record, device the global state of the physical buttons, and
// pointerWindow the SDL window under the pointer; all are zero before video starts unless the hook
// supplies them.
MouseReadings readMouse() {
    if (MouseReadings (*read)() = g_mouseReadingsHook.load()) return read();
    MouseReadings r;
    if (!g_videoStarted) return r;
    r.recorded = SDL_GetMouseState(nullptr, nullptr);
    r.device = SDL_GetGlobalMouseState(nullptr, nullptr);
    r.pointerWindow = SDL_GetMouseFocus();
    return r;
}

uint32_t deviceButtons() {
    if (MouseReadings (*read)() = g_mouseReadingsHook.load()) return read().device;
    return g_videoStarted ? SDL_GetGlobalMouseState(nullptr, nullptr) : 0u;
}

// Any button beyond X2 gives -1 and is not tracked for dropped presses.
int mouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_MIDDLE: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

// Unlike windowForId there is no fallback: a pointer over no window of this layer yields null, and
// catchDroppedPresses then queues nothing.
WindowRecord* windowForSdl(SDL_Window* sdl) {
    if (!sdl) return nullptr;
    for (WindowRecord* w : g_windows)
        if (w->sdl == sdl) return w;
    return nullptr;
}

// Caller holds g_lock. Updates the button's key state, adds the button's own flag on a press (the
// flags passed in come from SDL's record, which may lack it), and queues the matching down or up
// message.
void queueButtonMessage(WindowRecord* w, int index, bool down, uintptr_t flags, intptr_t point) {
    static const uint32_t kDown[kMouseButtons] = {msg::LButtonDown, msg::MButtonDown, msg::RButtonDown,
                                                  msg::XButtonDown, msg::XButtonDown};
    static const uint32_t kUp[kMouseButtons] = {msg::LButtonUp, msg::MButtonUp, msg::RButtonUp, msg::XButtonUp,
                                                msg::XButtonUp};
    static const int kKeys[kMouseButtons] = {0x01, 0x04, 0x02, 0x05, 0x06};
    static const uintptr_t kFlags[kMouseButtons] = {mk::LButton, mk::MButton, mk::RButton, mk::XButton1,
                                                    mk::XButton2};
    // X1 gets 1 in the high word and X2 gets 2, the same values the SDL event path in
    // translateEvent sets.
    const uintptr_t extra = index == 3 ? 1u << 16 : index == 4 ? 2u << 16 : 0u;
    setKeyState(kKeys[index], down);
    if (down) flags |= kFlags[index];
    queueLocked(w, (down ? kDown : kUp)[index], flags | extra, point);
}

// Called after each batch of events, with the lock held.
void catchDroppedPresses() {
    // Trace for one button: SDL's record holds it while the device shows it up in two batches, so
    // missedRelease reaches 2; when a later batch sees the device go down with the pointer over
    // one of the windows, that press is queued and the count resets.
    const MouseReadings r = readMouse();
    for (int i = 0; i < kMouseButtons; ++i) {
        MouseButtonTrack& t = g_mouseButtons[i];
        const bool down = (r.device & kButtonMasks[i]) != 0;
        // A rising edge between batches, so a hold that spans many batches queues at most one
        // press.
        const bool pressed = down && !t.deviceDown;
        t.deviceDown = down;
        if (!(r.recorded & kButtonMasks[i])) {
            t.missedRelease = 0;  // SDL reports the next press itself
        } else if (!down) {
            if (t.missedRelease < kMissedReleaseBatches) ++t.missedRelease;
        } else if (t.missedRelease < kMissedReleaseBatches) {
            t.missedRelease = 0;  // record and device agree
        } else if (pressed) {
            // A press SDL took for a repeat. One over another window is not the
            // window's; the record stays wrong until a press in the window.
            if (WindowRecord* w = windowForSdl(r.pointerWindow)) {
                t.missedRelease = 0;
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                queueButtonMessage(w, i, true, mouseKeyFlags(), packPoint(x, y));
            }
        }
    }
}

// Unmapped scancodes give code 0, which setKeyState ignores and which queues no message. The key
// counts as a system key when it is Alt or F10 itself or Alt is held; since Alt's own state is
// updated first, pressing Alt reports a system key, and releasing it still does because sent is
// Alt.
void translateKey(WindowRecord* w, const SDL_KeyboardEvent& key, bool down) {
    int code = virtualKeyForScancode(key.keysym.scancode);
    setKeyState(code, down);
    if (code == 0) return;
    int generic = genericModifier(code);
    int sent = generic ? generic : code;  // key messages carry Shift/Control/Alt, not the side
    bool altHeld = g_keys[vk::Alt].load() != 0;
    bool system = sent == vk::Alt || sent == vk::F10 || altHeld;
    // Repeat count 1 in the low bits and the scancode's low byte in bits 16 to 23; a release then
    // sets the top two bits and a repeat press sets bit 30.
    intptr_t lparam = 1 | (static_cast<intptr_t>(key.keysym.scancode & 0xFF) << 16);
    if (altHeld) lparam |= kAltContextBit;
    if (!down) lparam |= static_cast<intptr_t>(0xC0000000u);
    else if (key.repeat) lparam |= static_cast<intptr_t>(1u << 30);
    uint32_t message = system ? (down ? msg::SysKeyDown : msg::SysKeyUp) : (down ? msg::KeyDown : msg::KeyUp);
    queueLocked(w, message, static_cast<uintptr_t>(sent), lparam);
}

// Caller holds g_lock. Each case only updates state and queues messages; no window procedure is
// called from here, so the lock is never held across window code.
void translateEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // A quit request asks every window to close.
            for (WindowRecord* w : g_windows) queueLocked(w, msg::Close, 0, 0);
            break;
        case SDL_WINDOWEVENT: {
            WindowRecord* w = windowForId(e.window.windowID);
            if (!w) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: queueLocked(w, msg::Close, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    g_foreground.store(w);
                    queueLocked(w, msg::Activate, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (g_foreground.load() == w) g_foreground.store(nullptr);
                    // Keys held while focus leaves never see their release.
                    for (auto& k : g_keys) k.store(0);
                    queueLocked(w, msg::Activate, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    w->iconic.store(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    w->iconic.store(false);
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    w->iconic.store(false);
                    // expectMaximize is set only by defaultWindowProc, so the maximise it asked
                    // for is let through and the flag cleared.
                    if (w->expectMaximize) {
                        w->expectMaximize = false;
                    } else {
                        // The maximise button is a command the procedure decides on; until
                        // its default processing maximises, the window stays as it was.
                        if (w->sdl) SDL_RestoreWindow(w->sdl);
                        // Example: the user clicks maximise, SDL maximises, the window is restored
                        // here and SysCommand Maximize queued; if the procedure hands that to
                        // defaultWindowProc, it sets expectMaximize and maximises, and the second
                        // MAXIMIZED event passes the branch above.
                        queueLocked(w, msg::SysCommand, syscmd::Maximize, 0);
                    }
                    break;
                case SDL_WINDOWEVENT_EXPOSED: queueLocked(w, msg::Paint, 0, 0); break;
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (WindowRecord* w = windowForId(e.key.windowID)) translateKey(w, e.key, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (WindowRecord* w = windowForId(e.motion.windowID)) {
                // Every move is preceded by SetCursor with the window as wparam and kHitClient
                // plus MouseMove in the high word, so the procedure can choose a cursor before the
                // move arrives.
                queueLocked(w, msg::SetCursor, reinterpret_cast<uintptr_t>(w),
                            kHitClient | (static_cast<intptr_t>(msg::MouseMove) << 16));
                queueLocked(w, msg::MouseMove, mouseKeyFlags(), packPoint(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (WindowRecord* w = windowForId(e.button.windowID)) {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                uint32_t message = 0;
                uintptr_t extra = 0;
                int key = 0;
                switch (e.button.button) {
                    case SDL_BUTTON_LEFT: message = down ? msg::LButtonDown : msg::LButtonUp; key = 0x01; break;
                    case SDL_BUTTON_RIGHT: message = down ? msg::RButtonDown : msg::RButtonUp; key = 0x02; break;
                    case SDL_BUTTON_MIDDLE: message = down ? msg::MButtonDown : msg::MButtonUp; key = 0x04; break;
                    case SDL_BUTTON_X1: message = down ? msg::XButtonDown : msg::XButtonUp; extra = 1u << 16; key = 0x05; break;
                    case SDL_BUTTON_X2: message = down ? msg::XButtonDown : msg::XButtonUp; extra = 2u << 16; key = 0x06; break;
                    default: break;
                }
                // Buttons other than the five named leave message at 0 and are not reported.
                if (!message) break;
                // A release whose press SDL dropped: the press comes first, so a
                // click quicker than one batch still counts.
                if (const int index = mouseButtonIndex(e.button.button); index >= 0) {
                    MouseButtonTrack& t = g_mouseButtons[index];
                    // A release while missedRelease is at 2 or more means SDL dropped the press;
                    // any reported press or release resets the count.
                    if (!down && t.missedRelease >= kMissedReleaseBatches)
                        queueButtonMessage(w, index, true, mouseKeyFlags(), packPoint(e.button.x, e.button.y));
                    t.missedRelease = 0;
                }
                setKeyState(key, down);
                queueLocked(w, message, mouseKeyFlags() | extra, packPoint(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEWHEEL:
            if (WindowRecord* w = windowForId(e.wheel.windowID)) {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                // Notches are scaled by kWheelDelta and cast through int16 into the high word, so
                // a downward scroll keeps its sign in 16 bits; the low word carries mouseKeyFlags.
                auto delta = [](int notches) {
                    return static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(notches * kWheelDelta)))
                           << 16;
                };
                // Flipped wheels have their sign inverted so messages carry the same direction
                // either way.
                int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                if (e.wheel.y) queueLocked(w, msg::MouseWheel, mouseKeyFlags() | delta(sign * e.wheel.y), packPoint(x, y));
                if (e.wheel.x) queueLocked(w, msg::MouseHWheel, mouseKeyFlags() | delta(sign * e.wheel.x), packPoint(x, y));
            }
            break;
        default: break;
    }
}

// The lock is taken per event rather than across the whole poll, and catchDroppedPresses runs once
// after the batch, when SDL's record reflects every event just translated.
void gatherEvents() {
    if (g_closeSignal) {
        // Kept pending until a window exists to receive it.
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_windows.empty()) {
            g_closeSignal = 0;
            for (WindowRecord* w : g_windows) queueLocked(w, msg::Close, 0, 0);
        }
    }
    if (!g_videoStarted) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        std::lock_guard<std::mutex> guard(g_lock);
        translateEvent(e);
    }
    std::lock_guard<std::mutex> guard(g_lock);
    catchDroppedPresses();
}

// kDefaultPosition lets SDL choose the position.
int sdlPosition(int position) { return position == kDefaultPosition ? int(SDL_WINDOWPOS_UNDEFINED) : position; }

// FullScreen is borderless desktop fullscreen; every other style adds no flags.
Uint32 sdlFlags(WindowStyle style) {
    return style == WindowStyle::FullScreen ? (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u;
}

}  // namespace

// Both signals only set the flag. SA_RESTART resumes system calls the signal interrupted instead
// of failing them with EINTR.
void installCloseSignalHandlers() {
    struct sigaction action{};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool closeSignalPending() { return g_closeSignal != 0; }

// The handlers are installed on every call, even when video is already up. The hints keep SDL from
// installing signal handlers of its own and from minimising a window when it loses focus.
bool initVideo() {
    installCloseSignalHandlers();
    if (g_videoStarted) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "video start failed: %s\n", SDL_GetError());
        return false;
    }
    g_videoStarted = true;
    return true;
}

void shutdownVideo() {
    if (!g_videoStarted) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_videoStarted = false;
}

// False for a null argument or a name already registered; emplace keeps the first procedure.
bool registerWindowClass(const char* name, WindowProcedure procedure) {
    if (!name || !procedure) return false;
    std::lock_guard<std::mutex> guard(g_lock);
    return g_classes.emplace(name, procedure).second;
}

bool unregisterWindowClass(const char* name) {
    if (!name) return false;
    std::lock_guard<std::mutex> guard(g_lock);
    return g_classes.erase(name) != 0;
}

// The window starts hidden until showWindow. NcCreate then Create go straight to the procedure
// outside the lock, after the record is in g_windows so the procedure can post to its own handle;
// their lparam points to a CreateParameters that lives only for this call.
WindowHandle createWindow(const char* className, const char* title, WindowStyle style, int x, int y, int width,
                          int height, void* parameter) {
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_classes.find(className ? className : "");
        if (it == g_classes.end()) return nullptr;
        procedure = it->second;
    }
    if (!g_videoStarted && !initVideo()) return nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN | sdlFlags(style);
    // OpenGL so the GPU layer can make its context on this window; a driver without it
    // still gets a window.
    x = sdlPosition(x);
    y = sdlPosition(y);
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (!sdl) sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!sdl) {
        std::fprintf(stderr, "window creation failed: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* w = new WindowRecord;
    w->sdl = sdl;
    w->sdlId = SDL_GetWindowID(sdl);
    w->procedure = procedure;
    w->style = style;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_windows.push_back(w);
    }
    CreateParameters create{parameter};
    procedure(w, msg::NcCreate, 0, reinterpret_cast<intptr_t>(&create));
    procedure(w, msg::Create, 0, reinterpret_cast<intptr_t>(&create));
    return w;
}

// The record leaves the list and its pending messages are purged under the lock, so no later
// dispatch can reach it; a second destroy of the same handle does nothing because it is no longer
// live.
void destroyWindow(WindowHandle window) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!isLive(window)) return;
        g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
        std::erase_if(g_queue, [window](const Message& m) { return m.window == window; });
    }
    WindowRecord* expected = window;
    // Clears the foreground only when it was this window.
    g_foreground.compare_exchange_strong(expected, nullptr);
    destroyPresentSurface(window);
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    // The counter is bumped even when the window had no GL context.
    noteGlContextChange();
    delete window;
}

// showCommand 0 hides; any other value shows.
void showWindow(WindowHandle window, int showCommand) {
    if (!window || !window->sdl) return;
    if (showCommand == 0) {
        SDL_HideWindow(window->sdl);
        return;
    }
    SDL_ShowWindow(window->sdl);
    // A window that is shown is the one the user works with; offscreen drivers send no
    // focus event, so record it here.
    if (!g_foreground.load()) {
        g_foreground.store(window);
        std::lock_guard<std::mutex> guard(g_lock);
        queueLocked(window, msg::Activate, 1, 0);
    }
}

void setWindowStyle(WindowHandle window, WindowStyle style) {
    if (!window || !window->sdl) return;
    window->style = style;
    if (style == WindowStyle::FullScreen) {
        SDL_SetWindowBordered(window->sdl, SDL_FALSE);
        SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window->sdl, 0);
        SDL_SetWindowBordered(window->sdl, SDL_TRUE);
    }
}

// A non-positive width or height leaves the size as it is; move false leaves the position.
void setWindowPlacement(WindowHandle window, int x, int y, int width, int height, bool move) {
    if (!window || !window->sdl) return;
    if (width > 0 && height > 0) SDL_SetWindowSize(window->sdl, width, height);
    if (move) SDL_SetWindowPosition(window->sdl, sdlPosition(x), sdlPosition(y));
}

bool clientSize(WindowHandle window, int& width, int& height) {
    if (!window || !window->sdl) return false;
    SDL_GetWindowSize(window->sdl, &width, &height);
    return true;
}

bool windowPosition(WindowHandle window, int& x, int& y) {
    if (!window || !window->sdl) return false;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    return true;
}

void setWindowTitle(WindowHandle window, const char* title) {
    if (window && window->sdl) SDL_SetWindowTitle(window->sdl, title ? title : "");
}

void setWindowUserData(WindowHandle window, void* data) {
    if (window) window->userData = data;
}

void* windowUserData(WindowHandle window) { return window ? window->userData : nullptr; }

// Close destroys the window, so a procedure that forwards Close here must not use the handle
// afterwards. Every message returns 0.
intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case msg::Close: destroyWindow(window); return 0;
        case msg::SysCommand:
            if (!window || !window->sdl) return 0;
            // The low four bits of the command are masked off before matching.
            switch (wparam & ~uintptr_t{0xF}) {
                case syscmd::Maximize:
                    window->expectMaximize = true;
                    SDL_MaximizeWindow(window->sdl);
                    break;
                case syscmd::Minimize: SDL_MinimizeWindow(window->sdl); break;
                case syscmd::Restore: SDL_RestoreWindow(window->sdl); break;
                default: break;
            }
            return 0;
        case msg::SetCursor:
            // The client area has no cursor of its own; the frame shows the arrow.
            if ((lparam & 0xFFFF) != kHitClient) setCursor(loadArrowCursor());
            return 0;
        default: return 0;
    }
}

// Does not block: queued messages are returned before SDL is pumped, so older messages come out
// ahead of newly gathered events; false when both are empty.
bool peekMessage(Message& message) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_queue.empty()) {
            message = g_queue.front();
            g_queue.pop_front();
            return true;
        }
    }
    gatherEvents();
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_queue.empty()) return false;
    message = g_queue.front();
    g_queue.pop_front();
    return true;
}

// The procedure is copied under the lock and called after it is released, so the procedure may
// post, send, create or destroy windows without deadlocking on g_lock. A message for a destroyed
// window returns 0.
intptr_t dispatchMessage(const Message& message) {
    WindowProcedure procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!isLive(message.window)) return 0;
        procedure = message.window->procedure;
    }
    return procedure(message.window, message.message, message.wparam, message.lparam);
}

bool postMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!isLive(window)) return false;
    queueLocked(window, message, wparam, lparam);
    return true;
}

// Runs the procedure at once, bypassing the queue, with the same liveness check as
// dispatchMessage.
intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return dispatchMessage(Message{window, message, wparam, lparam});
}

bool isIconic(WindowHandle window) { return window && window->iconic.load(); }

WindowHandle foregroundWindow() { return g_foreground.load(); }

CursorHandle loadArrowCursor() { return kArrowCursor; }

// Any non-null handle shows the cursor and null hides it; SDL is called only when visibility
// changes and video is up, but the recorded flag changes either way.
void setCursor(CursorHandle cursor) {
    bool show = cursor != nullptr;
    if (g_cursorShown.exchange(show) != show && g_videoStarted) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool cursorShown() { return g_cursorShown.load(); }

// False, leaving x and y as they were, for a window without an SDL window.
bool clientToScreen(WindowHandle window, int& x, int& y) {
    int wx = 0, wy = 0;
    if (!windowPosition(window, wx, wy)) return false;
    x += wx;
    y += wy;
    return true;
}

void setCursorPosition(int screenX, int screenY) {
    if (g_videoStarted) SDL_WarpMouseGlobal(screenX, screenY);
}

bool cursorPosition(int& screenX, int& screenY) {
    screenX = screenY = 0;
    if (!g_videoStarted) return false;
    SDL_GetGlobalMouseState(&screenX, &screenY);
    return true;
}

unsigned wheelScrollLines() { return 3; }

bool isKeyDown(int virtualKey) { return virtualKey > 0 && virtualKey < 256 && g_keys[virtualKey].load() != 0; }

// Reads the device's global state (or the hook), not SDL's record, so a button SDL wrongly records
// as held or released still reads as it really is.
bool isMouseButtonDown(int button) {
    if (button < 0 || button >= kMouseButtons) return false;
    return (deviceButtons() & kButtonMasks[button]) != 0;
}

// Letters and digits map to their ASCII characters and the function-key and keypad-digit ranges by
// offset from a base; everything else is looked up in the table, with 0 for any scancode not
// listed.
int virtualKeyForScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 0x70 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 0x7C + (scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 0x61 + (scancode - SDL_SCANCODE_KP_1);
    struct Pair {
        int scancode, key;
    };
    static const Pair table[] = {
        {SDL_SCANCODE_RETURN, 0x0D},     {SDL_SCANCODE_ESCAPE, 0x1B},      {SDL_SCANCODE_BACKSPACE, 0x08},
        {SDL_SCANCODE_TAB, 0x09},        {SDL_SCANCODE_SPACE, 0x20},       {SDL_SCANCODE_MINUS, 0xBD},
        {SDL_SCANCODE_EQUALS, 0xBB},     {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
        {SDL_SCANCODE_BACKSLASH, 0xDC},  {SDL_SCANCODE_NONUSHASH, 0xDC},   {SDL_SCANCODE_SEMICOLON, 0xBA},
        {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_GRAVE, 0xC0},       {SDL_SCANCODE_COMMA, 0xBC},
        {SDL_SCANCODE_PERIOD, 0xBE},     {SDL_SCANCODE_SLASH, 0xBF},       {SDL_SCANCODE_CAPSLOCK, 0x14},
        {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_SCROLLLOCK, 0x91}, {SDL_SCANCODE_PAUSE, 0x13},
        {SDL_SCANCODE_INSERT, 0x2D},     {SDL_SCANCODE_HOME, 0x24},        {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_DELETE, 0x2E},     {SDL_SCANCODE_END, 0x23},         {SDL_SCANCODE_PAGEDOWN, 0x22},
        {SDL_SCANCODE_RIGHT, 0x27},      {SDL_SCANCODE_LEFT, 0x25},        {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_UP, 0x26},         {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_MINUS, 0x6D},   {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_ENTER, 0x0D},   {SDL_SCANCODE_KP_0, 0x60},        {SDL_SCANCODE_KP_PERIOD, 0x6E},
        {SDL_SCANCODE_NONUSBACKSLASH, 0xE2}, {SDL_SCANCODE_APPLICATION, 0x5D}, {SDL_SCANCODE_LCTRL, vk::LControl},
        {SDL_SCANCODE_LSHIFT, vk::LShift}, {SDL_SCANCODE_LALT, vk::LAlt},  {SDL_SCANCODE_LGUI, 0x5B},
        {SDL_SCANCODE_RCTRL, vk::RControl}, {SDL_SCANCODE_RSHIFT, vk::RShift}, {SDL_SCANCODE_RALT, vk::RAlt},
        {SDL_SCANCODE_RGUI, 0x5C},
    };
    for (const Pair& p : table)
        if (p.scancode == scancode) return p.key;
    return 0;
}

namespace {
// Counts every GL context create and delete, including failed creates and window destruction; a
// reader compares against a value it saw earlier to learn that a context may have changed.
std::atomic<uint32_t> g_glContextChanges{0};
}  // namespace

uint32_t glContextChanges() { return g_glContextChanges.load(std::memory_order_acquire); }

void noteGlContextChange() { g_glContextChanges.fetch_add(1, std::memory_order_acq_rel); }

// Returns true at once when a context already exists; false for a window created without the
// OpenGL flag. The counter is bumped even when creation fails.
bool createPresentSurface(WindowHandle window) {
    if (!window || !window->sdl) return false;
    if (window->gl) return true;
    if (!(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_OPENGL)) return false;
    window->gl = SDL_GL_CreateContext(window->sdl);
    noteGlContextChange();
    if (!window->gl) return false;
    // The fixed-step switch swaps without waiting for a refresh.
    SDL_GL_SetSwapInterval(fixedStep().on ? 0 : 1);
    window->glClearColor = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
    window->glClear = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
    // If either function is missing the context is deleted again, so a non-null gl always comes
    // with both pointers, which is all clearAndPresent checks.
    if (!window->glClearColor || !window->glClear) {
        destroyPresentSurface(window);
        return false;
    }
    return true;
}

void clearAndPresent(WindowHandle window, float red, float green, float blue) {
    if (!window || !window->gl) return;
    constexpr unsigned kColourBufferBit = 0x00004000;
    window->glClearColor(red, green, blue, 1.0f);
    window->glClear(kColourBufferBit);
    SDL_GL_SwapWindow(window->sdl);
}

void destroyPresentSurface(WindowHandle window) {
    if (!window || !window->gl) return;
    SDL_GL_DeleteContext(window->gl);
    noteGlContextChange();
    window->gl = nullptr;
    window->glClearColor = nullptr;
    window->glClear = nullptr;
}

SDL_Window* sdlWindow(WindowHandle window) { return window ? window->sdl : nullptr; }

// Null restores SDL readings. Every track is reset so counts built from the old source do not
// carry over.
void setMouseReadings(MouseReadings (*read)()) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_mouseReadingsHook.store(read);
    for (MouseButtonTrack& t : g_mouseButtons) t = MouseButtonTrack{};
}

// Feeds an SDL_Event through the same translation as the pump, under the lock, without polling SDL
// and without running catchDroppedPresses; null is ignored.
void injectEvent(const void* sdlEvent) {
    if (!sdlEvent) return;
    std::lock_guard<std::mutex> guard(g_lock);
    translateEvent(*static_cast<const SDL_Event*>(sdlEvent));
}

}  // namespace host
