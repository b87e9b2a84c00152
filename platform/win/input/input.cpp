#include "platform/win/input/input.h"

#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputpc.h"
#include "platform/win/input/inputx360.h"

wsInput::wsInput(wsInputManager* manager, int player) : manager_(manager), player_(player) {
    pad_ = new wsInputX360(this, player);
    pcInput_ = new wsInputPC(this, player);
}

wsInput::~wsInput() {
    delete pcInput_;
    delete pad_;
}

void wsInput::update(float seconds) {
    previousButtons_ = buttons_;
    previousDirections_ = directions_;
    buttons_ = 0;
    latchedPresses_ = 0;
    directions_ = 0;

    pad_->update(seconds);
    pcInput_->update();

    if (!pad_->isConnected() && player_ == 0) keyboardStandIn();

    const elVec2 left = sticks_[0];
    if (left.x < -kDirectionThreshold) directions_ |= elButtonLeft;
    if (left.x > kDirectionThreshold) directions_ |= elButtonRight;
    if (left.y > kDirectionThreshold) directions_ |= elButtonUp;
    if (left.y < -kDirectionThreshold) directions_ |= elButtonDown;
}

// Without a pad, player 0 drives from the keyboard: the bound direction keys
// move the left stick, or the right stick while Space is held. The triggers
// rest: accelerate and brake are control keys of their own (the mouse buttons
// by default), and Shift is the lean key.
void wsInput::keyboardStandIn() {
    axes_[0] = axes_[1] = 0.0f;
    sticks_[0] = sticks_[1] = elVec2(0.0f, 0.0f);
    elVec2& target = manager_->key(wsKeySpace) ? sticks_[1] : sticks_[0];
    if (buttons_ & elButtonUp) {
        target.y = 1.0f;
    } else if (buttons_ & elButtonDown) {
        target.y = -1.0f;
    }
    if (buttons_ & elButtonLeft) {
        target.x = -1.0f;
    } else if (buttons_ & elButtonRight) {
        target.x = 1.0f;
    }
}

elVec2 wsInput::getStick(int index) { return (index == 0 || index == 1) ? sticks_[index] : elVec2(); }

float wsInput::getAxis(int index) { return (index == 0 || index == 1) ? axes_[index] : 0.0f; }

bool wsInput::hasPointerActivity() { return pcInput_->wasPressed(elInputMouseLeft) || pcInput_->mouseMoved(); }

elVec2 wsInput::getPointerPosition() { return pcInput_->position(); }

bool wsInput::isPointerInside() { return pcInput_->cursorInside(); }

void wsInput::rumble() { pad_->vibrate(65535, 65535, 0.1f); }

elInputDeviceX360* wsInput::getX360Pad() { return pad_; }

elInputDevicePC* wsInput::getPCInput() { return pcInput_; }
