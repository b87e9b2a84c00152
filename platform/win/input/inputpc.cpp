/*
 * Each update copies the input manager's key table, mouse buttons and wheel into this device,
 * keeping the previous update's copy so the queries can tell down, pressed and released apart. It
 * then reads the cursor through the input host and stores either a drawing-area position or, while
 * captured, the distance from the centre. Finally it folds keys bound to engine bits into the
 * owning wsInput's button and latched-press words. Key and button queries take key codes 0..255
 * and mouse codes 256..260 for buttons 0..4, and they read only the snapshot, so they reflect the
 * last update().
 */
#include "platform/win/input/inputpc.h"

#include "platform/win/input/input.h"
#include "platform/win/input/inputhost.h"
#include "platform/win/input/inputmanager.h"

namespace {
// Mouse buttons share the code space with keys, so code 258 is button 2.
constexpr int kFirstMouseCode = 256;
constexpr int kLastMouseCode = 260;
}  // namespace

wsInputPC::wsInputPC(wsInput* owner, int player) : owner_(owner), player_(player) {}

void wsInputPC::update() {
    wsInputManager& manager = *owner_->manager();
    // Player 0 is the primary device; this is set again on every update.
    primary_ = player_ == 0;

    // A key or button pressed and let go again since the last frame reads as
    // down for this frame and as pressed, so no press is lost.
    for (int k = 0; k < 256; ++k) {
        // The old state is saved before the new read so that keyDown(code, true) sees the last
        // update's value.
        previousKeys_[k] = keys_[k];
        pressedKeys_[k] = manager.keyPressedThisFrame(k) ? 1 : 0;
        keys_[k] = manager.key(k) || pressedKeys_[k] ? 1 : 0;
    }
    for (int b = 0; b < 5; ++b) {
        previousMouseButtons_[b] = mouseButtons_[b];
        pressedMouseButtons_[b] = manager.mouseButtonPressedThisFrame(b) ? 1 : 0;
        mouseButtons_[b] = manager.mouseButton(b);
        // A button pressed and released between updates reads as 1, which is down. A reading of 2
        // is left as it is, so a double click is not turned into a plain hold.
        if (pressedMouseButtons_[b] && mouseButtons_[b] == 0) mouseButtons_[b] = 1;
        // A hold that a deactivation interrupted goes on: it is no new press.
        if (manager.mouseButtonHeldAgainThisFrame(b) && !pressedMouseButtons_[b])
            previousMouseButtons_[b] = mouseButtons_[b];
    }
    // The first device updated in a frame takes the wheel.
    wheelLines_[0] = manager.takeWheelLines(0);
    wheelLines_[1] = manager.takeWheelLines(1);

    if (manager.isActive()) {
        wsInputHost& host = wsGetInputHost();
        const elVec2 old = mousePosition_;
        int cx = 0, cy = 0;
        host.getCursorPos(cx, cy);
        host.screenToClient(cx, cy);
        int ox = 0, oy = 0;
        host.getPictureOffset(ox, oy);
        float x = float(cx - ox);
        float y = float(cy - oy);
        float w = 0.0f, h = 0.0f;
        host.getScreenSize(w, h);
        // Inside only when the point lies in [0,w) by [0,h) after the picture offset is removed;
        // with a zero-sized area nothing is inside.
        cursorInside_ = x >= 0.0f && x < w && y >= 0.0f && y < h;
        if (mouseCaptured_) {
            const float centreX = w * 0.5f;
            const float centreY = h * 0.5f;
            // Capture puts the cursor back on the centre each update, so the distance from the
            // centre is this update's movement.
            host.setCursorPosition(centreX, centreY);
            x -= centreX;
            y -= centreY;
        }
        // A zero-sized drawing area (minimised window) leaves the position unscaled.
        if (useReferenceSize_ && w > 0.0f && h > 0.0f) {
            // Scales to the 1280x720 reference: in a 1920x1080 area, x 960 becomes 960 / 1.5 =
            // 640. A captured delta is scaled the same way.
            x /= w / kReferenceWidth;
            y /= h / kReferenceHeight;
        }
        mousePosition_ = elVec2(x, y);
        mouseMoved_ = x != old.x || y != old.y;
    } else {
        cursorInside_ = false;
        // A captured mouse reads its position as the delta: an inactive window has not
        // moved it, so the delta is none rather than the no-position marker.
        mousePosition_ = mouseCaptured_ ? elVec2(0.0f, 0.0f) : elVec2(-1.0f, -1.0f);
        mouseMoved_ = false;
    }

    // Bound keys are added to the owner's words rather than replacing them, so bits already there
    // stay. Bit k follows keyBindings_[k], and a binding outside 0..255 adds nothing.
    uint32_t buttons = owner_->buttons_;
    uint32_t pressed = owner_->latchedPresses_;
    for (int k = 0; k < kBindings; ++k) {
        const int key = keyBindings_[k];
        if (key >= 0 && key < 256 && keys_[key]) buttons |= 1u << k;
        if (key >= 0 && key < 256 && pressedKeys_[key]) pressed |= 1u << k;
    }
    owner_->buttons_ = buttons;
    owner_->latchedPresses_ = pressed;
}

