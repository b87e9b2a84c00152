// Buying a locked livery with tokens: the offer in the confirm pop-up, the
// purchase or the shortfall once the pop-up returns, and the colour-set
// achievements of a row whose purchasable liveries are all bought.
#include <cstdio>

#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitemtext.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/menus/common/menutext.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/online/achievementmanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/vehicleselect/selectshared.h"
#include "game/vehicleselect/vehicleselect.h"

using namespace gaVehicleSelectShared;

namespace {

const elColour kBlue(0.0f, 174.0f / 255.0f, 239.0f / 255.0f, 1.0f);
const elColour kMessageBrown(0.616f, 0.263f, 0.157f, 1.0f);
const elColour kValueOrange(0.96f, 0.54f, 0.2f, 1.0f);

// Gives 0 when there is no save, so the balance line then reads zero and any non-zero cost counts
// as a shortfall.
int32_t tokenBalance() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? save->getTokenBalance(save->progression.get()) : 0;
}

// Gives null when there is no unlock manager or the name is null or empty; otherwise it gives
// whatever find returns, which callers test for null to mean no record.
const gaLockedItem* lockedItem(const char* name) {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    return unlocks && name && *name ? unlocks->find(elName(name)) : nullptr;
}


// The back prompt's text and first button.
void showBackPrompt(gaButtonPromptBar& prompt, bool on) {
    // Each part is checked for null, so a prompt bar with a missing label or icon is left as it
    // is.
    if (prompt.label) prompt.label->setVisible(on);
    if (prompt.icon1) prompt.icon1->setVisible(on);
}

}  // namespace

// Acts only while the shown livery is locked. The index is saved before any check so that
// completePurchase, run when the state is entered again from the confirm pop-up, buys the livery
// that was offered and not whatever liveryIndex holds by then.
void gaVehicleSelect::openTokenExchange() {
    if (!liveryLocked) return;
    purchaseLiveryIndex = liveryIndex;
    // The offer names the livery by its lock name, which is also the key of
    // its price; a livery without a record has nothing to sell.
    char name[64];
    if (!makeLiveryItemName(liveryIndex, name, sizeof name)) return;
    const gaLockedItem* record = lockedItem(name);
    if (!record) return;
    char liveryName[64], vehicleName[64], label[64], message[128], value[64];
    // The label is the localised vehicle name, a space, then the localised livery name. snprintf
    // cuts it to fit the 64-byte buffer.
    formatLocalised(liveryName, sizeof liveryName, "%s", {localisedText(name)});
    formatLocalised(vehicleName, sizeof vehicleName, "%s", {localisedText(vehicleId(vehicleIndex))});
    std::snprintf(label, sizeof label, "%s %s", vehicleName, liveryName);
    formatLocalised(message, sizeof message, localisedText("tokenExchangePurchase"), {label});
    // The cost is passed as an int into the itemCost template and becomes the orange value line
    // under the message.
    formatLocalised(value, sizeof value, localisedText("itemCost"), {int(record->cost)});
    // true turns on the select bar, so this pop-up is the only one that offers a Yes.
    showTokenExchange(message, value, true);
    // The confirm sound plays only on the offer path; the shortfall pop-up opened from
    // completePurchase plays none here.
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuConfirmSound();
}

// Fills the shared confirm pop-up and then asks for a switch to kStateConfirm. menuUpdate carries
// out the switch on its next frame because changeRequested is set. When no pop-up is found, the
// styling is skipped but the switch is still asked for.
void gaVehicleSelect::showTokenExchange(const char* message, const char* value, bool offer) {
    if (gaConfirmMenu* popup = gaConfirmMenu::find()) {
        popup->customSize = true;
        popup->boxSize = elVec2(600.0f, 80.0f);
        popup->titleFont = 3;
        popup->infoFont = 4;
        popup->messageFont = 5;
        popup->extraFont = 3;
        popup->titleColour = kBlue;
        popup->infoColour = kBlue;
        popup->messageColour = kMessageBrown;
        popup->extraColour = kValueOrange;
        copyMenuText(popup->messageText, sizeof popup->messageText, message);
        popup->showMessage = true;
        copyMenuText(popup->extraText, sizeof popup->extraText, value);
        popup->showExtra = true;
        popup->setConfirmMenuTitle("tokenExchangeTitle");
        popup->showTitle = true;
        popup->titlePos = elVec2(-115.0f, -164.0f);
        popup->customTitlePos = true;
        char balance[64];
        formatLocalised(balance, sizeof balance, localisedText("tokenBalance"), {int(tokenBalance())});
        copyMenuText(popup->infoText, sizeof popup->infoText, balance);
        popup->showInfo = true;
        popup->infoPos = elVec2(0.0f, 129.0f);
        popup->customInfoPos = true;
        // Yes only with an offer; no always.
        popup->withSelectBar = offer;
        popup->withBackBar = true;
        // The Yes and No buttons stay hidden; the answer comes through the select and back bars
        // set above.
        popup->showYes = popup->showNo = false;
        popup->setConfirmMenuDriverColour(-1);
    }
    // The lock icon, purchase button and its texts are hidden while the pop-up is up;
    // completePurchase shows them again when the state comes back.
    show(largeLockIcon.get(), false);
    for (elUIItem* part : {purchaseButton.get(), static_cast<elUIItem*>(purchasePressText.get()),
                           static_cast<elUIItem*>(purchasePostfixText.get())})
        if (part) part->setVisible(false);
    showBackPrompt(backPrompt, false);
    changeViaLoadSave = 0;
    changeLoaderMode = 3;
    changeTarget = kStateConfirm;
    // The previous state is not unloaded, and exit returns early for kStateConfirm, so the built
    // screen is kept while the pop-up is shown.
    changeUnloadPrevious = 0;
    changeMakeCurrent = 1;
    changeAction = gaLoadSaveScreen::kNothing;
    // Set last, because menuUpdate acts on this flag once all the other change fields are in
    // place.
    changeRequested = 1;
}

