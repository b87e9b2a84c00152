/*
 * Owns the registered triggers and runs the per-step car tests. Triggers sit on the general list,
 * on the always-tested list, or inside the culling volumes that onScenesLoaded and later
 * addTrigger link cullable ones into; universal triggers are also always tested. Each update
 * refreshes one box per car, maps views to players, then tests the always-tested list and the
 * general list. A per-trigger frame stamp makes a trigger listed twice run once per step. Volume
 * enter and exit keep a per-view count and a pending volume, so links move between neighbouring
 * volumes without a gap.
 */
#include "game/trigger/triggermanager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "game/trigger/bulletobjectupdater.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/gates/gate.h"
#include "game/trigger/triggerrace.h"

namespace {

// Removes the first match only; addAlwaysTested and addUniversal never list a trigger twice.
void eraseOne(std::vector<gaTriggerBase*>& list, gaTriggerBase* t) {
    auto it = std::find(list.begin(), list.end(), t);
    if (it != list.end()) list.erase(it);
}

// The position is tested as a point (radius 0), and every volume holding it links t, so one
// trigger may belong to several volumes.
bool linkIntoVolumes(gaTriggerManager& m, gaTriggerBase* t) {
    bool linked = false;
    for (gaTriggerCullingVolume* v : m.cullingVolumes) {
        if (v->containsPoint(t->position(), 0.0f)) {
            v->linkTrigger(t);
            linked = true;
        }
    }
    return linked;
}

}  // namespace

// The constructor also sets s_instance when none exists, so a manager built directly becomes the
// instance too.
gaTriggerManager* gaTriggerManager::create() {
    if (!s_instance) s_instance = new gaTriggerManager();
    return s_instance;
}

void gaTriggerManager::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

gaTriggerManager::gaTriggerManager() {
    general.reserve(1024);
    universal.reserve(32);
    cullingVolumes.reserve(64);
    alwaysTested.reserve(64);
    clearViews(-1);
    if (!s_instance) s_instance = this;
    if (gaEntityManager* entities = gaEntityManager::instance()) entities->addListener(this);
}

gaTriggerManager::~gaTriggerManager() {
    if (gaEntityManager* entities = gaEntityManager::instance()) entities->removeListener(this);
    // Volumes first: they delete the members they alone hold. Then every other
    // trigger once, wherever it is listed.
    std::unordered_set<gaTriggerBase*> done;
    for (gaTriggerCullingVolume* v : cullingVolumes) {
        if (done.insert(v).second) delete v;
    }
    for (auto* list : {&general, &universal}) {
        for (gaTriggerBase* t : *list) {
            if (done.insert(t).second) delete t;
        }
    }
    if (s_instance == this) s_instance = nullptr;
}

void gaTriggerManager::clearViews(int32_t player) {
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) {
        viewPlayer[v] = player;
        viewVolumeCount[v] = 0;
        viewPendingVolume[v] = nullptr;
    }
}

// Once culling is active, a cullable trigger that some volume takes leaves general again. A
// trigger no volume takes stays on general, linked for all views.
void gaTriggerManager::addTrigger(gaTriggerBase* t) {
    if (!t) return;
    general.push_back(t);
    if (t->flags & gaTriggerFlags::kReplay) replay.push_back(t);
    if (!cullingActive || !(t->flags & gaTriggerFlags::kCullable)) return;
    if (linkIntoVolumes(*this, t)) {
        // Held by its volumes from now on, as the load-time linking does, so
        // it is neither tested twice nor deleted twice.
        general.pop_back();
        return;
    }
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) t->setLinked(v, true);
}

void gaTriggerManager::addAlwaysTested(gaTriggerBase* t) {
    if (!t) return;
    if (std::find(alwaysTested.begin(), alwaysTested.end(), t) != alwaysTested.end()) return;
    t->flags |= gaTriggerFlags::kAlwaysTested;
    alwaysTested.push_back(t);
}

void gaTriggerManager::addUniversal(gaTriggerBase* t) {
    if (!t) return;
    addAlwaysTested(t);
    t->flags |= gaTriggerFlags::kAlwaysTested;
    if (std::find(universal.begin(), universal.end(), t) == universal.end()) universal.push_back(t);
}

void gaTriggerManager::addCullingVolume(gaTriggerCullingVolume* volume) {
    if (volume) cullingVolumes.push_back(volume);
}

// Linear search over [first, last) by exact name; a null name or no match gives last. Passing the
// result plus one as first finds the next trigger of that name.
std::vector<gaTriggerBase*>::const_iterator gaTriggerManager::findTriggerByName(
    std::vector<gaTriggerBase*>::const_iterator first, std::vector<gaTriggerBase*>::const_iterator last,
    const char* name) {
    if (!name) return last;
    for (; first != last; ++first) {
        if ((*first)->getName() == name) return first;
    }
    return last;
}

