/*
 * Implements the state machine and visual shared by the drift zones. changeState stores the state
 * before calling the kind's setState, so setState sees the new state in the member. onEnter and
 * onExit move a zone between ready, running and interrupted, for local cars only. applyStateModel
 * picks the state's model; on completion it starts a per-clock animation, which update counts down
 * in unscaled time before calling onCompletionDone. onLinkChanged makes the visual on the first
 * live link of an enabled zone and tracks which views show it.
 */
#include "game/trigger/drift/driftzone.h"

#include "game/base/steptime.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerrace.h"


float driftModelAnimationLength(const std::string& model) {
    gaTriggerRace* r = race();
    return r ? r->modelAnimationLength(model.c_str()) : 0.0f;
}

gaTriggerDrift::gaTriggerDrift(int32_t kind_, const char* name_, const elMatrix43& t, const char* model,
                               int32_t points_, bool scale)
    : gaTriggerBase(kind_, name_, t), points(points_), entityModel(model ? model : ""), zoneTransform(t) {
    for (std::string& m : stateModels) m = entityModel;
    // Only state 3 gets the "_Comp" suffix; every other state starts with the entity's model,
    // which kinds may overwrite.
    stateModels[3] = entityModel + "_Comp";
    currentModel = entityModel;
    scaleVisual = scale ? 1 : 0;
    // With the cullable flag cleared, reset's shown test depends only on the state.
    flags &= static_cast<uint8_t>(~gaTriggerFlags::kCullable);
    // The kinds set their state once they are whole; reset here only clears.
    gaTriggerBase::reset();
}

gaTriggerDrift::~gaTriggerDrift() = default;

void gaTriggerDrift::changeState(uint32_t newState) {
    const uint32_t old = state;
    state = newState;
    setState(old, newState);
}

void gaTriggerDrift::preloadModels() {
    gaTriggerRace* r = race();
    if (!r) return;
    for (const std::string& m : stateModels)
        if (!m.empty()) r->preloadModel(m.c_str());
}

void gaTriggerDrift::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    if (!r || !r->isLocal(car)) return;
    lastCar = car;
    if (state == 1 || state == 4) changeState(2);
}

void gaTriggerDrift::onExit(int32_t) {
    if (state == 2) changeState(4);
    lastCar = -1;
}

void gaTriggerDrift::update() {
    onFrame();
    if (completionTime > 0.0f) {
        // Unscaled step time lets the completion animation run for its own length whatever the
        // game-time scale.
        completionTime -= stepTimeUnscaled;
        if (completionTime <= 0.0f) {
            completionTime = 0.0f;
            visual.perClockAnimation = false;
            onCompletionDone();
        }
    }
}

void gaTriggerDrift::reset() {
    gaTriggerBase::reset();
    if (visual.made) {
        visual.shown = !(flags & gaTriggerFlags::kCullable) && state != 0;
        visual.model = currentModel;
    }
    completionTime = 0.0f;
    lastCar = -1;
}

void gaTriggerDrift::applyStateModel() {
    if (state < kStates) currentModel = stateModels[state];
    if (!visual.made) return;
    visual.model = currentModel;
    if (state == 3) {
        visual.perClockAnimation = true;
        // Without a race, or for a model the race gives no length, this is 0, so update never
        // counts down and onCompletionDone is not reached from here.
        completionTime = driftModelAnimationLength(currentModel);
    }
}

void gaTriggerDrift::bindVisualNodes() {
    gaNodeDrift* n = nodes();
    if (!n || !visual.made) return;
    gaTriggerRace* r = race();
    // Without a race the name list is empty, so nothing binds and nodeBytes is emptied.
    const std::vector<std::string> names = r ? r->modelNodeNames(visual.model.c_str()) : std::vector<std::string>();
    // The mode must be set before binding, because the callbacks decide from it whether to bind at
    // all.
    n->mode = static_cast<int32_t>(state);
    n->bindNodes(names);
    visual.nodeBytes.assign(names.size(), 0);
}

void gaTriggerDrift::onLinkChanged(int32_t view, bool live) {
    // view indexes a 32-bit mask, so views outside 0..31 are ignored.
    if (view < 0 || view >= 32) return;
    if (live && state != 0) {
        if (!visual.made && isEnabled()) {
            visual.made = true;
            visual.model = currentModel;
        }
        if (!visual.made) return;
        visual.viewMask |= 1u << view;
        visual.shown = true;
        visual.transform = zoneTransform;
        visual.transform.orthonormalise();
        // Without scaling the model stands at unit scale whatever the entity's.
        visual.scale = scalesVisual() ? elVec3(zoneTransform.row[0].length(), zoneTransform.row[1].length(),
                                               zoneTransform.row[2].length())
                                      : elVec3(1, 1, 1);
        return;
    }
    if (!live && visual.made) {
        visual.viewMask &= ~(1u << view);
        bool any = false;
        // The view's bit is cleared regardless, but the visual is hidden only once no link count
        // remains above zero.
        for (uint16_t c : linkCount) any = any || c > 0;
        if (!any) visual.shown = false;
    }
}
