#pragma once
// What the handling model reads of the game around it: the player that owns
// a vehicle, and the event set-up and race manager values it tests. The
// player record implements gaVehicleOwner; the game flow keeps
// gaVehicleGameState up to date (tests set it directly).

#include <cstdint>

class gaVehicleOwner {
public:
    virtual ~gaVehicleOwner() = default;
    // 0 car; 1, 2, 3, 5, 6 motorbikes; 4 snow bike; 7 swing-arm vehicle;
    // 8 jet car; 9 to 12 further cars.
    virtual int32_t vehicleKind() const = 0;
    virtual bool isLocal() const = 0;
    virtual bool isInputFrozen() const = 0;

    static bool isMotorbikeKind(int32_t kind) {
        return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6;
    }
};

struct gaVehicleGameState {
    int32_t eventType = -1;       // the event set-up's current event type (0 to 31)
    bool eventInfoFlag = false;   // the event set-up's event-info flag
    int32_t raceStatus = 0;       // the race manager's status word (non-zero: warm start)
    float raceClock = 0.0f;       // seconds since the race clock started
    int32_t raceStep = 0;         // the race manager's step counter
    int32_t finalStep = -1;       // the race's final step number
    bool inHub = false;           // the current state is the hub
    float driftGraceAngle = 0.0f; // turn of the model transform by the drift grace timer
};

extern gaVehicleGameState gaVehicleGame;
