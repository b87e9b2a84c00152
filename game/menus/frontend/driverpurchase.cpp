// The driver select's stunt-button purchase: the confirm pop-up asks, and the
// driver select, entered again from it, pays and unlocks or names the shortfall.
#include <cstdio>
#include <cstring>

#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "game/base/statemanager.h"
#include "game/menus/common/menutext.h"
#include "game/menus/frontend/driverselect.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"

namespace {

// The item's row in the locked-items table, or null (no pop-up, no purchase).
const gaLockedItem* lockedItem(const char* name) {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    return unlocks ? unlocks->find(elName(name)) : nullptr;
}

// With no save game the balance counts as 0.
int32_t tokenBalance() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? save->getTokenBalance(save->progression.get()) : 0;
}

}  // namespace

void gaDriverSelect::purchase() {
    // Only a locked driver can be bought, and only while the carousel is all but still; turn adds
    // 1 to spin each time.
    if (!drivers[currentDriver].locked || spin > 0.7f) return;
    // Kept as is: the carousel counts as standing still up to a spin of 0.7.
    const char* item = driverDef(currentDriver).unlockItem;
    const gaLockedItem* row = lockedItem(item);
    if (!row) return;
    // Remembered because finishPurchase runs later, when enter is called again coming back from
    // the pop-up.
    purchaseDriver = currentDriver;
    char name[64], question[128], price[64];
    // The localised item name is formatted first and then inserted into the question text.
    formatLocalised(name, sizeof name, "%s", {localisedText(item)});
    formatLocalised(question, sizeof question, localisedText("tokenExchangePurchase"), {name});
    formatLocalised(price, sizeof price, localisedText("itemCost"), {int(row->cost)});
    showTokenPopup(question, price, true);
}

// Fills in the shared confirm pop-up, then queues a direct change to it. update performs the
// change once no fade is running.
void gaDriverSelect::showTokenPopup(const char* message, const char* secondLine, bool purchaseMode) {
    gaConfirmMenu* popup = gaConfirmMenu::find();
    if (!popup) return;
    popup->customSize = true;
    popup->boxSize = elVec2(532.0f, 80.0f);
    popup->setConfirmMenuDriverColour(currentDriver);
    popup->titleFont = 3;
    popup->infoFont = 4;
    popup->messageFont = 5;
    popup->extraFont = 3;
    copyMenuText(popup->messageText, sizeof popup->messageText, message);
    popup->showMessage = true;
    copyMenuText(popup->extraText, sizeof popup->extraText, secondLine);
    popup->showExtra = true;
    popup->setConfirmMenuTitle("tokenExchangeTitle");
    popup->showTitle = true;
    popup->titleAlign = 0;
    popup->useTitleAlign = true;
    char balance[64];
    formatLocalised(balance, sizeof balance, localisedText("tokenBalance"), {int(tokenBalance())});
    copyMenuText(popup->infoText, sizeof popup->infoText, balance);
    popup->showInfo = true;
    elStringManager* strings = elStringManager::instance();
    const int32_t language = strings ? strings->getCurrentLanguage() : 1;
    // The shortfall pop-up puts the balance line at y 133. The purchase pop-up uses 132 for
    // languages 4, 6 and 7, and 115 otherwise; with no string manager the language counts as 1.
    const float infoY = !purchaseMode ? 133.0f : (language == 4 || language == 6 || language == 7) ? 132.0f : 115.0f;
    popup->infoPos = elVec2(0.0f, infoY);
    popup->customInfoPos = true;
    // Only the purchase pop-up offers the select bar, so the shortfall pop-up can only be backed
    // out of.
    popup->withSelectBar = purchaseMode;
    popup->withBackBar = true;
    popup->showYes = popup->showNo = false;
    change.viaLoadSave = 0;
    change.nextStateId = kStateConfirm;
    change.loadSaveMode = 3;
    change.loadSaveParameter = 5;
    change.loadSaveFlag = 0;
    change.makeNext = 1;
    change.pending = 1;
}

void gaDriverSelect::finishPurchase() {
    gaConfirmMenu* popup = gaConfirmMenu::find();
    // Nothing happens when the pop-up is missing or the player did not answer yes.
    if (!popup || !popup->answeredYes) return;
    const char* item = driverDef(purchaseDriver).unlockItem;
    const gaLockedItem* row = lockedItem(item);
    if (!row) return;
    const int32_t price = row->cost;
    const int32_t balance = tokenBalance();
    // E.g. a price of 30 with a balance of 12 shows "18" in a shortfall pop-up, which opens the
    // confirm state again.
    if (balance < price) {
        char message[64], missing[24];
        formatLocalised(message, sizeof message, localisedText("tokensRequiredForPurchase"), {});
        // The subtraction is widened to long long before printing.
        std::snprintf(missing, sizeof missing, "%lld", static_cast<long long>(price) - balance);
        showTokenPopup(message, missing, false);
        return;
    }
    gaSaveGame* save = gaSaveGame::instance();
    // Only the tokens-spent stat is raised here, and only for a non-zero price; the save is marked
    // dirty so it gets written.
    if (save && price != 0) {
        save->stats.counters[gaSaveGameChunkStats::STAT_TokensSpent].value += float(price);
        save->stats.dirty = 1;
    }
    if (gaUnlockManager* unlocks = gaUnlockManager::instance()) unlocks->unlock(elName(item));
    // Clearing the lock hides the purchase row for this driver at once.
    drivers[currentDriver].locked = 0;
    updatePurchasePrompts();
}
