/*
 * Picks which window-system host the input layer talks to, falling back to a windowless host until
 * one is installed, and places the cursor from picture pixels. wsGetInputHost returns the
 * installed host if any, else the windowless one; wsSetInputHost only swaps the pointer.
 */
#include "platform/win/input/inputhost.h"

#include <climits>
#include <cmath>

namespace {

class WindowlessHost final : public wsInputHost {
public:
    bool isKeyDown(int) override { return false; }
    void captureMouse() override {}
    void releaseMouse() override {}
    bool getWheelScrollLines(unsigned& lines) override {
        lines = 3;
        return true;
    }
    bool getCursorPos(int& x, int& y) override {
        x = y = 0;
        return false;
    }
    void setCursorPos(int, int) override {}
    void screenToClient(int&, int&) override {}
    void clientToScreen(int&, int&) override {}
    void setCursorShape(bool) override {}
    bool isCursorVisible() override { return cursorVisible_; }
    void setCursorVisible(bool on) override { cursorVisible_ = on; }
    void getPictureOffset(int& x, int& y) override { x = y = 0; }
    void getScreenSize(float& width, float& height) override {
        width = 1280.0f;
        height = 720.0f;
    }

private:
    // Only remembered here; no cursor is ever shown.
    bool cursorVisible_ = false;
};

WindowlessHost windowless;
wsInputHost* installed = nullptr;

}  // namespace

namespace {
int truncated(float v, int offset) {
    double d = double(v);
    if (!(d == d)) d = 0.0;  // NaN
    d = std::trunc(d) + offset;
    if (d > double(INT_MAX)) return INT_MAX;
    if (d < double(INT_MIN)) return INT_MIN;
    return int(d);
}
}  // namespace

void wsInputHost::setCursorPosition(float x, float y) {
    int ox = 0, oy = 0;
    getPictureOffset(ox, oy);
    int px = truncated(x, ox);
    int py = truncated(y, oy);
    // The offset is in client coordinates, so it must be added before converting to the screen.
    clientToScreen(px, py);
    setCursorPos(px, py);
}

wsInputHost& wsGetInputHost() { return installed ? *installed : windowless; }

void wsSetInputHost(wsInputHost* host) { installed = host; }
