#pragma once
// The in-game loader (loader 1): begin prepares the views, load creates the
// per-level managers in their fixed order and loads the track and the
// players, unload destroys it all and drops what is no longer used.
#include <cstdint>

#include "engine/graphics/levelrendersettings.h"
#include "game/base/loader.h"

class gaEventSetup;

class gaLoaderBE : public gaLoader {
public:
    // The steps of a load the loading screen's bar counts: each one done
    // adds one, the last one ends the load.
    static constexpr int32_t kLoadSteps = 10;
    gaLoaderBE() : gaLoader(kInGame) {}
    ~gaLoaderBE() override;

    void begin() override;
    void load() override;
    void unload() override;

    // Steps per second of the vehicle physics: 120; in event mode 90 for event
    // type 7 and 60 for type 28.
    static float simulationRateFor(int32_t mode, int32_t eventType);
    // The render set-up record begin hands to the graphics device.
    static elLevelRenderSettings renderSettings(int32_t viewCount);
    // Tells the vehicles what the level is loaded for, before they are built:
    // the event's type, its stunts flag and its kind, and whether the level is
    // the hub. Without a set-up they read no event and no hub.
    static void shareEventWithVehicles(const gaEventSetup* setup);
    // The input devices enabled by begin: bits 0..n-1 for n local players.
    uint32_t inputMask = 0;
    // Seconds the last load took (counter time).
    double loadSeconds = 0.0;
};
