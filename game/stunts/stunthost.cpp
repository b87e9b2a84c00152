/*
 * Connects the stunt code to the running game. Each call looks up the engine or game singleton it
 * needs, then reads or writes it, or does nothing and returns a neutral default (0, -1, false or
 * 1) when that singleton is missing. Vehicle, input, grace and statistics calls work on local
 * player 0, except the precision queries, which take a player index. current() returns the
 * installed host and install swaps it, so the stunt code reaches the game only through whichever
 * host is installed. The prompt state and the points-log calls go to the first HUD when there is
 * one, and the prompt falls back to a file-level value when there is not.
 */
#include "game/stunts/stunthost.h"

#include <algorithm>
#include <vector>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/gaphys.h"
#include "game/audio/audiomanager.h"
#include "game/audio/voeventmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/hud/huditempressa.h"
#include "game/input/inputmanager.h"
#include "game/online/achievementmanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/save/unlockmanager.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

namespace {

// The default host. g_host starts on it and install(nullptr) returns to it, so current() never
// dereferences null.
gaStuntHost g_gameHost;
gaStuntHost* g_host = &g_gameHost;

// The prompt state lives in the first HUD's button prompt; without a HUD (tests,
// levels without one) this keeps it.
int32_t g_promptStateWithoutHud = 0;

// Reads the prompt state from the first button-prompt HUD item, or from the fallback when there is
// none; setPromptSlot writes the same way.
int32_t promptSlot() {
    gaHUDItemPressA* prompt = gaHUDItemPressA::first();
    return prompt ? prompt->promptState : g_promptStateWithoutHud;
}

void setPromptSlot(int32_t state) {
    if (gaHUDItemPressA* prompt = gaHUDItemPressA::first())
        prompt->setState(state);
    else
        g_promptStateWithoutHud = state;
}

// The first HUD's points log, or null.
gaHUDItemPointsLog* pointsLog() { return gaHUDItemPointsLog::of(-1); }

constexpr int32_t kHubState = 30;

// Null for a missing list or an index outside the local players.
gaPlayerLocal* localPlayer(int32_t i) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list || i < 0 || size_t(i) >= list->localPlayers.size()) return nullptr;
    return list->localPlayers[size_t(i)];
}

gaVehiclePhys* localVehicle(int32_t i) {
    gaPlayerLocal* p = localPlayer(i);
    return p ? p->getVehicle() : nullptr;
}

gaDataTracker* tracker() { return gaDataTracker::instance(); }

// Statistics of tracker player 0, or null.
gaRaceStats* firstStats() {
    gaDataTracker* t = tracker();
    return t ? t->getPlayerStats(0) : nullptr;
}

const gaEventInfo* eventInfo() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? &setup->event : nullptr;
}

}  // namespace

gaStuntHost& gaStuntHost::current() { return *g_host; }

// Returns the host it replaced, so a caller can put it back.
gaStuntHost* gaStuntHost::install(gaStuntHost* host) {
    gaStuntHost* old = g_host;
    g_host = host ? host : &g_gameHost;
    return old;
}

// Both return the same scaled step time.
float gaStuntHost::frameTime() { return stepTimeScaled; }
float gaStuntHost::realFrameTime() { return stepTimeScaled; }
float gaStuntHost::raceClock() { return ::raceClock; }

// Halted when the race is over, paused or heading to results; false without a race manager.
bool gaStuntHost::raceHalted() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && (race->raceOver || race->paused || race->goToResults);
}

bool gaStuntHost::inHub() {
    gaStateManager* states = gaStateManager::instance();
    return states && states->currentId() == kHubState;
}

int32_t gaStuntHost::eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

int32_t gaStuntHost::eventMode() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->mode : -1;
}

int32_t gaStuntHost::driverColour() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : int32_t(kDriverNone);
}

