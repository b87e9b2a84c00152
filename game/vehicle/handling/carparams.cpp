/*
 * Builds and fills one vehicle's handling record. setDefaults gives the fields starting values,
 * and buildKeyTable binds each key text to the address of its field in this record. loadFromScript
 * walks that table and writes script values through the pointers, then derive turns the mph,
 * degree and half-life inputs into the working fields. Key texts for surfaces and gears are
 * generated once into a static object, so the name pointers held in every table stay valid.
 * Copying rebuilds the table against the destination's own fields and copies bits entry by entry,
 * because a source table's pointers lead into the source record.
 */
#include "game/vehicle/handling/carparams.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/scripts/scriptref.h"

namespace {

// 1 mph is 0.44704 m/s, so 60 mph becomes 26.82 m/s.
constexpr float kMphToMs = 0.44704f;
// pi / 180, so 90 degrees becomes about 1.5708 radians.
constexpr float kDegToRad = 0.017453293f;

// Position s selects surfaceGrip[s], surfaceSlow[s], surfaceBump[s] and surfaceBog[s], so the
// order here fixes which array slot each key fills; the list holds exactly kSurfaceEntries (15)
// names.
constexpr const char* kSurfaceNames[gaCarParams::kSurfaceEntries] = {
    "Dirt", "DirtRoad", "Metal", "Snow", "SnowRoad", "Ice", "Wet", "Dust",
    "Sand", "SandRoad", "Gravel", "Mud", "Oil", "Hazard", "Boost"};

// Key texts made from the surface and gear names, built once and kept for
// the life of the program (the key table points at them).
struct GeneratedKeyNames {
    // Four texts per surface at s*4+0..3 in the order Grip, Slow, Bump, Bog; for example s = 1
    // fills slots 4 to 7 with "DirtRoadGrip", "DirtRoadSlow", "DirtRoadBump", "DirtRoadBog".
    std::array<std::string, gaCarParams::kSurfaceEntries * 4> surface;
    // Two texts per gear slot at g*2 (Time) and g*2+1 (TopSpeed); slot 0 uses the suffix "Rev", so
    // it gives "TimeRev"/"TopSpeedRev", and slot 3 gives "Time3"/"TopSpeed3".
    std::array<std::string, gaCarParams::kGearSlots * 2> gear;

    GeneratedKeyNames() {
        for (int s = 0; s < gaCarParams::kSurfaceEntries; ++s) {
            const std::string base = kSurfaceNames[s];
            surface[s * 4 + 0] = base + "Grip";
            surface[s * 4 + 1] = base + "Slow";
            surface[s * 4 + 2] = base + "Bump";
            // Kept as is: the bogging key of the SandRoad surface names Sand twice.
            surface[s * 4 + 3] = base == "SandRoad" ? "SandRoadSandBog" : base + "Bog";
        }
        for (int g = 0; g < gaCarParams::kGearSlots; ++g) {
            const std::string suffix = g == 0 ? "Rev" : std::to_string(g);
            gear[g * 2 + 0] = "Time" + suffix;
            gear[g * 2 + 1] = "TopSpeed" + suffix;
        }
    }
};

// A function-local static is constructed on the first call, once even when several threads arrive
// together, and lives until program exit; its strings are never changed afterwards, so the c_str()
// pointers stored in key tables remain valid.
const GeneratedKeyNames& generatedNames() {
    static const GeneratedKeyNames names;
    return names;
}

// Copies the 4 raw bytes of a float or int32_t field into an integer without aliasing the type;
// the key's kind says how those bits are to be read.
uint32_t bitsOf(const void* field) {
    uint32_t bits;
    std::memcpy(&bits, field, sizeof bits);
    return bits;
}

}  // namespace

// The key table stays empty until buildKeyTable or loadFromScript runs, so findKey on a fresh
// record returns null.
gaCarParams::gaCarParams() { setDefaults(); }

gaCarParams::gaCarParams(const gaCarParams& other) {
    setDefaults();
    *this = other;
}

