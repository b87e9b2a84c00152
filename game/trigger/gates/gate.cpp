/*
 * Drives chained box gates. The manager collects gates through addGate and turns each gate's link
 * ids into pointers once scenes load. It also keeps one shared count of local cars inside gates.
 * Entering a gate marks its linked gates active and raises that count; leaving disables the gate
 * and lowers it. The manager's update must run every step: it adds scaled step time only while a
 * gate has been entered and no local car is inside any gate.
 */
#include "game/trigger/gates/gate.h"

#include <algorithm>

#include "engine/visual/drawprim.h"
#include "game/base/steptime.h"
#include "game/trigger/triggerrace.h"

gaTriggerGate::gaTriggerGate(const char* name_, const elMatrix43& t) : gaTriggerBase(kTriggerBox, name_, t) {
    linkIds.reserve(6);
    linkedGates.reserve(6);
    flags &= ~gaTriggerFlags::kCullable;
    // The qualified call runs the base reset and then copies startActive into active. Members are
    // initialised before this body runs, so startActive is still false here and every new gate
    // starts inactive.
    gaTriggerGate::reset();
}

gaTriggerGate::~gaTriggerGate() {
    if (gaGateManager* m = gaGateManager::instance()) m->removeGate(this);
}

void gaTriggerGate::update() {
    elDrawPrim* d = elDrawPrim::instance();
    if (!d || !d->enabled) return;
    if (active)
        d->setColour(0, 1, 0, 1);
    else
        d->setColour(1, 0, 0, 1);
    elMatrix43 box = transform;
    // Each axis row is multiplied by the full extent, twice the half extent. For example, a half
    // extent x of 1.5 multiplies row 0 by 3.
    box.row[0] *= 2.0f * halfExtents.x;
    box.row[1] *= 2.0f * halfExtents.y;
    box.row[2] *= 2.0f * halfExtents.z;
    d->addBox(box);
}

void gaTriggerGate::reset() {
    gaTriggerBase::reset();
    active = startActive;
}

void gaTriggerGate::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* race = gaTriggerRace::instance();
    // Non-local cars, and every car when there is no race object, neither open linked gates nor
    // count as inside.
    if (!race || !race->isLocal(car)) return;
    for (gaTriggerGate* g : linkedGates) g->active = true;
    if (gaGateManager* m = gaGateManager::instance()) {
        ++m->carsInside;
        m->gateEntered = true;
    }
}

void gaTriggerGate::onExit(int32_t car) {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race || !race->isLocal(car)) return;
    flags &= ~gaTriggerFlags::kEnabled;
    active = false;
    if (gaGateManager* m = gaGateManager::instance()) --m->carsInside;
}

// Rebuilds linkedGates from linkIds by a linear search of the given list. The first gate carrying
// an id wins, so a duplicated gateId links only the earlier gate. A link id listed twice adds the
// same gate twice.
void gaTriggerGate::resolveLinks(const std::vector<gaTriggerGate*>& gates) {
    linkedGates.clear();
    for (int32_t id : linkIds) {
        // An id no gate carries is dropped: there is nothing to open.
        for (gaTriggerGate* g : gates) {
            if (g->gateId == id) {
                linkedGates.push_back(g);
                break;
            }
        }
    }
}

gaGateManager* gaGateManager::create() {
    // Returns the existing instance when one is set. The constructor also registers itself, so a
    // manager built with plain new becomes the instance when none exists.
    if (!s_instance) s_instance = new gaGateManager();
    return s_instance;
}

void gaGateManager::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

gaGateManager::gaGateManager() {
    gates.reserve(128);
    if (!s_instance) s_instance = this;
    if (gaEntityManager* entities = gaEntityManager::instance()) entities->addListener(this);
}

gaGateManager::~gaGateManager() {
    if (gaEntityManager* entities = gaEntityManager::instance()) entities->removeListener(this);
    // The instance pointer is cleared only when it points here, so deleting a second manager
    // leaves the registered one in place.
    if (s_instance == this) s_instance = nullptr;
}

void gaGateManager::onScenesLoaded() {
    for (gaTriggerGate* g : gates) g->resolveLinks(gates);
}

void gaGateManager::addGate(gaTriggerGate* gate) {
    if (gate) gates.push_back(gate);
}

void gaGateManager::removeGate(gaTriggerGate* gate) {
    // Erase-remove drops every copy of the pointer. Every remaining gate then drops its links to
    // it, so no linkedGates entry points at the freed gate.
    gates.erase(std::remove(gates.begin(), gates.end(), gate), gates.end());
    for (gaTriggerGate* g : gates)
        g->linkedGates.erase(std::remove(g->linkedGates.begin(), g->linkedGates.end(), gate), g->linkedGates.end());
}

void gaGateManager::update() {
    // The timer runs only after a local car has entered some gate and while no local car is inside
    // any gate. Any other state holds it at zero.
    if (!gateEntered || carsInside != 0) {
        outsideTime = 0.0f;
        return;
    }
    outsideTime += stepTimeScaled;
    // The test is strictly greater than 3.0. With scaled steps of 0.5 s the sum is 3.0 after six
    // steps and 3.5 after seven, so the reset fires on the seventh.
    if (outsideTime > 3.0f) {
        outsideTime = 0.0f;
        if (gaTriggerRace* race = gaTriggerRace::instance()) {
            const int32_t local = race->firstLocalCar();
            // requestReset is skipped when there is no local car, but the gates are reset either
            // way.
            if (local >= 0) race->requestReset(local, true);
        }
        resetAllGates();
    }
}

void gaGateManager::resetAllGates() {
    outsideTime = 0.0f;
    carsInside = 0;
    gateEntered = false;
    for (gaTriggerGate* g : gates) g->reset();
}
