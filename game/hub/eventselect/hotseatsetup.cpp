// Hot-seat set-up from the event select's detail view: the confirm pop-up asks
// for two to four players; confirming switches hot-seat play on, keeps the
// profile safe from the hot-seat races and starts the event.
#include "game/camera/camerasplined.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/statemanager.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/save/savegame.h"

// Sets up and answers the hot-seat pop-up. openHotSeatSetup resets hotSeatPopup, styles the
// confirm menu as a number picker bounded by the popup's minimum, maximum and initial counts, and
// requests a change to the confirm state. onHotSeatAccepted starts hot-seat play with the chosen
// count and then starts the selected event of the current page. onHotSeatDeclined returns to the
// event's detail view.
void gaEnvironmentSelect::openHotSeatSetup() {
    hotSeatPopup = HotSeatPopup();
    hotSeatPopup.requested = true;
    if (gaConfirmMenu* popup = gaConfirmMenu::find()) {
        popup->setConfirmMenuTitle("HotSeatTitle");
        popup->customTitlePos = true;
        popup->titlePos = elVec2(512.0f, 80.0f);
        popup->titleColour = elColour(0.0f, 0.6823530f, 0.9372549f, 1.0f);
        popup->titleFont = 3;
        popup->titleAlign = 0;
        popup->useTitleAlign = true;
        popup->setConfirmMenuMessage("HotSeatNumPlayers");
        popup->customMessagePos = true;
        popup->messagePos = elVec2(-150.0f, -170.0f);
        popup->messageFont = 5;
        popup->showMessage = true;
        popup->messageColour = elColour(0.616f, 0.263f, 0.157f, 1.0f);
        popup->infoFont = 3;
        popup->infoColour = elColour(0.96f, 0.54f, 0.2f, 1.0f);
        popup->setConfirmMenuHotSeatIcon();
        popup->customIconPos = true;
        popup->iconPos = elVec2(-200.0f, -160.0f);
        popup->customIconSize = true;
        popup->iconSize = elVec2(0.45f, 0.45f);
        popup->showNumber = true;
        popup->numberMin = hotSeatPopup.minimum;
        popup->numberMax = hotSeatPopup.maximum;
        popup->numberDefault = hotSeatPopup.initial;
        // No yes/no buttons: confirm accepts the number, back leaves.
        popup->showYes = popup->showNo = false;
        popup->withSelectBar = popup->withBackBar = true;
        popup->setConfirmMenuDriverColour(-1);
    }
    changeViaLoadSave = 0;
    changeLoaderMode = 3;
    changeTarget = kStateConfirm;
    changeUnloadPrevious = 0;
    changeMakeCurrent = 1;
    changeAction = 5;
    // Set once the other change fields hold their values.
    changeRequested = 1;
}

void gaEnvironmentSelect::onHotSeatAccepted(bool countGiven, int32_t count) {
    // When no count is given, two players are used.
    if (!countGiven) count = 2;
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    if (hotSeat) {
        const bool wasActive = hotSeat->active == 1;
        hotSeat->start(count);
        // Only the first start backs up the profile and suspends saving, so a session that is
        // already running keeps its first backup.
        if (!wasActive) {
            if (gaSaveGame* save = gaSaveGame::instance()) {
                save->backupCurrentProfile();
                if (!save->savingSuspended) {
                    // restoreSaving is marked only when saving was on, so saving that was already
                    // suspended is not flagged for restoring.
                    hotSeat->restoreSaving = 1;
                    save->savingSuspended = 1;
                }
            }
        }
    }
    // The event starts even without a hot-seat manager.
    startEvent(page, eventIndex);
}

void gaEnvironmentSelect::onHotSeatDeclined() {
    if (!camera) return;
    camera->finished = false;
    mode = Detail;
    // Clearing finished and setting target frame 0 lets the camera move again, toward frame 0.
    camera->targetFrame = 0.0f;
    setAllPromptsVisible(true);
}