void gaTriggerManager::onScenesLoaded() {
    for (gaTriggerCullingVolume* v : cullingVolumes) v->resolveLinks();
    if (gaTriggerBulletObjectUpdaterFactory* f = gaTriggerBulletObjectUpdaterFactory::instance()) f->resolveTargets();

    std::vector<gaTriggerBase*> kept;
    kept.reserve(std::max<size_t>(general.capacity(), 1024));
    for (gaTriggerBase* t : general) {
        t->setEnabled(replayCamerasOn != 0);
        // Cullable triggers that a volume holds are dropped from general; the rest stay and are
        // linked for every view.
        if ((t->flags & gaTriggerFlags::kCullable) && linkIntoVolumes(*this, t)) continue;
        for (int32_t v = 0; v < kTriggerMaxViews; ++v) t->setLinked(v, true);
        kept.push_back(t);
    }
    // Volumes join general so they are tested like triggers. stable_sort by creationOrder keeps
    // equal orders in their current sequence.
    general.swap(kept);
    for (gaTriggerCullingVolume* v : cullingVolumes) {
        if (std::find(general.begin(), general.end(), v) == general.end()) general.push_back(v);
    }
    std::stable_sort(general.begin(), general.end(),
                     [](const gaTriggerBase* a, const gaTriggerBase* b) { return a->creationOrder < b->creationOrder; });
    for (gaTriggerBase* t : general) t->onLoaded();
    for (gaTriggerBase* t : universal) t->onLoaded();

    replay.clear();
    for (gaTriggerBase* t : general) {
        if (auto* v = dynamic_cast<gaTriggerCullingVolume*>(t)) v->addReplayMembers(replay);
        if (t->flags & gaTriggerFlags::kReplay) replay.push_back(t);
    }
    // From now on addTrigger links new cullable triggers into volumes itself.
    cullingActive = 1;
}

void gaTriggerManager::removeReplayTriggers() {
    // Members a volume holds may sit in several volumes: each is taken out of
    // every volume and deleted once.
    std::vector<gaTriggerBase*> doomed;
    for (gaTriggerCullingVolume* v : cullingVolumes) v->takeReplayMembers(doomed);
    std::vector<gaTriggerBase*> kept;
    kept.reserve(general.capacity());
    for (gaTriggerBase* t : general) {
        // Volumes stay on general even when flagged; every other flagged trigger is deleted.
        if ((t->flags & gaTriggerFlags::kReplay) && !dynamic_cast<gaTriggerCullingVolume*>(t))
            doomed.push_back(t);
        else
            kept.push_back(t);
    }
    general.swap(kept);
    std::unordered_set<gaTriggerBase*> done;
    for (gaTriggerBase* t : doomed) {
        if (!done.insert(t).second) continue;
        eraseOne(alwaysTested, t);
        eraseOne(universal, t);
        if (dragRaceEndLine == t) dragRaceEndLine = nullptr;
        delete t;
    }
    replay.clear();
}

void gaTriggerManager::refreshCars() {
    // The stamp moves first so testList can tell which triggers already ran this step.
    ++frameStamp;
    gaTriggerRace* race = gaTriggerRace::instance();
    const int32_t players = race ? race->playerCount() : 0;
    presentCarCount = std::clamp(players, 0, kTriggerMaxCars);
    for (int32_t i = 0; i < presentCarCount; ++i) {
        elMatrix43 t;
        elVec3 offset, size, velocity;
        carPresent[i] = race->carBody(i, t, offset, size, velocity);
        if (!carPresent[i]) continue;
        gaTriggerCarBox& box = carBoxes[i];
        box.transform = t;
        // The centre is moved along the car's own axes by the offset, lowered 0.1 on local Y; an
        // offset of (0, 0.5, 0) moves it 0.4 along row[1].
        box.transform.row[3] += t.row[0] * offset.x + t.row[1] * (offset.y - 0.1f) + t.row[2] * offset.z;
        // The inverse is rebuilt lazily in testCar, only for cars that come near a trigger.
        carInverseReady[i] = false;
        box.halfExtents = size * 0.5f;
        box.radius = box.halfExtents.length();
        box.velocity = velocity;
    }
    // Slots past the race's cars are marked absent even if an earlier step filled them.
    for (int32_t i = presentCarCount; i < kTriggerMaxCars; ++i) carPresent[i] = false;
    for (int32_t i = 0; i < kTriggerMaxCars; ++i) {
        const elVec3& at = carBoxes[i].transform.row[3];
        carX[i] = at.x;
        carY[i] = at.y;
        carZ[i] = at.z;
        // NaN never compares as near, as in testCar.
        carReach[i] = carPresent[i] ? carBoxes[i].radius : std::numeric_limits<float>::quiet_NaN();
    }
}

