/*
 * Implements the pickup trigger, the lookup from type text to kind, the reset of the hook table
 * and the per-level token naming. The constructor picks a model by kind, sizes boost pads to their
 * model's collision box and sets up the universal pickup's decal and sound; reset then restores
 * every per-race value. onEnter acts only for local cars: boost pads boost at once, the invisible
 * pad boosts only a car moving along its forward axis, the aligner records the car for alignStep,
 * and the universal pickup scores once and starts fading. update runs alignStep every step and
 * universalStep for the universal kind, while onExit ends an alignment when air resistance is on.
 */
#include "game/trigger/kinds/pickups.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "game/base/steptime.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerrace.h"

// Both hooks that this file calls are tested for null first, so once the table is cleared those
// calls do nothing.
void gaTriggerPickupServices::clear() {
    countPlaced = countCollected = nullptr;
    hotSeat = nullptr;
    addLevelToken = nullptr;
    registerToken = nullptr;
    isLocked = nullptr;
    hasTokenProp = nullptr;
    makeToken = nullptr;
    applyBoost = nullptr;
}

// The comparison runs on a lower-cased copy, and the index in kNames is the gaPickupKind value:
// "BoostAligner" becomes "boostaligner" and returns 6, kPickupBoostAligner. Null or unknown text
// returns -1.
int32_t gaPickupKindOfType(const char* type) {
    if (!type) return -1;
    std::string t(type);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kNames[] = {"boost",      "tokensmallpts", "tokenmediumpts", "tokenlargepts",
                                         "tokensecret", "boostsmall",    "boostaligner",   "boostinvisible",
                                         "universalpickup"};
    // The bound 9 is the number of entries in kNames, so the two must change together.
    for (int32_t i = 0; i < 9; ++i)
        if (t == kNames[i]) return i;
    return -1;
}

// A null event name counts as no prefix. The counter restarts so that the level's first token gets
// number 1.
void gaPickupTokenNames::beginLevel(const char* eventName) {
    prefix = eventName ? eventName : "";
    counter = 0;
}

void gaPickupTokenNames::endLevel() {
    prefix.clear();
    counter = 0;
}

// The counter rises before the name is built, so with prefix "e5" the names run token_e5_1,
// token_e5_2 and so on. Names of 64 or more characters return false, but their number is still
// used up.
bool gaPickupTokenNames::next(std::string& out) {
    ++counter;
    out = "token_" + prefix + "_" + std::to_string(counter);
    return out.size() < 64;
}

namespace {

// Fails when there is no race or carBody fails; every caller then skips the car.
bool carPose(int32_t car, elMatrix43& t, elVec3& velocity) {
    gaTriggerRace* r = race();
    elVec3 offset, size;
    return r && r->carBody(car, t, offset, size, velocity);
}

// A rotation facing a direction with up (0, 1, 0), at a position.
elMatrix43 facing(const elVec3& direction, const elVec3& at) {
    // Builds a level basis: z is the direction, x = up × z and y = z × x. A direction straight up
    // gives a zero cross product, which the (1, 0, 0) fallback for x covers.
    elMatrix43 m;
    const elVec3 z = normalisedOr(direction, elVec3(0, 0, 1));
    elVec3 x = elVec3::cross(elVec3(0, 1, 0), z);
    x = normalisedOr(x, elVec3(1, 0, 0));
    m.row[0] = x;
    m.row[1] = elVec3::cross(z, x);
    m.row[2] = z;
    m.row[3] = at;
    return m;
}

}  // namespace

gaTriggerPickup::gaTriggerPickup(const elMatrix43& t, int32_t shape, int32_t kind_, const char* name_)
    : gaTriggerBase(shape, name_, t), pickupKind(kind_) {
    flags |= gaTriggerFlags::kCullable | gaTriggerFlags::kFollowsNeighbours;
    gaTriggerRace* r = race();
    if (kind_ == kPickupBoost) model = "misc/boost_hotspot/boost_hotspot";
    if (kind_ == kPickupBoostSmall) model = "misc/boost_hotspot_SM/boost_hotspot_SM";
    if (kind_ == kPickupUniversal) model = "misc/UniversalPickup/UniversalPickup";
    // Only the two plain boost kinds are resized. The extent of the node file's collision box
    // becomes the axis scale, so a box from (-1, 0, -2) to (1, 0.5, 2) scales the axes 2 × 0.5 ×
    // 4. A flat, inverted or non-finite box keeps the placed transform.
    if ((kind_ == kPickupBoost || kind_ == kPickupBoostSmall) && r) {
        // The pad fits the collision box of its model's node file.
        elVec3 a, b;
        if (r->modelNodeBox((model + "_node").c_str(), "collision_cube", a, b)) {
            const elVec3 d = b - a;
            if (d.x > 0.0f && d.y > 0.0f && d.z > 0.0f && std::isfinite(d.x + d.y + d.z)) {
                elMatrix43 m = t;
                m.setAxisScale(d.x, d.y, d.z);
                setTransform(m);
            }
        }
    }
    // z.x is clamped before asin so that rounding cannot produce NaN; a forward axis of (1, 0, 0)
    // gives a decal angle of -π/2.
    if (kind_ == kPickupUniversal) {
        if (r) r->countUniversalPickupPlaced();
        hasDecal = true;
        collectSound = "univPickup";
        if (r) r->loadSound(collectSound.c_str());
        const elVec3 z = normalisedOr(t.row[2], elVec3(0, 0, 1));
        decalAngle = -std::asin(std::clamp(z.x, -1.0f, 1.0f));
    }
    // reset reads model and hasDecal, so it must run after they are set above.
    reset();
}

