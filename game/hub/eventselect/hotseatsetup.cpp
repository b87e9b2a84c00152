// Hot-seat set-up from the event select's detail view: the confirm pop-up asks
// for two to four players; confirming switches hot-seat play on, keeps the
// profile safe from the hot-seat races and starts the event.
#include "game/camera/camerasplined.h"
#include "game/flow/hotseatmultiplayermanager.h"
#include "game/flow/statemanager.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/save/savegame.h"

void gaEnvironmentSelect::openHotSeatSetup() {
    hotSeatPopup = HotSeatPopup();
    hotSeatPopup.requested = true;
    changeViaLoadSave = 0;
    changeLoaderMode = 3;
    changeTarget = kStateConfirm;
    changeUnloadPrevious = 0;
    changeMakeCurrent = 1;
    changeAction = 5;
    changeRequested = 1;
}

void gaEnvironmentSelect::onHotSeatAccepted(bool countGiven, int32_t count) {
    if (!countGiven) count = 2;
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    if (hotSeat) {
        hotSeat->clearResults();
        if (count >= 2 && count <= 4) hotSeat->playerCount = static_cast<uint8_t>(count);
        const bool wasActive = hotSeat->active == 1;
        hotSeat->currentTurn = 0;
        hotSeat->active = 1;
        if (!wasActive) {
            if (gaSaveGame* save = gaSaveGame::instance()) {
                save->backupCurrentProfile();
                if (!save->savingSuspended) {
                    hotSeat->restoreSaving = 1;
                    save->savingSuspended = 1;
                }
            }
        }
    }
    startEvent(page, eventIndex);
}

void gaEnvironmentSelect::onHotSeatDeclined() {
    if (!camera) return;
    camera->finished = false;
    mode = Detail;
    camera->targetFrame = 0.0f;
    setAllPromptsVisible(true);
}
