/*
 * Keeps the race's players in allPlayers, which owns them and deletes them in the destructor.
 * ranking, playersCopy, localPlayers, localPlayersByPad, ghostPlayers and ghostByNumber only point
 * at those same objects. buildPlayers turns the event set-up's human records into local players
 * and then adds ghosts that drive the first local player's vehicle. Each update runs every player,
 * fills symmetric distance tables indexed by player index and sorts the ranking. resetForRace puts
 * the lists back in index order before resetting every player, and applyExplosion pushes and
 * damages cars within a radius.
 */
#include "game/players/playerlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/ghost/ghost.h"
#include "game/players/playerghost.h"
#include "game/players/playerlocal.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Writes the message only while state-change tracing is on.
void trace(const char* text) {
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: %s\n", text);
}

// q turned toward up by at most `limit` radians, keeping its length.
elVec3 turnTowardUp(const elVec3& q, float limit) {
    const float length = q.length();
    // A zero-length vector is returned unchanged.
    if (length <= 0.0f) return q;
    const elVec3 d = q * (1.0f / length);
    const float angle = std::acos(std::clamp(d.y, -1.0f, 1.0f));
    // If the vector is within the limit of vertical, it is returned straight up at the same
    // length.
    if (angle <= limit) return elVec3(0.0f, length, 0.0f);
    elVec3 horizontal(d.x, 0.0f, d.z);
    const float h = horizontal.length();
    // With no horizontal part left, the vector points straight down (straight up was handled
    // above), so it is returned unchanged.
    if (h <= 0.0f) return q;
    horizontal = horizontal * (1.0f / h);
    const float newAngle = angle - limit;
    // For q = (1,0,0) and a limit of 0.5236 the angle is 1.571, the new angle is 1.047, and the
    // result is (0.866, 0.5, 0).
    const elVec3 turned = horizontal * std::sin(newAngle) + elVec3(0.0f, std::cos(newAngle), 0.0f);
    return turned * length;
}

}  // namespace

// Visible players rank first, then players with a result (≥ 0) ahead of those without. Results
// rank in ascending order, and without results the longer path distance ranks first. For example,
// a result of 52.1 beats 60.0, and both beat a player at pathDistance 900 with no result.
bool gaRanksBefore(const gaPlayerBase& a, const gaPlayerBase& b) {
    if (a.visible != b.visible) return a.visible != 0;
    const bool ra = a.result >= 0.0f;
    const bool rb = b.result >= 0.0f;
    if (ra != rb) return ra;
    if (ra) return a.result < b.result;
    return a.pathDistance > b.pathDistance;
}

gaPlayerList::gaPlayerList() {
    // Reserving capacity up front means the push_backs below stay within it for at most eight
    // players and ten ghosts.
    allPlayers.reserve(kMaxPlayers);
    ranking.reserve(kMaxPlayers);
    playersCopy.reserve(kMaxPlayers);
    localPlayersByPad.reserve(1);
    localPlayers.reserve(12);
    ghostPlayers.reserve(kMaxGhosts);
}

gaPlayerList::~gaPlayerList() {
    // Every vehicle is released before any player is deleted.
    for (gaPlayerBase* p : allPlayers) p->releaseVehicle();
    for (gaPlayerBase* p : allPlayers) delete p;
    // The race's ghosts go with its players: the next level numbers its own from 0.
    gaGhostRegistry::instance().clear();
}

gaPlayerLocal* gaPlayerList::addLocalPlayer() {
    // A new player's index is its position in allPlayers when it is added; past eight players this
    // returns null.
    if (int32_t(allPlayers.size()) >= kMaxPlayers) return nullptr;
    gaPlayerLocal* p = new gaPlayerLocal(int32_t(allPlayers.size()));
    allPlayers.push_back(p);
    ranking.push_back(p);
    playersCopy.push_back(p);
    localPlayersByPad.push_back(p);
    localPlayers.push_back(p);
    ++localCount;
    return p;
}

const char* gaPlayerList::ghostVehicleId() const {
    // Ghosts asked for without a local player take the default vehicle.
    if (localPlayers.empty()) return "qmx";
    return localPlayers.front()->vehicleId.c_str();
}

