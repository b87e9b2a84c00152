/*
 * Three stand-alone slalom gates, each a sphere trigger with a gaGateLook visual: a random gate
 * that shows and hides itself on timers drawn from the race's random word, a skid-pan gate that
 * scores only a drifting local car, and a speed gate that scores on the first entry. Shared
 * helpers pick the models by driver colour, load both models and the two sounds, and create the
 * visual hidden. The random and skid-pan gates fade through their fader value, which
 * gaGateFadeNodes writes into every node's opacity on each draw. Each gate is set passed on a
 * scored entry and cleared again by reset.
 */
#include "game/trigger/gates/slalomgates.h"

#include <cstring>

#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "game/base/steptime.h"
#include "game/level/levelservices.h"
#include "game/trigger/triggerrace.h"

namespace {

// Set by every reset so the gate is enabled now and at the next start; the skid-pan gate clears
// both once it has faded out.
constexpr uint8_t kGateBothEnabled = gaTriggerFlags::kEnabled | gaTriggerFlags::kEnabledAtStart;

// Draws from the race's random word, held by reference, so gate timers share the race's sequence;
// without a race a function-local static word is used instead.
float gateRange(float lo, float hi) {
    gaTriggerRace* race = gaTriggerRace::instance();
    static uint32_t spare = 1;
    uint32_t& word = race ? race->randomWord() : spare;
    return elRandom::nextRange(word, lo, hi);
}

// Common set-up: models by colour, hidden, sounds loaded.
void setUpLook(gaGateLook& look, std::string& active, std::string& inactive) {
    // Colour 0 is used when no race exists; the look starts hidden, showing the active model.
    gaTriggerRace* race = gaTriggerRace::instance();
    slalomModels(race ? race->driverColour() : 0, active, inactive);
    look.shown = false;
    look.model = active;
    if (race) {
        race->loadSound("UI/BE/Challenge/Challenge_Complete");
        race->loadSound("UI/MenuNav/TimerLow");
    }
}

// The visual of the active model, hidden and left out of per-object culling;
// both models loaded at once.
void makeVisual(gaGateLook& look, const std::string& inactive, elVisual3dNodeCallback* nodes) {
    // Both models are loaded before the visual is created; the visual is then taken out of
    // per-object culling.
    if (elGraphicsDevice* device = gaLevelServices::graphics()) {
        device->loadModel(elModelResource(look.model.c_str()), false);
        device->loadModel(elModelResource(inactive.c_str()), false);
    }
    look.createVisual(nodes);
    if (look.visual) look.visual->flags &= static_cast<uint8_t>(~elVisual3d::kFlagCull);
}

// Upright and unrotated at the entity's position, with the entity's axis lengths.
elMatrix43 uprightMatrix(const elMatrix43& t) {
    // Only the translation row is copied, so any rotation is dropped: an entity rotated 90° with
    // axis lengths 2, 1, 3 gives an axis-aligned matrix scaled 2, 1, 3.
    elMatrix43 m;
    m.row[3] = t.row[3];
    const elVec3 l = t.getAxisLengths();
    m.setAxisScale(l.x, l.y, l.z);
    return m;
}

// Moves by one scaled step time per call and stops on the target, so a full 0 to 1 fade takes one
// second of scaled time; from 0.9 with a 0.016 step the value becomes 0.916.
void moveFader(float& value, float target) {
    const float dt = stepTimeScaled;
    if (value < target)
        value = value + dt >= target ? target : value + dt;
    else if (value > target)
        value = value - dt <= target ? target : value - dt;
}

}  // namespace

