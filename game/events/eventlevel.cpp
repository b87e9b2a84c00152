#include "game/events/eventlevel.h"

#include "game/flow/event/eventsetup.h"
#include "game/online/achievementmanager.h"
#include "game/flow/game.h"
#include "game/flow/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/level/path/nodemanager.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/race/raceintro.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/vehiclephys.h"

namespace {

gaEventLevel g_gameLevel;
gaEventLevel* g_level = &g_gameLevel;

gaPlayerBase* firstPlayer() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
}

}  // namespace

gaEventLevel& gaEventLevel::current() { return *g_level; }

gaEventLevel* gaEventLevel::install(gaEventLevel* level) {
    gaEventLevel* old = g_level;
    g_level = level ? level : &g_gameLevel;
    return old;
}

const char* gaEventLevel::levelName() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->levelName.isValid() ? setup->levelName.c_str() : "";
}

int32_t gaEventLevel::eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

bool gaEventLevel::flyCameraCurrent() {
    gaPlayerList* list = gaPlayerList::instance();
    const gaPlayerLocal* p = list && !list->localPlayers.empty() ? list->localPlayers.front() : nullptr;
    return p && p->currentCameraId == 1;
}

void gaEventLevel::setControlMask(int32_t mask) {
    if (gaRaceManager* race = gaRaceManager::instance()) race->controlMask = mask;
}

float gaEventLevel::frameTime() { return stepTimeScaled; }

bool gaEventLevel::paused() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->paused;
}

void gaEventLevel::setTimeScale(float scale) {
    if (gaGame* game = gaGame::instance()) game->setTimeScale(scale);
}

bool gaEventLevel::countdownActive() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->intro.camera == gaRaceIntro::kCameraCountdown;
}

bool gaEventLevel::raceStarted() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->raceStarted();
}

bool gaEventLevel::goingToResults() {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->goToResults;
}

void gaEventLevel::endRace() {
    if (gaRaceManager* race = gaRaceManager::instance()) race->raceOver = race->goToResults = 1;
}

float gaEventLevel::trackDistance(const elVec3& at) {
    gaNodeManager* nodes = gaNodeManager::instance();
    return nodes ? nodes->getTrackDistance(at) : 0.0f;
}

elVec3 gaEventLevel::finishLinePosition() {
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    return environment ? environment->finishLinePosition : elVec3();
}

elVec3 gaEventLevel::playerPosition() {
    gaPlayerBase* p = firstPlayer();
    return p ? p->position() : elVec3();
}

float gaEventLevel::playerSpeed() {
    gaPlayerBase* p = firstPlayer();
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    return v ? v->linearVelocity().length() : 0.0f;
}

void gaEventLevel::setEventFailed(bool failed) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->setResultInvalid(0, failed);
}

void gaEventLevel::setEventResult(float value, bool flag) {
    gaDataTracker* tracker = gaDataTracker::instance();
    gaRaceStats* s = tracker ? tracker->getPlayerStats(0) : nullptr;
    if (!s) return;
    s->specialResult = value;
    s->resultFlag = flag ? 1 : 0;
}

namespace {

gaPlayerLocal* firstLocal() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->localPlayers.empty() ? list->localPlayers.front() : nullptr;
}

}  // namespace

bool gaEventLevel::playerCrashed() {
    gaPlayerLocal* p = firstLocal();
    return p && p->crashed;
}

void gaEventLevel::crashPlayer() {
    if (gaPlayerLocal* p = firstLocal()) p->crash(true);
}

void gaEventLevel::crushPlayer() {
    if (gaPlayerLocal* p = firstLocal()) p->wipeOut(true);
    if (gaRaceManager* race = gaRaceManager::instance()) {
        race->raceOver = 1;
        race->paused = 1;
        race->controlMask = 0;
        race->postRaceDelay = 1.0f;
    }
    setEventFailed(true);
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(39);
}

void gaEventLevel::shakeCamera(float) {}
