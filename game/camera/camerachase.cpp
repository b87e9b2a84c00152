/*
 * Computes the main chase camera behind the car in numbered steps. It reads the car, builds a
 * chase basis that leans toward the travel direction in the air, smooths the ground normal,
 * applies a roll mode and runs the crash view. It then derives the goal eye from height, distance,
 * slope and air or magic extras. The eye follows that goal, is pinned to the goal distance, and
 * gains shakes, a speed FOV and the controller's impact push. While active it also gets a
 * look-ahead target and an avoidance offset. attach loads the config, and endCrash restores the
 * time scale a crash slowed.
 */
#include "game/camera/camerachase.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/random.h"
#include "game/camera/cameraconfig.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"

namespace {

constexpr float kDegToRad = kPi / 180.0f;
// Race types with their own chase framing.
constexpr int32_t kRaceTypeNoAirDirection = 7;
constexpr int32_t kRaceTypeLowLook = 23;
// Lateral look-ahead speed limit: 32 mph.
constexpr float kLateralLookLimit = 14.3052797f;
// Side probes widen from 140 mph to 190 mph.
constexpr float kWideProbeSpeed = 62.585598f;
constexpr float kWideProbeRange = 22.352f;
// Seconds over which the crash view runs; the player's crash time divided by this gives its
// progress.
constexpr float kCrashLength = 1.5f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// 0 below lo, rising to 1 at hi (1 above hi); used by the speed shake and FOV.
float speedFactor(float v, float lo, float hi, bool atHiIsFull) {
    // atHiIsFull decides whether v exactly at hi counts as full. For example, lo 10, hi 30 and v
    // 20 give 0.5.
    if (atHiIsFull ? v >= hi : v > hi) return 1.0f;
    if (v > lo) return std::min(1.0f, (v - lo) / (hi - lo));
    return 0.0f;
}

}  // namespace

gaCameraChase::gaCameraChase(int32_t id) : gaCamera(id) {
    // Each chase camera draws its own random state, used for the crash side and the speed shake,
    // then resets to its starting blends and springs.
    randomState = gaCameraFlow::get().drawRandom();
    gaCameraChase::reset();
    setProbeRadii(1.0f, 1.0f, 1.0f, 1.0f);
}

// Destroying a camera in mid-crash puts the time scale back to 1.
gaCameraChase::~gaCameraChase() { endCrash(); }

void gaCameraChase::endCrash() {
    // Only a crash in progress holds the time scale.
    if (crashTime >= 0.0f) gaCameraFlow::get().setTimeScale(1.0f);
    // A negative crashTime marks no crash in progress.
    crashTime = -1.0f;
}

// Clears every blend and latch and sets initialised false, so the next update seeds the eye
// afresh; any crash in progress is ended.
void gaCameraChase::reset() {
    gaCamera::reset();
    gaCameraAvoid::reset();
    normalSpring.setUp(20.0f);
    chaseUp = elVec3(0, 1, 0);
    chaseEye = elVec3();
    accelSpring.setUp(10.0f);
    lookAheadSpring.setUp(30.0f);
    enabled = true;
    fov = baseFov;
    // The roll mode returns to the configured one, dropping any in-air or magic-surface mode.
    rollMode = rollModeSetting;
    initialised = magicLatched = false;
    airDirBlend = magicBlend = airBlendSlow = airBlend = 0.0f;
    shakePhase = slopeHeight = gapDistance = previousSpeed = lookAheadBlend = 0.0f;
    fovBoostRate = fovBoostTime = fovBoost = 0.0f;
    endCrash();
}

void gaCameraChase::setActive(bool on) {
    gaCamera::setActive(on);
    // A camera switched away stops updating: its crash must not keep the slow motion.
    if (!on) endCrash();
}