void gaTriggerManager::refreshViewPlayers() {
    gaTriggerRace* race = gaTriggerRace::instance();
    const int32_t views = race ? std::clamp(race->viewCount(), 0, kTriggerMaxViews) : 0;
    for (int32_t v = 0; v < views; ++v) {
        int32_t j = -1;
        for (int32_t p = 0; p < presentCarCount; ++p) {
            if (race->cameraView(p) == v) {
                j = p;
                break;
            }
        }
        // Each view gets the first car whose camera shows it, or -1. Only a changed mapping makes
        // the volumes forget the old player and clears the count and the pending volume.
        if (j == viewPlayer[v]) continue;
        const int32_t previous = viewPlayer[v];
        for (gaTriggerCullingVolume* vol : cullingVolumes) vol->forgetView(v, previous);
        viewPlayer[v] = j;
        viewVolumeCount[v] = 0;
        viewPendingVolume[v] = nullptr;
    }
}

void gaTriggerManager::testCar(gaTriggerBase* t, int32_t car, const gaTriggerCarBox& box) {
    const float d2 = elVec3::distanceSquared(t->position(), box.transform.row[3]);
    const float reach = t->boundingRadius + box.radius;
    bool near = d2 < reach * reach;
    // The distance is reported squared against the summed radii: radii 3 and 1 at distance 2 give
    // 4 - 16 = -12, and a negative value means the bounding spheres overlap.
    if (t->extraFlags & gaTriggerBase::kExtraCarDistance) t->onCarDistance(car, d2 - reach * reach);
    const uint32_t bit = 1u << car;
    // Far away and not inside: nothing to call.
    if (!near && !(t->insideMask & bit)) return;
    elVec3 point(0, 0, 0);
    if (near) {
        // The manager's own boxes get their inverse on first use in a frame.
        if (car >= 0 && car < kTriggerMaxCars && &box == &carBoxes[car] && !carInverseReady[car]) {
            carBoxes[car].inverse = carBoxes[car].transform;
            carBoxes[car].inverse.invert();
            carInverseReady[car] = true;
        }
        // The shape test can turn a near car into a miss, which runs onExit if the car was inside.
        near = t->testCarBox(car, box, point);
    }
    if (near) {
        if (t->insideMask & bit) {
            t->whileInside(car, point);
        } else {
            // The bit is set after onEnter, so isInside is still false for this car inside
            // onEnter; onExit likewise runs after the bit clears.
            t->onEnter(car, point);
            t->insideMask |= bit;
        }
    } else if (t->insideMask & bit) {
        t->insideMask &= ~bit;
        t->onExit(car);
    }
}

void gaTriggerManager::testList(const std::vector<gaTriggerBase*>& list, bool force) {
    // Index loop: a trigger's handlers may append to other lists, never to this one.
    for (size_t i = 0; i < list.size(); ++i) {
        gaTriggerBase* t = list[i];
        // The 16-bit stamp is set even for disabled triggers, so a trigger on both lists is
        // handled once per step.
        if (t->testStamp == static_cast<int16_t>(frameStamp)) continue;
        t->testStamp = static_cast<int16_t>(frameStamp);
        if (!(t->flags & gaTriggerFlags::kEnabled)) continue;
        if (!force && (t->flags & gaTriggerFlags::kAlwaysTested)) continue;
        // A trigger no car is inside, near or told its distance to has
        // nothing to hear from the cars this frame.
        bool anyNear = t->insideMask != 0 || (t->extraFlags & gaTriggerBase::kExtraCarDistance);
        if (!anyNear) {
            const elVec3& p = t->position();
            const float r = t->boundingRadius;
            // Every slot is tested: the slots of absent cars hold a NaN reach,
            // which is never near, and a fixed count lets the loop run whole
            // in vector registers.
            for (int32_t c = 0; c < kTriggerMaxCars; ++c) {
                const float dx = p.x - carX[c], dy = p.y - carY[c], dz = p.z - carZ[c];
                const float reach = r + carReach[c];
                anyNear |= dx * dx + dy * dy + dz * dz < reach * reach;
            }
        }
        if (anyNear) {
            for (int32_t c = 0; c < presentCarCount; ++c) {
                if (carPresent[c]) testCar(t, c, carBoxes[c]);
            }
        }
        // update runs for every enabled trigger, whether or not a car came near.
        t->update();
    }
}

