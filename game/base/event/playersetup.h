// How many people play and which vehicles they chose.
#pragma once
#include <cstdint>

#include "engine/core/names/token.h"
#include "game/base/singleton.h"

class gaPlayerSetup : public gaSingleton<gaPlayerSetup> {
public:
    static constexpr const char* kSingletonName = "gaPlayerSetup";

    gaPlayerSetup();

    // One player; the platform's per-controller services (none on the PC) reset.
    void setSinglePlayer() { playerCount = 1; }
    // Player 0's vehicle.
    void setVehicle(const elName& id) { vehicles[0] = id; }

    int32_t reserved[5] = {};
    int32_t two = 2;
    int32_t playerCount = 1;
    int32_t reserved2[4] = {};
    struct ControllerSlot {
        int32_t first = 0;
        int32_t second = 4;
    } controllerSlots[8];
    // Player per controller, -1 for none.
    int32_t playerOfController[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t flags[2] = {};
    elName vehicles[4];
    // The driver the driver select last confirmed (0..3).
    int32_t driverIndex = 0;
    int32_t paint[4] = {};
    int32_t options[4] = {};
    int32_t extra[4] = {};
    elName name;
};
