#include "game/flow/loaders/levelhuds.h"

#include <algorithm>

#include "engine/ui/uimanager.h"
#include "game/flow/event/eventsetup.h"
#include "game/flow/hotseatmultiplayermanager.h"
#include "game/hud/hudmanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/save/savegame.h"

gaHUDManager* gaLevelHudsCreate() {
    if (gaHUDManager::s_instance) return gaHUDManager::s_instance;
    const gaEventSetup* setup = gaEventSetup::instance();
    gaHUDEventInfo event;
    event.mode = setup ? setup->mode : -1;
    event.eventType = setup ? setup->eventType() : -1;
    const gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    event.hotSeat = hotSeat && hotSeat->active;
    const gaSaveGame* save = gaSaveGame::instance();
    const bool sideBySide = save && save->settings.splitScreenVertical;
    const int32_t count = setup ? setup->countLocalPlayers() : 1;
    gaHUDManager::s_instance = new gaHUDManager(count, getUIScreenSize(), sideBySide, event);
    return gaHUDManager::s_instance;
}

void gaLevelHudsBuild() {
    gaHUDManager* huds = gaHUDManager::instance();
    if (!huds) return;
    gaPlayerBase* players[gaHUDManager::kMaxHuds] = {};
    int32_t count = 0;
    if (const gaPlayerList* list = gaPlayerList::instance()) {
        for (gaPlayerLocal* p : list->localPlayers) {
            if (!p || p->localIndex < 0 || p->localIndex >= gaHUDManager::kMaxHuds) continue;
            players[p->localIndex] = p;
            count = std::max(count, p->localIndex + 1);
        }
    }
    huds->build(players, count);
}

void gaLevelHudsDestroy() {
    gaHUDManager* huds = gaHUDManager::instance();
    if (!huds) return;
    huds->release();
    delete huds;
    gaHUDManager::s_instance = nullptr;
}
