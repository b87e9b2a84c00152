#pragma once
// The keyboard and mouse of one player device: a per-update snapshot of the
// manager's key table, mouse buttons and wheel, the cursor position in the
// drawing area, and the key bindings that turn held keys into engine bits.
#include <cstdint>

#include "engine/input/inputdevicepc.h"

class wsInput;

class wsInputPC : public elInputDevicePC {
public:
    static constexpr int kBindings = 11;
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;

    wsInputPC(wsInput* owner, int player);

    void update();

    // Position as stored (a delta while captured), the moved and inside flags.
    elVec2 position() const { return mousePosition_; }
    bool mouseMoved() const { return mouseMoved_; }
    bool cursorInside() const { return cursorInside_; }
    bool isMouseCaptured() const { return mouseCaptured_; }

    elInputDevice* getOwner() override;
    bool isPrimary() override { return primary_; }
    bool isDown(int code) override;
    bool wasPressed(int code) override;
    bool wasReleased(int code) override;
    bool isDoubleClicked(int code) override;
    int getWheel(int axis) override;
    elVec2 getMousePosition() override;
    void setUseReferenceSize(bool on) override { useReferenceSize_ = on; }
    void showCursor(bool on) override;
    bool isCursorShown() override;
    void setMouseCapture(bool on) override;
    elVec2 getMouseDelta() override;
    void setKeyBinding(unsigned bit, int key) override;
    int getKeyBinding(unsigned bit) override;

private:
    static int bindingIndex(unsigned bit);
    bool keyDown(int code, bool previous) const;
    // The key or mouse button went down since the frame before.
    bool latchedPress(int code) const;

    wsInput* owner_;
    int player_;
    bool primary_ = false;
    uint8_t keys_[256] = {};
    uint8_t previousKeys_[256] = {};
    uint8_t pressedKeys_[256] = {};
    int32_t keyBindings_[kBindings] = {13, 27, 88, 89, 8, 9, 38, 40, 37, 39, 112};
    elVec2 mousePosition_{-1.0f, -1.0f};
    bool mouseMoved_ = false;
    bool cursorInside_ = false;
    bool mouseCaptured_ = false;
    bool useReferenceSize_ = true;
    int32_t mouseButtons_[5] = {};
    int32_t previousMouseButtons_[5] = {};
    uint8_t pressedMouseButtons_[5] = {};
    int32_t wheelLines_[2] = {};
};
