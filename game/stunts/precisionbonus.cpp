/*
 * Awards precision bonuses to each local player in two ways. In a side pass, a sideways probe
 * finds a wall within reach and the car then covers kSidePassLength while fast enough. In a prop
 * near-miss, a marked prop comes within reach and then moves out of it or is replaced by a nearer
 * one. Each frame, update counts down cooldowns and starts one on contact or after a tracked prop
 * was removed. It clears any record that is cooling, slow or carless, then probes both sides.
 * award scores every bonus and keeps the streak times that all players share.
 */
#include "game/stunts/precisionbonus.h"

#include <algorithm>

#include "game/stunts/stunthost.h"

namespace {

constexpr int32_t kBonusMessage = 76;
constexpr int32_t kStreakMessage = 77;
constexpr int32_t kBonusVoice = 13;

// Converts metres per second to mph: 15.7 gives about 35.1, which is enough.
bool fastEnough(float speed) {
    return speed * gaPrecisionBonusManager::kMphPerMetrePerSecond >= gaPrecisionBonusManager::kMinimumMph;
}

float reachOf(const gaPrecisionCar& car) { return car.radius + gaPrecisionBonusManager::kReachBeyondRadius; }

}  // namespace

// The list never holds more than kStreakSize times, so this reserve covers it.
gaPrecisionBonusManager::gaPrecisionBonusManager() { bonusTimes.reserve(5); }

// Clears a record's passes and prop but keeps its cooldown and any pending removal, so a clear
// during a cooldown does not cut it short.
void gaPrecisionBonusManager::clearRecord(Record& r) {
    const float cooldown = r.cooldown;
    const uint8_t removed = r.propRemoved;
    r = Record();
    r.cooldown = cooldown;
    r.propRemoved = removed;
}

void gaPrecisionBonusManager::reset() {
    for (Record& r : records) r = Record();
    bonusTimes.clear();
}

void gaPrecisionBonusManager::award(int32_t player) {
    gaStuntHost& host = gaStuntHost::current();
    if (host.scoreMessage(kBonusMessage, player, 1.0f) != 0) host.voice(kBonusVoice);
    const float now = host.raceClock();
    // Times older than kStreakWindow are dropped first. With bonuses at 10.0, 11.0, 12.5 and 14.0,
    // one at 14.9 finds four, scores the streak and empties the list. One at 16.0 instead drops
    // 10.0, finds three and is stored. The list is shared, so every player's bonuses count
    // together.
    bonusTimes.erase(std::remove_if(bonusTimes.begin(), bonusTimes.end(),
                                    [now](float t) { return now - t > kStreakWindow; }),
                     bonusTimes.end());
    if (bonusTimes.size() >= kStreakSize) {
        host.scoreMessage(kStreakMessage, player, 1.0f);
        bonusTimes.clear();
    } else {
        bonusTimes.push_back(now);
    }
}

void gaPrecisionBonusManager::updateSide(int32_t player, bool hit, const elVec3& hitPoint, float reach,
                                         const elVec3& at, uint8_t& active, elVec3& start, float& travel) {
    // A pass starts only when the hit lies within reach of the car's position. Once active, losing
    // the hit does not stop it; only a clearRecord in update does.
    if (hit && elVec3::distance(hitPoint, at) <= reach && !active) {
        active = 1;
        start = at;
        travel = 0.0f;
    } else if (!hit && !active) {
        start = elVec3();
        travel = 0.0f;
    }
    if (active) {
        travel = elVec3::distance(start, at);
        if (travel >= kSidePassLength) {
            award(player);
            active = 0;
            start = elVec3();
            travel = 0.0f;
        }
    }
}

void gaPrecisionBonusManager::update() {
    gaStuntHost& host = gaStuntHost::current();
    const int32_t count = std::min(host.localPlayerCount(), kPlayers);
    const float dt = host.frameTime();
    for (int32_t p = 0; p < count; ++p) {
        Record& r = records[p];
        gaPrecisionCar car;
        const bool hasCar = host.precisionCar(p, car);
        if (r.cooldown > 0.0f) {
            r.cooldown -= dt;
        } else if ((hasCar && car.touched) || r.propRemoved) {
            r.propRemoved = 0;
            r.cooldown = kCooldown;
        }
        if (!hasCar || !fastEnough(car.speed) || r.cooldown > 0.0f) clearRecord(r);
    }
    for (int32_t p = 0; p < count; ++p) {
        Record& r = records[p];
        gaPrecisionCar car;
        if (!host.precisionCar(p, car)) continue;
        // A record cleared this frame starts nothing: no pass while slow or
        // cooling down.
        if (!fastEnough(car.speed) || r.cooldown > 0.0f) continue;
        // Probes start one unit along up from the car. A car radius of 2 gives a probe radius of
        // 1.5 and a reach of 6.
        const elVec3 from = car.position + car.up.normalised();
        const float radius = 0.5f * car.radius + 0.5f;
        const float reach = reachOf(car);
        elVec3 rightHit, leftHit;
        const bool right = host.probe(from, car.right, radius, reach, rightHit);
        const bool left = host.probe(from, -car.right, radius, reach, leftHit);
        updateSide(p, right, rightHit, reach, car.position, r.rightActive, r.rightStart, r.rightTravel);
        updateSide(p, left, leftHit, reach, car.position, r.leftActive, r.leftStart, r.leftTravel);
    }
}

void gaPrecisionBonusManager::onPropDistance(int32_t player, const gaPropBase* prop, bool nearMiss,
                                             float distanceSquared) {
    if (!nearMiss || !prop || player < 0 || player >= kPlayers) return;
    gaStuntHost& host = gaStuntHost::current();
    gaPrecisionCar car;
    if (!host.precisionCar(player, car) || !fastEnough(car.speed)) return;
    Record& r = records[player];
    if (r.cooldown > 0.0f) return;
    // The distance comes squared: it is measured against the reach squared.
    const float reach = reachOf(car);
    const float reachSquared = reach * reach;
    if (r.prop == prop) {
        r.propDistance = distanceSquared;
        if (distanceSquared <= reachSquared) r.propClose = 1;
        if (distanceSquared >= reachSquared) {
            if (r.propClose) award(player);
            r.prop = nullptr;
            r.propDistance = kNoDistance;
            r.propClose = 0;
        }
    } else if (r.prop) {
        // A different prop replaces the tracked one only if it is nearer, and the old one scores
        // if it had come close.
        if (r.propDistance <= distanceSquared) return;
        if (r.propClose) award(player);
        r.propClose = 0;
        r.prop = prop;
        r.propDistance = distanceSquared;
    } else {
        r.prop = prop;
        r.propDistance = distanceSquared;
    }
}

void gaPrecisionBonusManager::onPropRemoved(const gaPropBase* prop) {
    for (Record& r : records) {
        // A null prop matches nothing. update turns propRemoved into a cooldown.
        if (r.prop != prop || !prop) continue;
        r.prop = nullptr;
        r.propDistance = kNoDistance;
        r.propClose = 0;
        r.propRemoved = 1;
    }
}
