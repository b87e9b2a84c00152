/*
 * Runs the helicopter special event: a route of path nodes that the helicopter flies along,
 * dropping proximity mines at each node it reaches, plus, on the y29 level, a crushing chopper
 * that can end the race. activate reads the level's mine table and nodes into gaHelicopterRoute
 * and binds gaHelicopterFlight to the loaded model. On each update the flight advances the route's
 * state machine, the event starts, stops and moves the two rotor sounds when the route's state
 * changes, and the mine pool is stepped. The free functions and gaChopperRule make the decisions
 * (level kind, next target, hover time, chopper outcome) from the values passed in.
 */
#include "game/events/helicopter.h"

#include <cmath>
#include <cstring>

#include "game/events/eventlevel.h"
#include "game/events/helicopterflight.h"
#include "game/base/game.h"

namespace {

constexpr float kQuarterPi = 0.7853982f;
constexpr float kHoverAngle = 0.19634955f;

}  // namespace

// Matches by substring in this order, so a name containing both y21_event and y29_event counts as
// y21; null or unmatched names give none.
gaHelicopterLevel gaHelicopterLevelOf(const char* levelName) {
    if (!levelName) return gaHelicopterLevel::none;
    if (std::strstr(levelName, "y21_event")) return gaHelicopterLevel::y21;
    if (std::strstr(levelName, "y25_event")) return gaHelicopterLevel::y25;
    if (std::strstr(levelName, "y29_event")) return gaHelicopterLevel::y29;
    return gaHelicopterLevel::none;
}

// The player's nearest node wins when it is not the current node and is acceptable; otherwise the
// first acceptable node after current is taken. Acceptable means its track distance is more than
// minSafeDistance from the player's and its id is above lastVisitedId, which the choice then
// raises, so a chosen id is never picked again. Example: with player distance 100 and safe
// distance 30, a node at 120 is rejected and one at 140 is taken. Out-of-range indices give -1.
int32_t gaChooseHelicopterTarget(const std::vector<gaHeliNode>& nodes, int32_t nearestPlayer, int32_t current,
                                 float playerTrackDistance, float minSafeDistance, int32_t& lastVisitedId) {
    const int32_t count = static_cast<int32_t>(nodes.size());
    if (nearestPlayer < 0 || nearestPlayer >= count || current < 0 || current >= count) return -1;
    auto acceptable = [&](int32_t i) {
        return std::fabs(nodes[size_t(i)].trackDistance - playerTrackDistance) > minSafeDistance &&
               nodes[size_t(i)].id > lastVisitedId;
    };
    int32_t chosen = -1;
    if (nearestPlayer != current && acceptable(nearestPlayer)) {
        chosen = nearestPlayer;
    } else {
        for (int32_t i = current + 1; i < count && chosen < 0; ++i)
            if (acceptable(i)) chosen = i;
    }
    if (chosen >= 0) lastVisitedId = nodes[size_t(chosen)].id;
    return chosen;
}

// Inside the hover angle and under one unit away, the helicopter stays 20 frames without
// returning. Otherwise it returns over 240 frames per kQuarterPi of angle, with results under 30
// raised to 60: an angle of 0.05 gives lround(15.28) = 15, so 60, and kQuarterPi gives 240.
int32_t gaHoverDecision(float angle, float distance, bool& returns) {
    if (angle < kHoverAngle && distance < 1.0f) {
        returns = false;
        return 20;
    }
    returns = true;
    const int32_t frames = static_cast<int32_t>(std::lround(angle * 4.0f / kQuarterPi * 60.0f));
    return frames < 30 ? 60 : frames;
}

