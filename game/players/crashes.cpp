// Crashes, wipe-outs, skid-outs and forced stops of a local player.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/math/random.h"
#include "game/base/game.h"
#include "game/players/playerlocal.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Seconds from the start of a crash until a respawn is requested.
constexpr float kCrashSeconds = 1.5f;
// 100, 150 and 200 mph in metres per second; they set the skid-out brake, bleed and stop-duration
// thresholds.
constexpr float kMph100 = 44.704f;
constexpr float kMph150 = 67.056f;
constexpr float kMph200 = 89.408f;

// The game's shared random word, or a local word seeded with 1 when there is no game, so draws
// still work.
uint32_t& sharedWord() {
    static uint32_t fallback = 1;
    gaGame* game = gaGame::instance();
    return game ? game->randomWord : fallback;
}

// The game's Mersenne Twister generator, or a local one when there is no game.
elRandomMT& sharedMT() {
    static elRandomMT fallback;
    gaGame* game = gaGame::instance();
    return game ? game->randomMT : fallback;
}

// The axis lies flat and at right angles to the travel direction; upY sets its sign.
elVec3 horizontalCross(const elVec3& d, float upY) {
    // d x (0, upY, 0)
    return elVec3(-d.z * upY, 0.0f, d.x * upY);
}

}  // namespace

// Runs once per crash: a set crashed flag or a missing vehicle makes later calls do nothing.
void gaPlayerLocal::crash(bool on) {
    if (!on || crashed || !vehicle) return;
    crashed = 1;
    const elVec3 v = vehicle->linearVelocity();
    const float speedNow = v.length();
    // At standstill the direction falls back to +z so the axis is still defined.
    const elVec3 d = speedNow > 0.0f ? v * (1.0f / speedNow) : elVec3(0.0f, 0.0f, 1.0f);
    const elVec3 right = vehicle->m_transform.row[0];
    const elVec3 up = vehicle->m_transform.row[1];
    const float side = elVec3::dot(right, d);
    // The spin axis sign comes from whether the car is upright and which way its right axis leans
    // relative to travel; an upside-down car takes the opposite sign.
    const elVec3 axis = ((up.y > 0.0f && side > 0.0f) || (up.y <= 0.0f && side < 0.0f)) ? horizontalCross(d, -1.0f)
                                                                                          : horizontalCross(d, 1.0f);
    // The draw happens at standstill too, so the generator moves the same way.
    const float spin = std::clamp(speedNow / 50.0f, 0.0f, 1.0f) * elRandom::nextRange(sharedWord(), 9.0f, 15.0f);
    vehicle->setAngularVelocity(vehicle->angularVelocity() + axis * spin);
    effects().crashEffect(index, speedNow);
    // The roll count is reset for this crash before the damage and the shared crash effects.
    crashRoll = 0;
    if (car) car->applyDamageLevel(1.0f, false);
    startCrashEffects();
}

void gaPlayerLocal::wipeOut(bool on) {
    // Like crash, but the spin axis comes from the sideways velocity, and the spin scales up to
    // 120 mph with a draw of 8-16.
    if (!on || wipedOut || !vehicle) return;
    wipedOut = 1;
    const elVec3 v = vehicle->linearVelocity();
    const float speedNow = v.length();
    const elVec3 d = speedNow > 0.0f ? v * (1.0f / speedNow) : elVec3(0.0f, 0.0f, 1.0f);
    const float sideways = elVec3::dot(vehicle->m_transform.row[0], v);
    // A sideways speed of up to 0.1 along the right axis, or any leftward speed, picks the
    // negative axis.
    const elVec3 axis = sideways > 0.1f ? horizontalCross(d, 1.0f) : horizontalCross(d, -1.0f);
    const float spin = std::clamp(speedNow / 53.6448f, 0.0f, 1.0f) * elRandom::nextRange(sharedWord(), 8.0f, 16.0f);
    vehicle->setAngularVelocity(vehicle->angularVelocity() + axis * spin);
    if (car) car->applyDamageLevel(1.0f, false);
    startCrashEffects();
}

void gaPlayerLocal::startCrashEffects() {
    // A timer of 0 starts the countdown in updateCrashTimer; -1 means no crash is running.
    crashTimer = 0.0f;
    effects().hudVisible(localIndex, false, kCrashHudReason);
    effects().placeCrashOverlay(1.0f, 0.72f);
    // Controls are only taken away while the player has no positive result; a finished player's
    // controls stay as they are.
    if (!(result > 0.0f)) updateControlBit(false);
    char sound[32];
    const uint32_t state = elRandom::advance(sharedWord());
    // The low bit of the advanced random state picks "crash_01" or "crash_02".
    std::snprintf(sound, sizeof sound, "Driving/Crash/crash_%0.2d", int((state & 1u) + 1u));
    effects().playSound(sound);
}

