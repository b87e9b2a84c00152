// Rider tricks and head look: lazy boy, superman (chaining into the tsunami)
// and the nac-nac to either side (chaining into a look back), judged at
// touchdown; the head turning into fast turns and glancing about otherwise.
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/core/math/random.h"
#include "engine/visual/animation/animcontroller.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/driver/cartricks.h"
#include "game/vehicle/driver/drivercallbacks.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

constexpr float kHalfTurn = 3.14159265f;
// 95 degrees in radians, the look-back head yaw. kTenDegrees is the yaw from which a turned head
// counts as midway at touchdown.
constexpr float kLookBack = 95.0f * 0.017453292f;
constexpr float kTenDegrees = 0.17453294f;

// One trick clip: its held loop (-1 none), hold frame, the frame past which
// going out counts as completed (inclusive for the nac-nac), and its messages.
struct TrickClip {
    int32_t clip, idle;
    float holdFrame, exitFrame;
    bool exitInclusive;
    int32_t holdMessage, endMessage;
    int32_t holdVoice;  // -1 none; 13 with the message, or after it when points were given
    bool voiceOnlyWithPoints;
};

// Super man and the nac-nacs hold in an idle loop once they reach the hold frame; lazy boy has
// none. voiceOnlyWithPoints defers voice 13 until the hold message has actually scored points.
constexpr TrickClip kLazyBoyTrick{gaCar::kLazyBoy, -1, 22.0f, 22.0f, false, 46, 51, 13, true};
constexpr TrickClip kSuperManTrick{gaCar::kSuperMan, gaCar::kSuperManIdle, 18.0f, 18.0f, false, 44, 49, 13, false};
constexpr TrickClip kNackNackRightTrick{gaCar::kNackNackRight, gaCar::kNackNackRightIdle, 15.0f, 15.0f, true, 47, 52, 13, true};
constexpr TrickClip kNackNackLeftTrick{gaCar::kNackNackLeft, gaCar::kNackNackLeftIdle, 15.0f, 15.0f, true, 47, 52, 13, true};

}  // namespace

// With a voice and no points condition, one combined call both scores and speaks. Otherwise the
// plain message is scored, and the voice follows only if scoreMessage reports points. A missing
// hook means that part is skipped.
void gaCar::scoreTrick(int32_t message, float value, int32_t voice, bool voiceOnlyWithPoints) {
    const int32_t index = player ? player->playerIndex() : 0;
    if (voice >= 0 && !voiceOnlyWithPoints) {
        if (gaCarTrickScoring::scoreMessageWithVoice) gaCarTrickScoring::scoreMessageWithVoice(index, message, value, voice);
        return;
    }
    const bool points = gaCarTrickScoring::scoreMessage && gaCarTrickScoring::scoreMessage(index, message, value);
    if (voice >= 0 && points && gaCarTrickScoring::voiceEvent) gaCarTrickScoring::voiceEvent(index, voice);
}

// Fades out at once every layer index from kSuperMan to kNackNackLeftIdle. With rewind, each is
// also posed back to frame 0.
void gaCar::stopTrickLayers(bool rewind) {
    if (!driverAnim) return;
    for (int32_t f = kSuperMan; f <= kNackNackLeftIdle; ++f) {
        driverAnim->fadeOutLayer(driverLayer[f], 0.0f);
        if (rewind) poseDriverLayer(f, 0.0f);
    }
}