// The self-assignment check matters because setDefaults below would otherwise wipe the source's
// values before they were copied.
gaCarParams& gaCarParams::operator=(const gaCarParams& other) {
    if (this == &other) return *this;
    // Only the name and the fields that have a key entry come from other; every other field comes
    // from setDefaults or derive, so configIndex is reset to 0 and deriveCount ends at 1.
    setDefaults();
    name = other.name;
    buildKeyTable();
    // If other never built its table (a default-constructed record), n is 0 and this record keeps
    // its defaults.
    const size_t n = other.keyTable.size() < keyTable.size() ? other.keyTable.size() : keyTable.size();
    for (size_t i = 0; i < n; ++i) {
        // Entries are matched by index, which holds because both tables come from the same
        // buildKeyTable order; 4 bytes is the size of both int32_t and float, so one copy serves
        // both kinds.
        std::memcpy(keyTable[i].field, other.keyTable[i].field, sizeof(uint32_t));
        // The recorded bits travel as other held them after its last load, not as re-read from the
        // field.
        keyTable[i].value = other.keyTable[i].value;
    }
    // The working fields are recomputed from the freshly copied configuration fields.
    derive();
    return *this;
}

// Resets every field except name and keyTable; derived fields start at zero and gearCount at 0
// until derive runs.
void gaCarParams::setDefaults() {
    riBoxWidth = 2.0f;
    riBoxHeight = 1.0f;
    riBoxLength = 4.0f;
    drawRIBox = 0;
    drawDrift = 0;
    steerOnset = 0.0f;
    steerAt20 = steerAt20Rad = 0.0f;
    steerDriftExtra = 0.0f;
    steerAt100 = steerAt100Rad = 0.0f;
    steerDriftExtraRad = 0.0f;
    steerSpeedSlope = 0.0f;
    forwardGrip = 12.5f;
    chassisGrip = 1000.0f;
    latGripF = latGripB = 350.0f;
    gripSlipCone = 0.0f;
    latGripDriftF = latGripDriftR = 350.0f;
    counterSteerAid = 1.2f;
    autoDriftAng = 0.0f;
    gripDonut = gripBrake = gripLiftOff = 350.0f;
    driftThreshold = 0.33f;
    rearDrive = 0.5f;
    suspStiffness = suspDamping = 0.0f;
    yawInertia = 1.0f;
    yawInertiaEbrak = 0.0f;
    centreOfMassY = 0.2f;
    fakeRollScaled = fakePitchScaled = 0.0f;
    wheelTravelPhys = 1.0f;
    ebrakeOnset = ebrakeRelease = 0.0f;
    selfRighting = 3.0f;
    enablePitchSRT = enableRollSRT = 1.0f;
    selfSteering = 15.0f;
    airSteer = airPitch = airRoll = 0.0f;
    airSteerTorque = airPitchTorque = airRollTorque = 0.0f;
    ebrakeSlow = brakeSlow = 0.0f;
    gravity = 0.0f;
    slopeClimb = 0.0f;
    groundSlowMs = 0.0f;
    groundSlowInc = 0.0f;
    magicGripSpeedFullMs = magicGripSpeedOffMs = 0.0f;
    skidSpeedup = 0.0f;
    rpmMin = rpmMax = 0;
    gearCount = 0;
    gearChangeGap = 0.0f;
    for (int g = 0; g < kGearSlots; ++g) {
        gearTopSpeedMs[g] = 0.0f;
        gearTime[g] = 0.0f;
        gearTopSpeedMph[g] = 0.0f;
    }
    wheelTravelTop = wheelTravelBot = 0.0f;
    health = 0.0f;
    mass = 0.0f;
    strength = 0.0f;
    driftAi = 0.0f;
    restitution = restitutionDamage = 0.0f;
    bodyFriction = 4.0f;
    latSmoothingRate = 0.0f;
    latEqualisation = 0.0f;
    boostPercent = 0.0f;
    explosionPercent = 1.0f;
    mobileDriftAng = 0.0f;
    autoSteerActive = autoSteerPassive = autoSteerPost = 0.0f;
    brakeForNodes = 0;
    nodeGrow = 0.0f;
    autoBrakeSpeedMs = 0.0f;
    autoBrakeMph = 999.0f;
    hopStrength = 0.0f;
    airCollisionSensitivity = collisionSensitivity = 0.0f;
    for (int s = 0; s < kSurfaceEntries; ++s) {
        surfaceGrip[s] = 1.0f;
        surfaceSlow[s] = surfaceBump[s] = surfaceBog[s] = 0.0f;
    }
    leanWeightPitchForward = leanWeightPitchBackward = leanWeightRollLeft = leanWeightRollRight = 0.0f;
    leanControlLeftYaw = leanControlRightYaw = 0.0f;
    leanControlPitMultiplier = leanControlRolMultiplier = 0.0f;
    leanWeightKickPitchForward = leanWeightKickPitchBackward = 0.0f;
    leanWeightKickRollLeft = leanWeightKickRollRight = 0.0f;
    noseTailStandHelpAmount = skiiHelpAmount = 0.0f;
    turnLeanBlendCenter = 0.5f;
    turnLeanBlendRange = 1.0f;
    showDriver = 0;
    deriveCount = 0;
    configIndex = 0;
    magicGripSpeedFull = magicGripSpeedOff = 0.0f;
    fakeRollFactor = fakePitchFactor = 0.0f;
    groundSlow = 0.0f;
    latSmoothing = 0.0f;
}

