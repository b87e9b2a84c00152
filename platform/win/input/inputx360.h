#pragma once
// The game pad of one player device: polls the pad with the player's index,
// turns raw sticks and triggers into floats with fixed dead zones, maps the
// pad's buttons to engine bits and runs timed vibration.
#include <cstdint>

#include "engine/input/inputdevicex360.h"

class wsInput;

class wsInputX360 : public elInputDeviceX360 {
public:
    static constexpr int kLeftStickDeadZone = 7849;
    static constexpr int kRightStickDeadZone = 8689;
    static constexpr int kTriggerDeadZone = 30;
    // While polling is restricted an absent pad is looked for only once in
    // this many updates.
    static constexpr int kRestrictedPollInterval = 30;

    // Polls the pad once to learn whether it is there from the start.
    wsInputX360(wsInput* owner, int padIndex);

    // v is a raw reading -32768..32767; the result is in -1..1 with 0 inside
    // the dead zone, and both raw ends reach full scale.
    static float scaleAxis(int v, int deadZone);

    void update(float seconds);
    void setSkipPolling(bool on) { skipPolling_ = on; }
    bool wasConnectedAtStart() const { return connectedAtStart_; }
    uint16_t motorLeft() const { return motorLeft_; }
    uint16_t motorRight() const { return motorRight_; }
    float vibrationTimeLeft() const { return vibrationTimeLeft_; }

    elInputDevice* getOwner() override;
    bool isConnected() override { return connected_; }
    bool isDown(unsigned mask) override { return (padButtons_ & mask) != 0; }
    bool wasPressed(unsigned mask) override {
        return (padButtons_ & mask) != 0 && (previousPadButtons_ & mask) == 0;
    }
    bool wasReleased(unsigned mask) override {
        return (padButtons_ & mask) == 0 && (previousPadButtons_ & mask) != 0;
    }
    elVec2 getStick(int index) override;
    float getTrigger(int index) override;
    void vibrate(unsigned short left, unsigned short right, float seconds) override;
    void setVibrationEnabled(bool on) override;
    bool isVibrationEnabled() override { return vibrationEnabled_; }
    int getBatteryLevel() override;

private:
    bool poll();
    void vibrationStep(float seconds);

    wsInput* owner_;
    int padIndex_;
    bool connectedAtStart_ = false;
    bool skipPolling_ = false;
    bool connected_ = false;
    bool vibrationEnabled_ = true;
    bool vibrationDirty_ = false;
    int skippedPolls_ = 0;
    uint32_t lastPacket_ = 0;
    uint32_t padButtons_ = 0;
    uint32_t previousPadButtons_ = 0;
    elVec2 sticks_[2];
    float triggers_[2] = {0.0f, 0.0f};
    uint16_t motorLeft_ = 0;
    uint16_t motorRight_ = 0;
    float vibrationTimeLeft_ = 0.0f;
    // The state taken by the latest successful poll.
    uint32_t polledPacket_ = 0;
    uint16_t polledButtons_ = 0;
    int16_t polledThumbs_[4] = {};
    uint8_t polledTriggers_[2] = {};
};
