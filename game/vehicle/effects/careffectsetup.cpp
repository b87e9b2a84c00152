// The car's effect set-up at construction: the four on-fire effects of the
// driver-colour fire mode.
#include "game/vehicle/car.h"
#include "game/vehicle/carowner.h"

const char* gaCar::onFireScript(int32_t colour) {
    switch (colour) {
        case 0: return "vfx/green_onfire";
        case 2: return "vfx/yellow_onfire";
        case 3: return "vfx/red_onfire";
        default: return "vfx/blue_onfire";  // 1 and every value outside the four colours
    }
}

void gaCar::buildFireEffects() {
    gaCarHost& host = gaCarHost::get();
    if ((player && player->isGhost()) || host.eventMode() == 0 || !gaCarVfx::make) return;
    const char* script = onFireScript(host.driverColour());
    for (auto& vfx : onFireVfx) {
        vfx = gaCarVfx::make(script);
        if (vfx) vfx->setActive(false, 0.0f);
    }
}