// Each reads the event info again; without a setup these give 0 or false.
float gaStuntHost::airSlowdownTime() { return eventInfo() ? eventInfo()->airSlowdownTime : 0.0f; }
bool gaStuntHost::allowAirSlowMotion() { return eventInfo() && eventInfo()->allowAirSloMo; }
float gaStuntHost::wheelieChainPerSec() { return eventInfo() ? eventInfo()->wheelieChainPerSec : 0.0f; }
float gaStuntHost::stoppieChainPerSec() { return eventInfo() ? eventInfo()->stoppieChainPerSec : 0.0f; }
int32_t gaStuntHost::eventStart() { return eventInfo() ? eventInfo()->start : 0; }
float gaStuntHost::timeScale() { return 1.0f; }

void gaStuntHost::setTimeScale(float scale) {
    if (gaGame* game = gaGame::instance()) game->setTimeScale(scale);
}

int32_t gaStuntHost::localPlayerCount() {
    gaPlayerList* list = gaPlayerList::instance();
    return list ? int32_t(list->localPlayers.size()) : 0;
}

// Returns false and leaves out unchanged when there is no vehicle. Transform rows give right (0),
// up (1) and position (3), and the radius is half the body diagonal.
bool gaStuntHost::precisionCar(int32_t player, gaPrecisionCar& out) {
    gaVehiclePhys* v = localVehicle(player);
    if (!v) return false;
    const elMatrix43& t = v->m_transform;
    out.position = t.row[3];
    out.right = t.row[0];
    out.up = t.row[1];
    out.speed = v->linearVelocity().length();
    out.radius = 0.5f * v->bodyDiagonal;
    // Contact sums of an older physics step count as nothing.
    out.touched = v->m_stepStamp == gaPhysicsStepCounter && v->m_impulseSum > 0.0f;
    return true;
}

bool gaStuntHost::probe(const elVec3& from, const elVec3& direction, float radius, float length, elVec3& hit) {
    elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance();
    if (!device) return false;
    // The device casts lines: the sphere's front reaches `radius` further.
    std::vector<elCollisionHit> hits;
    const elCollisionLine line = elCollisionLine::fromPoints(from, from + direction * (length + radius));
    // Only the first reported hit is used. No device, a failed test or no hits leave hit unchanged
    // and return false.
    if (!device->lineTest(line, &hits, -1, 0) || hits.empty()) return false;
    hit = hits.front().point;
    return true;
}

bool gaStuntHost::stuntCar(gaStuntCar& out) {
    gaPlayerLocal* player = localPlayer(0);
    gaVehiclePhys* v = player ? player->getVehicle() : nullptr;
    if (!v) return false;
    const elMatrix43& t = v->m_transform;
    out.position = t.row[3];
    out.right = t.row[0];
    out.up = t.row[1];
    out.forward = t.row[2];
    out.velocity = v->linearVelocity();
    out.angularVelocity = v->angularVelocity();
    out.contactNormal = v->m_contactNormal;
    out.onGround = v->contactFlag();
    // A wheel missing from the vehicle reads as not down.
    for (size_t i = 0; i < 4; ++i) out.wheelDown[i] = i < v->wheels.size() && v->wheels[i] && v->wheels[i]->onGround;
    out.rotation[0] = v->airAngle.x;
    out.rotation[1] = v->airAngle.y;
    out.rotation[2] = v->airAngle.z;
    out.wheelieState = v->wheelieMode;
    out.reversing = v->isReversing();
    out.drivingForward = v->engineDriveLevel() > 0.0f;
    out.brokenUp = v->wrecked != 0;
    // Active only in race states 0 and 4.
    out.playerActive = player->raceState == 0 || player->raceState == 4;
    out.steering = v->rawSteer;
    out.driftValue = v->driftValue;
    out.driftThreshold = v->carParams.driftThreshold;
    // The drift limit is always reported as 0 here.
    out.driftLimitValue = 0.0f;
    out.powerKind = v->car ? v->car->fireFlags : 0;
    out.usablePower = 0;
    // One bit per usable kind, shifted by the kind: with kinds 2 and 4 usable, 4 | 16 = 20.
    if (v->car)
        for (int32_t kind : {1, 2, 4})
            if (v->car->canUsePower(kind)) out.usablePower |= 1 << kind;
    out.startSpeed = player->startSpeed;
    out.inGrace = player->inGrace != 0;
    return true;
}