// Float binding, kind 1; value snapshots the field's current bits, so a freshly built table
// records the defaults. highLimit and flags keep their struct defaults, and the name pointer is
// stored, not copied, so the text must outlive the table.
void gaCarParams::addKey(const char* key, float& field, float low) {
    gaCarParamKey k;
    k.kind = 1;
    k.field = &field;
    k.value = bitsOf(&field);
    k.name = key;
    k.lowLimit = low;
    keyTable.push_back(k);
}

// The same binding for int32_t fields, kind 0; overload resolution on the field's type picks this
// one for keys such as DrawDrift, BrakeForNodes, RPMMin and ShowDriver.
void gaCarParams::addKey(const char* key, int32_t& field, float low) {
    gaCarParamKey k;
    k.kind = 0;
    k.field = &field;
    k.value = bitsOf(&field);
    k.name = key;
    k.lowLimit = low;
    keyTable.push_back(k);
}

// The order of the addKey calls is part of the contract: operator= pairs entries by index. The
// calls add 10 + 21 + 6 + 60 + 22 + 17 + 16 + 19 = 171 entries, which equals kKeyCount, so the
// reserve is exact and the vector never reallocates.
void gaCarParams::buildKeyTable() {
    const GeneratedKeyNames& names = generatedNames();
    // Clearing is needed because loadFromScript and operator= rebuild on every call; without it
    // the entries would pile up and repeat.
    keyTable.clear();
    keyTable.reserve(kKeyCount);
    // Steering and air control.
    addKey("SteerOnset", steerOnset);
    addKey("SteerAt20", steerAt20);
    addKey("SteerAt100", steerAt100);
    addKey("SteerDriftExtra", steerDriftExtra, -99.0f);
    addKey("AirSteer", airSteer);
    addKey("AirSteerTorque", airSteerTorque);
    addKey("AirPitch", airPitch);
    addKey("AirPitchTorque", airPitchTorque);
    addKey("AirRoll", airRoll);
    addKey("AirRollTorque", airRollTorque);
    // Grip and drift.
    addKey("ForwardGrip", forwardGrip);
    addKey("ChassisGrip", chassisGrip);
    addKey("LatGripF", latGripF);
    addKey("LatGripB", latGripB);
    addKey("LatGripDriftF", latGripDriftF);
    addKey("LatGripDriftR", latGripDriftR);
    addKey("CounterSteerAid", counterSteerAid);
    addKey("GripDonut", gripDonut);
    addKey("GripBrake", gripBrake);
    addKey("GripLiftOff", gripLiftOff);
    addKey("GripSlipCone", gripSlipCone);
    addKey("EbrakeOnset", ebrakeOnset);
    addKey("EbrakeRelease", ebrakeRelease);
    addKey("AutoDriftAng", autoDriftAng);
    addKey("RearDrive", rearDrive);
    addKey("SkidSpeedup", skidSpeedup, -5.0f);
    addKey("LatSmoothing", latSmoothing);
    addKey("LatEqualisation", latEqualisation);
    addKey("DrawDrift", drawDrift);
    addKey("DriftThreshold", driftThreshold, 0.1f);
    addKey("MobileDriftAng", mobileDriftAng, -1.0f);
    // Assist.
    addKey("AutoSteerActive", autoSteerActive);
    addKey("AutoSteerPassive", autoSteerPassive);
    addKey("AutoSteerPost", autoSteerPost);
    addKey("AutoBrakeMph", autoBrakeMph);
    addKey("BrakeForNodes", brakeForNodes);
    addKey("NodeGrow", nodeGrow, -5.0f);
    // Surfaces: Grip, Slow, Bump and Bog of each surface kind 1 to 15.
    for (int s = 0; s < kSurfaceEntries; ++s) {
        addKey(names.surface[s * 4 + 0].c_str(), surfaceGrip[s]);
        addKey(names.surface[s * 4 + 1].c_str(), surfaceSlow[s]);
        addKey(names.surface[s * 4 + 2].c_str(), surfaceBump[s]);
        addKey(names.surface[s * 4 + 3].c_str(), surfaceBog[s]);
    }
    // Body and suspension.
    addKey("Gravity", gravity, -999.0f);
    addKey("SuspStiffness", suspStiffness);
    addKey("SuspDamping", suspDamping);
    addKey("SelfRighting", selfRighting);
    addKey("EnablePitchSRT", enablePitchSRT);
    addKey("EnableRollSRT", enableRollSRT);
    addKey("SelfSteering", selfSteering);
    addKey("WheelTravelPhys", wheelTravelPhys, -9.0f);
    addKey("YawInertia", yawInertia, 0.01f);
    addKey("YawInertiaEbrak", yawInertiaEbrak);
    addKey("CentreOfMassY", centreOfMassY, -10.0f);
    // Key texts are matched exactly, including case and the spaces in this one, so the script must
    // spell them the same way.
    addKey("Draw RI Box", drawRIBox);
    addKey("RI_BoxWidth", riBoxWidth, 0.01f);
    addKey("RI_BoxHeight", riBoxHeight, 0.01f);
    addKey("RI_BoxLength", riBoxLength, 0.01f);
    addKey("BrakeSlow", brakeSlow, -99.0f);
    addKey("EbrakeSlow", ebrakeSlow, -99.0f);
    // GroundSlow, like the MagicGripSpeed keys below, is read in mph; derive converts it into
    // groundSlowMs.
    addKey("GroundSlow", groundSlow);
    addKey("GroundSlowInc", groundSlowInc, -9.0f);
    addKey("SlopeClimb", slopeClimb);
    addKey("MagicGripSpeedFull", magicGripSpeedFull);
    addKey("MagicGripSpeedOff", magicGripSpeedOff);
    // Gearbox.
    addKey("GearChangeGap", gearChangeGap);
    // The gear keys bind to gearTopSpeedMph, not gearTopSpeedMs; the m/s array is filled only by
    // derive.
    for (int g = 0; g < kGearSlots; ++g) {
        addKey(names.gear[g * 2 + 0].c_str(), gearTime[g]);
        addKey(names.gear[g * 2 + 1].c_str(), gearTopSpeedMph[g], g == 0 ? -999.0f : 0.0f);
    }
    // Lean control.
    addKey("LeanWeightPitchForward", leanWeightPitchForward);
    addKey("LeanWeightPitchBackward", leanWeightPitchBackward);
    addKey("LeanWeightRollLeft", leanWeightRollLeft);
    addKey("LeanWeightRollRight", leanWeightRollRight);
    addKey("LeanControlPitMultiplier", leanControlPitMultiplier);
    addKey("LeanControlRolMultiplier", leanControlRolMultiplier);
    addKey("LeanControlLeftYaw", leanControlLeftYaw);
    addKey("LeanControlRightYaw", leanControlRightYaw);
    addKey("LeanWeightKickPitchForward", leanWeightKickPitchForward);
    addKey("LeanWeightKickPitchBackward", leanWeightKickPitchBackward);
    addKey("LeanWeightKickRollLeft", leanWeightKickRollLeft);
    addKey("LeanWeightKickRollRight", leanWeightKickRollRight);
    addKey("NoseTailStandHelpAmount", noseTailStandHelpAmount);
    addKey("SkiiHelpAmount", skiiHelpAmount);
    addKey("TurnLeanBlendCenter", turnLeanBlendCenter);
    addKey("TurnLeanBlendRange", turnLeanBlendRange);
    // Body, engine and damage.
    addKey("Mass", mass, 0.01f);
    addKey("Strength", strength);
    addKey("RPMMin", rpmMin);
    addKey("RPMMax", rpmMax, 100.0f);
    addKey("Health", health);
    addKey("WheelTravelTop", wheelTravelTop, -9.0f);
    addKey("WheelTravelBot", wheelTravelBot, -9.0f);
    addKey("FakeRollFactor", fakeRollFactor, -99.0f);
    addKey("FakePitchFactor", fakePitchFactor, -99.0f);
    addKey("DriftAi", driftAi);
    addKey("Restitution", restitution);
    addKey("RestitutionDamage", restitutionDamage);
    addKey("BodyFriction", bodyFriction);
    addKey("ShowDriver", showDriver);
    addKey("HopStrength", hopStrength);
    addKey("AirCollisionSensitivity", airCollisionSensitivity);
    addKey("CollisionSensitivity", collisionSensitivity);
    addKey("BoostPercent", boostPercent);
    addKey("ExplosionPercent", explosionPercent);
}