void gaTriggerManager::update() {
    refreshCars();
    refreshViewPlayers();
    // The always-tested list runs first with force, so the general pass can skip its members by
    // their flag.
    testList(alwaysTested, true);
    testList(general, false);
    if (debugDrawReplay) {
        for (gaTriggerBase* t : replay) t->debugDraw();
    }
    // Triggers that dropped the always-tested flag during the step leave the list here.
    alwaysTested.erase(std::remove_if(alwaysTested.begin(), alwaysTested.end(),
                                      [](const gaTriggerBase* t) { return !(t->flags & gaTriggerFlags::kAlwaysTested); }),
                       alwaysTested.end());
}

void gaTriggerManager::resetForRace() {
    for (gaTriggerCullingVolume* v : cullingVolumes) v->endActivations();
    if (cullingActive && propCullingPass) propCullingPass();
    std::vector<gaTriggerBase*> always;
    // The old always-tested list is swapped out, so the manager's list starts empty and holds only
    // triggers added again.
    always.swap(alwaysTested);
    for (gaTriggerBase* t : always) {
        t->reset();
        t->applyStartEnabled();
    }
    for (gaTriggerBase* t : general) {
        t->reset();
        t->applyStartEnabled();
    }
    // Views are mapped to player 0 first, so refreshViewPlayers makes the volumes forget player 0
    // on every view whose real player differs.
    clearViews(0);
    refreshCars();
    refreshViewPlayers();
    // testCar does not touch the stamp, so volumes listed on general are tested again in the next
    // pass, where a car already inside gets whileInside instead of onEnter.
    for (gaTriggerCullingVolume* v : cullingVolumes) {
        for (int32_t c = 0; c < presentCarCount; ++c) {
            if (carPresent[c]) testCar(v, c, carBoxes[c]);
        }
    }
    testList(alwaysTested, true);
    testList(general, false);
}

void gaTriggerManager::notifyCarRespawn(int32_t car, const elMatrix43& carTransform) {
    if (car < 0 || car >= kTriggerMaxCars) return;
    // Only general triggers hear of the respawn; members held only inside volumes are not told.
    for (size_t i = 0; i < general.size(); ++i) general[i]->onCarRespawn(car, carTransform);
    if (gaGateManager* gates = gaGateManager::instance()) gates->resetAllGates();
}

void gaTriggerManager::enterCullingVolume(gaTriggerCullingVolume* volume, int32_t v) {
    if (v < 0 || v >= kTriggerMaxViews) return;
    ++viewVolumeCount[v];
    gaTriggerCullingVolume* pending = viewPendingVolume[v];
    // Leaving A (count 1 to 0, A pending) and then entering B links B and its neighbours and
    // unlinks A. Re-entering A changes no links.
    if (pending != volume) {
        volume->setLinked(v, true);
        volume->notifyNeighbours(v, true);
        if (pending) {
            pending->setLinked(v, false);
            pending->notifyNeighbours(v, false);
        }
    }
    viewPendingVolume[v] = nullptr;
}

void gaTriggerManager::exitCullingVolume(gaTriggerCullingVolume* volume, int32_t v) {
    if (v < 0 || v >= kTriggerMaxViews) return;
    const int32_t before = viewVolumeCount[v];
    // Never below 0: a view forgotten while its car was inside has a count of 0.
    viewVolumeCount[v] = before > 0 ? before - 1 : 0;
    // Leaving the last volume only marks it pending, so its links stay until the next enter
    // decides. Any other exit unlinks the volume at once.
    if (before == 1) {
        viewPendingVolume[v] = volume;
        return;
    }
    volume->setLinked(v, false);
    volume->notifyNeighbours(v, false);
}

bool gaTriggerManager::linkPropToCullingVolume(gaPropBase* prop) {
    const gaCullingPropOps& ops = gaTriggerCullingVolume::propOps;
    if (!prop || !ops.installed()) return false;
    const elVec3 at = ops.position(prop);
    // Unlike triggers, a prop joins only the first volume in list order that contains its
    // position.
    for (gaTriggerCullingVolume* v : cullingVolumes) {
        if (!v->containsPoint(at, 0.0f)) continue;
        v->linkProp(prop);
        return true;
    }
    return false;
}

void gaTriggerManager::unlinkPropFromCullingVolumes(gaPropBase* prop) {
    // Every volume is asked to drop the prop, since no record here says which volume holds it.
    for (gaTriggerCullingVolume* v : cullingVolumes) v->unlinkProp(prop);
}