// Touching a player not yet crashed asks for a crash first; touching once crashed sets outcome 1
// and reports the crush unless results are already coming. Without touching, a done route with the
// chopper stopped sets outcome 0 and reports it finished, again only before results.
gaChopperRule::Action gaChopperRule::update(bool touching, bool playerCrashed, bool goingToResults, bool routeDone,
                                            bool chopperStopped) {
    if (touching) {
        if (!playerCrashed) return kCrashPlayer;
        if (goingToResults) return kNothing;
        outcome = 1;
        return kPlayerCrushed;
    }
    if (routeDone && chopperStopped && !goingToResults) {
        outcome = 0;
        return kChopperFinished;
    }
    return kNothing;
}

// Every mine goes back to the pool and the route starts over; with at least two nodes the first
// target is index 1, skipping index 0.
void gaHelicopterRoute::restart() {
    pool.resetAll();
    state = kStart;
    finished = 0;
    target = -1;
    lastVisitedId = 0;
    targetPosition = elVec3();
    if (nodes.size() >= 2) {
        target = 1;
        targetPosition = nodes[1].position;
    }
}

// targetPosition first moves to the helicopter's nearest node, so a failed choice leaves target at
// -1 with the position at that node.
bool gaHelicopterRoute::choose(int32_t nearestPlayer, int32_t nearestHelicopter, float playerDistance) {
    target = -1;
    if (nearestHelicopter >= 0 && size_t(nearestHelicopter) < nodes.size())
        targetPosition = nodes[size_t(nearestHelicopter)].position;
    target = gaChooseHelicopterTarget(nodes, nearestPlayer, nearestHelicopter, playerDistance, config.minSafeDistance,
                                      lastVisitedId);
    if (target >= 0) targetPosition = nodes[size_t(target)].position;
    return target >= 0;
}

// Each listed entry starts from the helicopter's position plus its detach point, whose index is
// masked to 0..3. An entry is skipped when the pool has no idle mine or no drop velocity reaches
// its target, so the count can fall below the table's; an unknown id drops none.
int32_t gaHelicopterRoute::dropMines(int32_t nodeId, const elVec3& at) {
    const auto found = config.nodes.find(nodeId);
    if (found == config.nodes.end()) return 0;
    int32_t dropped = 0;
    for (const gaProximityMineEntry& entry : found->second) {
        gaProximityMineDrop* mine = pool.takeIdle();
        if (!mine) continue;
        const elVec3 start = at + detachPoints[entry.detachPoint & 3];
        elVec3 velocity;
        if (!gaMineDropVelocity(start, entry.target, velocity)) continue;
        elMatrix43 transform;
        transform.row[3] = start;
        mine->drop(velocity, transform);
        ++dropped;
    }
    gaEventTrace("helicopter drops %d of %zu mines at node %d", dropped, found->second.size(), nodeId);
    return dropped;
}

void gaHelicopterRoute::update(const elVec3& helicopter, float helicopterDistance, float playerDistance,
                               int32_t nearestPlayer, int32_t nearestHelicopter) {
    // When the helicopter's and player's track distances differ by more than the safe distance it
    // uses the minimum speed, otherwise the maximum; with no target it always uses the maximum.
    const bool far = target >= 0 && std::fabs(helicopterDistance - playerDistance) > config.minSafeDistance;
    desiredSpeed = far ? config.minHelicopterSpeed : config.maxHelicopterSpeed;
    const bool arrived = elVec3::distanceSquared(helicopter, targetPosition) < kArrivalSq;
    const int32_t targetId = target >= 0 ? nodes[size_t(target)].id : -1;
    // kStart chooses and moves on without waiting; kFirstTarget drops mines at the first arrival;
    // kFlying drops mines at each arrival and finishes at a node whose id reaches lastNodeId;
    // kNextTarget always goes on to kFlying unless even the last node is missing, which ends in
    // kDone. kFacing and kDone are left alone here.
    switch (state) {
    case kStart:
        choose(nearestPlayer, nearestHelicopter, playerDistance);
        state = kFirstTarget;
        break;
    case kFirstTarget:
        if (arrived) {
            if (targetId >= 0) dropMines(targetId, helicopter);
            state = kNextTarget;
        }
        break;
    case kFlying:
        if (arrived) {
            if (targetId >= 0) dropMines(targetId, helicopter);
            // Setting finished is what updateSounds turns into the arrival sound.
            if (target < 0 || targetId < config.lastNodeId) {
                state = kNextTarget;
            } else {
                finished = 1;
                state = kFacing;
            }
        }
        break;
    case kNextTarget:
        if (!choose(nearestPlayer, nearestHelicopter, playerDistance)) {
            // Straight for the last node when nothing else is left.
            int32_t last = -1;
            for (size_t i = 0; i < nodes.size() && last < 0; ++i)
                if (nodes[i].id == config.lastNodeId) last = int32_t(i);
            if (last < 0) {
                state = kDone;
                break;
            }
            target = last;
            targetPosition = nodes[size_t(last)].position;
        }
        state = kFlying;
        break;
    default:
        break;
    }
}

