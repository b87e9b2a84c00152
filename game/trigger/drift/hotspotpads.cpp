/*
 * Drives the hot-spot pads and the manager that lights one pad at a time. The manager waits 15 to
 * 25 seconds, then draws a pad from a bag that refills from all pads once empty, gives it its
 * timings and enables it. The pad's update sees the enable and moves from off to appearing. Its
 * timers then walk it through lit, filling, completed, interrupted and disappearing back to off,
 * which clears its enabled flags so the manager releases it and waits again. Over the per-segment
 * fades, the node callback adds a whole-model fade for appearing and disappearing.
 */
#include "game/trigger/drift/hotspotpads.h"

#include <algorithm>
#include <cmath>

#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerrace.h"

namespace {

float mtUnit() {
    // Without a race the draw is 0, so waits and lifetimes take their minimums.
    gaTriggerRace* r = race();
    return r ? r->randomUnitMT() : 0.0f;
}

}  // namespace

// ---- node callback ------------------------------------------------------------------

void gaNodeDriftHpad::bindNodes(const std::vector<std::string>& names) {
    // Binds once and only in mode 2 (filling); later returns to filling keep the first binding.
    if (bound || mode != 2) return;
    bound = true;
    bindSegments(names);
}

void gaNodeDriftHpad::updateNodes(std::vector<uint8_t>& bytes) const {
    // Filling and interrupted show the segment values. Disappearing caps each byte at the fade so
    // lit segments dim with the rest. Appearing sets every byte to the fade. Other modes leave the
    // bytes untouched.
    if (mode == 2 || mode == 4) {
        gaNodeDrift::updateNodes(bytes);
    } else if (mode == 5) {
        for (uint8_t& b : bytes) b = std::min<uint8_t>(b, static_cast<uint8_t>(fadeValue));
    } else if (mode == 6) {
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(fadeValue);
    }
}

void gaNodeDriftHpad::step(float dt) {
    gaNodeDrift::step(dt);
    if (fadeRate == 0.0f) return;
    // fadeRate -0.75 takes 0.75 s from 255 to 0, and 1.5 takes 1.5 s from 0 to 255. Reaching an
    // end zeroes the rate, and update reads the end value as the transition's end.
    fadeValue += dt * 255.0f / fadeRate;
    if (fadeValue <= 0.0f) {
        fadeValue = 0.0f;
        fadeRate = 0.0f;
    } else if (fadeValue >= 255.0f) {
        fadeValue = 255.0f;
        fadeRate = 0.0f;
    }
}

// ---- pad --------------------------------------------------------------------------

float gaTriggerDriftHpad::beamRowAlpha(int32_t k) {
    // Rows 0..5 give 0.1..0.6 and rows 6..10 fall back to 0.1; row 7 gives (11 - 7) / 10 = 0.4.
    return static_cast<float>(k) < 5.5f ? static_cast<float>(k + 1) / 10.0f : static_cast<float>(11 - k) / 10.0f;
}

gaTriggerDriftHpad::gaTriggerDriftHpad(const char* name_, const elMatrix43& t, const char* model, int32_t points_,
                                       bool scale)
    : gaTriggerDrift(kTriggerSphere, name_, t, model, points_, scale) {
    stateModels[0] = stateModels[5] = "";
    stateModels[1] = stateModels[6] = entityModel + "_inactive";
    stateModels[2] = stateModels[4] = entityModel + "_active";
    preloadModels();
    for (int32_t k = 0; k < kBeamRows; ++k) {
        // Rows run from y 0 up to about 22.7 at the last row, 10 steps later.
        const float y = static_cast<float>(k) * 2.2727273f;
        beamBase[2 * k] = elVec3(-1.0f, y, 0.0f);
        beamBase[2 * k + 1] = elVec3(1.0f, y, 0.0f);
    }
    resetBeam();
    // Only the position is copied here; a lit update rebuilds the axes to face the camera.
    beamTransform.row[3] = t.row[3];
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->hotSpotWanted = 1;
    // Setting state to 0 first makes this call setState(0, 0), which clears the pad without taking
    // the first-appearance branch.
    state = 0;
    changeState(0);
}

void gaTriggerDriftHpad::resetBeam() {
    // Both vertices of row k start at v = 0.1 k; lit updates scroll every v down by 0.25 per
    // second.
    for (int32_t k = 0; k < kBeamRows; ++k) beamV[2 * k] = beamV[2 * k + 1] = static_cast<float>(k) * 0.1f;
}

