// A scripted effect of the level (the launcher's exhausts and steam leaks):
// one effect instance loaded from "scripts/vfx/<name>", placed once, shown in
// the player views while it lives and started and stopped as a whole.
#pragma once

#include "engine/core/math/matrix43.h"
#include "game/effects/vfxinstance.h"
#include "game/level/levelparticles.h"

class gaLevelVfxEffect : public gaLevelEffect {
public:
    // A missing or unreadable script gives an effect with nothing in it, which
    // starts, stops and steps without drawing anything.
    gaLevelVfxEffect(const char* script, float cullDistance, const elMatrix43& transform);
    ~gaLevelVfxEffect() override;
    gaLevelVfxEffect(const gaLevelVfxEffect&) = delete;
    gaLevelVfxEffect& operator=(const gaLevelVfxEffect&) = delete;

    void start() override;
    void stop() override;
    bool isRunning() const override;
    void resetEmitters() override;
    // The instance steps by the game's scaled frame time, which is what the
    // level passes here.
    void update(float seconds) override;

    gaVFXInstance vfx;
};

// The level environment's effect maker.
gaLevelEffect* gaMakeLevelEffect(const char* script, float cullDistance, const elMatrix43& transform);
