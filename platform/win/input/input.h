#pragma once
// One player's device: merges the player's pad and the keyboard and mouse
// into the engine's button mask, direction mask, sticks and axes.
#include <cstdint>

#include "engine/input/inputdevice.h"

class wsInputManager;
class wsInputX360;
class wsInputPC;

class wsInput : public elInputDevice {
public:
    // Left stick readings beyond this set a direction bit.
    static constexpr float kDirectionThreshold = 0.25f;

    wsInput(wsInputManager* manager, int player);
    ~wsInput() override;
    wsInput(const wsInput&) = delete;
    wsInput& operator=(const wsInput&) = delete;

    void update(float seconds);

    int player() const { return player_; }
    wsInputManager* manager() const { return manager_; }
    wsInputX360* pad() const { return pad_; }
    wsInputPC* pc() const { return pcInput_; }

    bool isDown(unsigned mask) override { return (buttons_ & mask) != 0; }
    bool wasPressed(unsigned mask) override { return (pressedButtons() & mask) != 0; }
    bool wasReleased(unsigned mask) override { return (buttons_ & mask) == 0 && (previousButtons_ & mask) != 0; }
    bool wasDirectionPressed(unsigned mask) override {
        return (directions_ & mask) != 0 && (previousDirections_ & mask) == 0;
    }
    unsigned getButtons() override { return buttons_; }
    unsigned getDirections() override { return directions_; }
    unsigned getPressedButtons() override { return pressedButtons(); }
    unsigned getPressedDirections() override { return directions_ & ~previousDirections_; }
    elVec2 getStick(int index) override;
    float getAxis(int index) override;
    bool hasPointerActivity() override;
    elVec2 getPointerPosition() override;
    float getPointerDistance() override { return 0.0f; }
    bool isPointerInside() override;
    bool isPointerValid() override { return true; }
    void rumble() override;
    elInputDeviceX360* getX360Pad() override;
    elInputDevicePC* getPCInput() override;

private:
    friend class wsInputX360;
    friend class wsInputPC;

    void keyboardStandIn();
    // Bits newly down this frame, and bits whose bound key was pressed again
    // since the last frame while they read as held throughout.
    unsigned pressedButtons() const { return (buttons_ & ~previousButtons_) | (buttons_ & latchedPresses_); }

    wsInputManager* manager_;
    int player_;
    uint32_t buttons_ = 0;
    uint32_t previousButtons_ = 0;
    uint32_t latchedPresses_ = 0;
    uint32_t directions_ = 0;
    uint32_t previousDirections_ = 0;
    elVec2 sticks_[2];
    float axes_[2] = {0.0f, 0.0f};
    wsInputX360* pad_ = nullptr;
    wsInputPC* pcInput_ = nullptr;
};