void gaStuntHost::consumeQuarterTurn(int32_t axis) {
    if (gaVehiclePhys* v = localVehicle(0)) v->consumeQuarterTurn(axis);
}

void gaStuntHost::setSpeedScale(float target, float seconds) {
    if (gaVehiclePhys* v = localVehicle(0)) v->setSpeedScale(target, seconds);
}

float gaStuntHost::speedScale() {
    gaVehiclePhys* v = localVehicle(0);
    return v ? v->speedScale : 1.0f;
}

// These accept their arguments and do nothing, as do powerRamResponseOff, recordLongestJump and
// startTwoWheelRun.
void gaStuntHost::shakeCamera(const elVec3&, float) {}
void gaStuntHost::setSpecialValue(float) {}

void gaStuntHost::enablePowerRam() {
    if (gaVehiclePhys* v = localVehicle(0)) v->enablePowerRam();
}

void gaStuntHost::powerRamStep() {
    if (gaVehiclePhys* v = localVehicle(0)) v->powerRamPush();
}

void gaStuntHost::powerRamResponseOff() {}

void gaStuntHost::clearInGrace() {
    if (gaPlayerLocal* p = localPlayer(0)) p->inGrace = 0;
}

void gaStuntHost::shareDriftGrace(float spinAngle, bool graceRunning) {
    gaVehicleGame.driftGraceAngle = spinAngle;
    gaVehicleGame.graceTimerActive = graceRunning;
}

gaStuntButtons gaStuntHost::buttons() {
    gaStuntButtons b;
    gaPlayerLocal* p = localPlayer(0);
    if (!p) return b;
    const gaPlayerControls& c = p->controls;
    // The special counts as pressed with the action button, or whenever the prompt state is 1 or
    // 2. With no player, every button reads released.
    b.special = c.action != 0 || promptSlot() == 1 || promptSlot() == 2;
    b.trickA = c.trick1 != 0;
    b.trickB = c.trick2 != 0;
    return b;
}

// Returns 0 without a data tracker. Callers use a nonzero result to decide on voice and sound.
int32_t gaStuntHost::scoreMessage(int32_t id, int32_t player, float value) {
    gaDataTracker* t = tracker();
    return t ? t->scoreMessage(id, player, value) : 0;
}

int32_t gaStuntHost::scoreMessageWithVoice(int32_t id, float value, int32_t voiceEvent) {
    gaDataTracker* t = tracker();
    return t ? t->scoreMessageWithVoice(id, 0, value, voiceEvent) : 0;
}

// The tracker takes the points before the message id, for player 0, with its last argument true.
int32_t gaStuntHost::scoreFixedMessage(int32_t id, int32_t points) {
    gaDataTracker* t = tracker();
    return t ? t->scoreFixedMessageWithVoice(points, id, 0, true) : 0;
}

int32_t gaStuntHost::messagePoints(int32_t id, float value) { return gaDataTracker::getMessagePoints(id, value); }

void gaStuntHost::extendCombo(int32_t id) {
    if (gaDataTracker* t = tracker()) t->extendCombo(0, id);
}

// 1 without statistics, the neutral multiplier.
int32_t gaStuntHost::comboMultiplier() {
    gaRaceStats* s = firstStats();
    return s ? s->multiplier : 1;
}

void gaStuntHost::setComboMultiplier(int32_t n) {
    if (gaDataTracker* t = tracker()) t->setComboMultiplier(0, n, true);
}

void gaStuntHost::addComboBonus() {
    if (gaDataTracker* t = tracker()) t->addComboBonus();
}

void gaStuntHost::setComboTimer(float seconds) {
    if (gaRaceStats* s = firstStats()) s->comboTimer = seconds;
}

float gaStuntHost::chainDuration() { return g_chainDuration; }

void gaStuntHost::recordLongestJump(float) {}

void gaStuntHost::addAirTime(float seconds) {
    if (gaRaceStats* s = firstStats()) {
        // Air time adds to the total and raises the longest time when beaten.
        s->totalAirTime += seconds;
        s->longestAirTime = std::max(s->longestAirTime, seconds);
    }
}

