/*
 * Thin wrappers that pass the effects code's requests on to the game object, its views and the
 * graphics device. Each one does nothing when the singleton it needs is absent. The snapshot calls
 * forward only a non-null system, and only once the loader has installed the matching hook.
 */
#include "game/effects/effectsservices.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual.h"
#include "game/base/game.h"

namespace gaEffectsServices {

// Returning a reference lets callers advance the generator in place. Without a game, the
// function-local static word stands in, and its value persists between calls.
uint32_t& gameRandom()
{
    static uint32_t fallback = 0;
    gaGame* g = gaGame::instance();
    return g ? g->randomWord : fallback;
}

void addToViews(elVisual* visual)
{
    if (gaGame* g = gaGame::instance())
        g->addVisualToViews(visual, true);
}

void removeFromViews(elVisual* visual)
{
    if (gaGame* g = gaGame::instance())
        g->removeVisualFromViews(visual);
}

void addToView0(elVisual* visual)
{
    if (gaGame* g = gaGame::instance())
        if (elSSP<gaView> v = g->getView(0))
            v->addVisual(visual);
}

void removeFromView0(elVisual* visual)
{
    if (gaGame* g = gaGame::instance())
        if (elSSP<gaView> v = g->getView(0))
            v->removeVisual(visual);
}

void loadTextureSet(const char* name)
{
    if (elGraphicsDevice* gd = elGraphicsDevice::instance())
        gd->loadTextureSet(elTextureResource(name), false);
}

void createContext(elVisual* visual)
{
    if (elGraphicsDevice* gd = elGraphicsDevice::instance())
        gd->createVisualContext(visual, 0);
}

void snapshotRegister(const elParticleSystem* system)
{
    if (system && registerWithSnapshots)
        registerWithSnapshots(system);
}

void snapshotUnregister(const elParticleSystem* system)
{
    if (system && unregisterFromSnapshots)
        unregisterFromSnapshots(system);
}

}  // namespace gaEffectsServices