elInputDevice* wsInputPC::getOwner() { return owner_; }

bool wsInputPC::keyDown(int code, bool previous) const {
    // previous picks the copy saved at the last update.
    if (code >= 0 && code < 256) return (previous ? previousKeys_ : keys_)[code] != 0;
    if (code >= kFirstMouseCode && code <= kLastMouseCode) {
        // Only the value 1 counts as down; a button reading 2 answers through isDoubleClicked
        // instead.
        return (previous ? previousMouseButtons_ : mouseButtons_)[code - kFirstMouseCode] == 1;
    }
    return false;
}

bool wsInputPC::isDown(int code) { return keyDown(code, false); }

bool wsInputPC::latchedPress(int code) const {
    if (code >= 0 && code < 256) return pressedKeys_[code] != 0;
    if (code >= kFirstMouseCode && code <= kLastMouseCode) return pressedMouseButtons_[code - kFirstMouseCode] != 0;
    return false;
}

bool wsInputPC::wasPressed(int code) {
    // A key already down at the last update still counts as pressed when the manager latched a
    // fresh press for it, for example one released and pressed again between two updates.
    return keyDown(code, false) && (!keyDown(code, true) || latchedPress(code));
}

bool wsInputPC::wasReleased(int code) { return !keyDown(code, false) && keyDown(code, true); }

bool wsInputPC::isDoubleClicked(int code) {
    if (code < kFirstMouseCode || code > kLastMouseCode) return false;
    return mouseButtons_[code - kFirstMouseCode] == 2;
}

int wsInputPC::getWheel(int axis) { return (axis == 0 || axis == 1) ? wheelLines_[axis] : 0; }

// While captured, the stored value is a delta, so the position reads as zero; getMouseDelta is the
// mirror of this.
elVec2 wsInputPC::getMousePosition() { return mouseCaptured_ ? elVec2(0.0f, 0.0f) : mousePosition_; }

elVec2 wsInputPC::getMouseDelta() { return mouseCaptured_ ? mousePosition_ : elVec2(0.0f, 0.0f); }

bool wsInputPC::isCursorShown() { return wsGetInputHost().isCursorVisible(); }

void wsInputPC::showCursor(bool on) {
    wsInputHost& host = wsGetInputHost();
    // Nothing is done when visibility already matches the request.
    if (on == host.isCursorVisible()) return;
    host.setCursorShape(on);
    // Moving the cursor onto itself makes the window system ask for the
    // cursor shape again.
    int x = 0, y = 0;
    if (host.getCursorPos(x, y)) host.setCursorPos(x, y);
    host.setCursorVisible(on);
}

void wsInputPC::setMouseCapture(bool on) {
    if (on == mouseCaptured_) return;
    mouseCaptured_ = on;
    // Releasing capture leaves the cursor where it is; the next update stores a plain position
    // again.
    if (!on) return;
    wsInputHost& host = wsGetInputHost();
    float w = 0.0f, h = 0.0f;
    host.getScreenSize(w, h);
    // Puts the cursor on the client centre, converted to screen coordinates, and clears the stored
    // delta so that reads before the next update show no movement.
    int x = static_cast<int>(w * 0.5f);
    int y = static_cast<int>(h * 0.5f);
    host.clientToScreen(x, y);
    host.setCursorPos(x, y);
    mousePosition_ = elVec2(0.0f, 0.0f);
}

int wsInputPC::bindingIndex(unsigned bit) {
    for (int k = 0; k < kBindings; ++k) {
        // Only a single bit among the lowest kBindings matches: 0x8 gives 3, while 0x18 or 1u <<
        // 11 gives -1. setKeyBinding ignores -1, and getKeyBinding answers it with 0.
        if (bit == 1u << k) return k;
    }
    return -1;
}

void wsInputPC::setKeyBinding(unsigned bit, int key) {
    const int k = bindingIndex(bit);
    if (k >= 0) keyBindings_[k] = key;
}

int wsInputPC::getKeyBinding(unsigned bit) {
    const int k = bindingIndex(bit);
    return k >= 0 ? keyBindings_[k] : 0;
}