// trickPhase runs 0 (not started), 1 (playing to the hold frame), 2 (held) and 3 (going out).
// Releasing in phase 1 plays back toward frame 0; releasing in phase 2 plays on to the last frame.
// The method answers false once the exit finishes or a still-active clip blocks the start.
bool gaCar::runTrickClip(int32_t which, bool held, float dt) {
    // The order matches updateTricks' request indices: 0 lazy boy, 1 super man, 2 left nac-nac, 3
    // right nac-nac.
    static constexpr const TrickClip* kClips[4] = {&kLazyBoyTrick, &kSuperManTrick, &kNackNackLeftTrick, &kNackNackRightTrick};
    const TrickClip& t = *kClips[which];
    gaCarDriverAnimState& s = driverAnimState;
    float& target = driverLayerTarget[t.clip];
    if (s.trickPhase == 0) {
        if (isDriverLayerActive(t.clip)) return false;
        s.trickPhase = 1;
        target = t.holdFrame;
        playDriverLayer(t.clip, 0.1f, false);
        poseDriverLayer(t.clip, 0.0f);
        // Clips with an idle loop must be held for 0.5 s before a chain (tsunami or look back) may
        // start. The delay only counts down in phase 2.
        if (t.idle >= 0) s.trickChainDelay = 0.5f;
    }
    if (!held && (s.trickPhase == 1 || s.trickPhase == 2)) {
        const float length = driverAnim ? static_cast<float>(driverAnim->getLayerLength(driverLayer[t.clip])) : 0.0f;
        target = s.trickPhase == 1 ? 0.0f : length - 1.0f;
        s.trickPhase = 3;
        // When the idle loop has taken over, the clip is restarted at the hold frame so the exit
        // plays from there.
        if (t.idle >= 0 && (!isDriverLayerActive(t.clip) || isDriverLayerActive(t.idle))) {
            playDriverLayer(t.clip, 0.1f, false);
            poseDriverLayer(t.clip, t.holdFrame);
        }
    }
    const float time = driverLayerTime(t.clip);
    // Whole frames are compared: with a target of 22, a time of 22.4 counts as arrived while 21.9
    // does not.
    if (std::floor(time) == std::floor(target)) {
        if (s.trickPhase == 1) {
            s.trickScored = 1;
            scoreTrick(t.holdMessage, 0.0f, t.holdVoice, t.voiceOnlyWithPoints);
            s.trickPhase = 2;
            if (t.idle >= 0) playDriverLayer(t.idle, 0.1f, true);
        } else if (s.trickPhase == 3) {
            // The end message carries the hold time; only super man's end (index 1) also speaks
            // voice 13.
            if (s.trickScored) scoreTrick(t.endMessage, s.trickHoldTime, which == 1 ? 13 : -1, false);
            s.clearPose();
            poseDriverLayer(t.clip, 0.0f);
            return false;
        }
    }
    // Completion is judged on the way out: past frame 22 for lazy boy, or from frame 15 on for the
    // nac-nacs. An exit from phase 1 heads toward frame 0 from below the hold frame.
    if (s.trickPhase == 3 && (t.exitInclusive ? time >= t.exitFrame : time > t.exitFrame)) s.trickCompleted = 1;
    if (s.trickPhase == 2) {
        s.trickHoldTime += dt;
        if (t.idle >= 0) s.trickChainDelay -= dt;
    }
    moveDriverLayer(t.clip, target, 1.0f, dt);
    return s.trickPhase != 0;
}

bool gaCar::updateLazyBoy(bool held, float dt) { return runTrickClip(0, held, dt); }

// Once the chain delay has run out, the tsunami gets the first call. A tsunami that ended by
// completing (chainExit 1) has already cleared superMan, so this answers false. Otherwise the
// superman clip runs, which also covers resuming after an aborted tsunami.
bool gaCar::updateSuperMan(bool held, float dt) {
    gaCarDriverAnimState& s = driverAnimState;
    if (s.trickChainDelay <= 0.0f) {
        if (updateTsunami(held, dt)) return true;
        if (s.chainExit == 1) return false;
    }
    return runTrickClip(1, held, dt);
}

// Once the chain delay has elapsed, the look-back chain takes precedence over the nac-nac clip.
bool gaCar::updateNackNack(bool right, bool held, float dt) {
    if (driverAnimState.trickChainDelay <= 0.0f && updateLookBack(right, held, dt)) return true;
    return runTrickClip(right ? 3 : 2, held, dt);
}