uint8_t faderByte(float value) {
    const float v = value * 255.0f;
    // The negated test also sends NaN to 0; 0.5 gives 127.5, truncated to 127.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

void gaGateFadeNodes::updateNodes(int32_t, elMatrix43*, uint8_t* opacity, uint32_t count) {
    if (!opacity || count == 0) return;
    // One byte for every node; the matrices are left as they are.
    std::memset(opacity, faderByte(m_value), count);
}

gaTriggerSlalomRand::gaTriggerSlalomRand(const char* name_, const elMatrix43& t, float showMin, float showMax,
                                         float hideMin, float hideMax)
    : gaTriggerBase(kTriggerSphere, name_, t),
      showTimeMin(showMin),
      showTimeMax(showMax),
      hideTimeMin(hideMin),
      hideTimeMax(hideMax) {
    setUpLook(look, activeModel, inactiveModel);
    look.matrix = uprightMatrix(t);
    makeVisual(look, inactiveModel, &faderNodes);
}

void gaTriggerSlalomRand::reset() {
    targetFade = 0.0f;
    shown = false;
    phaseTimer = gateRange(hideTimeMin, hideTimeMax);
    flags |= kGateBothEnabled;
    // Kept as is: the first hidden phase lasts 0.5 to 10 s whatever the
    // properties say; the draw above only moves the shared generator on.
    phaseTimer = 0.5f + 9.5f * gateRange(0.0f, 1.0f);
    // The gate starts fully transparent and hidden, waiting out its first hidden phase.
    fader = 0.0f;
    passed = false;
}

void gaTriggerSlalomRand::setShown(bool on) {
    shown = on;
    if (on) {
        targetFade = 1.0f;
        // Each phase change starts the next timer from the range of the new phase.
        phaseTimer = gateRange(showTimeMin, showTimeMax);
    } else {
        targetFade = 0.0f;
        phaseTimer = gateRange(hideTimeMin, hideTimeMax);
    }
}

void gaTriggerSlalomRand::update() {
    if (phaseTimer > 0.0f) {
        phaseTimer -= stepTimeScaled;
        // On expiry setShown starts the opposite phase's timer, so the gate cycles for as long as
        // updates run.
        if (phaseTimer <= 0.0f) setShown(!shown);
    }
    if (fader != targetFade) {
        moveFader(fader, targetFade);
        // Clearing passed only once fully faded lets the gate score again after it next appears.
        if (fader <= 0.0f) passed = false;
    }
}

void gaTriggerSlalomRand::onEnter(int32_t car, const elVec3&) {
    // A hidden gate ignores the car once passed or faded to 0.1 or below; a hidden, unpassed gate
    // still fading out above 0.1, say at 0.3, still counts.
    if (!shown && (passed || fader <= 0.1f)) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    bool valid = true;
    // Only outside event type 1, with driver colour 1 and a local car, does the entry need a
    // drift; every other entry is valid. The gate hides and restarts its hide timer whether or not
    // the entry scored.
    if (race && race->eventType() != 1 && race->driverColour() == 1 && race->isLocal(car))
        valid = race->isDrifting(car);
    targetFade = 0.0f;
    passed = true;
    shown = false;
    phaseTimer = gateRange(hideTimeMin, hideTimeMax);
    if (valid && race) {
        race->scoreMessage(60, 0.0f, car);
        playChallengeSound("UI/BE/Challenge/Challenge_Complete");
    }
}

gaTriggerSlalomSkidPan::gaTriggerSlalomSkidPan(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerSphere, name_, t) {
    setUpLook(look, activeModel, inactiveModel);
    look.matrix = uprightMatrix(t);
    makeVisual(look, inactiveModel, &faderNodes);
}

void gaTriggerSlalomSkidPan::reset() {
    flags |= kGateBothEnabled;
    // The skid-pan gate starts fully shown.
    targetFade = 1.0f;
    fader = 1.0f;
    passed = false;
}

void gaTriggerSlalomSkidPan::update() {
    if (fader == targetFade) return;
    moveFader(fader, targetFade);
    // Once fully faded the gate disables itself and takes no more entries until reset restores the
    // flags.
    if (fader <= 0.0f) flags &= ~kGateBothEnabled;
}

void gaTriggerSlalomSkidPan::onEnter(int32_t car, const elVec3&) {
    if (passed) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    // A car that is not local, or not drifting, hears the low-timer sound and leaves the gate
    // armed for another try.
    if (race && race->isLocal(car) && race->isDrifting(car)) {
        race->scoreMessage(60, 0.0f, car);
        playChallengeSound("UI/BE/Challenge/Challenge_Complete");
        targetFade = 0.0f;
        passed = true;
        return;
    }
    playChallengeSound("UI/MenuNav/TimerLow");
}

gaTriggerSlalomSpeed::gaTriggerSlalomSpeed(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerSphere, name_, t) {
    setUpLook(look, activeModel, inactiveModel);
    // The trigger itself is moved onto the ground as well; the look keeps the grounded matrix
    // orthonormalised, then either fits its nodes to the active model (colour 0) or gets the axis
    // scale back.
    const elMatrix43 ground = placeOnGround(t);
    setTransform(ground);
    look.matrix = ground;
    look.matrix.orthonormalise();
    gaTriggerRace* race = gaTriggerRace::instance();
    if ((race ? race->driverColour() : 0) == 0) {
        nodes.fitToModel(ground, activeModel);
    } else {
        const elVec3 l = ground.getAxisLengths();
        look.matrix.setAxisScale(l.x, l.y, l.z);
    }
    // The node callback is attached only when the node set reports itself present.
    makeVisual(look, inactiveModel, nodes.present ? &nodeCallback : nullptr);
}

void gaTriggerSlalomSpeed::reset() {
    flags |= kGateBothEnabled;
    passed = false;
}

void gaTriggerSlalomSpeed::onEnter(int32_t car, const elVec3&) {
    if (passed) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    if (race) {
        // In event type 3 the time reward is added as a bonus and message 62 scores the reward
        // negated: a reward of 3 gives -3 points. A value outside about ±2.1e9 scores 0 so the int
        // conversion cannot overflow.
        if (race->eventType() == 3) {
            const float r = race->timeReward();
            if (r != 0.0f) race->addTimeBonus(r);
            if (race->messageAllowed(62)) {
                if (race->messagePriority(62) >= 2)
                    race->extendCombo(car, 62);
                else if (race->hasStats(car) && !race->comboHeld(car))
                    race->touchCombo();
                const float points = -r;
                race->addMessageScore(car, 62, (points > -2.1e9f && points < 2.1e9f) ? static_cast<int32_t>(points) : 0,
                                      0, 1);
            }
        } else {
            race->scoreMessage(60, 0.0f, car);
        }
    }
    // Set even without a race, so the gate counts once per reset.
    passed = true;
    playChallengeSound("UI/BE/Challenge/Challenge_Complete");
}