void gaTriggerDriftHpad::makeNode() {
    if (!node) node = std::make_unique<gaNodeDriftHpad>();
}

void gaTriggerDriftHpad::onLinkChanged(int32_t view, bool live) {
    gaTriggerDrift::onLinkChanged(view, live);
    // Once the base has made the visual, the callback must exist and follow the current state.
    if (!visual.made) return;
    makeNode();
    node->mode = static_cast<int32_t>(state);
    visual.perClockAnimation = true;
}

void gaTriggerDriftHpad::setState(uint32_t oldState, uint32_t newState) {
    makeNode();
    // Leaving off links the pad into each race view, or one view without a race, and arms the hold
    // timer.
    if (oldState == 0 && newState != 0) {
        gaTriggerRace* r = race();
        const int32_t views = r ? std::clamp(r->viewCount(), 0, kTriggerMaxViews) : 1;
        for (int32_t v = 0; v < views; ++v) onLinkChanged(v, true);
        holdLeft = holdTime;
    }
    // Leaving completed zeroes the lifetime, so the interrupted update that follows goes straight
    // to disappearing.
    if (oldState == 3) {
        holdLeft = 0.0f;
        activeTime = 0.0f;
    }
    // Relighting from interrupted with lifetime left restarts the fill with all segments dark. The
    // segment timer is fillTime split over the segments, so 3 s over 6 segments gives 0.5 s.
    if (oldState == 4 && newState == 1 && activeTime > 0.0f) {
        holdLeft = holdTime;
        nextSegment = 0;
        segmentTime = node->count() ? fillTime / static_cast<float>(node->count()) : 0.0f;
        for (gaNodeDrift::Segment& s : node->segments) s.value = s.rate = 0.0f;
    }
    node->mode = static_cast<int32_t>(newState);
    if (newState == 2 && visual.made) bindVisualNodes();
    applyStateModel();
    // The beam shows only in state 1.
    beamShown = false;
    switch (newState) {
        case 0:
            resetBeam();
            activeTime = holdLeft = segmentTime = 0.0f;
            started = 0;
            nextSegment = 0;
            // Clearing both enabled flags is what the manager watches to release this pad.
            flags &= static_cast<uint8_t>(~(gaTriggerFlags::kEnabled | gaTriggerFlags::kEnabledAtStart));
            for (gaNodeDrift::Segment& s : node->segments) s.value = s.rate = 0.0f;
            node->fadeValue = node->fadeRate = 0.0f;
            break;
        case 1: beamShown = true; break;
        case 2: holdLeft = holdTime; break;
        case 3:
            if (gaTriggerRace* r = race()) r->scoreMessage(kMessage, 0.0f, lastCar);  // the table's value
            break;
        // The fade runs 255 to 0 in 0.75 s; state 5 ends in update when it reaches 0.
        case 5: node->fadeRate = -0.75f; break;
        case 6: node->fadeRate = 1.5f; break;
        default: break;
    }
}

void gaTriggerDriftHpad::applyStateModel() {
    // currentModel still holds the previous state's model, because the base replaces it only after
    // this line.
    if (state == 5) stateModels[5] = currentModel;  // fades out with what it showed
    gaTriggerDrift::applyStateModel();
    visual.perClockAnimation = state == 1 || state == 3 || state == 6;
}

