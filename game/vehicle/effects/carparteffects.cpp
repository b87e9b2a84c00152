// The car's part effects each frame: the timed part slots, the exhaust
// backfire flames and their glow lights at the exhaust mounts, the flame-tread
// timer and the smoke puffed over the car for three seconds after a reset.
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visualkinds.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carpartslot.h"

void gaCar::updatePartEffects(float dt) {
    elMatrix43 m = transform;
    if (bodyNodes) bodyNodes->getBodyTransform(m);
    for (gaCarPartSlot& slot : partSlot) slot.update(m, dt);
    if (fireTreadTime > 0.0f) {
        fireTreadTime -= dt;
        if (fireTreadTime <= 0.0f) fireTreadsOn = 0;
    }
    const size_t exhausts = bodyNodes ? bodyNodes->exhaustFrames.size() : 0;
    for (size_t i = 0; i < 4; ++i) {
        gaCarPartSlot& slot = partSlot[kFirstExhaustSlot + i];
        if (!slot.visual) {
            if (nodeLight[i]) {
                nodeLight[i]->shown = 0;
                nodeLight[i]->setVisible(false);
            }
            continue;
        }
        elMatrix43 mount;
        if (i < exhausts) mount = bodyNodes->exhaustFrames[i];
        m.applyTo(mount);
        slot.visual->transform = mount;
        slot.visual->markDirty();
        if (nodeLight[i]) nodeLight[i]->position = mount.row[3];
    }
    spawnSmokeTime += dt;
    spawnSmokeWait -= dt;
    if (spawnSmokeTime < 3.0f && spawnSmokeWait <= 0.0f) {
        elVec3 up = transform.row[1];
        const float colour[4] = {0.9f, 0.9f, 0.9f, 1.0f};
        if (gaCarEffectServices::spawnPuffs)
            gaCarEffectServices::spawnPuffs(position + up * (bodyExtent.y * 0.5f), 1, colour, 1.0f);
        ++spawnPuffCount;
        spawnSmokeWait = 0.1f;
    }
}