// Uses the same phase scheme on chainPhase, with the hold at frame 20. chainExit 2 is an abort
// back to frame 0 that resumes the superman loop. chainExit 1 runs to the last frame and ends the
// whole trick.
bool gaCar::updateTsunami(bool held, float dt) {
    gaCarDriverAnimState& s = driverAnimState;
    float& target = driverLayerTarget[kTsunami];
    // A chain starts only while its button is held: a released chain that went
    // back to superman must not start again once its clip has faded.
    if (!isDriverLayerActive(kTsunami) && s.chainPhase == 0 && held) {
        s.chainPhase = 1;
        s.chainExit = 0;
        target = 20.0f;
        playDriverLayer(kTsunami, 0.1f, false);
        poseDriverLayer(kTsunami, 0.0f);
    }
    if (s.chainPhase == 0) return false;
    if (!held && (s.chainPhase == 1 || s.chainPhase == 2)) {
        if (s.chainPhase == 1) {
            target = 0.0f;
            s.chainExit = 2;
        } else {
            target = driverAnim ? static_cast<float>(driverAnim->getLayerLength(driverLayer[kTsunami])) - 1.0f : 0.0f;
            s.chainExit = 1;
        }
        // If the tsunami idle loop has taken over, the tsunami clip is restarted at frame 20, its
        // hold frame, so the exit plays from there.
        if (!isDriverLayerActive(kTsunami) || isDriverLayerActive(kTsunamiIdle)) {
            playDriverLayer(kTsunami, 0.1f, false);
            poseDriverLayer(kTsunami, 20.0f);
        }
        s.chainPhase = 3;
    }
    const float time = driverLayerTime(kTsunami);
    if (std::floor(time) == std::floor(target)) {
        if (s.chainPhase == 1) {
            s.chainScored = 1;
            scoreTrick(45, 0.0f, -1, false);
            s.chainPhase = 2;
            playDriverLayer(kTsunamiIdle, 0.1f, true);
        } else if (s.chainPhase == 3 && s.chainExit == 1) {
            // A completed tsunami ends super man outright: the phases and the superMan flag are
            // cleared and the 0.5 s chain delay is re-armed.
            if (s.chainScored) scoreTrick(50, s.trickHoldTime, -1, false);
            s.trickDelay = 0.0f;
            s.trickChainDelay = 0.5f;
            s.trickPhase = 0;
            s.chainPhase = 0;
            s.superMan = 0;
            if (driverAnim) driverAnim->fadeOutLayer(driverLayer[kTsunami], 0.2f);
            return false;
        } else if (s.chainPhase == 3 && s.chainExit == 2) {
            s.chainPhase = 0;
            playDriverLayer(kSuperMan, 0.1f, true);
            return false;
        }
    }
    // Going out past frame 18 marks the trick as completed for the landing.
    if (s.chainPhase == 3 && time > 18.0f) s.trickCompleted = 1;
    if (s.chainPhase == 2) s.trickHoldTime += dt;
    moveDriverLayer(kTsunami, target, 1.0f, dt);
    return s.chainPhase != 0;
}

// This chain is driven by head yaw instead of a clip. It starts only with the head centred, turns
// to plus or minus 95 degrees, and scores 48 with voice 13 on arrival. The yaw is stepped by 2.5 *
// pi * dt, so at about 7.85 rad/s the 95-degree turn takes about 0.21 s.
bool gaCar::updateLookBack(bool right, bool held, float dt) {
    if (!driverNodeCallback) return false;
    gaCarDriverAnimState& s = driverAnimState;
    float& yaw = driverNodeCallback->headLookAngle;
    if (yaw == 0.0f && s.chainPhase == 0 && held) {
        s.chainPhase = 1;
        s.chainExit = 0;
    }
    if (s.chainPhase == 0) return false;
    const float side = right ? kLookBack : -kLookBack;
    if (!held && (s.chainPhase == 1 || s.chainPhase == 2)) {
        // A release before the head reaches the side is an abort (exit 2, no end message); a
        // release after it is a completed look (exit 1).
        s.chainExit = s.chainPhase == 1 ? 2 : 1;
        s.chainPhase = 3;
    }
    const float target = s.chainPhase == 3 ? 0.0f : side;
    if (std::fabs(yaw - target) > 1e-6f) {
        // Completion is marked on the first exit frame, while the yaw still sits at the side.
        if (s.chainPhase == 3 && std::fabs(yaw - side) <= 1e-6f) s.trickCompleted = 1;
    } else if (s.chainPhase == 1) {
        s.chainScored = 1;
        scoreTrick(48, 0.0f, 13, false);
        s.chainPhase = 2;
    } else if (s.chainPhase == 3) {
        if (s.chainExit == 1) {
            if (s.chainScored) scoreTrick(53, s.trickHoldTime, -1, false);
            s.trickDelay = 0.0f;
            s.trickChainDelay = 0.5f;
        }
        s.chainPhase = 0;
    }
    if (s.chainPhase == 2) s.trickHoldTime += dt;
    approachValue(yaw, target, 2.5f * kHalfTurn * dt);
    return s.chainPhase != 0;
}

