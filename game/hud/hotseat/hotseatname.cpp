/*
 * Looks up the seat whose pad has the current turn and returns its name, and fetches the name font
 * from the UI manager. Each falls back to an empty result when a manager or seat is missing.
 */
#include "game/hud/hotseat/hotseatname.h"

#include "engine/ui/uimanager.h"
#include "game/base/hotseatmultiplayermanager.h"

const char* gaHotSeatCurrentName() {
    gaHotSeatMultiplayerManager* seats = gaHotSeatMultiplayerManager::instance();
    if (!seats) return "";
    gaHotSeatMultiplayerManager::Seat* seat = seats->findByPad(seats->currentTurn);
    return seat ? seat->name : "";
}

elSSP<elUIFont> gaHotSeatNameFont() {
    elUIManager* ui = elUIManager::instance();
    return ui ? ui->getFont(kHotSeatNameFont) : elSSP<elUIFont>();
}