gaTriggerPickup::~gaTriggerPickup() = default;

void gaTriggerPickup::releaseAligned() {
    gaTriggerRace* r = race();
    if (alignCar >= 0 && r) {
        r->setRayExcluded(alignCar, false);
        r->setControlsOn(alignCar, true);
    }
}

void gaTriggerPickup::reset() {
    // A car still being aligned is handed back: rays see it and it drives again.
    releaseAligned();
    gaTriggerBase::reset();
    visualShown = !model.empty();
    visualAlpha = 255;
    if (hasDecal) {
        decalSize = 2.0f;
        decalShown = true;
        decalAlpha = 1.0f;
    }
    // Cleared only after releaseAligned has used alignCar.
    alignState = 0;
    alignCar = -1;
    universalState = 0;
}

// Live means some view's link count is above zero and the trigger is enabled. Only the universal
// pickup hides with it; other kinds that have a model stay shown. Both arguments are ignored.
void gaTriggerPickup::onLinkChanged(int32_t, bool) {
    bool live = false;
    for (uint16_t c : linkCount) live = live || c > 0;
    live = live && isEnabled();
    if (pickupKind == kPickupUniversal)
        visualShown = live;
    else if (!model.empty())
        visualShown = true;
}

void gaTriggerPickup::applyBoost(int32_t car) {
    gaTriggerRace* r = race();
    if (!r || !r->isLocal(car)) return;
    if (gaTriggerPickupServices::applyBoost) gaTriggerPickupServices::applyBoost(car);
}

// The car is past the centre when the direction from the pad to the car points along the pad's
// forward axis; with forward (0, 0, 1), a car 3 units further along z gives a positive dot
// product.
bool gaTriggerPickup::pastCentre(const elVec3& carPosition) const {
    const elVec3 z = normalisedOr(transform.row[2], elVec3(0, 0, 1));
    return elVec3::dot(z, normalisedOr(carPosition - position(), elVec3(0, 0, 1))) > 0.0f;
}

void gaTriggerPickup::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    if (!r || !r->isLocal(car)) return;  // ghosts change and count nothing
    // Counted for every kind on every local entry, before the kind is considered.
    if (gaTriggerPickupServices::countCollected) gaTriggerPickupServices::countCollected(pickupKind);
    switch (pickupKind) {
        case kPickupBoost:
        case kPickupBoostSmall:
            applyBoost(car);
            r->playPooledSound(128, 1.0f);
            break;
        case kPickupBoostAligner:
            // An alignState of 0 (after reset) or -1 (after a finished run) means idle; a car
            // entering while another is being aligned is ignored.
            if (alignState <= 0) {
                alignState = 1;
                alignCar = car;
            }
            break;
        case kPickupBoostInvisible: {
            elMatrix43 t;
            elVec3 v;
            // A car crossing the invisible pad against its forward axis gets no boost.
            if (carPose(car, t, v) &&
                elVec3::dot(normalisedOr(v, elVec3(0, 0, 1)), transform.row[2]) > 0.0f)
                applyBoost(car);
            break;
        }
        case kPickupUniversal:
            r->playSoundAt(collectSound.c_str(), position());
            // The sound plays on every entry, but universalState lets the score and the pickup
            // count happen only once per race.
            if (universalState == 0) {
                universalState = 1;
                r->scoreMessage(kMessage, 1.0f, car);
                r->addUniversalPickup(car);
            }
            break;
        default: break;
    }
    // While any car is recorded for aligning and air resistance is on, every local entry switches
    // that car's controls off; onExit switches them back on.
    if (alignCar >= 0 && r->airResistance()) r->setControlsOn(alignCar, false);
}

void gaTriggerPickup::onExit(int32_t) {
    gaTriggerRace* r = race();
    // Only in air-resistance mode does leaving end the alignment: controls come back, rays see the
    // car again, its spin is zeroed and its steering is held.
    if (alignCar < 0 || !r || !r->airResistance()) return;
    alignState = 0;
    r->setControlsOn(alignCar, true);
    r->setRayExcluded(alignCar, false);
    r->zeroSpin(alignCar);
    r->holdSteering(alignCar);
}

