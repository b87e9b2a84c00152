// Buying a livery through the state machine: the purchase key in the paint shop
// opens the token exchange pop-up, and its answer comes back to the paint shop.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/menuworld.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/online/achievementmanager.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/vehicleselect/vehicleselect.h"
#include "support/fakecameraflow.h"
#include "support/flowworld.h"

namespace {

constexpr unsigned kA = 1, kX = 4;

struct purchaseWorld : menuWorld {
    flowWorld flow;
    FakeCameraFlow cameraFlow;
    elScreenFade fade;
    gaStateManager* states;
    gaVehicleSelect* select;
    gaSaveGame* save;
    explicit purchaseWorld(const char* table = "items = { {'quontel_liv2', 250}, {'quontel_liv3', 250} }") {
        elScriptContext::initPool();
        flow.files.add("scripts/config/locked.luac", table);
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
        cameraFlow.setFrame(1.0f / 60.0f);
        gaUnlockManager::create();
        save = gaSaveGame::create();
        gaEventSetup::create()->driverColour = 0;
        gaAchievementManager::create();
        gaAudioManager::create();
        states = gaStateManager::create();
        states->replaceState(new gaConfirmMenu());
        states->replaceState(new gaVehicleSelect());
        select = dynamic_cast<gaVehicleSelect*>(states->getState(kStateVehicleSelect));
        select->activate(0);
        states->requestState(kStateVehicleSelect);
        frame();
        for (int i = 0; i < 60 && fade.isFading(); ++i) fade.update(1, 1.0f / 60.0f);
    }
    ~purchaseWorld() {
        gaAudioManager::destroy();
        stepTimeUnscaled = stepTimeScaled = 0.0f;
    }
    // One frame of the game: the input, the fade and the state machine.
    void frame(unsigned buttons = 0) {
        input.step();
        pad().buttons = buttons;
        fade.update(1, 1.0f / 60.0f);
        states->update();
    }
    int32_t current() const { return states->current() ? states->current()->id : -1; }
    void tokens(int n) {
        auto& p = *save->progression;
        p.pickupCount[0] = uint32_t(n);
        for (int i = 0; i < n; ++i) p.pickups[0][i].collected = 1;
    }
};

}  // namespace

// Opens the paint shop and shows its second livery (locked).
void toLockedLivery(purchaseWorld& w) {
    ASSERT_EQ(kStateVehicleSelect, w.current());
    w.frame(kX);
    for (int i = 0; i < 300 && w.select->mode != gaVehicleSelect::kPaintShop; ++i) w.frame();
    ASSERT_EQ(gaVehicleSelect::kPaintShop, w.select->mode);
    for (int i = 0; i < 200 && (w.select->turning || w.select->inputDelay > 0.0f); ++i) w.frame();
    w.select->liveryIndex = 1;
    w.select->applyLivery();
    ASSERT_EQ(1, w.select->liveryLocked);
}

TEST(PurchaseFlow, ThePurchaseKeyOpensTheOfferAndYesBuysTheLivery) {
    purchaseWorld w;
    w.tokens(300);
    toLockedLivery(w);
    if (::testing::Test::HasFatalFailure()) return;
    w.frame(kX);
    for (int i = 0; i < 10 && w.current() != kStateConfirm; ++i) w.frame();
    ASSERT_EQ(kStateConfirm, w.current()) << "the offer opens";
    gaConfirmMenu* popup = gaConfirmMenu::find();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->withSelectBar) << "an offer takes yes";
    // The offer takes the confirm press as its yes.
    for (int i = 0; i < 200 && w.current() != kStateVehicleSelect; ++i) w.frame(i % 2 ? 0 : kA);
    ASSERT_EQ(kStateVehicleSelect, w.current()) << "the answer returns to the paint shop";
    EXPECT_EQ(gaVehicleSelect::kPaintShop, w.select->mode);
    EXPECT_FALSE(gaUnlockManager::instance()->isLocked(elName("quontel_liv2")));
    EXPECT_EQ(0, w.select->liveryLocked);
}

TEST(PurchaseFlow, AShortfallPastTheIntRangeIsShownWhole) {
    // The highest price against a balance far below zero (tokens spent that were
    // never collected, as a damaged profile may hold).
    purchaseWorld w("items = { {'quontel_liv2', 2147483647}, {'quontel_liv3', 250} }");
    w.save->stats.counters[gaSaveGameChunkStats::STAT_TokensSpent].value = 2.0e9f;
    toLockedLivery(w);
    if (::testing::Test::HasFatalFailure()) return;
    w.frame(kX);
    for (int i = 0; i < 10 && w.current() != kStateConfirm; ++i) w.frame();
    ASSERT_EQ(kStateConfirm, w.current());
    for (int i = 0; i < 200 && w.current() != kStateVehicleSelect; ++i) w.frame(i % 2 ? 0 : kA);
    ASSERT_EQ(kStateVehicleSelect, w.current());
    // The shortfall pop-up is on its way with the missing amount.
    gaConfirmMenu* popup = gaConfirmMenu::find();
    ASSERT_TRUE(popup);
    EXPECT_STREQ("4147483647", popup->extraText);
    EXPECT_TRUE(gaUnlockManager::instance()->isLocked(elName("quontel_liv2")));
}