// Absent keys keep whatever value the field already holds, because setDefaults is not called here;
// on a freshly constructed record that is the default, and on a reused one it is the previous
// load's value. A null vehicleName gives an empty name.
void gaCarParams::loadFromScript(const elScriptRef& table, const char* vehicleName) {
    name = vehicleName ? vehicleName : "";
    buildKeyTable();
    for (gaCarParamKey& key : keyTable) {
        float v = 0.0f;
        if (table.getFloatIfPresent(key.name, v)) {
            if (!std::isfinite(v)) {
                std::fprintf(stderr, "config/vehicles: %s.%s is not a finite number; default kept\n",
                             name.c_str(), key.name);
            } else if (key.kind == 1) {
                std::memcpy(key.field, &v, sizeof v);
            } else if (v >= -2147483648.0f && v < 2147483648.0f) {
                // Truncation: 3.9 becomes 3 and -3.9 becomes -3.
                const int32_t i = static_cast<int32_t>(v);  // toward zero
                std::memcpy(key.field, &i, sizeof i);
            } else {
                std::fprintf(stderr, "config/vehicles: %s.%s is out of the integer range; default kept\n",
                             name.c_str(), key.name);
            }
        }
        // Refreshed for every key, present or not, so value always matches the field as it stood
        // before derive.
        key.value = bitsOf(key.field);
    }
    derive();
}

