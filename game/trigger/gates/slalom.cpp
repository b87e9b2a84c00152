/*
 * Runs slalom courses. Each gaTriggerSlalom is a gate placed on the ground with an active and an
 * inactive model, and it registers with the single gaSlalomManager. sortGates orders the gates by
 * track distance from the race start and numbers them. setCurrentGate enables and shows a window
 * of up to three gates, the first one in its active model. onGatePassed scores a valid current
 * gate, marks skipped gates missed and moves the window on. updateCourse also misses the current
 * gate once the first local car's race distance passes it. Fades are stepped through the fadingIn
 * and fadingOut lists, then applied by look.sync.
 */
#include "game/trigger/gates/slalom.h"

#include <algorithm>
#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/level/levelservices.h"
#include "game/trigger/triggerrace.h"

namespace {

constexpr uint8_t kBothEnabled = gaTriggerFlags::kEnabled | gaTriggerFlags::kEnabledAtStart;

// Gives -1 when there is no race or no local car.
int32_t firstLocalLap(const gaTriggerRace* race) {
    const int32_t local = race ? race->firstLocalCar() : -1;
    return local >= 0 ? race->currentLap(local) : -1;
}

}  // namespace

// Alpha moves by the unscaled step × 1020 per frame; a step of 1/60 gives 17. A step that is not
// positive, or is NaN, gives 0, and the 1e6 cap keeps the float-to-integer cast defined.
uint8_t slalomFadeStep() {
    const float s = stepTimeUnscaled * 255.0f * 4.0f;
    if (!(s > 0.0f)) return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(s > 1e6f ? 1e6f : s));
}

gaTriggerSlalom::gaTriggerSlalom(const char* name_, const elMatrix43& t, int32_t shape, int32_t index)
    : gaTriggerBase(shape, name_, t), gateIndex(index) {
    // The trigger uses the grounded matrix. The visual gets an orthonormal copy, and the axis
    // scale is put back only when the model has no nodes.
    const elMatrix43 ground = placeOnGround(t);
    setTransform(ground);
    elMatrix43 visualMatrix = ground;
    visualMatrix.orthonormalise();
    gaTriggerRace* race = gaTriggerRace::instance();
    const int32_t colour = race ? race->driverColour() : 0;
    slalomModels(colour, activeModel, inactiveModel);
    if (colour == 0) nodes.fitToModel(ground, activeModel);
    look.shown = false;
    look.model = inactiveModel;
    look.matrix = visualMatrix;
    if (!nodes.present) {
        const elVec3 l = ground.getAxisLengths();
        look.matrix.setAxisScale(l.x, l.y, l.z);
    }
    if (race) {
        race->loadSound("UI/BE/Challenge/Challenge_Complete");
        race->loadSound("UI/MenuNav/TimerLow");
    }
    // Both looks load at once: the current gate swaps between them.
    if (elGraphicsDevice* device = gaLevelServices::graphics()) {
        device->loadModel(elModelResource(activeModel.c_str()), false);
        device->loadModel(elModelResource(inactiveModel.c_str()), false);
    }
    look.createVisual(nodes.present ? &nodeCallback : nullptr);
    if (look.visual) look.visual->flags &= static_cast<uint8_t>(~elVisual3d::kFlagCull);
    // A gate built before the manager exists is never added to the course.
    if (gaSlalomManager* m = gaSlalomManager::instance()) m->addGate(this);
}

gaTriggerSlalom::~gaTriggerSlalom() {
    look.releaseVisual();
    // removeGate also drops the gate from both fade lists, so no fade touches a destroyed gate.
    if (gaSlalomManager* m = gaSlalomManager::instance()) m->removeGate(this);
}

void gaTriggerSlalom::reset() {
    // This restores the distance sortGates stored, which undoes the path lengths added on each
    // lap, and leaves the gate hidden and disabled.
    trackDistance = startDistance;
    passed = false;
    shown = false;
    look.shown = false;
    look.model = inactiveModel;
    flags &= ~kBothEnabled;
    look.sync();
}

void gaTriggerSlalom::onLinkChanged(int32_t, bool live) {
    look.shown = !passed && shown && live;
    look.sync();
}

void gaTriggerSlalom::onEnter(int32_t car, const elVec3&) {
    if (passed) return;
    gaSlalomManager* m = gaSlalomManager::instance();
    if (!m) return;
    bool valid = true;
    gaTriggerRace* race = gaTriggerRace::instance();
    // In drift-only courses a local car counts only while drifting; other cars always count.
    if (m->driftOnly && race && race->isLocal(car)) valid = race->isDrifting(car);
    m->onGatePassed(gateIndex, valid);
}

gaSlalomManager* gaSlalomManager::create() {
    if (!s_instance) s_instance = new gaSlalomManager();
    return s_instance;
}

void gaSlalomManager::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

