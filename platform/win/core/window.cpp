/*
 * Creates and destroys the main window and pumps the primary thread's messages. A static procedure
 * finds the window record it stores as window user data when the non-client create message
 * arrives. Input, activation and full-screen requests go out through the optional hooks, and a
 * close message only sets a flag for the frame loop.
 */
#include "platform/win/core/window.h"

wsWindow* wsWindow::instancePointer = nullptr;

bool wsWindow::create(void* inst, int32_t x, int32_t y, int32_t width, int32_t height, bool full,
                      const char* title, int32_t showCommand) {
    if (!host::initVideo()) return false;
    if (!host::registerWindowClass(kClassName, &wsWindow::windowProc)) return false;
    cursor = host::loadArrowCursor();
    host::WindowHandle made = host::createWindow(kClassName, title, full ? host::WindowStyle::FullScreen
                                                                         : host::WindowStyle::Windowed,
                                                 x, y, width, height, this);
    if (!made) {
        // Undoes the class registration so a failed create leaves no class registered.
        host::unregisterWindowClass(kClassName);
        return false;
    }
    window = made;
    host::showWindow(made, showCommand);
    instance = inst;
    fullScreen = full ? 1 : 0;
    return true;
}

void wsWindow::destroy() {
    if (window) host::destroyWindow(window);
    window = nullptr;
    host::unregisterWindowClass(kClassName);
}

intptr_t wsWindow::windowProc(host::WindowHandle handle, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    wsWindow* self = nullptr;
    // The create parameters carry the record pointer passed to createWindow; storing it as user
    // data lets every later message find the record.
    if (message == host::msg::NcCreate) {
        auto* create = reinterpret_cast<const host::CreateParameters*>(lparam);
        self = create ? static_cast<wsWindow*>(create->parameter) : nullptr;
        host::setWindowUserData(handle, self);
    } else {
        self = static_cast<wsWindow*>(host::windowUserData(handle));
    }
    // Messages that arrive before the non-client create, or while no record is stored, get default
    // handling only.
    if (!self) return host::defaultWindowProc(handle, message, wparam, lparam);
    // Keeps the record's handle current even for messages that arrive before createWindow has
    // returned.
    self->window = handle;
    const Hooks& h = self->hooks;

    switch (message) {
        case host::msg::Activate:
            // The low word of wparam is the activation state; zero means the window was
            // deactivated.
            if ((wparam & 0xFFFF) != 0) {
                if (h.activate) h.activate();
            } else if (h.deactivate) {
                h.deactivate();
            }
            break;
        case host::msg::Paint:
            break;  // nothing is drawn here; the render pass draws every frame
        case host::msg::Close:
            self->closeRequested = 1;
            return 0;  // the window stays; the frame loop decides
        case host::msg::SetCursor:
            // The low word of lparam is the hit-test code: inside the client area a hidden cursor
            // is set to none, and everywhere else the arrow is shown.
            if ((lparam & 0xFFFF) == host::kHitClient && !self->cursorVisible)
                host::setCursor(nullptr);
            else
                host::setCursor(self->cursor);
            break;
        case host::msg::KeyDown:
        case host::msg::KeyUp:
            // Only key codes up to 255 reach the key table.
            if (wparam <= 255 && h.setKey) h.setKey(static_cast<unsigned>(wparam), message == host::msg::KeyDown);
            break;
        case host::msg::SysKeyDown:
            // Alt and F10 arrive as system keys, so they are forwarded here; Alt+Return (context
            // bit set) toggles full screen instead of reaching the key table.
            if ((wparam == host::vk::Alt || wparam == host::vk::F10) && h.setKey)
                h.setKey(static_cast<unsigned>(wparam), true);
            else if (wparam == host::vk::Return && (lparam & host::kAltContextBit) && h.toggleFullScreen)
                h.toggleFullScreen();
            break;
        case host::msg::SysKeyUp:
            if ((wparam == host::vk::Alt || wparam == host::vk::F10) && h.setKey)
                h.setKey(static_cast<unsigned>(wparam), false);
            break;
        case host::msg::SysCommand:
            // The system uses the low four bits of a command, so they are masked before comparing;
            // maximize toggles full screen instead of maximizing.
            switch (wparam & ~uintptr_t{0xF}) {
                case host::syscmd::Maximize:
                    if (h.toggleFullScreen) h.toggleFullScreen();
                    return 0;
                case host::syscmd::KeyMenu:
                    return 0;  // Alt does not open the window menu
                default:
                    break;
            }
            break;
        default:
            if (message >= host::msg::MouseFirst && message <= host::msg::MouseLast && h.mouseMessage)
                h.mouseMessage(message, static_cast<unsigned>(wparam));
            break;
    }
    // Handled messages, except close and the two swallowed system commands, still reach the
    // default procedure.
    return host::defaultWindowProc(handle, message, wparam, lparam);
}

void wsWindow::setMode(int32_t width, int32_t height, bool full) {
    host::setWindowStyle(window, full ? host::WindowStyle::FullScreen : host::WindowStyle::Windowed);
    host::setWindowPlacement(window, windowedX, windowedY, width, height, !full);
    fullScreen = full ? 1 : 0;
}

void wsWindow::clientPointFor(float x, float y, int32_t& clientX, int32_t& clientY) const {
    clientX = static_cast<int32_t>(x) + pictureX;
    clientY = static_cast<int32_t>(y) + pictureY;
}

void wsWindow::setCursorPosition(float x, float y) {
    int32_t px = 0, py = 0;
    clientPointFor(x, y, px, py);
    int sx = px, sy = py;
    // The cursor moves only when the client point converts to screen coordinates.
    if (host::clientToScreen(window, sx, sy)) host::setCursorPosition(sx, sy);
}

void pumpMessages() {
    host::Message message;
    while (host::peekMessage(message)) host::dispatchMessage(message);
}