// Decides whether touching down now wrecks the rider. It is true inside each clip's middle frames
// (lazy boy 8 to 40, superman 3 to 39, nac-nac 2 to 29), during a chain not yet scored, or while
// the head is turned 10 degrees or more.
bool gaCar::isTrickMidway() const {
    const gaCarDriverAnimState& s = driverAnimState;
    const float yaw = driverNodeCallback ? std::fabs(driverNodeCallback->headLookAngle) : 0.0f;
    const auto within = [this](int32_t field, float lo, float hi) {
        const float t = driverLayerTime(field);
        return t >= lo && t <= hi;
    };
    if (s.lazyBoy) return within(kLazyBoy, 8.0f, 40.0f);
    if (s.superMan) {
        if (s.chainScored) return isDriverLayerActive(kTsunami) || isDriverLayerActive(kTsunamiIdle);
        if (s.chainPhase != 0) return true;
        return within(kSuperMan, 3.0f, 39.0f);
    }
    if (s.chainScored) return yaw >= kTenDegrees;
    if (s.chainPhase != 0) return true;
    return within(s.nackNackRight ? kNackNackRight : kNackNackLeft, 2.0f, 29.0f) || yaw >= kTenDegrees;
}

// Picks the landing message for the trick; 39 is used when a chain had started but not yet scored.
int32_t gaCar::trickLandingMessage() const {
    const gaCarDriverAnimState& s = driverAnimState;
    if (s.lazyBoy) return 51;
    if (s.superMan) return s.chainScored ? 50 : (s.chainPhase != 0 ? 39 : 49);
    return s.chainScored ? 53 : (s.chainPhase != 0 ? 39 : 52);
}

// On touchdown of wheel 0 or 2, a trick in progress ends. A scored and completed trick pays its
// landing message with the hold time; a midway one wrecks a local player's vehicle. Either way,
// all trick state is cleared.
bool gaCar::updateTricks(const gaCarDriverInputs& in) {
    gaCarDriverAnimState& s = driverAnimState;
    // IK is re-enabled on every frame; only a running lazy boy turns it off again below.
    if (driverIKCallback) driverIKCallback->enabled[0] = driverIKCallback->enabled[1] = 1;
    const bool inProgress = s.lazyBoy || s.superMan || s.nackNackLeft || s.nackNackRight;
    const bool touching = wheels.size() > 2 && (wheels[0].touching || wheels[2].touching);
    if (touching) {
        if (!inProgress) return false;
        if (s.trickScored && s.trickCompleted) {
            scoreTrick(trickLandingMessage(), s.trickHoldTime, -1, false);
        } else if (isTrickMidway() && player && player->isLocal()) {
            if (gaVehiclePhys* phys = player->vehicle()) phys->wreck(phys->linearVelocity());
        }
        s.clearPose();
        s.lazyBoy = s.superMan = s.nackNackLeft = s.nackNackRight = 0;
        stopTrickLayers(false);
        return false;
    }
    // The request of this frame: the first flag that has been held long enough.
    int32_t request = -1;
    // A request needs trickHeldTime above 0.5 s, and the lowest index wins when several flags are
    // set.
    for (int32_t i = 0; i < 4 && request < 0; ++i)
        if (in.trickRequest[i] && in.trickHeldTime > 0.5f) request = i;
    bool result;
    if (s.lazyBoy) {
        result = updateLazyBoy(request == 0, in.frameTime);
        if (result && driverIKCallback) driverIKCallback->enabled[0] = driverIKCallback->enabled[1] = 0;
    } else if (s.superMan) {
        result = updateSuperMan(request == 1, in.frameTime);
    } else if (s.nackNackLeft || s.nackNackRight) {
        const bool right = s.nackNackRight != 0;
        result = updateNackNack(right, request == (right ? 3 : 2), in.frameTime);
    } else {
        // With no trick running, a request sets its flag only once trickDelay is no longer
        // positive. The delay resets whenever nothing is requested, and the clip itself starts on
        // a later frame.
        if (request < 0) {
            s.trickDelay = 0.0f;
        } else if (s.trickDelay > 0.0f) {
            s.trickDelay -= in.frameTime;
        } else {
            uint8_t* flags[4] = {&s.lazyBoy, &s.superMan, &s.nackNackLeft, &s.nackNackRight};
            *flags[request] = 1;
        }
        stopTrickLayers(true);
        return false;
    }
    // A trick whose update answered false has its layers faded and rewound to frame 0.
    if (!result) stopTrickLayers(true);
    return result;
}