gaRaceYellowVorgat::gaRaceYellowVorgat() : gaRaceSpecialEvent(32), flight(std::make_unique<gaHelicopterFlight>()) {}

gaRaceYellowVorgat::~gaRaceYellowVorgat() = default;

namespace {

// The y29 level's "ANIM_trigger": when it fires the helicopter stops where it
// is and its route is done.
void animTriggerFired(void* context, gaTriggerBase*) {
    auto* event = static_cast<gaRaceYellowVorgat*>(context);
    if (!event) return;
    event->flight->moveTo.active = 0;
    event->route.state = gaHelicopterRoute::kDone;
}

}  // namespace

void gaRaceYellowVorgat::activate(int32_t value) {
    gaRaceSpecialEvent::activate(value);
    gaEventLevel& level = gaEventLevel::current();
    levelKind = gaHelicopterLevelOf(level.levelName());
    // Levels other than y21, y25 and y29 set nothing else up, and update then skips both the
    // flight and the chopper.
    if (levelKind == gaHelicopterLevel::none) return;
    level.readProximityMines(route.config);
    level.pathNodes(route.nodes);
    // The pool's mines, each with its falling model and prop.
    for (size_t i = 0; i < route.pool.mines.size(); ++i)
        route.pool.mines[i].link = level.makeMineLink(int32_t(i), route.config.propVfxName);
    route.restart();
    gaGame* game = gaGame::instance();
    // The helicopter's look by level; its mounts carry the mines.
    const char* model = levelKind == gaHelicopterLevel::y25 ? kModelSouth : kModelNorth;
    // The game's randomMT drives the flight when a game exists, else the event's own m_random.
    flight->bind(level.loadHelicopter(model, route.detachPoints).get(), game ? &game->randomMT : &m_random);
    flight->hoverAtLastNode = route.config.hoverAtLastNode ? 1 : 0;
    flight->restart(route);
    if (levelKind == gaHelicopterLevel::y29) level.hookUniversalTrigger(kAnimTrigger, &animTriggerFired, this);
    // Both sounds use the same rotor sound; the flying one starts at once at the helicopter's
    // position.
    flyingSound = level.makeTableSound(kRotorSound);
    arrivalSound = level.makeTableSound(kRotorSound);
    startAtHelicopter(flyingSound.get());
    size_t drops = 0;
    for (const auto& node : route.config.nodes) drops += node.second.size();
    gaEventTrace("helicopter set up level %d nodes %zu drops %zu model %d", int(levelKind), route.nodes.size(), drops,
                 flight->model ? 1 : 0);
}