void gaTriggerDriftHpad::update() {
    // The first update after the manager enables the pad starts its appearance; started stops a
    // repeat until state 0 clears it.
    if (!started && isEnabled()) {
        started = 1;
        if (state == 0) changeState(6);
    }
    gaTriggerDrift::update();
    // Fades and pad timers use scaled time, unlike the base's unscaled completion countdown.
    if (node) node->step(stepTimeScaled);
    const float dt = stepTimeScaled;
    switch (state) {
        case 1: {
            activeTime -= dt;
            // An expired lifetime in lit sends the pad to disappearing.
            if (activeTime <= 0.0f) {
                activeTime = 0.0f;
                changeState(5);
                break;
            }
            // The beam faces the camera of the first controller and scrolls.
            elVec3 camera = position() + elVec3(0, 0, -1);
            if (gaCameraSet* set = gaCameraSet::instance())
                if (gaCameraController* c = set->controllers[0])
                    if (gaCamera* cam = c->getCurrentCamera()) camera = cam->eye;
            elVec3 dir = position() - camera;
            // A camera at the pad, or a direction straight up or down, falls back to fixed axes so
            // the basis stays finite.
            dir = dir.length() > 0.0f ? dir.normalised() : elVec3(0, 0, 1);
            elVec3 side = elVec3::cross(elVec3(0, 1, 0), dir);
            side = side.length() > 0.0f ? side.normalised() : elVec3(1, 0, 0);
            beamTransform.row[0] = side;
            beamTransform.row[1] = elVec3::cross(dir, side);
            beamTransform.row[2] = dir;
            beamTransform.row[3] = position();
            // Decrements v by 0.25 per second of scaled time for the scrolling.
            for (float& v : beamV) v -= dt * 0.25f;
            gaLevelEnvironment* env = gaLevelEnvironment::instance();
            if (gaLevelParticleSystem* hot = env ? env->system(gaLevelParticleKind::hotSpot) : nullptr) {
                gaParticleEmit e;
                e.position = position();
                e.velocity = elVec3(0, 5, 0);
                hot->emit(e);
            }
            break;
        }
        case 2:
            segmentTime -= dt;
            if (segmentTime <= 0.0f && node) {
                // Each interval starts the next segment on a 0.5 s fill. After the last segment
                // the timer keeps cycling with no effect. With fillTime 3 and 6 segments, a new
                // segment starts every 0.5 s.
                if (nextSegment < node->count()) {
                    node->setRate(static_cast<int32_t>(nextSegment), 0.5f);
                    ++nextSegment;
                }
                segmentTime = node->count() ? fillTime / static_cast<float>(node->count()) : fillTime;
            }
            // Every segment must sit exactly at 255, which advance's clamp gives at the end of
            // each fill.
            if (node && node->allEqual(255.0f) && state != 3) changeState(3);
            break;
        case 4:
            activeTime -= dt;
            // The lifetime check comes first, so an expired pad disappears rather than relighting
            // after the hold.
            if (activeTime <= 0.0f) {
                activeTime = 0.0f;
                changeState(5);
            } else {
                holdLeft -= dt;
                if (holdLeft <= 0.0f) changeState(1);
            }
            break;
        case 5:
            // Without a node there is no fade to wait for, so the pad goes off at once.
            if (!node || node->fadeValue <= 0.0f) changeState(0);
            break;
        case 6:
            if (!node || node->fadeValue >= 255.0f) changeState(1);
            break;
        default: break;
    }
}

void gaTriggerDriftHpad::reset() {
    gaTriggerDrift::reset();
    changeState(0);
    applyStateModel();
    resetBeam();
    // Bindings are kept, since the callback binds only once.
    if (node) node->clearNodes(true);
}

// ---- manager -------------------------------------------------------------------

gaHpadManager* gaHpadManager::create() {
    if (!s_instance) s_instance = new gaHpadManager();
    return s_instance;
}

void gaHpadManager::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

gaHpadManager::~gaHpadManager() {
    // Clearing the pointer on any destruction keeps instance() from returning a deleted manager.
    if (s_instance == this) s_instance = nullptr;
}

void gaHpadManager::addPad(gaTriggerDriftHpad* pad) {
    if (pad) pads.push_back(pad);
}

void gaHpadManager::resetForRace() {
    // Emptying the bag makes the next pick refill it from all pads; the first pad lights after 15
    // to 25 seconds.
    bag.clear();
    current = nullptr;
    wait = 15.0f + 10.0f * mtUnit();
}

void gaHpadManager::pick() {
    if (current || pads.empty()) return;
    // Draws without repeats: the bag refills from all pads only after every pad has been drawn.
    if (bag.empty()) bag = pads;
    gaTriggerRace* r = race();
    const int32_t last = static_cast<int32_t>(bag.size()) - 1;
    // Without a race the index is 0; the clamp keeps any draw inside the bag.
    int32_t index = r ? r->randomIntMT(0, last) : 0;
    index = std::clamp(index, 0, last);
    current = bag[static_cast<size_t>(index)];
    // The lifetime is 20 to 35 seconds; hold and fill stay at 1 s and 3 s.
    current->activeTime = 20.0f + 15.0f * mtUnit();
    current->holdTime = 1.0f + 0.0f * mtUnit();
    current->fillTime = 3.0f + 0.0f * mtUnit();
    current->flags |= gaTriggerFlags::kEnabled;
    bag.erase(bag.begin() + index);
}

void gaHpadManager::update() {
    if (pads.empty()) return;
    if (!current) {
        wait -= stepTimeScaled;
        if (wait <= 0.0f) {
            pick();
            wait = 0.0f;
        }
    } else if (!current->isEnabled()) {
        current = nullptr;
        wait = 15.0f + 10.0f * mtUnit();
    }
}