// Undoes startCrashEffects: it stops the timer, shows the HUD again, returns controls to an
// unfinished player and fades the view.
void gaPlayerLocal::endCrash() {
    crashTimer = -1.0f;
    effects().hudVisible(localIndex, true, kCrashHudReason);
    effects().placeCrashOverlay(1.0f, 1.0f);
    if (!(result > 0.0f)) updateControlBit(true);
    effects().viewFade(index, 0.0f, 0.2f);
}

void gaPlayerLocal::updateCrashTimer(float dt) {
    if (crashTimer < 0.0f) return;
    crashTimer += dt;
    // The respawn comes on the first step where the time passes 1.5 seconds, and the timer is
    // stopped so it fires once.
    if (crashTimer > kCrashSeconds) {
        crashTimer = -1.0f;
        requestRespawn(true);
    }
}

void gaPlayerLocal::setSkidOut(bool on) {
    skidOut = on ? 1 : 0;
    // The skid goes toward the side opposite the lateral speed; only an exact zero draws the side
    // at random, roughly one time in two.
    const float yaw = vehicle ? vehicle->lateralSpeed : 0.0f;
    if (yaw < 0.0f)
        skidSide = 1;
    else if (yaw > 0.0f)
        skidSide = 0;
    else
        skidSide = sharedMT().nextIntRange(0, 100) > 50 ? 1 : 0;
}

void gaPlayerLocal::skidOutStep(float dt) {
    // Skid-out overrides the player's input each step: brake above 100 mph, drift held, full steer
    // toward the skid side.
    controls.clearStep();
    const float forward = vehicle ? vehicle->forwardSpeed : 0.0f;
    controls.brake = forward > kMph100 ? 1.0f : 0.0f;
    controls.drift = 1;
    controls.steer = skidSide ? 1.0f : -1.0f;
    if (!vehicle) return;
    const elVec3 v = vehicle->linearVelocity();
    const elVec3 target = gaRaceLevel::current().finishDirection() * v.length();
    // Velocity turns toward the finish direction at unchanged speed, closing 3*dt of the gap each
    // step (5% at 60 steps a second); the vertical part is kept.
    elVec3 next = v + (target - v) * (3.0f * dt);
    next.y = v.y;
    if (forward > kMph150) next = next * 0.995f;
    vehicle->setLinearVelocity(next);
    // Once forward speed drops under 1 m/s the skid ends in a forced stop lasting 3 seconds at 200
    // mph or more, scaled down linearly: 1.5 s at 100 mph, with a 1.25 s hold.
    if (!forcedStop && forward < 1.0f) {
        skidOut = 0;
        forceToStop(3.0f * std::clamp(v.length() / kMph200, 0.0f, 1.0f), 1.25f);
    }
}

void gaPlayerLocal::forceToStop(float seconds, float hold) {
    forcedStop = 1;
    // A stop of no duration ends at once instead of dividing by zero.
    stopRate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    stopProgress = seconds > 0.0f ? 0.0f : 1.0f;
    // A zero stop velocity makes forcedStopStep capture the car's velocity at its next ground
    // contact.
    stopVelocity = elVec3();
    stopHold = hold;
}

void gaPlayerLocal::forcedStopStep(float dt) {
    if (!forcedStop || !vehicle) return;
    // The stop only acts on the ground; in the air the captured velocity is cleared, so it is
    // captured again on landing.
    if (vehicle->contactFlag()) {
        const elVec3 v = vehicle->linearVelocity();
        if (stopVelocity.x == 0.0f && stopVelocity.y == 0.0f && stopVelocity.z == 0.0f) stopVelocity = v;
        stopProgress = std::min(1.0f, stopProgress + stopRate * dt);
        // Horizontal speed falls linearly: with a 2-second stop the rate is 0.5, so after one
        // second on the ground half the captured speed remains.
        elVec3 next = stopVelocity * (1.0f - stopProgress);
        next.y = v.y;
        vehicle->setLinearVelocity(next);
        // The hold counts down only once horizontal speed is under 0.1 m/s, a squared length of
        // 0.01.
        if (stopHold > 0.0f && next.x * next.x + next.z * next.z < 0.01f) stopHold -= dt;
    } else {
        stopVelocity = elVec3();
    }
}

bool gaPlayerLocal::isForcedStopDone() const {
    // Done needs the hold to have run out and the car's full speed, vertical included, to be under
    // 0.1.
    return forcedStop && stopHold <= 0.0f && vehicle && vehicle->linearVelocity().length() < 0.1f;
}