void gaRaceYellowVorgat::deactivate(int32_t value) {
    // The trigger is unhooked before levelKind is cleared, since this check needs the old kind.
    if (levelKind == gaHelicopterLevel::y29) gaEventLevel::current().hookUniversalTrigger(kAnimTrigger, nullptr, nullptr);
    levelKind = gaHelicopterLevel::none;
    gaEventLevel::current().releaseHelicopter(flight->model.get());
    flight->release();
    for (elSSP<elAudio>* s : {&flyingSound, &arrivalSound}) {
        if (*s) (*s)->stop();
        s->reset();
    }
    // A fresh route drops the nodes, mine table and pool state that activate read.
    route = gaHelicopterRoute();
    gaRaceSpecialEvent::deactivate(value);
}

void gaRaceYellowVorgat::restart() {
    gaEventLevel& level = gaEventLevel::current();
    // The base restart is skipped while the level is paused; the route, flight and sounds reset
    // either way.
    if (!level.paused()) gaRaceSpecialEvent::restart();
    chopper.outcome = 0;
    if (flyingSound) flyingSound->stop();
    if (arrivalSound) arrivalSound->stop();
    route.restart();
    flight->restart(route);
    if (levelKind == gaHelicopterLevel::y29) level.resetChopper();
}

void gaRaceYellowVorgat::startAtHelicopter(elAudio* sound) {
    if (!sound) return;
    sound->position = flight->position();
    sound->play();
}

// Compares the route's state and finished flag from before the flight update: leaving kStart
// restarts the flying sound, and finishing swaps it for the arrival sound. Any sound still playing
// then follows the helicopter.
void gaRaceYellowVorgat::updateSounds(int32_t stateBefore, uint8_t finishedBefore) {
    if (stateBefore == gaHelicopterRoute::kStart && route.state != gaHelicopterRoute::kStart)
        startAtHelicopter(flyingSound.get());
    if (!finishedBefore && route.finished) {
        if (flyingSound) flyingSound->stop();
        startAtHelicopter(arrivalSound.get());
    }
    for (elAudio* s : {flyingSound.get(), arrivalSound.get()})
        if (s && s->isPlaying()) s->position = flight->position();
}

void gaRaceYellowVorgat::update() {
    gaRaceSpecialEvent::update();
    gaEventLevel& level = gaEventLevel::current();
    // The flight runs only with a helicopter model and an unpaused level; the state and flag are
    // saved first so that updateSounds can see what changed.
    if (levelKind != gaHelicopterLevel::none && flight->model && !level.paused()) {
        const elVec3 player = level.playerPosition();
        const int32_t stateBefore = route.state;
        const uint8_t finishedBefore = route.finished;
        flight->update(route, level.trackDistance(flight->position()), level.trackDistance(player), player,
                       level.frameTime());
        updateSounds(stateBefore, finishedBefore);
        if (route.state != stateBefore)
            gaEventTrace("helicopter route state %d target %d", route.state,
                         route.target >= 0 ? route.nodes[size_t(route.target)].id : -1);
        route.pool.updateAll(level.frameTime());
    }
    // The chopper rule runs on y29 whether or not the flight ran this update.
    if (levelKind != gaHelicopterLevel::y29) return;
    // Stays true unless chopperTouchesPlayer changes it, so a chopper with nothing to report
    // counts as stopped.
    bool stopped = true;
    const bool touching = level.chopperTouchesPlayer(stopped);
    switch (chopper.update(touching, level.playerCrashed(), level.goingToResults(),
                           route.state == gaHelicopterRoute::kDone, stopped)) {
    case gaChopperRule::kCrashPlayer:
        level.crashPlayer();
        break;
    case gaChopperRule::kPlayerCrushed:
        gaEventTrace("helicopter chopper crushed the player");
        level.requestSnapshot(kEventSnapshot);
        level.wipeOutPlayer();
        level.endRace();
        level.setControlMask(0);
        break;
    // Reaching this marks the event failed, which the crush case does not.
    case gaChopperRule::kChopperFinished:
        gaEventTrace("helicopter chopper finished");
        level.requestSnapshot(kEventSnapshot);
        level.endRace();
        level.setControlMask(0);
        level.setEventFailed(true);
        break;
    default:
        break;
    }
}
