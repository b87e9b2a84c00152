#include "game/effects/leveleffect.h"

#include <string>

gaLevelVfxEffect::gaLevelVfxEffect(const char* script, float cullDistance, const elMatrix43& transform)
{
    vfx.cullDistance = cullDistance;
    if (script && *script)
        vfx.load(elResource((std::string("scripts/vfx/") + script).c_str()));
    vfx.setTransform(transform);
    vfx.setActive(false, 0.0f);
    vfx.addToViews();
}

// The instance leaves the views and lets go of its emitters' visuals itself.
gaLevelVfxEffect::~gaLevelVfxEffect() = default;

void gaLevelVfxEffect::start() { vfx.setActive(true, 0.0f); }

void gaLevelVfxEffect::stop() { vfx.setActive(false, 0.0f); }

bool gaLevelVfxEffect::isRunning() const { return vfx.active; }

void gaLevelVfxEffect::resetEmitters() { vfx.killAllParticles(true); }

void gaLevelVfxEffect::update(float) { vfx.update(elVec3(0.0f, 0.0f, 0.0f)); }

gaLevelEffect* gaMakeLevelEffect(const char* script, float cullDistance, const elMatrix43& transform)
{
    return new gaLevelVfxEffect(script, cullDistance, transform);
}