void gaCameraChase::attach(gaCameraPlayer* player) {
    gaCameraFlow& flow = gaCameraFlow::get();
    const gaCameraConfig config(flow.eventId.c_str(), player ? player->getVehicleId() : "");
    // Camera 4 reads the Chase2 section; every other id reads Chase1.
    const char* p = id == gaCameraIdChaseFar ? "Chase2" : "Chase1";
    const float mph = gaCameraConfig::kMph;
    height = config.getFloat(p, "Height");
    heightSplitH = config.getFloat(p, "Height_SH");
    heightSplitV = config.getFloat(p, "Height_SV");
    heightAdjUphill = config.getFloat(p, "Height_AdjUphill");
    heightAdjDownhill = config.getFloat(p, "Height_AdjDownhill");
    extraHeightInAir = config.getFloat(p, "ExtraHeightInAir");
    extraHeightMagic = config.getFloat(p, "ExtraHeightMagic");
    distance = config.getFloat(p, "Distance");
    distanceSplitH = config.getFloat(p, "Distance_SH");
    distanceSplitV = config.getFloat(p, "Distance_SV");
    distanceGapMaxSpeed = config.getFloat(p, "Distance_GapMaxSpeed");
    // It divides the speed: a missing or non-positive value keeps 1 m/s.
    const float maxSpeed = config.getFloat(p, "Distance_MaxSpeed") * mph;
    if (maxSpeed > 0.0f && std::isfinite(maxSpeed)) distanceMaxSpeed = maxSpeed;
    extraDistInAir = config.getFloat(p, "ExtraDistInAir");
    side = config.getFloat(p, "Side");
    tiltTightness = config.getFloat(p, "TiltTightness");
    lookAtY = config.getFloat(p, "LookAtY");
    lookAtZ = config.getFloat(p, "LookAtZ");
    lookAtZAccel = config.getFloat(p, "LookAtZAccel");
    baseFov = config.getFloat(p, "FOV");
    fovSplitH = config.getFloat(p, "FOV_SH");
    fovSplitV = config.getFloat(p, "FOV_SV");
    fovMinSpeed = config.getFloat(p, "FOV_MinSpeed") * mph;
    fovMaxSpeed = config.getFloat(p, "FOV_MaxSpeed") * mph;
    fovTarget = config.getFloat(p, "FOV_Target");
    // FOV_FocalOffset is read without a section, so both chase sets share it.
    fovFocalOffset = config.getFloat("FOV_FocalOffset");
    shakeMinSpeed = config.getFloat(p, "Shake_MinSpeed") * mph;
    shakeMaxSpeed = config.getFloat(p, "Shake_MaxSpeed") * mph;
    shakeForce = config.getFloat(p, "Shake_Force");
    dirTightness = config.getFloat(p, "DirTightness");
    dirTightnessRev = config.getFloat(p, "DirTightnessRev");
    rollModeSetting = config.getInt(p, "RollMode");
    rollModeInAir = config.getInt(p, "RollModeInAir");
    rollModeOnMagic = config.getInt(p, "RollModeOnMagic");
    rollMode = rollModeSetting;
    accelSpring.setUp(10.0f);
    lookAheadSpring.setUp(30.0f);
    // With two or more local players the split-screen height, distance and FOV replace the
    // full-screen ones.
    if (flow.localPlayerCount >= 2) selectSplitScreenVariant(flow.splitVertical);
}

void gaCameraChase::selectSplitScreenVariant(bool vertical) {
    height = vertical ? heightSplitV : heightSplitH;
    distance = vertical ? distanceSplitV : distanceSplitH;
    baseFov = vertical ? fovSplitV : fovSplitH;
    setFov(baseFov);
}

void gaCameraChase::getShakeOffset(elVec3& out) {
    // Returns the controller's shake offset scaled by the sine of this camera's shake phase, or
    // zero without a controller.
    out = owner ? owner->getShakeOffset() * std::sin(shakePhase) : elVec3();
}

