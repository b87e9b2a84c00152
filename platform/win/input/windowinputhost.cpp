/*
 * Implements the input host over the main window record and the host window layer. Key and
 * mouse-button state come from the system combined with the installed key script, and cursor,
 * client-area and visibility calls go to the host layer and the window record.
 */
#include "platform/win/input/windowinputhost.h"

#include "platform/host/window/window.h"
#include "platform/win/core/window.h"
#include "platform/win/input/keyscript.h"

namespace {
// The window record may be absent, and each caller checks for null.
wsWindow* mainWindow() { return wsWindow::instancePointer; }
}  // namespace

// A scripted key is held as the system would hold it.
bool wsWindowInputHost::isKeyDown(int code) { return host::isKeyDown(code) || wsKeyScriptHolds(code); }

// A button the key script holds is held as the device would hold it.
bool wsWindowInputHost::isMouseButtonDown(int button) {
    // A negative button skips the script, so no code below 256 is built.
    return host::isMouseButtonDown(button) || (button >= 0 && wsKeyScriptHolds(wsKeyScriptMouseCode(button)));
}

bool wsWindowInputHost::getWheelScrollLines(unsigned& lines) {
    // Reports success whatever value the host layer gives.
    lines = host::wheelScrollLines();
    return true;
}

bool wsWindowInputHost::getCursorPos(int& x, int& y) { return host::cursorPosition(x, y); }

void wsWindowInputHost::setCursorPos(int x, int y) { host::setCursorPosition(x, y); }

void wsWindowInputHost::screenToClient(int& x, int& y) {
    wsWindow* w = mainWindow();
    int ox = 0, oy = 0;
    // The client origin's screen position is found by mapping client (0,0); subtracting it gives
    // client coordinates, so screen 500 with origin 100 gives 400. Without a window, or on
    // failure, x and y stay as they are.
    if (w && host::clientToScreen(w->window, ox, oy)) {
        x -= ox;
        y -= oy;
    }
}

void wsWindowInputHost::clientToScreen(int& x, int& y) {
    if (wsWindow* w = mainWindow()) host::clientToScreen(w->window, x, y);
}

void wsWindowInputHost::setCursorShape(bool arrow) {
    wsWindow* w = mainWindow();
    // Without arrow, or without a window, the cursor is set to none.
    host::setCursor(arrow && w ? w->cursor : nullptr);
}

bool wsWindowInputHost::isCursorVisible() {
    wsWindow* w = mainWindow();
    // The visibility flag is atomic, so it is read and written with load and store.
    return w && w->cursorVisible.load() != 0;
}

void wsWindowInputHost::setCursorVisible(bool on) {
    if (wsWindow* w = mainWindow()) w->cursorVisible.store(on ? 1 : 0);
}

void wsWindowInputHost::getPictureOffset(int& x, int& y) {
    wsWindow* w = mainWindow();
    x = w ? w->pictureX : 0;
    y = w ? w->pictureY : 0;
}

// The drawing area is the window's client area.
void wsWindowInputHost::getScreenSize(float& width, float& height) {
    int w = 0, h = 0;
    wsWindow* window = mainWindow();
    if (window && host::clientSize(window->window, w, h)) {
        width = float(w);
        height = float(h);
    } else {
        // wsInputPC's update treats this zero size as an area it must not scale by and that
        // nothing is inside.
        width = height = 0.0f;
    }
}
