/*
 * Runs the elimination gate, a rectangle plate whose model lights follow the local player's rank
 * and whose entries knock out the last racing car or end the race. The node record binds model
 * nodes by name through the node callback. On each draw it edits their matrices and visibility
 * from widthScale, openOffset and the light state. update calls updateLights, which steps the
 * blink timers that green() and red() read, then syncs the look. onEnter decides eliminations from
 * the ranking, the local pass flag and the lap count, and reset clears the light, lap and pass
 * state.
 */
#include "game/trigger/gates/gateelimination.h"

#include <strings.h>

#include "game/base/steptime.h"
#include "game/trigger/triggerrace.h"

const char* const gaGateEliminationNodes::kNodeNames[kSlotCount] = {
    "scanLineMain", "greenmain",     "redmain",        "noentry",         "main_right",
    "main_left",    "RedLight_Left", "RedLight_Right", "GreenLight_Left", "GreenLight_Right"};

void gaGateEliminationNodes::bindNodes(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        for (int s = 0; s < kSlotCount; ++s) {
            // Each name fills at most one slot: the first free one it equals, ignoring case. A
            // later node whose name is already bound is ignored.
            if (node[s] == -1 && strcasecmp(names[i].c_str(), kNodeNames[s]) == 0) {
                node[s] = static_cast<int32_t>(i);
                break;
            }
        }
    }
}

void gaGateEliminationNodes::updateNodes(elMatrix43* m, uint8_t* visible, int32_t count) const {
    // A slot is used only when it is bound and lies within this draw's node count. A missing node,
    // or a node array that is too short, skips just that slot.
    auto valid = [&](int s) { return node[s] != -1 && node[s] < count; };
    const uint8_t g = green() ? 255 : 0;
    const uint8_t r = red() ? 255 : 0;
    // Scaling row 0 stretches the node along the gate's width. widthScale stays 1 unless the
    // constructor found the plate wider than the model.
    if (valid(kScanLine)) m[node[kScanLine]].row[0] *= widthScale;
    if (valid(kGreenMain)) {
        visible[node[kGreenMain]] = g;
        m[node[kGreenMain]].row[0] *= widthScale;
    }
    if (valid(kRedMain)) {
        visible[node[kRedMain]] = r;
        m[node[kRedMain]].row[0] *= widthScale;
    }
    if (valid(kNoEntry)) visible[node[kNoEntry]] = r;
    // The main halves move by openOffset in opposite directions. The right-hand light nodes move
    // by minus the offset and the left-hand ones by plus, the reverse of the signs used for the
    // main halves.
    if (valid(kMainLeft)) m[node[kMainLeft]].row[3] -= openOffset;
    if (valid(kMainRight)) m[node[kMainRight]].row[3] += openOffset;
    if (valid(kGreenRight)) {
        m[node[kGreenRight]].row[3] -= openOffset;
        visible[node[kGreenRight]] = g;
    }
    if (valid(kRedRight)) {
        m[node[kRedRight]].row[3] -= openOffset;
        visible[node[kRedRight]] = r;
    }
    if (valid(kGreenLeft)) {
        m[node[kGreenLeft]].row[3] += openOffset;
        visible[node[kGreenLeft]] = g;
    }
    if (valid(kRedLeft)) {
        m[node[kRedLeft]].row[3] += openOffset;
        visible[node[kRedLeft]] = r;
    }
}

gaTriggerGateElimination::gaTriggerGateElimination(const char* name_, const elMatrix43& t, const char* model,
                                                   FinishStyle style, float modelWidth)
    : gaTriggerBase(kTriggerRectangle, name_, t), finishStyle(style) {
    // A null or empty model name falls back to the default gate model.
    look.model = (model && *model) ? model : "misc/eliminationgate/gate";
    look.matrix = t;
    // The third row is negated before orthonormalising, so the visual faces against the trigger's
    // third axis.
    look.matrix.row[2] = -look.matrix.row[2];
    look.matrix.orthonormalise();
    look.shown = false;
    const float gateWidth = t.row[0].length();
    // For a plate 12 wide and a model 8 wide, widthScale is 1.5 and openOffset is 2 along the
    // normalised side axis. A plate no wider than the model instead reshapes the trigger to the
    // model's width on the orthonormal matrix, and widthScale stays 1.
    if (modelWidth > 0.0f && gateWidth > modelWidth) {
        nodes.widthScale = gateWidth / modelWidth;
        nodes.openOffset = look.matrix.row[0].normalised() * ((gateWidth - modelWidth) * 0.5f);
    } else if (modelWidth > 0.0f) {
        elMatrix43 plate = look.matrix;
        plate.row[0] = plate.row[0].normalised() * modelWidth;
        setupShape(plate);
    }
    // A model without a measurable "GreenMain" node keeps its size and the
    // plate stays as placed: nothing divides by a zero width.
    look.createVisual(&nodeCallback);
    // Loads the sound that onEnter plays on each counted pass.
    if (gaTriggerRace* race = gaTriggerRace::instance()) race->loadSound("UI/MenuNav/Tally_Blit");
}

gaTriggerGateElimination::~gaTriggerGateElimination() { look.releaseVisual(); }

void gaTriggerGateElimination::reset() {
    nodes.lightsOn = false;
    nodes.blinkOnTime = nodes.blinkOffTime = 0.0f;
    nodes.blinksLeft = 0;
    lastLap = -1;
    localPassed = false;
    fired = false;
}

void gaTriggerGateElimination::onLinkChanged(int32_t view, bool live) {
    // Views outside 0..31 have no bit in the 32-bit mask and are ignored.
    if (view < 0 || view >= 32) return;
    if (live)
        liveMask |= 1u << view;
    else
        liveMask &= ~(1u << view);
    // The model is shown while at least one view is live. With views 0 and 2 live the mask is 5;
    // dropping view 0 leaves 4, so the model stays shown.
    look.shown = liveMask != 0;
    look.sync();
}