// Runs from enter whenever the confirm pop-up returns. It first restores the lock UI from
// liveryLocked, and only buys when the answer was Yes.
void gaVehicleSelect::completePurchase() {
    show(largeLockIcon.get(), liveryLocked != 0);
    for (elUIItem* part : {purchaseButton.get(), static_cast<elUIItem*>(purchasePressText.get()),
                           static_cast<elUIItem*>(purchasePostfixText.get())})
        if (part) part->setVisible(liveryLocked != 0);
    showBackPrompt(backPrompt, true);
    gaConfirmMenu* popup = gaConfirmMenu::find();
    if (!popup || !popup->answeredYes) return;
    char name[64];
    if (!makeLiveryItemName(purchaseLiveryIndex, name, sizeof name)) return;
    const gaLockedItem* record = lockedItem(name);
    if (!record) return;
    // Cost and balance are read again at answer time rather than taken from the offer.
    const int32_t cost = record->cost;
    const int32_t balance = tokenBalance();
    // On a shortfall the pop-up reopens without an offer and shows the missing count. For example,
    // cost 500 and balance 320 shows "180". The subtraction is done in long long so a large gap
    // cannot overflow int32.
    if (balance < cost) {
        char message[64], missing[24];
        formatLocalised(message, sizeof message, localisedText("tokensRequiredForPurchase"), {});
        std::snprintf(missing, sizeof missing, "%lld", static_cast<long long>(cost) - balance);
        showTokenExchange(message, missing, false);
        return;
    }
    gaSaveGame* save = gaSaveGame::instance();
    // Spending is counted in the stats chunk. A free livery leaves the chunk unchanged and not
    // dirty.
    if (save && cost != 0) {
        save->stats.counters[gaSaveGameChunkStats::STAT_TokensSpent].value += float(cost);
        save->stats.dirty = 1;
    }
    // The livery is unlocked under the same name that keyed its price, then worn, then the colour
    // rows are checked.
    if (gaUnlockManager* unlocks = gaUnlockManager::instance()) unlocks->unlock(elName(name));
    applyLivery();
    awardColourSets();
}

// For each of the four colour rows, looks at the _liv2 and _liv3 lock of every bay's vehicle;
// liveries below 2 are not checked. A row with none of them locked earns its set award. All four
// sets together earn kAllSets.
void gaVehicleSelect::awardColourSets() {
    gaAchievementManager* achievements = gaAchievementManager::instance();
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    if (!achievements || !unlocks) return;
    // Green, blue, red, yellow: their rows in the vehicle table and awards.
    static const struct {
        int32_t row;
        uint32_t award;
    } kSets[4] = {{kDriverGreen, kGreenSet}, {kDriverBlue, kBlueSet}, {kDriverRed, kRedSet},
                  {kDriverYellow, kYellowSet}};
    for (const auto& set : kSets) {
        bool allBought = true;
        // The allBought test in both loop conditions stops the search at the first locked livery.
        for (int32_t v = 0; v < kBays && allBought; ++v) {
            for (int32_t n = 2; n <= 3 && allBought; ++n) {
                char name[64];
                // For a vehicle id X and n of 2, the name is "X_liv2".
                std::snprintf(name, sizeof name, "%s_liv%d", vehicleIdsByColour[set.row][v], n);
                if (unlocks->isLocked(elName(name))) allBought = false;
            }
        }
        if (allBought) achievements->awardOutsideRace(set.award);
    }
    // This uses isEarned rather than this call's own results, so sets earned by earlier purchases
    // also count toward kAllSets.
    if (achievements->isEarned(kGreenSet) && achievements->isEarned(kRedSet) && achievements->isEarned(kYellowSet) &&
        achievements->isEarned(kBlueSet))
        achievements->awardOutsideRace(kAllSets);
}
