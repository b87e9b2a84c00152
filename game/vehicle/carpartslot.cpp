/*
 * Runs a part slot's life. start borrows a model from pool 0 when the slot holds none and rewinds
 * it, update places and advances it each frame, and stop hides it and hands it back.
 */
#include "game/vehicle/carpartslot.h"

#include "engine/graphics/graphicsdevice.h"

bool gaCarPartSlot::start() {
    // A model held from a pool other than 0 is handed back first; stop leaves a slot with pool -1
    // untouched, so such a model is kept and replayed.
    if (visual && pool != 0) stop();
    if (!visual) {
        if (!gaCarEffectServices::acquirePooledModel) return false;
        visual = gaCarEffectServices::acquirePooledModel(0);
        if (!visual) return false;
        pool = 0;
    }
    for (float& c : visual->clocks) c = 0.0f;
    visual->flags = static_cast<uint8_t>(visual->flags & ~elVisual3d::kFlagThreeClocks);
    time = 0.0f;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    // Without a graphics device the length is 0, so the first update places the model once and
    // then stops the slot.
    length = device ? device->getModelAnimationLength(visual->model) : 0.0f;
    active = 1;
    return true;
}

void gaCarPartSlot::stop() {
    // An idle slot returns at once, so a second stop or the destructor's stop does nothing.
    if (pool == -1) return;
    if (visual) {
        visual->shown = 0;
        visual->setVisible(false);
        if (gaCarEffectServices::releasePooledModel) gaCarEffectServices::releasePooledModel(pool, visual);
    }
    visual = nullptr;
    pool = -1;
    time = -1.0f;
    active = 0;
    length = 0.0f;
}

void gaCarPartSlot::update(const elMatrix43& transform, float frameTime) {
    if (time < 0.0f) return;
    if (visual) {
        // The frame is seconds times framesPerSecond, e.g. 0.5 s at 30 gives frame 15.
        visual->setAnimFrame(time * framesPerSecond);
        visual->transform = transform;
        visual->shown = 1;
        visual->setVisible(true);
        visual->markDirty();
    }
    time += frameTime;
    // Slots with active 0 keep running past their length.
    if (length <= time && active) stop();
}
