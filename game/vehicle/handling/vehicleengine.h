#pragma once
// gaVehicleEngine: the engine and automatic gearbox of one vehicle. Turns the
// signed forward speed and the throttle axis into the gear, engine speed,
// throttle and brake amounts and a drive value in m/s² per unit mass. Each
// gear's table entry is built so that full throttle takes the vehicle from
// the previous gear's top speed to its own in the gear's configured time.

#include <cstdint>
#include <vector>

class gaCarParams;
class gaVehiclePhys;

struct gaVehicleGear {
    float speedPerRpm = 0.0f;
    float driveFactor = 0.0f;
    float startRpm = 0.0f;
    float downshiftRpm = 0.0f;
};

class gaVehicleEngine {
public:
    gaVehicleEngine(const gaCarParams& params, gaVehiclePhys* owner);

    void initFromParams(const gaCarParams& params);
    // One physics step: speed signed along the forward axis, axis -1..1,
    // shift request +1, -1 or 0.
    void update(float speed, float axis, int32_t shiftRequest);
    void setGear(int32_t g);
    void reset();

    float torqueAt(float r) const;
    int32_t gearCount() const { return static_cast<int32_t>(gears.size()); }

    int32_t getGear() const { return gear; }
    float getRpm() const { return soundRpm; }
    float getEngineOutput() const { return load * warmUp > 0.0f ? load * warmUp : 0.0f; }
    bool isAccelerating() const { return throttle > 0.0f; }
    bool isBraking() const { return brake > 0.0f; }

    float rpmMin = 0.0f;
    float rpmMax = 0.0f;
    float shiftUpRpm = 1.0f;
    std::vector<gaVehicleGear> gears;
    int32_t gear = 1;
    float speed = 0.0f;
    float driveForce = 0.0f;
    float rpm = 0.0f;
    float throttle = 0.0f;
    float brake = 0.0f;
    float stopTimer = 0.0f;
    float powerCutTimer = 0.0f;
    float input = 0.0f;
    float gearChangeGap = 0.0f;
    float rpmJitter = 1.0f;
    float load = 0.0f;
    float smoothedRpm = 0.0f;
    float soundRpm = 0.0f;
    gaVehiclePhys* owner = nullptr;
    uint32_t randomState = 0;
    float warmUp = -0.5f;
    float nextDownshiftTime = 0.0f;
    bool reverseLocked = false;

private:
    const gaVehicleGear* currentEntry() const;
    // A gear that can drive: inside the table with a non-zero ratio.
    bool usable(int32_t g) const;
    void setInput(float x, int32_t shiftRequest);
    void changeGear(int32_t g);
    void updateStopShift();
    void updateAutoShift();
    void updateSound();
};
