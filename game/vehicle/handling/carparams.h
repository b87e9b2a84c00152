#pragma once
// gaCarParams: one vehicle's tunable handling parameters, read by name from
// the "carParams" table of "config/vehicles". Each record builds a key table
// binding every key text to its field and kind, so a loader walks the table
// and a key the script leaves out keeps its default. After every load or
// copy, derive() turns configuration units (mph, degrees, half-lives) into
// working units (m/s, radians, rates).

#include <cstdint>
#include <vector>

#include "engine/core/names/token.h"

class elScriptRef;

// One entry of a record's key table. The field pointer points into the record
// that built the table, so a table is never copied between records.
struct gaCarParamKey {
    int32_t kind = 1;          // 0 integer field, 1 float field
    void* field = nullptr;     // the bound field of the owning record
    uint32_t value = 0;        // the field's bits after the last load or copy
    const char* name = "";     // static key text
    float lowLimit = 0.0f;     // carried for tuning, never enforced
    float highLimit = 0.0f;
    int32_t flags = 0;
};

class gaCarParams {
public:
    static constexpr int32_t kSurfaceEntries = 15;  // surface kinds 1 to 15
    static constexpr int32_t kGearSlots = 8;        // reverse and gears 1 to 7
    static constexpr int32_t kKeyCount = 171;

    gaCarParams();
    gaCarParams(const gaCarParams& other);
    gaCarParams& operator=(const gaCarParams& other);
    ~gaCarParams() = default;

    void setDefaults();
    void buildKeyTable();
    // Reads every key present in the table, then derives. A value that is not
    // finite, or an integer key's value outside the 32-bit range, keeps the
    // key's default and is reported once.
    void loadFromScript(const elScriptRef& table, const char* vehicleName);
    void derive();

    // The key entry of that name, or null.
    const gaCarParamKey* findKey(const char* key) const;

    elName name;
    float riBoxWidth, riBoxHeight, riBoxLength;
    int32_t drawRIBox;
    int32_t drawDrift;
    float steerOnset;
    float steerAt20, steerAt20Rad;
    float steerDriftExtra;
    float steerAt100, steerAt100Rad;
    float steerDriftExtraRad;
    float steerSpeedSlope;
    float forwardGrip, chassisGrip;
    float latGripF, latGripB;
    float gripSlipCone;
    float latGripDriftF, latGripDriftR;
    float counterSteerAid;
    float autoDriftAng;
    float gripDonut, gripBrake, gripLiftOff;
    float driftThreshold;
    float rearDrive;
    float suspStiffness, suspDamping;
    float yawInertia, yawInertiaEbrak;
    float centreOfMassY;
    float fakeRollScaled, fakePitchScaled;
    float wheelTravelPhys;
    float ebrakeOnset, ebrakeRelease;
    float selfRighting;
    float enablePitchSRT, enableRollSRT;
    float selfSteering;
    float airSteer, airPitch, airRoll;
    float airSteerTorque, airPitchTorque, airRollTorque;
    float ebrakeSlow, brakeSlow;
    float gravity;
    float slopeClimb;
    float groundSlowMs;
    float groundSlowInc;
    float magicGripSpeedFullMs, magicGripSpeedOffMs;
    float skidSpeedup;
    int32_t rpmMin, rpmMax;
    int32_t gearCount;
    float gearChangeGap;
    float gearTopSpeedMs[kGearSlots];
    float gearTime[kGearSlots];
    float wheelTravelTop, wheelTravelBot;
    float health;
    float mass;
    float strength;
    float driftAi;
    float restitution, restitutionDamage;
    float bodyFriction;
    float latSmoothingRate;
    float latEqualisation;
    float boostPercent;
    float explosionPercent;
    float mobileDriftAng;
    float autoSteerActive, autoSteerPassive, autoSteerPost;
    int32_t brakeForNodes;
    float nodeGrow;
    float autoBrakeSpeedMs;
    float autoBrakeMph;
    float hopStrength;
    float airCollisionSensitivity, collisionSensitivity;
    float surfaceGrip[kSurfaceEntries];
    float surfaceSlow[kSurfaceEntries];
    float surfaceBump[kSurfaceEntries];
    float surfaceBog[kSurfaceEntries];
    float leanWeightPitchForward, leanWeightPitchBackward, leanWeightRollLeft, leanWeightRollRight;
    float leanControlLeftYaw, leanControlRightYaw;
    float leanControlPitMultiplier, leanControlRolMultiplier;
    float leanWeightKickPitchForward, leanWeightKickPitchBackward, leanWeightKickRollLeft, leanWeightKickRollRight;
    float noseTailStandHelpAmount, skiiHelpAmount;
    float turnLeanBlendCenter, turnLeanBlendRange;
    int32_t showDriver;
    std::vector<gaCarParamKey> keyTable;
    int32_t deriveCount;
    int32_t configIndex;
    float magicGripSpeedFull, magicGripSpeedOff;
    float fakeRollFactor, fakePitchFactor;
    float gearTopSpeedMph[kGearSlots];
    float groundSlow;
    float latSmoothing;

private:
    void addKey(const char* key, float& field, float low = 0.0f);
    void addKey(const char* key, int32_t& field, float low = 0.0f);
};
