#include "platform/win/input/inputhost.h"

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
    bool cursorVisible_ = false;
};

WindowlessHost windowless;
wsInputHost* installed = nullptr;

}  // namespace

void wsInputHost::setCursorPosition(float x, float y) {
    int ox = 0, oy = 0;
    getPictureOffset(ox, oy);
    int px = static_cast<int>(x) + ox;
    int py = static_cast<int>(y) + oy;
    clientToScreen(px, py);
    setCursorPos(px, py);
}

wsInputHost& wsGetInputHost() { return installed ? *installed : windowless; }

void wsSetInputHost(wsInputHost* host) { installed = host; }
