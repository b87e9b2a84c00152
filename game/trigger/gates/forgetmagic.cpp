/*
 * Implements two triggers. The first is a cullable rectangle plate: when a local car enters it,
 * the plate asks the race object to clear that car's magic. The second is a sphere trigger: on its
 * first link change it builds its model's visual from the orthonormalised placement, and it shows
 * the visual again on every later change.
 */
#include "game/trigger/gates/forgetmagic.h"

#include "game/trigger/triggerrace.h"

gaTriggerForgetMagic::gaTriggerForgetMagic(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerRectangle, name_, t) {
    flags |= gaTriggerFlags::kCullable;
}

void gaTriggerForgetMagic::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (race && race->isLocal(car)) race->clearMagic(car);
}

gaTriggerModelLoader::gaTriggerModelLoader(const char* name_, const elMatrix43& t, const char* model_)
    : gaTriggerBase(kTriggerSphere, name_, t), placement(t), model(model_ ? model_ : "") {}

void gaTriggerModelLoader::onLinkChanged(int32_t, bool) {
    if (!created) {
        created = true;
        visualMatrix = placement;
        visualMatrix.orthonormalise();
        look.model = model;
        look.matrix = visualMatrix;
        look.shown = true;
        look.createVisual(nullptr, false);
    }
    shown = true;
    look.shown = true;
    look.sync();
}