void gaCameraChase::update(gaCameraPlayer* player, bool fixedStep) {
    // 1. The blend always runs on the frame time.
    gaCamera::update(player, false);
    gaCameraFlow& flow = gaCameraFlow::get();
    // dt (scaled) drives the blends, the gap and the slope height. du (unscaled, so a crash's
    // slowed time scale does not slow it) drives the springs and the eye and up follows. Under a
    // fixed step both are one nominal frame.
    const float dt = fixedStep ? flow.fixedStep() : flow.scaledFrameTime;
    const float du = fixedStep ? flow.fixedStep() : flow.unscaledFrameTime;
    targetPlayer = player;
    // Without a car, or while disabled, the camera only ends any crash, so the time scale cannot
    // stay slowed.
    if (!player || !enabled) {
        endCrash();
        return;
    }
    gaCameraPlayer& P = *player;
    const elVec3 worldUp(0, 1, 0);

    // 2. Inputs.
    const float v = P.getSpeed();
    const elVec3 V = P.getVelocity();
    const elMatrix43 pt = P.getTransform();
    elVec3 K = pt.row[3];
    const elVec3 com = P.getCentreOfMass();
    bool airborne = !P.hasGroundContact();
    elVec3 N = worldUp;
    bool reversing = false, onMagic = false, accel = false, brake = false, special = false;
    const bool local = P.isLocal();
    // Remote cars count as not reversing and not on a magic surface, with world up as the ground
    // normal and no pedals; their airborne test is the contact flag.
    if (local) {
        reversing = P.isReversing();
        onMagic = P.isOnMagicSurface();
        N = P.getGroundNormal();
        // For local cars, airborne means no wheel on the ground, replacing the contact test.
        airborne = P.getWheelsOnGround() < 1;
        const int32_t state = P.getVehicleState();
        // Vehicle states 2 and 3 count as special: they give no acceleration signal and no slope
        // height.
        special = state == 2 || state == 3;
        accel = P.isAcceleratorHeld();
        brake = P.isBrakeHeld();
    }

    // 3. A new vehicle resets the camera (step 10).
    const int32_t identity = P.getVehicleIdentity();
    // The identity is stored on every update. A change resets the camera in step 10, after the
    // crash view.
    const bool newVehicle = identity != vehicleStamp;
    vehicleStamp = identity;
    // A ground normal with y below 0.2 is replaced by world up, unless a magic surface is latched.
    if (!magicLatched && N.y < 0.2f) N = worldUp;

    // 4. Travel direction.
    const elVec3 D = (pt.row[2] + V).normalised();
    // tilted means the car's up is more than about 84 degrees from the ground normal.
    const bool tilted = elVec3::dot(pt.row[1], N) < 0.1f;

    // 5. Blends.
    const float airDirTarget = (flow.raceType == kRaceTypeNoAirDirection) ? 0.0f : ((airborne || tilted) ? 1.0f : 0.0f);
    approachValue(airDirBlend, airDirTarget, dt);
    approachValue(airBlendSlow, airborne ? 1.0f : 0.0f, 0.65f * dt);
    approachValue(airBlend, airborne ? 1.0f : 0.0f, 0.8333f * dt);
    approachValue(magicBlend, onMagic ? 1.0f : 0.0f, 0.8f * dt);
    // Upside down means tilted on a surface whose normal mostly points up, and not on a magic
    // surface; the basis then takes world up.
    const bool upsideDown = tilted && !onMagic && N.y >= 0.6f;

    // 6. Chase basis.
    elVec3 F = elVec3::lerp(pt.row[2], D, airDirBlend).normalised();
    // When the chase forward lies within about 14 degrees of the ground normal, the air direction
    // is dropped at once for the next update. R then comes almost entirely from the car's right
    // axis, not from a near-degenerate cross product.
    if (std::fabs(elVec3::dot(F, N)) > 0.97f) airDirBlend = 0.0f;
    elVec3 R = elVec3::lerp(pt.row[0], elVec3::cross(N, F), airDirBlend).normalised();
    elMatrix43 basis;
    basis.setLookDirection(F, upsideDown ? worldUp : elVec3::cross(F, R));

    // 7. Ground normal smoothing.
    elVec3 T = N;
    // In the air the smoothing target slides toward world up with the slow air blend; a latched
    // magic surface keeps the true normal.
    if (!magicLatched) T = elVec3::lerp(N, worldUp, gaSmoothStep(airBlendSlow));
    // Until the first seed the spring starts on its target, so it does not swing in from the
    // origin.
    if (!initialised) normalSpring.position = T;
    normalSpring.step(T, du);
    const elVec3 S = normalSpring.position.normalised();

    // 8. Roll mode.
    const int32_t mode = airborne ? rollModeInAir : (onMagic ? rollModeOnMagic : rollMode);
    R = basis.row[0];
    elVec3 U = basis.row[1];
    F = basis.row[2];
    if (mode == 0) {
        R = elVec3::cross(worldUp, F).normalised();
        U = elVec3::cross(F, R);
        F = elVec3::cross(R, U);
        basis.row[0] = R, basis.row[1] = U, basis.row[2] = F;
    } else if (mode == 1) {
        R = elVec3::lerp(R, elVec3::projectOntoPlane(R, N), 0.5f).normalised();
        U = elVec3::cross(F, R).normalised();
        F = elVec3::cross(R, U);
        basis.row[0] = R, basis.row[1] = U, basis.row[2] = F;
    } else if (mode == 2) {
        basis.setLookDirection(F, upsideDown ? worldUp : U);
    }
    basis.row[3] = K;

    // 9. Crash view, local players only.
    if (local) {
        const float t = P.getCrashTime();
        const float p = clamp01(t / kCrashLength);
        const int32_t node = P.getCrashNode();
        const bool wrecked = P.isWrecked();
        // On the first update of a crash, the start angle is taken from the current eye's
        // horizontal direction away from the car. The turn side is a coin flip for a wreck;
        // otherwise a crash node decides it (nodes 0 and 2 turn one way). With neither, the
        // previous side is kept.
        if (crashTime < 0.0f && t >= 0.0f) {
            elVec3 away = (transform.row[3] - K).normalised();
            away.y = 0.0f;
            crashStartAngle = elVec3::angleBetween(elVec3(1, 0, 0), away);
            crashAxis = P.getGroundNormal();
            if (wrecked)
                crashSide = elRandom::nextIntRange(randomState, 0, 1000) < 500;
            else if (node >= 0)
                crashSide = node != 0 && node != 2;
        }
        if (t >= 0.0f) {
            if (node >= 0) {
                // A crash node overwrites the transform with that node's matrix and moves the
                // look-at point K onto it.
                transform = P.getNodeMatrix(node);
                K = transform.row[3];
            }
            const float u = clamp01(gaSmoothStep(p));
            // The FOV dips and returns as u runs 0 to 1. For example, with baseFov 55 it gives
            // 42.5 at u 0.25, about 30 near u 0.5, and 55 again at u 1.
            setFov(u < 0.5f ? baseFov + u * (5.0f - baseFov) : 5.0f + u * (baseFov - 5.0f));
            // Of several crashing chase cameras the last one's time scale wins.
            flow.setTimeScale(u < 0.5f ? 1.0f - 0.95f * 2.0f * u : 0.05f + 0.95f * 2.0f * (u - 0.5f));
            float extra = 5.0f;
            float angle;
            if (wrecked) {
                // A wreck swings a quarter turn, a crash on a node an eighth turn with 2.5 extra
                // units out, and any other crash a full circle with 5 extra.
                angle = crashStartAngle + u * (crashSide ? kPi / 2 : -kPi / 2);
            } else if (node >= 0) {
                angle = crashStartAngle + u * (crashSide ? kPi / 4 : -kPi / 4);
                extra = 2.5f;
            } else {
                angle = crashStartAngle + u * 2.0f * kPi;
            }
            // While the player is out of its active state, the eye orbits K about the crash axis
            // at distance + extra × u, raised by height + u.
            if (!P.isInActiveState()) {
                elMatrix43 turn;
                turn.setRotationAxisAngle(crashAxis.normalised(), angle);
                transform.row[3] = elVec3(extra * u + distance, 0, 0).rotatedBy(turn) + K + elVec3(0, height + u, 0);
            }
            // Storing t ≥ 0 marks the crash as in progress, so endCrash will restore the time
            // scale.
            crashTime = t;
        } else {
            endCrash();
        }
    }

    // 10. A new vehicle starts the camera afresh.
    if (newVehicle) reset();

    // 11. Acceleration signal and look-ahead distance.
    float a = 0.0f;
    // The signal is +1 when accelerating and gaining speed on the ground outside special states,
    // −1 when braking, and 0 otherwise. After the spring, only a non-negative value pushes the
    // look-at point further ahead.
    if (accel && !airborne && v > previousSpeed && !special)
        a = 1.0f;
    else if (brake)
        a = -1.0f;
    const float s = accelSpring.step(a, du);
    float lookZ = s >= 0.0f ? lookAtZ + s * lookAtZAccel : lookAtZ;
    // Race type 23 keeps the look distance at LookAtZ.
    if (flow.raceType == kRaceTypeLowLook) lookZ = lookAtZ;

    // 12. Speed distance.
    const float f = clamp01(v / distanceMaxSpeed);
    approachValue(gapDistance, distanceGapMaxSpeed * f, dt);
    previousSpeed = v;

    // 13. Slope height.
    float g = F.y;
    // g is the forward's slope, flipped when moving faster than 0.1 against F, so a car reversing
    // up a hill still counts as uphill.
    if (V.lengthSquared() > 0.01f && elVec3::dot(V, F) < 0.0f) g = -F.y;
    float slopeTarget = 0.0f;
    // The slope height ramps linearly to its full value at a slope of 0.25. For example, g 0.1
    // gives 0.4 × Height_AdjUphill.
    if (g > 0.0f)
        slopeTarget = g > 0.25f ? heightAdjUphill : heightAdjUphill * 4.0f * g;
    else if (g < 0.0f)
        slopeTarget = g < -0.25f ? heightAdjDownhill : heightAdjDownhill * (-4.0f * g);
    // No slope height on magic surfaces or in special states, nor in the air when an in-air height
    // extra is set.
    const bool slopeApplies = !onMagic && !special && (extraHeightInAir == 0.0f || !airborne);
    if (!slopeApplies) slopeTarget = 0.0f;
    approachValue(slopeHeight, slopeTarget, 0.5f * dt);

    // 14. Desired eye.
    const float air = gaSmoothStep(airBlend);
    const float extraHeight = air * extraHeightInAir + gaSmoothStep(magicBlend) * extraHeightMagic;
    const float L = air * extraDistInAir + gapDistance + distance;
    const float H = extraHeight + height + slopeHeight;
    // Q is the goal eye: side units right, H up and L behind the car, in the chase basis.
    const elVec3 Q = elVec3(side, H, -L).transformedBy(basis);

    // 15. First update seeds the smoothing.
    if (!initialised) {
        chaseEye = Q;
        chaseUp = basis.row[1];
        normalSpring.position = N;
        normalSpring.velocity = elVec3();
        initialised = true;
        gaCameraAvoid::reset();
    }
    // The magic latch follows the surface only on the ground, so it holds through a jump off a
    // magic surface.
    if (!airborne) magicLatched = onMagic;

    // 16. Eye follow.
    float k = dirTightness;
    // Airborne after a magic surface, the eye follows at a tightness of at least 6.
    if (airborne && magicLatched) k = std::max(k, 6.0f);
    chaseEye.lerpTowards(Q, k * du);
    // Reversing on the ground adds a second pull at DirTightnessRev, capped at a full snap.
    if (reversing && !airborne) chaseEye.lerpTowards(Q, clamp01(dirTightnessRev * du));

    // 17. Up follow.
    chaseUp.lerpTowards(basis.row[1], tiltTightness * du);
    chaseUp.normalise();

    // 18. Distance lock.
    elVec3 d = L < 0.0f ? K - chaseEye : chaseEye - K;
    d = elVec3::projectOntoPlane(d, S).normalised();
    chaseEye = K + d * L + S * H;

    // 19. Shakes and speed FOV, not in slow motion.
    elVec3 E = chaseEye;
    elVec3 speedShake;
    // Shakes and the speed FOV are skipped while the time scale is below 1, as during a crash.
    if (flow.timeScale >= 1.0f) {
        // The shake phase advances 50 radians per second, wrapped to one turn, and is rotated into
        // the previous frame's axes.
        shakePhase = std::fmod(shakePhase + 50.0f * du, 2.0f * kPi);
        if (owner) E += (owner->getShakeOffset() * std::sin(shakePhase)).rotatedBy(transform);
        const float shake = speedFactor(v, shakeMinSpeed, shakeMaxSpeed, false);
        if (shake > 0.0f) {
            const float A = shakeForce * shake;
            // The speed shake jitters only along right and up, by up to 0.015 × force × the speed
            // factor on each.
            const float weights[3] = {0.015f, 0.015f, 0.0f};
            for (int i = 0; i < 3; ++i)
                speedShake += transform.row[i] * (weights[i] * A * elRandom::nextRange(randomState, -1.0f, 1.0f));
        }
        // The speed FOV runs only while no blendFov transition is running. It widens from baseFov
        // to FOV_Target as speed goes from FOV_MinSpeed to FOV_MaxSpeed, less the slow air blend,
        // with the boost (0..15) added to both ends.
        if (fovTimeLeft <= 0.0f) {
            float w = speedFactor(v, fovMinSpeed, fovMaxSpeed, true);
            w = std::max(0.0f, w - airBlendSlow);
            if (fovBoostTime > 0.0f) {
                fovBoost = std::clamp(fovBoost + fovBoostRate * dt, 0.0f, 15.0f);
                fovBoostTime -= dt;
            }
            // A target of 0 or less means no widening (a missing key must not zoom to 0).
            const float target = fovTarget > 0.0f ? fovTarget : baseFov;
            fov = (baseFov + fovBoost) + gaSmoothStep(w) * ((target + fovBoost) - (baseFov + fovBoost));
        }
    }

    // 20. Impact push.
    if (owner) E += owner->impactSpring.position;

    // 21. Look-at point, effects and avoidance, only while seen.
    if (!active) return;
    elVec3 A = K;
    // Race type 23 lowers the look-at point by up to 0.9 as the velocity lines up with the ground
    // normal.
    if (flow.raceType == kRaceTypeLowLook) A.y -= 0.9f * std::fabs(elVec3::dot(V.normalised(), N));
    // The look-ahead fades out at 10 per second while the drift grace timer runs and back in at 5
    // per second once it is zero.
    if (flow.driftGraceTimer == 0.0f)
        approachValue(lookAheadBlend, 1.0f, 5.0f * dt);
    else
        approachValue(lookAheadBlend, 0.0f, 10.0f * dt);
    A += F * (lookZ * lookAheadBlend);
    A += S * lookAtY;
    // The lateral look-ahead is the sideways speed, capped at 32 mph and 0 in the air, times 0.13
    // along G through a spring. For example, a 10 unit-per-second slide aims 1.3 units along G.
    const float lateral = airborne ? 0.0f : std::min(std::fabs(elVec3::dot(V, basis.row[0])), kLateralLookLimit);
    elVec3 G = F;
    const float fd = elVec3::dot(F, D);
    // When the car's forward points against the travel direction, G is F's part across D, scaled
    // down to zero as they become opposite.
    if (fd < 0.0f) G = elVec3::projectOntoPlane(F, D) * (fd + 1.0f);
    A += lookAheadSpring.step(G * (lateral * 0.13f), du);
    E += speedShake + eyeOffset;
    // The controller's roll spring plus rollOffset tilts the up vector along the previous frame's
    // right axis.
    const float roll = (owner ? owner->rollSpring.position : 0.0f) + rollOffset;
    const elVec3 up = chaseUp + transform.row[0] * roll;
    // When the FOV without boost differs from baseFov, the eye moves along D by (c −
    // 1)(FOV_FocalOffset + distance), where c is tan(baseFov/2) over tan(seen/2). A wider seen FOV
    // gives c < 1 and moves the eye forward along D.
    const float seenFov = fov - fovBoost;
    if (baseFov != seenFov) {
        const float below = std::tan(seenFov * 0.5f * kDegToRad);
        // A zero FOV has no zoom to compensate.
        if (std::fabs(below) > 1e-6f) {
            const float c = std::tan(baseFov * 0.5f * kDegToRad) / below;
            E -= D * ((c - 1.0f) * (fovFocalOffset + distance));
        }
    }
    // Avoidance runs only off the fixed step. The side probes widen from 1 to 3; the avoidance
    // offset moves the eye fully and the look-at point by half.
    if (!fixedStep) {
        elMatrix43 look;
        matrix43LookAt(A, E, look, up);
        const float wide = 1.0f + 2.0f * clamp01((v - kWideProbeSpeed) / kWideProbeRange);
        probes[ProbeRight].radius = wide;
        probes[ProbeLeft].radius = wide;
        const elVec3 o = computeOffset(player, com, look, (E - K).length());
        E += o;
        A += o * 0.5f;
    }

    // 22. The view, then the special framings.
    matrix43LookAt(A, E, transform, up);
    // The side and the two parachute ids then replace the view with their own eye and world up,
    // looking at A (the slow parachute looks 2 units further ahead). eye is copied from whichever
    // transform results.
    if (id == gaCameraIdChaseSide) {
        const elVec3 e = P.isInActiveState()
                             ? K + worldUp + basis.row[0].normalised() * 5.0f + elVec3(-3.0f * D.x, 0, -3.0f * D.z)
                             : K + elVec3(0, 7, 5);
        matrix43LookAt(A, e, transform, worldUp);
    } else if (id == gaCameraIdParachute) {
        const elVec3 e = K + basis.row[1].normalised() * 6.0f - basis.row[2].normalised() * 18.0f;
        matrix43LookAt(A, e, transform, worldUp);
    } else if (id == gaCameraIdParachuteSlow) {
        const elVec3 e = K + basis.row[1].normalised() + F * 2.0f - basis.row[0].normalised() * 7.0f;
        matrix43LookAt(A + F * 2.0f, e, transform, worldUp);
    }
    eye = transform.row[3];
}