gaSlalomManager::gaSlalomManager() {
    gates.reserve(96);
    gaTriggerRace* race = gaTriggerRace::instance();
    driftOnly = race && race->eventType() == 2;
    // Without a race, the lap count is taken as 1, so wrapping is on.
    wrapGates = (race ? race->lapCount() : 1u) < 100u;
    // A manager built directly also becomes the instance if none exists; the destructor clears it
    // only when it is that instance.
    if (!s_instance) s_instance = this;
}

gaSlalomManager::~gaSlalomManager() {
    if (s_instance == this) s_instance = nullptr;
}

void gaSlalomManager::addGate(gaTriggerSlalom* gate) {
    if (gate) gates.push_back(gate);
}

void gaSlalomManager::removeGate(gaTriggerSlalom* gate) {
    gates.erase(std::remove(gates.begin(), gates.end(), gate), gates.end());
    fadingIn.erase(std::remove(fadingIn.begin(), fadingIn.end(), gate), fadingIn.end());
    fadingOut.erase(std::remove(fadingOut.begin(), fadingOut.end(), gate), fadingOut.end());
}

void gaSlalomManager::sortGates() {
    gaTriggerRace* race = gaTriggerRace::instance();
    const float length = race ? race->pathLength() : 0.0f;
    for (gaTriggerSlalom* g : gates) {
        float d = 0.0f;
        // The distance is measured from the race start and wrapped into the lap. With a start at
        // 900 and a length of 1000, a gate at 100 gives -800 + 1000 = 200. A failed lookup leaves
        // 0.
        if (race && race->trackDistance(g->position(), d)) {
            d -= race->startDistance();
            if (d < 0.0f) d += length;
        }
        g->startDistance = g->trackDistance = d;
    }
    // The stable sort keeps gates at equal distance in the order they were added. The renumbering
    // then makes each gateIndex match the gate's slot.
    std::stable_sort(gates.begin(), gates.end(),
                     [](const gaTriggerSlalom* a, const gaTriggerSlalom* b) { return a->trackDistance < b->trackDistance; });
    for (size_t i = 0; i < gates.size(); ++i) gates[i]->gateIndex = static_cast<int32_t>(i);
    setCurrentGate(0, false);
}

void gaSlalomManager::setCurrentGate(uint32_t index, bool wrap) {
    currentGate = index;
    const uint32_t count = static_cast<uint32_t>(gates.size());
    gaTriggerRace* race = gaTriggerRace::instance();
    // When wrapping, the index is reduced modulo the count and the gates show at once at full
    // alpha. With 5 gates, index 4 shows gates 4, 0 and 1.
    if (wrap && count > 0) {
        if (index >= count) {
            currentGate %= count;
            index %= count;
        }
        // At most as many shown gates as there are gates, each once.
        const uint32_t shownCount = std::min<uint32_t>(3, count);
        for (uint32_t k = 0; k < shownCount; ++k) {
            gaTriggerSlalom* g = gates[(index + k) % count];
            g->passed = false;
            g->look.model = k == 0 ? g->activeModel : g->inactiveModel;
            g->shown = true;
            g->look.shown = true;
            g->look.alpha = 255;
            g->flags |= kBothEnabled;
        }
        finished = false;
        return;
    }
    // Without wrapping, the window stops at the last gate. In a live race the gates fade in;
    // otherwise they show at once. The course is finished once currentGate reaches the count.
    for (uint32_t k = 0; k < 3; ++k) {
        const uint64_t pos = static_cast<uint64_t>(index) + k;
        if (pos >= count) break;
        gaTriggerSlalom* g = gates[pos];
        g->passed = false;
        g->look.model = k == 0 ? g->activeModel : g->inactiveModel;
        if (race && race->isLive()) {
            startFadeIn(g);
            g->shown = true;
        } else {
            g->shown = true;
            g->look.shown = true;
            g->look.alpha = 255;
        }
        g->flags |= kBothEnabled;
    }
    finished = currentGate >= count;
}

namespace {
// The end-to-end runs read which gates of the course a race passed and missed.
void traceSlalomGate(uint32_t index, const char* outcome) {
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: slalom gate %u %s\n", index, outcome);
}
}  // namespace

bool gaSlalomManager::wrapNow() const {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!wrapGates || !race) return false;
    // Wrapping happens on every lap but the last: with 3 laps, laps 0 and 1 wrap. With no local
    // car, the lap -1 gives 0.
    return static_cast<int64_t>(firstLocalLap(race)) + 1 < static_cast<int64_t>(race->lapCount());
}

// Each missed gate moves one lap further along, so the distance test in updateCourse next checks
// it on the following lap. It is also faded out and disabled.
void gaSlalomManager::missGatesUpTo(uint32_t last) {
    gaTriggerRace* race = gaTriggerRace::instance();
    const float length = race ? race->pathLength() : 0.0f;
    for (uint32_t i = currentGate; i <= last && i < gates.size(); ++i) {
        gaTriggerSlalom* g = gates[i];
        g->trackDistance += length;
        g->look.model = g->inactiveModel;
        startFadeOut(g);
        g->flags &= ~kBothEnabled;
        traceSlalomGate(i, "missed");
    }
}

