/*
 * Links a pooled proximity mine to the level. The constructor builds a hidden drop model shown in
 * the player views and a parked mine prop handed to the prop manager; the other methods then move
 * the mine between falling, landed, gone off and resting. showFalling moves only the model, land
 * hides it and wakes the prop with its effects and loop, goneOff plays the third sound and stops
 * the loop, and rest hides the model and parks the prop. Each method checks for a missing model or
 * prop, so a link without a graphics device or prop record still runs.
 */
#include "game/events/minelink.h"

#include <cstdio>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/physworld.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/props/propbase.h"
#include "game/props/propmanager.h"

namespace {

constexpr int32_t kMineBodyKind = 5;

}  // namespace

gaLevelMineLink::gaLevelMineLink(int32_t index, const std::string& record) {
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) {
        const elModelResource dropModel(kDropModel);
        gd->loadModel(dropModel, false);
        model = elSSP<elVisual3d>(new elVisual3d());
        if (model) {
            model->model = dropModel;
            gd->createVisualContext(model.get(), 0);
            gaLevelViews::setShown(model.get(), false);
            gaLevelViews::showInViews(model.get());
        }
    }
    gaPropManager* props = gaPropManager::instance();
    // An empty record or a missing prop manager leaves the link with only its drop model, and
    // every prop step below then returns early.
    const gaPropConfig* config = props && !record.empty() ? props->findPropConfig(record.c_str()) : nullptr;
    if (!config) return;
    // Parked behind the start, 30 units along minus its second row.
    elMatrix43 parked;
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) parked = environment->startTransform;
    // The second row is normalised so the parking distance is in world units; a zero-length row
    // falls back to +Z. For example, row (0,0,2) becomes (0,0,1) and the position moves 30 units
    // along -Z.
    elVec3 back = parked.row[1];
    const float length = back.length();
    back = length > 0.0f ? back * (1.0f / length) : elVec3(0.0f, 0.0f, 1.0f);
    parked.row[3] = parked.row[3] - back * kParkingDistance;
    char name[32];
    // The pool index keeps the names apart: index 7 gives "ProxMine7".
    std::snprintf(name, sizeof name, "ProxMine%d", int(index));
    prop = new gaPropBase(kMineBodyKind, name, config, parked, false, false);
    // A refused prop is deleted here and prop stays null, so later calls skip every prop step.
    if (!props->registerProp(prop)) {
        delete prop;
        prop = nullptr;
        return;
    }
    // Starts in the same hidden, parked state that reset() puts a pooled mine in.
    rest();
}

gaLevelMineLink::~gaLevelMineLink() {
    if (model) gaLevelViews::hideFromViews(model.get());
}

void gaLevelMineLink::showFalling(bool shown, const elMatrix43& at) {
    if (!model) return;
    model->transform = at;
    model->markDirty();
    gaLevelViews::setShown(model.get(), shown);
}

bool gaLevelMineLink::probeGround(const elVec3& from, const elVec3& to, elVec3& hit) {
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return false;
    std::vector<elPhysRayHit> hits;
    // A failed ray test and an empty hit list both mean no ground; otherwise the first entry of
    // the list is used.
    if (!world->rayTestAll(from, to, hits, kProbeMask, nullptr) || hits.empty()) return false;
    hit = hits.front().point;
    return true;
}

void gaLevelMineLink::land(const elMatrix43& at) {
    if (model) gaLevelViews::setShown(model.get(), false);
    if (!prop) return;
    prop->resetTransform(at);
    prop->park(false);
    prop->changeCullingCount(0, true);
    prop->decalShown = 1;
    prop->playDropEffects();
    prop->playMineSound1();
    prop->startMineLoop();
}

// A null prop never counts as exploding; otherwise either explosion value being positive is
// enough.
bool gaLevelMineLink::exploding() { return prop && (prop->explosionFrame > 0.0f || prop->explosionLength > 0.0f); }

void gaLevelMineLink::goneOff() {
    if (!prop) return;
    prop->playMineSound3();
    prop->stopMineLoop();
}

void gaLevelMineLink::rest() {
    if (model) gaLevelViews::setShown(model.get(), false);
    if (!prop) return;
    prop->changeCullingCount(0, false);
    // Parked until it lands again: out of the physics world (the pool's mines
    // wait on one spot, where their bodies would overlap) and out of play.
    prop->park(true);
}