void gaPlayerList::buildPlayers() {
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup) return;
    for (const gaPlayerRecord& record : setup->players) {
        // Only kind 0 records become local players.
        if (record.kind != 0) continue;
        if (int32_t(allPlayers.size()) >= kMaxPlayers) {
            trace("player record past the eighth skipped");
            continue;
        }
        // The record's words after the kind: a value, then the pad.
        const int32_t pad = record.zero;
        if (pad < 0 || pad >= kMaxPads) {
            trace("player record with a pad outside 0..3 skipped");
            continue;
        }
        gaPlayerLocal* p = addLocalPlayer();
        p->pad = pad;
        p->padPlusOne = pad + 1;
        p->setupValue = record.slot;
        p->setVehicleInfo(record.vehicle, record.values[0], record.values[1]);
        std::snprintf(p->name, sizeof p->name, "%s", record.name);
        // A negative grid slot from the record becomes slot 0.
        p->gridSlot = record.last >= 0 ? record.last : 0;
    }
    testGhostCount = setup->event.replayAsGhost ? 1 : 0;
    aiGhostCount = setup->event.opponents > 0 ? setup->event.opponents : 0;
    // Ghosts drive the first local player's vehicle; they need one to follow.
    if (testGhostCount + aiGhostCount > 0 && localPlayers.empty()) {
        trace("ghost players need a local player: none built");
        ghostsSkipped = testGhostCount + aiGhostCount;
        return;
    }
    const elName vehicle(ghostVehicleId());
    // Kept as is: ghost numbers index a table of ten, so requests past ten are dropped.
    const int32_t ghosts = std::min(testGhostCount + aiGhostCount, kMaxGhosts);
    for (int32_t number = 0; number < ghosts; ++number) {
        gaPlayerGhost* ghost = addGhostPlayer(number);
        if (!ghost) {
            ++ghostsSkipped;
            continue;
        }
        ghost->setVehicleInfo(vehicle, 0, 0);
        // The first testGhostCount numbers become test ghosts and the rest become scripted ghosts.
        const bool test = number < testGhostCount;
        std::snprintf(ghost->name, sizeof ghost->name, "%s", test ? "GHOST Test!" : "GHOST AI!");
        ghost->gridSlot = 0;
        ghost->kind = test ? gaPlayerGhost::kTestGhost : gaPlayerGhost::kScriptedGhost;
    }
    if (ghostsSkipped > 0 || ghosts < testGhostCount + aiGhostCount)
        trace("ghost players past ten or past the eighth player skipped");
}

int32_t gaPlayerList::handRecordingToTestGhosts() {
    gaPlayerLocal* me = localPlayers.empty() ? nullptr : localPlayers.front();
    const gaGhost* recorded = me ? me->getGhost() : nullptr;
    // The recording must have data, a non-zero size and a positive frame step, since its rate is 1
    // / frameStep.
    if (!recorded || !recorded->hasData || recorded->dataSize == 0 || !(recorded->frameStep > 0.0f)) return 0;
    int32_t handed = 0;
    for (gaPlayerBase* p : ghostPlayers) {
        auto* ghost = dynamic_cast<gaPlayerGhost*>(p);
        // Only test ghosts (kind 0) take the copy, and a ghost whose recording is the source
        // itself is skipped.
        gaGhost* target = ghost && ghost->kind == 0 ? ghost->getGhost() : nullptr;
        if (!target || target == recorded) continue;
        if (!target->loadOwnGhost(recorded->data(), recorded->dataSize, 1.0f / recorded->frameStep, recorded->elapsed,
                                  true))
            continue;
        target->lapCount = recorded->lapCount;
        ghost->loaded = 1;
        ghost->setVisible(true);
        ++handed;
    }
    return handed;
}

gaPlayerGhost* gaPlayerList::addGhostPlayer(int32_t number) {
    // Returns null, adding nothing, for a number outside 0..9 or when eight players already exist.
    if (number < 0 || number >= kMaxGhosts || int32_t(allPlayers.size()) >= kMaxPlayers) return nullptr;
    gaPlayerGhost* p = new gaPlayerGhost(int32_t(allPlayers.size()), number);
    ghostPlayers.push_back(p);
    allPlayers.push_back(p);
    ranking.push_back(p);
    playersCopy.push_back(p);
    // A second ghost with the same number would replace this slot.
    ghostByNumber[number] = p;
    return p;
}

void gaPlayerList::createVehicles() {
    for (gaPlayerBase* p : allPlayers) p->createVehicle();
}