// Recomputes every working field from the configuration fields, so it can run again after any
// edit. The one exception is steerOnset, which it clamps in place.
void gaCarParams::derive() {
    gearCount = 0;
    // Counts only the leading slots whose gearTime is nonzero. With times {1, 2, 0.5, 0, ...},
    // gearCount is 3 and slots 0 to 2 are converted, while slots after the first zero keep their
    // earlier m/s value; a zero gearTime[0] gives gearCount 0.
    for (int s = 0; s < kGearSlots && gearTime[s] != 0.0f; ++s) {
        gearTopSpeedMs[s] = gearTopSpeedMph[s] * kMphToMs;
        ++gearCount;
    }
    steerAt20Rad = steerAt20 * kDegToRad;
    steerAt100Rad = steerAt100 * kDegToRad;
    steerDriftExtraRad = steerDriftExtra * kDegToRad;
    // Relative change of steering from the 20 to the 100 setting, spread over 80. For steerAt20 =
    // 30 and steerAt100 = 10 the ratio is 3, giving (3 - 1) / 80 = 0.025. A steerAt100 near zero
    // gives 0 instead of dividing by it.
    steerSpeedSlope = std::fabs(steerAt100Rad) <= 1e-6f ? 0.0f : (steerAt20Rad / steerAt100Rad - 1.0f) / 80.0f;
    magicGripSpeedFullMs = magicGripSpeedFull * kMphToMs;
    // Floors of 0.001 m/s keep both speeds positive even when the key is 0 or negative.
    if (magicGripSpeedFullMs < 0.001f) magicGripSpeedFullMs = 0.001f;
    magicGripSpeedOffMs = magicGripSpeedOff * kMphToMs;
    if (magicGripSpeedOffMs < 0.001f) magicGripSpeedOffMs = 0.001f;
    autoBrakeSpeedMs = autoBrakeMph * kMphToMs;
    // Fixed scalings: FakeRollFactor 250 gives 0.25, and FakePitchFactor 5 gives 0.1.
    fakeRollScaled = fakeRollFactor / 1000.0f;
    fakePitchScaled = fakePitchFactor / 50.0f;
    groundSlowMs = groundSlow * kMphToMs;
    // The clamp rewrites the configuration field itself, so the key table sees 0.01, while the
    // key's recorded value still holds the bits from before the clamp.
    if (steerOnset < 0.01f) steerOnset = 0.01f;
    // Turns a half-life into a decay rate as ln 2 / halfLife: 0.5 gives about 1.386. A
    // latSmoothing near zero gives rate 0.
    latSmoothingRate = std::fabs(latSmoothing) <= 1e-6f ? 0.0f : 0.6931472f / latSmoothing;
    // Counts the derive calls since the last setDefaults; a copy ends at 1.
    ++deriveCount;
}

// A linear, case-sensitive search that returns the first entry whose text matches, or null when
// nothing matches or the table has not been built.
const gaCarParamKey* gaCarParams::findKey(const char* key) const {
    for (const gaCarParamKey& k : keyTable)
        if (std::strcmp(k.name, key) == 0) return &k;
    return nullptr;
}