void gaStuntHost::recordLongestWheelie(float seconds) {
    if (gaDataTracker* t = tracker()) t->recordLongestWheelie(0, seconds);
}

void gaStuntHost::recordLongestStoppie(float seconds) {
    if (gaDataTracker* t = tracker()) t->recordLongestStoppie(0, seconds);
}

void gaStuntHost::offerTwoWheelTime(float seconds) {
    if (gaDataTracker* t = tracker()) t->recordLongestTwoWheel(0, seconds);
}

void gaStuntHost::startTwoWheelRun() {}

void gaStuntHost::commitCombo(bool withVoice) {
    if (gaDataTracker* t = tracker()) t->endCombo(0, withVoice);
}

void gaStuntHost::countSpecialArmed() {
    if (gaDataTracker* t = tracker()) t->countSpecialEarned(0);
}

void gaStuntHost::countSpecialUsed() {
    if (gaDataTracker* t = tracker()) t->countSpecialUsed(0);
}

void gaStuntHost::voice(int32_t event) {
    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->triggerEvent(event);
}

void gaStuntHost::award(int32_t achievement) {
    if (gaAchievementManager* a = gaAchievementManager::instance()) a->award(uint32_t(achievement));
}

void gaStuntHost::playSound(const char* name) {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playSound(elAudioName(name));
}

bool gaStuntHost::isLocked(const char* unlockKey) {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    return unlocks ? unlocks->isLocked(elName(unlockKey)) : false;
}

bool gaStuntHost::hasPointsLog() { return pointsLog() != nullptr; }

void gaStuntHost::postMessage(int32_t channel, const float* trackedValue) {
    // The log reads the value through the pointer until gameplay finishes it.
    if (gaHUDItemPointsLog* log = pointsLog())
        log->postMessage(static_cast<uint32_t>(channel), 0, const_cast<float*>(trackedValue));
}

void gaStuntHost::freezeTrackedValue(const float* trackedValue) {
    // Hands the same pointer to the log's trackValue.
    if (gaHUDItemPointsLog* log = pointsLog()) log->trackValue(trackedValue);
}

bool gaStuntHost::chainShowing() {
    gaHUDItemPointsLog* log = pointsLog();
    return log && !log->chainQueue.empty();
}

bool gaStuntHost::chainExpired() {
    // Expired when there are no statistics or the combo timer is not above 0.
    gaRaceStats* s = firstStats();
    return !s || !(s->comboTimer > 0.0f);
}

bool gaStuntHost::chainUnfinished() {
    gaHUDItemPointsLog* log = pointsLog();
    // Unfinished while the log has queued chain messages or nonzero chain points.
    return log && (!log->chainQueue.empty() || log->chainPoints != 0);
}

void gaStuntHost::endChain(int32_t flag) {
    if (gaHUDItemPointsLog* log = pointsLog()) {
        log->endChain(flag != 0);
        return;
    }
    // Without a points log, the combo is committed without voice and the prompt is reset to 0.
    commitCombo(false);
    setPromptSlot(0);
}

void gaStuntHost::hideAndShowHud(int32_t reason) {
    // Hides, then shows, the HUDs with the same reason.
    gaRaceLevel::current().showHuds(false, reason);
    gaRaceLevel::current().showHuds(true, reason);
}

int32_t gaStuntHost::pointsTotal(int32_t which) {
    // With a log, 0, 1 and 2 pick the shown, rolling and target totals. Without one, only 0 has a
    // value, banked plus pending, so yellow's events 27 and 28 then hold the multiplier at 1.
    if (gaHUDItemPointsLog* log = pointsLog())
        return which == 0 ? log->shownTotal : which == 1 ? log->rollingTotal : which == 2 ? log->targetTotal : 0;
    gaRaceStats* s = firstStats();
    if (!s) return 0;
    return which == 0 ? s->banked + s->pending : 0;
}

int32_t gaStuntHost::promptState() { return promptSlot(); }
void gaStuntHost::setPromptState(int32_t state) { setPromptSlot(state); }
// Always true, so the chain branches of wheelie and stoppie scoring always run.
bool gaStuntHost::messageChainFlag() { return true; }