void gaCar::updateHeadLook(const gaCarDriverInputs& in) {
    if (!driverNodeCallback) return;
    gaCarDriverAnimState& s = driverAnimState;
    float& yaw = driverNodeCallback->headLookAngle;
    const float dt = in.frameTime;
    if (isDriverLayerActive(kNackNackRight) || isDriverLayerActive(kNackNackLeft)) {
        approachValue(yaw, 0.0f, 3.0f * dt);
        return;
    }
    const float speed = in.linearVelocity.length();
    const elVec3 u = speed > 0.0f ? in.linearVelocity * (1.0f / speed) : elVec3(0, 0, 1);
    elMatrix43 body = transform;
    if (bodyNodes) bodyNodes->getBodyTransform(body);
    const float side = elVec3::dot(u, body.row[0]);
    const bool f = in.lookFlag;
    s.lookHoldOff = std::max(s.lookHoldOff - dt, 0.0f);
    if (elVec3::dot(u, transform.row[2]) > 0.0f && speed * 2.2369363f > 3.0f && !in.steeringNearFullLock) {
        float target = -clampFloat(clampFloat(side, -1.0f, 1.0f) * 90.0f, -45.0f, 45.0f) * 0.017453292f;
        const bool signsDiffer = (side < 0.0f) != (in.steer < 0.0f);
        // The target is flipped back unless the look flag is off and the travel side and the
        // steering disagree.
        if (!(!f && signsDiffer)) target = -target;
        if (!f && s.lookHoldOff > 0.0f) target = 0.0f;
        // Holding the flag keeps re-arming lookHoldOff, so after a release the head is held
        // centred for one second while it counts down.
        if (s.prevLookFlag) s.lookHoldOff = 1.0f;
        s.prevLookFlag = f ? 1 : 0;
        approachValue(yaw, target, 6.0f * dt);
        return;
    }
    // When the head is not turning into a bend, queued glances play one target at a time, each
    // popped once the yaw arrives. After that comes a wait of 10 to 25 seconds before another
    // draw.
    if (!s.glanceQueue.empty()) {
        if (approachValue(yaw, s.glanceQueue.front(), 3.0f * dt)) s.glanceQueue.pop_front();
        return;
    }
    if (s.glanceDelay > 0.0f) {
        s.glanceDelay = std::max(s.glanceDelay - dt, 0.0f);
        return;
    }
    // Only draws 0 to 3 have a glance pattern; any other draw queues nothing and just restarts the
    // wait.
    queueGlance(elRandom::nextIntRange(gaVehicleGame.randomState, 0, 5));
    s.glanceDelay = 10.0f + 15.0f * elRandom::nextRange(gaVehicleGame.randomState, 0.0f, 1.0f);
}

// The angles are in radians, and every pattern ends at 0 so the head returns to centre.
void gaCar::queueGlance(int32_t draw) {
    constexpr float d = 0.017453292f;
    std::deque<float>& q = driverAnimState.glanceQueue;
    switch (draw) {
        case 0: q.insert(q.end(), {30 * d, -30 * d, 30 * d, 0.0f}); break;
        case 1: q.insert(q.end(), {-30 * d, 30 * d, 0.0f}); break;
        case 2: q.insert(q.end(), {35 * d, 0.0f}); break;
        case 3: q.insert(q.end(), {-35 * d, 0.0f}); break;
        default: break;
    }
}
