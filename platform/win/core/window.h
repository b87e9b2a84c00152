// The main window record, its window procedure and the message pump of the primary
// thread. The procedure feeds the input manager's key table and mouse state and asks
// the render device to toggle full screen through hooks that the start-up installs,
// so this layer does not depend on input or graphics.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/host/window/window.h"

class wsWindow {
public:
    struct Hooks {
        void (*activate)() = nullptr;    // window became active: pads on, active flag set
        void (*deactivate)() = nullptr;  // window became inactive: pads off, keys cleared
        void (*setKey)(unsigned code, bool down) = nullptr;
        void (*mouseMessage)(unsigned message, unsigned wparam) = nullptr;
        void (*toggleFullScreen)() = nullptr;
    };

    static constexpr const char* kClassName = "Pelmar5WindowClass";

    void* instance = nullptr;
    host::WindowHandle window = nullptr;
    int32_t windowedX = 0, windowedY = 0;
    int32_t pictureX = 0, pictureY = 0;
    host::CursorHandle cursor = nullptr;
    std::atomic<uint8_t> fullScreen{0};
    // Set by a close message on the primary thread; read and cleared by the frame loop.
    std::atomic<uint8_t> closeRequested{0};
    std::atomic<uint8_t> cursorVisible{0};
    Hooks hooks;

    bool create(void* instance, int32_t x, int32_t y, int32_t width, int32_t height, bool fullScreen,
                const char* title, int32_t showCommand);
    // Destroys the window and unregisters the class.
    void destroy();
    static intptr_t windowProc(host::WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
    void setMode(int32_t width, int32_t height, bool fullScreen);
    void setCursorPosition(float x, float y);
    // The client point for a cursor position in picture pixels: each coordinate truncated
    // toward zero, then moved by the picture offset.
    void clientPointFor(float x, float y, int32_t& clientX, int32_t& clientY) const;
    // Reads and clears the close request.
    bool takeCloseRequest() { return closeRequested.exchange(0) != 0; }
    bool isMinimised() const { return host::isIconic(window); }
    bool isForeground() const { return window && host::foregroundWindow() == window && !isMinimised(); }

    // The one window record of the process (made by the render device), or null.
    static wsWindow* instancePointer;
};

// Dispatches every waiting message without blocking (primary thread).
void pumpMessages();
