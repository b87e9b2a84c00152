#pragma once
// The window-system services the input layer calls: system key state, mouse
// capture, wheel setting, cursor position and shape, the picture placement
// inside the window and the drawing area's size. The main window installs
// the real one; tests install a scripted one.

class wsInputHost {
public:
    virtual ~wsInputHost() = default;

    // Whether the key (virtual-key code) is held by the system's own state.
    virtual bool isKeyDown(int code) = 0;
    // True when isKeyDown is right for every key, not just the modifiers;
    // the manager then lets go of keys whose release it never saw.
    virtual bool tracksAllKeys() { return false; }
    // Whether the mouse button (0 left, 1 middle, 2 right, 3 and 4 the extra
    // buttons) is held now by the device's own state, wherever the cursor is.
    // The manager asks when the window becomes active again, and then each
    // frame for a button it found held there, until the window hears of it.
    virtual bool isMouseButtonDown(int) { return false; }
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // Lines scrolled per wheel notch; false when the setting cannot be read.
    virtual bool getWheelScrollLines(unsigned& lines) = 0;
    // Cursor in screen pixels.
    virtual bool getCursorPos(int& x, int& y) = 0;
    virtual void setCursorPos(int x, int y) = 0;
    virtual void screenToClient(int& x, int& y) = 0;
    virtual void clientToScreen(int& x, int& y) = 0;
    // Shows the arrow cursor or no cursor.
    virtual void setCursorShape(bool arrow) = 0;
    // The window's cursor-visible flag (the window hides the cursor over the
    // client area while it is clear).
    virtual bool isCursorVisible() = 0;
    virtual void setCursorVisible(bool on) = 0;
    // Offset of the drawn picture inside the client area.
    virtual void getPictureOffset(int& x, int& y) = 0;
    // The drawing area (the graphics device's screen size).
    virtual void getScreenSize(float& width, float& height) = 0;

    // Puts the cursor at a point in picture pixels: each coordinate is
    // truncated toward zero and moved by the picture offset, then converted
    // to the screen.
    // Values beyond the int range are held at its ends.
    void setCursorPosition(float x, float y);
};

// The host the input layer uses; never null. Until the main window installs
// its own, a host with no window answers: no keys held, no cursor, 3 wheel
// lines, a 1280x720 drawing area.
wsInputHost& wsGetInputHost();
// Installs a host (null restores the windowless one).
void wsSetInputHost(wsInputHost* host);