namespace {

int32_t racingCount(const gaTriggerRace* race) {
    int32_t n = 0;
    // Counts the players whose isRacing test holds.
    for (int32_t c = 0; c < race->playerCount(); ++c) n += race->isRacing(c) ? 1 : 0;
    return n;
}

}  // namespace

void gaTriggerGateElimination::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    updateLights();
    look.sync();
}

void gaTriggerGateElimination::updateLights() {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return;
    const int32_t racing = racingCount(race);
    const int32_t local = race->firstLocalCar();
    const int32_t localRank = local >= 0 ? race->rank(local) : -1;
    // The lights turn on when more than one car is racing and the local rank is at least the last
    // racing index. With 4 racing, ranks 3 and above light the gate.
    if (racing > 1 && local >= 0 && localRank >= racing - 1) {
        if (!nodes.lightsOn) {
            nodes.lightsOn = true;
            // Turning on shows dark for 0.0625 s, green for 0.0625 s, dark again, then red once
            // blinksLeft reaches 0. green() is true only during the off phase, and red() only
            // after the blinks end.
            nodes.blinksLeft = 2;
            nodes.blinkOnTime = 0.0625f;
            nodes.blinkOffTime = 0.0f;
        }
    } else if (nodes.lightsOn) {
        nodes.lightsOn = false;
        nodes.blinkOnTime = nodes.blinkOffTime = 0.0f;
        nodes.blinksLeft = 0;
    }
    // With no blinks left the timers stop, and the light stays red until the rank condition fails.
    if (nodes.blinksLeft <= 0) return;
    const float dt = stepTimeScaled;
    if (nodes.blinkOnTime > 0.0f) {
        nodes.blinkOnTime -= dt;
        if (nodes.blinkOnTime <= 0.0f) {
            nodes.blinkOnTime = 0.0f;
            --nodes.blinksLeft;
            // After the first on phase blinksLeft is 1, so an off phase follows. After the second
            // it is 0 and no off phase is set.
            nodes.blinkOffTime = nodes.blinksLeft > 0 ? 0.0625f : 0.0f;
        }
    } else if (nodes.blinkOffTime > 0.0f) {
        nodes.blinkOffTime -= dt;
        if (nodes.blinkOffTime <= 0.0f) {
            nodes.blinkOffTime = 0.0f;
            nodes.blinkOnTime = 0.0625f;
        }
    }
}

void gaTriggerGateElimination::finish() {
    // fired stops the finish style from running twice; only reset clears it.
    if (fired) return;
    fired = true;
    runFinishStyle(static_cast<FinishStyle>(finishStyle));
}

void gaTriggerGateElimination::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return;
    const int32_t racing = racingCount(race);
    // A ranking shorter than the racing count has no last car.
    const int32_t last = racing > 0 ? race->rankedCar(racing - 1) : -1;
    const int32_t local = race->firstLocalCar();
    const bool isLocal = race->isLocal(car);
    // Records the last car's result as the current race clock, with the flag set to true, then
    // hides that car. It does nothing when there is no last car.
    auto eliminateLast = [&] {
        if (last < 0) return;
        race->setResult(last, race->raceClock(), true);
        race->setVisible(last, false);
    };
    bool candidate = false;
    // A local entry sets localPassed until the next reset. A non-local car is a candidate only
    // when it is the last-ranked racer.
    if (isLocal)
        localPassed = true;
    else if (last >= 0 && last == car)
        candidate = true;
    // Before any local pass, the last car driving through eliminates itself. With two or fewer
    // racing, the gate also runs the finish style and sets a 2.7 s end countdown.
    if (!localPassed && candidate) {
        eliminateLast();
        if (racing <= 2) {
            finish();
            race->setEndRaceCountdown(2.7f);
        }
    }
    // A non-local entry goes on only when the local player leads or the entering car is ranked
    // just ahead of it. For example, with local rank 2, only the car at rank 1 continues.
    if (!isLocal) {
        if (local < 0) return;
        const int32_t localRank = race->rank(local);
        const bool leading = localRank == 0;
        const bool justAhead = localRank > 0 && race->rankedCar(localRank - 1) == car;
        if (!leading && !justAhead) return;
    }
    // Outside the event named g3_event, a local pass counts once per completed lap; another pass
    // at the same lap count returns here.
    if (race->eventName() != "g3_event" && isLocal) {
        const int32_t laps = race->completedLaps(car);
        if (laps <= lastLap) return;
        lastLap = laps;
    }
    // With the lights on, the pass cuts the local throttle, records the local player's elimination
    // position once and starts a 3.0 s end countdown. Ghosts 0..3 get their elimination
    // multipliers and all later ghosts get 1.0.
    if (nodes.lightsOn) {
        if (local >= 0 && race->hasHud(local)) {
            race->disableThrottle(local);
            if (race->hasStats(local) && race->eliminationPosition(local) < 0)
                race->setEliminationPosition(local, race->rank(local));
            race->setEndRaceCountdown(3.0f);
        }
        for (int32_t j = 0; j < race->ghostCount(); ++j)
            race->setGhostMultiplier(j, j <= 3 ? race->eliminationMultiplier(j) : 1.0f);
    } else {
        // With the lights off, only a local pass eliminates the last car.
        if (!isLocal) return;
        eliminateLast();
        if (racing <= 2) {
            finish();
            race->setEndRaceCountdown(2.7f);
        }
    }
    // Every entry that reaches this point plays the pass sound at the profile's effects volume.
    race->playSound("UI/MenuNav/Tally_Blit", race->profileEffectsVolume(), 0.0f, 1.0f);
}