void gaPlayerList::update(float dt) {
    for (gaPlayerBase* p : allPlayers) {
        p->update(dt);
        const int32_t r = p->index;
        // Rows are player indices; a player whose index is outside 0..7 is updated but gets no
        // distances.
        if (r < 0 || r >= kMaxPlayers) continue;
        // The column is the position jj in allPlayers. It matches a player index when allPlayers
        // is in index order, as resetForRace leaves it. Entries with j < r are copied from row j,
        // which was filled earlier in this loop.
        for (size_t jj = 0; jj < allPlayers.size() && jj < size_t(kMaxPlayers); ++jj) {
            const int32_t j = int32_t(jj);
            if (j > r) {
                const elVec3 d = p->position() - allPlayers[jj]->position();
                distanceSquared[r][j] = elVec3::dot(d, d);
                distance[r][j] = std::sqrt(distanceSquared[r][j]);
            } else if (j == r) {
                distanceSquared[r][j] = distance[r][j] = 0.0f;
            } else {
                distanceSquared[r][j] = distanceSquared[j][r];
                distance[r][j] = distance[j][r];
            }
        }
    }
    sortRanking();
}

void gaPlayerList::sortRanking() {
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const gaPlayerBase* a, const gaPlayerBase* b) { return gaRanksBefore(*a, *b); });
    // A rank is written only when it changed; for example, a player moving to position 2 with rank
    // 3 gets rank 2.
    for (size_t i = 0; i < ranking.size(); ++i)
        if (ranking[i]->rank != int32_t(i)) ranking[i]->rank = int32_t(i);
}

void gaPlayerList::resetForRace() {
    std::memset(distance, 0, sizeof distance);
    std::memset(distanceSquared, 0, sizeof distanceSquared);
    const auto byIndex = [](const gaPlayerBase* a, const gaPlayerBase* b) { return a->index < b->index; };
    // Sorting by index restores the index order that the distance tables in update depend on.
    std::stable_sort(allPlayers.begin(), allPlayers.end(), byIndex);
    std::stable_sort(ranking.begin(), ranking.end(), byIndex);
    for (gaPlayerBase* p : allPlayers) p->resetForRace(true);
    leaderIndex = -1;
}

gaPlayerBase* gaPlayerList::findByVehicle(const gaVehiclePhys* vehicle) const {
    for (gaPlayerBase* p : allPlayers)
        if (p->ownsVehicle(vehicle)) return p;
    return nullptr;
}

void gaPlayerList::applyExplosion(const elVec3& centre, float innerRadius, float outerRadius, float strength) {
    const float inner2 = innerRadius * innerRadius;
    const float outer2 = outerRadius * outerRadius;
    for (gaPlayerBase* p : allPlayers) {
        gaVehiclePhys* v = p->getVehicle();
        // Hidden players and players without a vehicle are not affected.
        if (!p->visible || !v) continue;
        const elVec3 offset = p->position() - centre;
        const float d2 = elVec3::dot(offset, offset);
        if (d2 >= outer2) continue;
        // The falloff is 1 inside the inner radius and falls linearly in squared distance to 0 at
        // the outer one. For inner 2, outer 4 and distance 3 it is 1 − 5/12 ≈ 0.583. If inner
        // equals outer, every player is either fully hit or skipped, so this division never sees
        // zero.
        const float falloff = d2 <= inner2 ? 1.0f : 1.0f - (d2 - inner2) / (outer2 - inner2);
        const float multiplier = p->vehicleParams ? v->carParams.explosionPercent : 1.0f;
        const float h = strength * falloff * multiplier;
        const float len = offset.length();
        // The push points from the centre to the car with length h; a car exactly at the centre is
        // pushed along z.
        elVec3 q = (len > 0.0f ? offset * (1.0f / len) : elVec3(0.0f, 0.0f, 1.0f)) * h;
        // The push is turned at most 0.5236 rad (30°) toward up, then made to point upward: a
        // negative y is flipped and a zero y becomes 2.
        q = turnTowardUp(q, 0.5235988f);
        if (q.y < 0.0f)
            q.y = -q.y;
        else if (q.y == 0.0f)
            q.y = 2.0f;
        v->applyImpulse(q * (0.1f * h), q);
        const elVec3 w = v->angularVelocity();
        const float spin = w.length();
        // For cars whose explosion multiplier is above 1, a spin slower than 10 is raised to
        // exactly 10 about the same axis.
        if (multiplier > 1.0f && spin < 10.0f && spin > 0.0f) v->setAngularVelocity(w * (10.0f / spin));
        // Inside the inner radius the car is set to damage level 0.8; outside it takes an impact
        // of falloff × 20, so 0.583 gives about 11.7.
        p->lastExplosionDamage = falloff < 1.0f ? falloff * 20.0f : 0.8f;
        p->lastExplosionWasImpact = falloff < 1.0f ? 1 : 0;
        if (p->car) {
            if (falloff < 1.0f)
                p->car->applyCollisionDamage(p->lastExplosionDamage, centre);
            else
                p->car->applyDamageLevel(p->lastExplosionDamage, false);
        }
    }
}