void gaSlalomManager::onGatePassed(int32_t gateIndex, bool valid) {
    // An index outside the course is ignored.
    if (gateIndex < 0 || static_cast<size_t>(gateIndex) >= gates.size()) return;
    gaTriggerSlalom* g = gates[gateIndex];
    g->passed = true;
    startFadeOut(g);
    g->flags &= ~kBothEnabled;
    gaTriggerRace* race = gaTriggerRace::instance();
    const float length = race ? race->pathLength() : 0.0f;
    // Entering any gate other than the current one counts the gates from the current one up to and
    // including the entered gate as missed, with no score.
    if (static_cast<uint32_t>(gateIndex) != currentGate) {
        missGatesUpTo(static_cast<uint32_t>(gateIndex));
    } else if (valid) {
        traceSlalomGate(currentGate, "passed");
        scoreGate();
        g->trackDistance += length;
    } else {
        // An invalid pass, such as a local car not drifting in a drift-only course, only plays the
        // low-timer sound.
        playChallengeSound("UI/MenuNav/TimerLow");
        g->trackDistance += length;
    }
    // The window moves to the gate after the one entered.
    setCurrentGate(static_cast<uint32_t>(gateIndex) + 1, wrapNow());
}

void gaSlalomManager::scoreGate() {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return;
    const int32_t player = race->firstLocalCar();
    if (player < 0) return;
    if (race->eventType() == 3) {
        // A nonzero time reward is added as a bonus. The message score is the negated reward
        // truncated to an integer, so -2.5 gives 2; outside ±2.1e9 it is 0, which keeps the cast
        // defined.
        const float r = race->timeReward();
        if (r != 0.0f) race->addTimeBonus(r);
        if (race->messageAllowed(62)) {
            if (race->messagePriority(62) >= 2)
                race->extendCombo(player, 62);
            else if (race->hasStats(player) && !race->comboHeld(player))
                race->touchCombo();
            const float points = -r;
            const int32_t whole = (points > -2.1e9f && points < 2.1e9f) ? static_cast<int32_t>(points) : 0;
            race->addMessageScore(player, 62, whole, 0, 1);
        }
    } else {
        race->scoreMessage(60, 0.0f, player);
    }
    playChallengeSound("UI/BE/Challenge/Challenge_Complete");
}

void gaSlalomManager::startFadeIn(gaTriggerSlalom* g) {
    // A gate that is already shown does not restart from alpha 0; the find keeps each gate in the
    // list once.
    if (g->look.shown) return;
    g->look.shown = true;
    g->look.alpha = 0;
    if (std::find(fadingIn.begin(), fadingIn.end(), g) == fadingIn.end()) fadingIn.push_back(g);
}

void gaSlalomManager::startFadeOut(gaTriggerSlalom* g) {
    if (!g->look.shown) return;
    // A shown gate at alpha 0 would leave the list at once, so it fades from full instead.
    if (g->look.alpha == 0) g->look.alpha = 255;
    if (std::find(fadingOut.begin(), fadingOut.end(), g) == fadingOut.end()) fadingOut.push_back(g);
}

void gaSlalomManager::update() {
    // The course is updated before syncing, so the visuals pick up this frame's alpha and model.
    updateCourse();
    for (gaTriggerSlalom* g : gates) g->look.sync();
}

void gaSlalomManager::updateCourse() {
    const uint8_t s = slalomFadeStep();
    fadingIn.erase(std::remove_if(fadingIn.begin(), fadingIn.end(),
                                  [s](gaTriggerSlalom* g) {
                                      // A fade in progress stays in the list. With alpha 240 and a
                                      // step of 17, the gap of 15 is not above 17, so alpha
                                      // becomes 255 and the gate leaves the list.
                                      if (255 - g->look.alpha > s) {
                                          g->look.alpha += s;
                                          return false;
                                      }
                                      g->look.alpha = 255;
                                      return true;
                                  }),
                   fadingIn.end());
    fadingOut.erase(std::remove_if(fadingOut.begin(), fadingOut.end(),
                                   [s](gaTriggerSlalom* g) {
                                       if (g->look.alpha > s) {
                                           g->look.alpha -= s;
                                           return false;
                                       }
                                       // A finished fade-out also hides the look.
                                       g->look.shown = false;
                                       g->look.alpha = 0;
                                       return true;
                                   }),
                    fadingOut.end());
    // A finished course, or one with no gates, has no current gate to test.
    if (currentGate >= gates.size()) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    const int32_t local = race ? race->firstLocalCar() : -1;
    if (local < 0) return;
    float distance = 0.0f;
    if (!race->raceDistance(local, distance)) return;
    // Once the local car's distance passes the current gate's distance, the gate is missed and the
    // window moves on. Because missing adds a path length, the gate comes up again on the next
    // lap.
    if (gates[currentGate]->trackDistance < distance && race->currentLap(local) >= 0) {
        missGatesUpTo(currentGate);
        setCurrentGate(currentGate + 1, wrapNow());
    }
}
