/*
 * Hooks the online layer into level and front-end loads. Each load starts the network's load
 * handling and builds the achievement pop-up, and each unload tears the pop-up down before the
 * network's unload handling. A level unload also cancels pending online requests, and a level load
 * sets the rich presence screen.
 */
#include "game/online/loaderhooks.h"

#include "engine/online/network.h"
#include "game/online/achievementmanager.h"
#include "game/online/onlinerequests.h"
#include "game/online/presence.h"

namespace gaOnline {

namespace {
constexpr int kScreenHub = 4;
constexpr int kScreenFirstStage = 5;
}  // namespace

void levelLoaded(bool hub, int32_t colour, int32_t localPlayers) {
    if (elNetwork* network = elNetwork::instance()) network->onLoad();
    // The hub maps to screen 4 and colours 0 to 3 to screens 5 to 8; any other colour gives 0.
    int screen = hub ? kScreenHub : (colour >= 0 && colour <= 3 ? kScreenFirstStage + colour : 0);
    setRichPresence(screen);
    if (gaAchievementManager* achievements = gaAchievementManager::instance())
        achievements->createPopupUi(localPlayers > 0 ? localPlayers - 1 : 0);
}

void levelUnloaded() {
    if (Requests* requests = Requests::instance()) requests->cancel();
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->destroyPopupUi();
    if (elNetwork* network = elNetwork::instance()) network->onUnload();
}

void frontEndLoaded() {
    if (elNetwork* network = elNetwork::instance()) network->onLoad();
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->createPopupUi(0);
}

void frontEndUnloaded() {
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->destroyPopupUi();
    if (elNetwork* network = elNetwork::instance()) network->onUnload();
}

}  // namespace gaOnline