// alignState runs 1 (entered) to 2 (steered toward the centre) to 3 (boosted, timing out). A slow
// car goes from 1 to 4, where it waits to pass the centre; -1 is idle after a run.
void gaTriggerPickup::alignStep() {
    gaTriggerRace* r = race();
    if (alignCar < 0 || !r) return;
    elMatrix43 t;
    elVec3 v;
    if (!carPose(alignCar, t, v)) return;
    const float speed = v.length();
    auto idle = [this]() {
        alignState = -1;
        alignCar = -1;
    };
    switch (alignState) {
        case 1:
            if (!r->isInContact(alignCar)) {
                idle();  // airborne: nothing
            } else if (speed < kAlignSpeed) {
                alignState = 4;
            } else if (pastCentre(t.row[3])) {
                idle();
            } else {
                r->setRayExcluded(alignCar, true);
                // The target takes the car's own height, so the new heading stays level while the
                // speed is kept.
                const elVec3 target(position().x, t.row[3].y, position().z);
                const elMatrix43 turned = facing(target - t.row[3], t.row[3]);
                r->setCarMotion(alignCar, turned, turned.row[2] * speed, true);
                r->setControlsOn(alignCar, false);
                alignState = 2;
            }
            break;
        case 2:
            // Waits for the centre crossing, then faces the car along the pad's forward axis at
            // the same speed before boosting.
            if (!pastCentre(t.row[3])) break;
            {
                const elMatrix43 turned = facing(transform.row[2], t.row[3]);
                r->setCarMotion(alignCar, turned, turned.row[2] * speed, r->airResistance());
            }
            // A countdown of 0.3 s, used by state 3 only when air resistance is off.
            alignTimer = 0.3f;
            alignState = 3;
            applyBoost(alignCar);
            r->playPooledSound(128, 1.0f);
            break;
        case 3: {
            const int32_t car = alignCar;
            if (r->airResistance()) break;  // released by onExit
            // The timer runs on scaled step time; when it expires, rays see the car again and the
            // pad goes idle. Controls are switched on at every step of this state.
            alignTimer -= stepTimeScaled;
            if (alignTimer <= 0.0f) {
                r->setRayExcluded(car, false);
                idle();
            }
            r->setControlsOn(car, true);
            break;
        }
        case 4: {
            const int32_t car = alignCar;
            if (pastCentre(t.row[3])) {
                applyBoost(car);
                idle();
                r->playPooledSound(128, 1.0f);
            }
            r->setControlsOn(car, true);
            break;
        }
        default: break;
    }
}

void gaTriggerPickup::universalStep() {
    gaTriggerRace* r = race();
    // Holds the smallest squared distance to a local car; it stays at 1e8 with no race or no local
    // car, so the decal does not spin.
    float nearest = 1e8f;
    for (int32_t c = 0; r && c < r->playerCount(); ++c) {
        elMatrix43 t;
        elVec3 v;
        if (!r->isLocal(c) || !carPose(c, t, v)) continue;
        const elVec3 d = t.row[3] - position();
        nearest = std::min(nearest, elVec3::dot(d, d));
    }
    const float dt = stepTimeScaled;
    // 650 is a squared distance, so the spin runs within about 25.5 units. sharedSpin advances 5
    // rad/s for each near pickup and wraps at 2π; each pickup takes the value from before its own
    // advance.
    if (hasDecal && nearest <= 650.0f) {
        decalAngle = sharedSpin;
        sharedSpin += 5.0f * dt;
        if (sharedSpin >= 6.2831855f) sharedSpin -= 6.2831855f;
    }
    // After collection the decal grows 20 per second up to 7 (from 2 that takes 0.25 s) and fades
    // 2.5 per second (0.4 s). The pickup is then hidden, disabled and put in state 2; an alpha of
    // 0.5 maps to a visualAlpha of 127.
    if (universalState == 1) {
        decalSize = std::min(7.0f, decalSize + 20.0f * dt);
        decalAlpha -= 2.5f * dt;
        if (decalAlpha <= 0.0f) {
            visualShown = false;
            flags &= static_cast<uint8_t>(~gaTriggerFlags::kEnabled);
            universalState = 2;
            decalAlpha = 0.0f;
        }
        visualAlpha = static_cast<uint8_t>(std::clamp(decalAlpha, 0.0f, 1.0f) * 255.0f);
    }
}

void gaTriggerPickup::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    // Runs for every kind; it returns at once when no car is recorded.
    alignStep();
    if (pickupKind == kPickupUniversal) universalStep();
}
