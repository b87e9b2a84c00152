// The vehicle select: opening and turning the carousel, the input gates,
// confirming and backing out, the fog of its view, locks, the paint shop's
// steps and writes, and buying liveries with tokens.
#include <gtest/gtest.h>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/viewports/viewport.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/online/achievementmanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/vehicle/car.h"
#include "game/vehicleselect/vehicleselect.h"
#include "game/menus/menuworld.h"
#include "support/fakecameraflow.h"
#include "support/flowworld.h"
#include "support/memoryfiles.h"

namespace {

// Liveries 2 and 3 of the green row locked (kq9's first free, quontel's 250,
// the rest 150), the
// blue row's kelvo vehicle locked.
std::string lockedTable(bool withCustom) {
    std::string rows = "items = { ";
    const char* green[6] = {"quontel", "kq9", "trusk", "skyvrolt", "vorgatg", "qwv"};
    for (const char* id : green) {
        const std::string price = std::string(id) == "quontel" ? "250" : "150";
        rows += std::string("{'") + id + "_liv2', " + (std::string(id) == "kq9" ? "0" : price) + "}, ";
        rows += std::string("{'") + id + "_liv3', " + price + "}, ";
    }
    rows += "{'kelvo', 0}, ";
    if (withCustom) rows += "{'customColor', 500}, ";
    rows += "}";
    return rows;
}

struct selectWorld : menuWorld {
    flowWorld flow;
    FakeCameraFlow cameraFlow;
    elScreenFade fade;
    gaStateManager* states;
    gaVehicleSelect* select;
    gaSaveGame* save;
    explicit selectWorld(int32_t colour = 0, bool withCustom = true) {
        elScriptContext::initPool();
        flow.files.add("scripts/config/locked.luac", lockedTable(withCustom));
        stepTimeUnscaled = stepTimeScaled = 1.0f / 60.0f;
        cameraFlow.setFrame(1.0f / 60.0f);
        gaUnlockManager::create();
        save = gaSaveGame::create();
        gaEventSetup::create()->driverColour = colour;
        gaAchievementManager::create();
        gaAudioManager::create();
        states = gaStateManager::create();
        states->replaceState(new gaConfirmMenu());
        states->replaceState(new gaVehicleSelect());
        select = dynamic_cast<gaVehicleSelect*>(states->getState(kStateVehicleSelect));
    }
    ~selectWorld() {
        gaAudioManager::destroy();
        stepTimeUnscaled = stepTimeScaled = 0.0f;
    }
    void open(int32_t from = kStateDriverSelect) {
        select->activate(0);
        select->enter(from);
        settle();
    }
    // Lets the opening fade end.
    void settle() {
        for (int i = 0; i < 60 && fade.isFading(); ++i) fade.update(1, 1.0f / 60.0f);
    }
    void step(unsigned buttons = 0, elVec2 stick = elVec2(0, 0)) {
        input.step();
        pad().buttons = buttons;
        pad().stick = stick;
        fade.update(1, 1.0f / 60.0f);
        select->update();
    }
    // Steps with nothing pressed until the carousel stops turning (at most n).
    void untilStill(int n = 200) {
        for (int i = 0; i < n && (select->turning || select->inputDelay > 0.0f); ++i) step();
    }
    void tokens(int n) {
        auto& p = *save->progression;
        const int per = int(gaSaveGameChunkProgression::kMaxPickups);
        for (int list = 0; list < int(gaSaveGameChunkProgression::kPickupLists) && n > 0; ++list) {
            const int here = n < per ? n : per;
            p.pickupCount[list] = uint32_t(here);
            for (int i = 0; i < here; ++i) p.pickups[list][i].collected = 1;
            n -= here;
        }
    }
    gaSaveGameChunkSettings& settings() { return save->settings; }
};

constexpr unsigned kPadA = 1, kPadB = 2, kPadX = 4, kUp = 64, kDown = 128, kLeft = 256, kRight = 512;

TEST(VehicleSelect, OpeningStartsTwentyFramesPastTheChosenVehicleAndTurnsBack) {
    for (int32_t v : {0, 2, 5}) {
        selectWorld w;
        w.settings().chosenVehicle[0] = v;
        w.select->activate(0);
        w.select->enter(kStateDriverSelect);
        ASSERT_TRUE(w.select->rootVisual);
        EXPECT_EQ(w.select->vehicleIndex, v);
        EXPECT_FLOAT_EQ(w.select->carouselTargetFrame, 40.0f * float(v));
        EXPECT_FLOAT_EQ(w.select->rootVisual->clocks[0], 40.0f * float(v) + 20.0f);
        EXPECT_EQ(w.select->turning, 0);
        // Back at 30 frames a second: within 0.7 s, input accepted meanwhile.
        for (int i = 0; i < 42; ++i) w.step();
        EXPECT_FLOAT_EQ(w.select->rootVisual->clocks[0], 40.0f * float(v)) << v;
    }
}

TEST(VehicleSelect, TurnCasesSetTheClockAndTarget) {
    const struct {
        int32_t from;
        bool previous;
        int32_t to;
        float clock;  // -1: unchanged
        float target;
    } cases[] = {
        {0, true, 5, 240.0f, 200.0f}, {5, false, 0, -1.0f, 239.0f}, {0, false, 1, 0.0f, 40.0f},
        {3, true, 2, -1.0f, 80.0f},   {2, false, 3, -1.0f, 120.0f}, {4, false, 5, -1.0f, 200.0f},
    };
    for (const auto& c : cases) {
        selectWorld w;
        w.open();
        w.select->vehicleIndex = c.from;
        w.select->rootVisual->setAnimFrame(123.0f);
        w.select->turnCarousel(c.previous);
        EXPECT_EQ(w.select->vehicleIndex, c.to);
        EXPECT_EQ(w.select->previousVehicleIndex, c.from);
        EXPECT_EQ(w.select->turning, 1);
        EXPECT_FLOAT_EQ(w.select->carouselTargetFrame, c.target) << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(w.select->rootVisual->clocks[0], c.clock < 0.0f ? 123.0f : c.clock);
    }
}

TEST(VehicleSelect, InputWaitsForTheDelayAndTheTurn) {
    selectWorld w;
    w.open();
    w.step(kUp);
    EXPECT_EQ(w.select->vehicleIndex, 1);
    EXPECT_FLOAT_EQ(w.select->inputDelay, gaVehicleSelect::kInputDelay);
    // Held up: nothing more while turning, then one vehicle per turn at most.
    int turns = 1;
    int32_t last = 1;
    for (int i = 0; i < 60; ++i) {
        w.step(kUp);
        if (w.select->vehicleIndex != last) ++turns, last = w.select->vehicleIndex;
    }
    EXPECT_EQ(turns, 1);  // 1.33 s per vehicle: a second of holding makes no second turn
    // Confirm while turning is ignored.
    w.step(kPadA);
    EXPECT_EQ(w.select->changeRequested, 0);
    // In the moves to and from the paint shop nothing is read.
    w.untilStill();
    w.select->mode = gaVehicleSelect::kToPaintShop;
    w.step(kPadB);
    EXPECT_EQ(w.select->changeRequested, 0);
    w.select->mode = gaVehicleSelect::kCarousel;
    // While enter runs nothing is read.
    w.select->busy = 1;
    w.step();
    w.step(kPadB);
    EXPECT_EQ(w.select->changeRequested, 0);
    w.select->busy = 0;
    // Back starts no delay.
    w.step();
    w.step(kPadB);
    EXPECT_EQ(w.select->changeRequested, 1);
    EXPECT_LE(w.select->inputDelay, 0.0f);
}

TEST(VehicleSelect, ConfirmWritesTheChoiceAndAsksForTheHubThroughASave) {
    selectWorld w;
    w.settings().livery[0][1] = 1;
    w.settings().paintColour[0][1] = 4;
    w.settings().dirty = 0;
    w.open();
    w.step(kUp);
    w.untilStill();
    w.select->paintIndex = 2;
    w.step(kPadA);
    EXPECT_EQ(w.settings().chosenVehicle[0], 1);
    EXPECT_EQ(w.settings().livery[0][1], 1);
    EXPECT_EQ(w.settings().paintColour[0][1], 2);
    EXPECT_EQ(w.settings().dirty, 1);
    EXPECT_EQ(w.select->closing, 1);
    EXPECT_EQ(w.select->changeTarget, kStateHub);
    EXPECT_EQ(w.select->changeAction, gaLoadSaveScreen::kSaveWhenDirty);
    EXPECT_EQ(w.select->changeLoaderMode, 1);
    EXPECT_EQ(w.select->changeViaLoadSave, 1);
    gaEventSetup* setup = gaEventSetup::instance();
    ASSERT_EQ(setup->players.size(), 1u);
    EXPECT_STREQ(setup->players[0].vehicle.c_str(), "kq9");
    EXPECT_EQ(setup->mode, 0);
}

TEST(VehicleSelect, ConfirmOfAnUnchangedChoiceLeavesTheSettingsClean) {
    selectWorld w;
    w.settings().dirty = 0;
    w.open();
    w.step(kPadA);
    EXPECT_EQ(w.select->changeTarget, kStateHub);
    EXPECT_EQ(w.settings().dirty, 0);
}

TEST(VehicleSelect, BackWritesNothingAndReturnsToTheDriverSelect) {
    selectWorld w;
    w.settings().dirty = 0;
    w.open();
    w.step(kUp);
    w.untilStill();
    w.step(kPadB);
    EXPECT_EQ(w.settings().dirty, 0);
    EXPECT_EQ(w.settings().chosenVehicle[0], 0);
    EXPECT_EQ(w.select->changeTarget, kStateDriverSelect);
    EXPECT_EQ(w.select->changeLoaderMode, 0);
    EXPECT_EQ(w.select->changeAction, gaLoadSaveScreen::kNothing);
    EXPECT_EQ(gaEventSetup::instance()->driverColour, -1);
}

TEST(VehicleSelect, ADriverColourOutsideTheRowsBuildsNothingAndGoesBack) {
    for (int32_t colour : {-1, 4}) {
        selectWorld w(colour);
        w.settings().dirty = 0;
        w.select->activate(0);
        w.select->enter(kStateDriverSelect);
        EXPECT_FALSE(w.select->rootVisual);
        EXPECT_FALSE(w.select->vehicleView);
        EXPECT_EQ(w.select->changeTarget, kStateDriverSelect) << colour;
        EXPECT_EQ(w.select->changeRequested, 1);
        w.select->commitSelection();
        EXPECT_EQ(w.settings().dirty, 0);
    }
}

TEST(VehicleSelect, FogIsReplacedWhileOpenAndRestoredOnClosing) {
    selectWorld w;
    w.select->activate(0);
    w.select->enter(kStateDriverSelect);
    ASSERT_TRUE(w.select->vehicleView);
    const elViewport::fog& f = w.select->vehicleView->fogs[0];
    EXPECT_EQ(f.enabled, 1);
    EXPECT_FLOAT_EQ(f.colour.x, 0.0f);
    EXPECT_FLOAT_EQ(f.colour.w, 1.0f);
    EXPECT_FLOAT_EQ(f.nearDistance, 20.0f);
    EXPECT_FLOAT_EQ(f.farDistance, 28.0f);
    EXPECT_FLOAT_EQ(f.third, 100.0f);
    EXPECT_EQ(w.select->fogReplaced, 1);
    const elViewport::fog before;
    w.select->setActive(false);
    EXPECT_FLOAT_EQ(f.nearDistance, before.nearDistance);
    EXPECT_FLOAT_EQ(f.farDistance, before.farDistance);
    EXPECT_EQ(w.select->fogReplaced, 0);
}

TEST(VehicleSelect, ALockedVehicleIsDimmedAndOffersNoConfirmOrPaintShop) {
    selectWorld w(1);
    w.settings().chosenVehicle[1] = 2;  // kelvo, locked
    w.open();
    EXPECT_EQ(w.select->vehicleLocked, 1);
    EXPECT_EQ(w.select->liveryModels[2]->alpha, 127);
    EXPECT_EQ(w.select->shadowModels[2]->alpha, 127);
    w.step();
    EXPECT_FALSE(w.select->paintShopText->isVisible());
    w.step(kPadA);
    w.step();
    w.step(kPadX);
    EXPECT_EQ(w.select->changeRequested, 0);
    EXPECT_EQ(w.select->mode, gaVehicleSelect::kCarousel);
}

TEST(VehicleSelect, TheYellowRowsSecondVehicleStandsApart) {
    selectWorld w(2);
    w.open();
    gaVehicleSelect::CarBayNodeCallback& bays = *w.select->carBayCallback;
    elModelNodeRecord records[6];
    const char* names[6] = {"carNode_1", "carNode_2", "carNode_3", "carNode_4", "carNode_5", "carNode_6"};
    for (int i = 0; i < 6; ++i) records[i].name = names[i];
    bays.bindNodes(records, nullptr, nullptr, 6, nullptr);
    elMatrix43 matrices[6];
    bays.updateNodes(0, matrices, nullptr, 6);
    // Slot 1 turned by 90 degrees, slot 0 by 50.
    EXPECT_NEAR(w.select->liveryModels[1]->transform.row[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(w.select->liveryModels[0]->transform.row[0].x, std::cos(50.0f * 3.14159265f / 180.0f), 1e-5f);
    // In the garage: scale 0.12 and 30 back for slot 1.
    w.select->inGarage = 1;
    for (int32_t slot : {0, 1}) {
        w.select->vehicleIndex = slot;
        bays.updateNodes(0, matrices, nullptr, 6);
        const elMatrix43& m = w.select->liveryModels[slot]->transform;
        EXPECT_NEAR(m.getAxisLengths().x, slot == 1 ? 0.12f : 0.15f, 1e-5f);
        EXPECT_NEAR(m.row[3].y, slot == 1 ? -30.0f : -20.0f, 1e-4f);
    }
}

TEST(VehicleSelect, AnUnboundBayIsSkippedAndItsCarHidden) {
    selectWorld w;
    w.open();
    gaVehicleSelect::CarBayNodeCallback& bays = *w.select->carBayCallback;
    elModelNodeRecord records[3];
    records[0].name = "carNode_1";
    records[1].name = "CARNODE_2";  // names compare case-sensitively
    records[2].name = "carNode_3";
    bays.bindNodes(records, nullptr, nullptr, 3, nullptr);
    EXPECT_EQ(bays.bayNodeIndex[0], 0);
    EXPECT_EQ(bays.bayNodeIndex[1], -1);
    EXPECT_EQ(bays.bayNodeIndex[2], 2);
    elMatrix43 matrices[3];
    matrices[2].setTranslation(elVec3(7.0f, 0.0f, 0.0f));
    bays.updateNodes(0, matrices, nullptr, 3);
    EXPECT_FLOAT_EQ(w.select->liveryModels[2]->transform.row[3].x, 7.0f);
    EXPECT_FALSE(w.select->liveryModels[1]->shown);
    EXPECT_FALSE(w.select->shadowModels[3]->shown);
}

TEST(VehicleSelect, EnteringFromThePopUpDoesNotRebuild) {
    selectWorld w;
    w.open();
    elVisual3d* root = w.select->rootVisual.get();
    w.select->exit(kStateConfirm);
    w.select->enter(kStateConfirm);
    EXPECT_EQ(w.select->rootVisual.get(), root);
    w.select->exit(kStateHub);
    EXPECT_FALSE(w.select->rootVisual);
}

// --- the paint shop --------------------------------------------------------------

// Opens the paint shop on the chosen vehicle and waits for the move to end.
void intoPaintShop(selectWorld& w) {
    w.step(kPadX);
    for (int i = 0; i < 200 && w.select->mode != gaVehicleSelect::kPaintShop; ++i) w.step();
    ASSERT_EQ(w.select->mode, gaVehicleSelect::kPaintShop);
    w.untilStill();
}

// From the title the vehicle select runs outside a level: no race step hands
// the cameras the frame's times, yet its camera must still reach the paint bay
// and come back, so that the paint shop opens and back leaves it.
TEST(PaintShop, OpensAndClosesWhereNoRaceStepsTheCameras) {
    selectWorld w;
    w.cameraFlow.setFrame(0.0f);
    w.open();
    intoPaintShop(w);
    w.step(kPadB);
    for (int i = 0; i < 300 && w.select->mode != gaVehicleSelect::kCarousel; ++i) w.step();
    EXPECT_EQ(w.select->mode, gaVehicleSelect::kCarousel);
}

// Without a pad the carousel's paint-shop prompt names the key that opens
// the paint shop (the one bound to the purchase button, G by default): the
// carousel refreshes the prompt's text every frame, and the key stays on it,
// also after the paint shop was left. With a pad the button's picture stands
// beside the text instead.
TEST(PaintShop, TheCarouselsPromptNamesTheKeyWithoutAPad) {
    for (const bool keyboard : {true, false}) {
        selectWorld w;
        if (keyboard) w.keyboardOnly();
        w.pad().mouse.setKeyBinding(kPadX, 71);
        w.open();
        w.step();
        w.step();
        ASSERT_TRUE(w.select->paintShopText);
        const std::string shown = w.select->paintShopText->text;
        EXPECT_EQ(keyboard, shown.find("[G]") != std::string::npos) << shown;
        EXPECT_EQ(!keyboard, w.select->paintShopButton != nullptr);
        intoPaintShop(w);
        w.step(kPadB);
        for (int i = 0; i < 200 && w.select->mode != gaVehicleSelect::kCarousel; ++i) w.step();
        ASSERT_EQ(w.select->mode, gaVehicleSelect::kCarousel);
        w.step();
        EXPECT_EQ(shown, w.select->paintShopText->text) << "after the paint shop";
    }
}

TEST(PaintShop, UpAndDownWrapThroughTheFourLiveries) {
    selectWorld w;
    w.open();
    intoPaintShop(w);
    EXPECT_EQ(w.select->liveryIndex, 0);
    const size_t sounds = w.sounds.played.size();
    w.step(kUp);
    EXPECT_EQ(w.select->liveryIndex, 3);
    EXPECT_GT(w.sounds.played.size(), sounds);
    w.untilStill();
    w.step(kDown);
    EXPECT_EQ(w.select->liveryIndex, 0);
}

TEST(PaintShop, PointerTabsAndSwatchesAreSilentAndTheSwatchSetsThePaint) {
    selectWorld w;
    w.open();
    intoPaintShop(w);
    const size_t sounds = w.sounds.played.size();
    w.select->promptResult = gaVehicleSelect::kFirstTabId + 3;
    w.select->handleInput();
    EXPECT_EQ(w.select->liveryIndex, 3);
    w.select->promptResult = gaVehicleSelect::kFirstSwatchId + 4;
    w.select->handleInput();
    EXPECT_EQ(w.select->paintIndex, 4);
    EXPECT_EQ(w.sounds.played.size(), sounds);
    // The table's entry reaches the paint model's material.
    const float* paint = gaCar::paintColours(0, 4);
    const elVisualShader& m = *w.select->paintModels[0]->getShader();
    EXPECT_EQ(m.paintFlag, 1);
    for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(m.floats6[k], paint[k]);
    EXPECT_FLOAT_EQ(m.floats6[0], 0.882f);
}

TEST(PaintShop, LeftAndRightActOnlyOnTheCustomPaint) {
    selectWorld w;
    w.open();
    intoPaintShop(w);
    w.step(kLeft);
    EXPECT_EQ(w.select->paintIndex, 0);
    w.untilStill();
    w.select->liveryIndex = 3;
    w.select->applyLivery();
    w.step(kLeft);
    EXPECT_EQ(w.select->paintIndex, 5);
    w.untilStill();
    w.step(kRight);
    EXPECT_EQ(w.select->paintIndex, 0);
}

TEST(PaintShop, ThePurchasePromptShowsExactlyWhileALockedLiveryShows) {
    const struct {
        bool withCustom;
        int32_t livery;
        bool locked;
    } cases[] = {{true, 0, false}, {true, 1, true}, {true, 2, true}, {true, 3, true}, {false, 3, false}};
    for (const auto& c : cases) {
        selectWorld w(0, c.withCustom);
        w.open();
        intoPaintShop(w);
        w.select->liveryIndex = c.livery;
        w.select->applyLivery();
        EXPECT_EQ(w.select->liveryLocked != 0, c.locked) << c.livery << c.withCustom;
        ASSERT_TRUE(w.select->purchasePostfixText);
        EXPECT_EQ(w.select->purchasePostfixText->isVisible(), c.locked);
        EXPECT_EQ(w.select->largeLockIcon->shown != 0, c.locked);
    }
}

TEST(PaintShop, LeavingWritesTheLiveryAndPaintButNotALockedLivery) {
    const struct {
        int32_t livery;
        int32_t storedLivery;
        int32_t storedPaint;
    } cases[] = {{3, 0, 2}, {1, 0, 0}};  // 3 is locked but its paint is kept; 1 is locked
    for (const auto& c : cases) {
        selectWorld w(0, false);
        w.open();
        intoPaintShop(w);
        w.select->liveryIndex = c.livery;
        w.select->applyLivery();
        w.select->paintIndex = 2;
        w.step(kPadB);
        EXPECT_EQ(w.settings().livery[0][0], c.storedLivery == 0 && c.livery == 3 ? 3 : c.storedLivery);
        EXPECT_EQ(w.settings().paintColour[0][0], c.storedPaint);
        for (int i = 0; i < 200 && w.select->mode != gaVehicleSelect::kCarousel; ++i) w.step();
        EXPECT_EQ(w.select->mode, gaVehicleSelect::kCarousel);
        // A locked livery other than the custom paint gives way to the saved one.
        EXPECT_EQ(w.select->liveryIndex, c.livery == 1 ? 0 : c.livery);
    }
}

// Leaving the paint shop, on whatever livery, gives back a whole carousel: no
// swatch or purchase offer of the panel stays on it, the vehicle wears a
// livery that may be driven, and Select takes it to the hub.
TEST(PaintShop, LeavingLeavesAWholeCarouselThatTakesSelect) {
    const struct {
        bool customLocked;
        int32_t livery;         // shown when back is pressed
        int32_t carouselLivery;  // worn on the carousel afterwards
    } cases[] = {
        {true, 3, 0},   // the locked custom paint gives way to the saved livery
        {true, 1, 0},   // so does a locked livery
        {false, 3, 3},  // an open custom paint is kept
        {true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "livery " << c.livery << " custom locked " << c.customLocked);
        selectWorld w(0, c.customLocked);
        w.open();
        intoPaintShop(w);
        while (w.select->liveryIndex != c.livery) {
            w.step(kUp);
            w.untilStill();
        }
        if (c.livery == 3) {
            w.step(kRight);
            w.untilStill();
        }
        w.step(kPadB);
        for (int i = 0; i < 300 && w.select->mode != gaVehicleSelect::kCarousel; ++i) w.step();
        ASSERT_EQ(w.select->mode, gaVehicleSelect::kCarousel);
        w.untilStill();
        w.step();
        EXPECT_EQ(w.select->liveryIndex, c.carouselLivery);
        EXPECT_EQ(w.select->liveryLocked, 0);
        for (int i = 0; i < gaVehicleSelect::kSwatches; ++i) {
            EXPECT_FALSE(w.select->swatchItems[i]->isVisible()) << i;
            EXPECT_EQ(w.select->swatchFills[i]->shown, 0) << i;
        }
        EXPECT_EQ(w.select->swatchCursor->shown, 0);
        EXPECT_FALSE(w.select->purchasePressText->isVisible());
        EXPECT_FALSE(w.select->purchasePostfixText->isVisible());
        const bool painted = c.carouselLivery == 3;
        EXPECT_EQ(w.select->paintModels[0]->shown != 0, painted);
        EXPECT_EQ(w.select->liveryModels[0]->shown != 0, !painted);
        EXPECT_EQ(w.select->liveryModels[0]->alpha, 255);
        w.step(kPadA);
        EXPECT_EQ(w.select->changeTarget, kStateHub);
        EXPECT_EQ(w.settings().livery[0][0], c.carouselLivery);
    }
}

// A profile whose vehicle wears the custom paint opens on the carousel
// without the paint shop's swatches.
TEST(PaintShop, TheSwatchesStandOnlyInThePaintShop) {
    selectWorld w(0, false);
    w.settings().livery[0][0] = 3;
    w.open();
    w.step();
    for (int i = 0; i < gaVehicleSelect::kSwatches; ++i) EXPECT_FALSE(w.select->swatchItems[i]->isVisible()) << i;
    EXPECT_EQ(w.select->swatchCursor->shown, 0);
    intoPaintShop(w);
    for (int i = 0; i < gaVehicleSelect::kSwatches; ++i) EXPECT_TRUE(w.select->swatchItems[i]->isVisible()) << i;
    EXPECT_EQ(w.select->swatchCursor->shown, 1);
}

// While the carousel turns, the garage screen's name and the prompts belong to
// the vehicle in front, on quick frames and on slow ones: turning from the
// blue row's swevel (open) to kelvo (locked), Select stays offered with
// swevel's name until kelvo comes round, and then neither it nor the paint
// shop is offered. Presses during the turn do nothing (the turn is waited for).
TEST(VehicleSelect, TheNameAndPromptsFollowTheVehicleInFront) {
    for (const float frame : {1.0f / 60.0f, 0.1f}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        selectWorld w(1);
        w.settings().chosenVehicle[1] = 1;
        w.open();
        for (int i = 0; i < 60; ++i) w.step();  // the opening turn back to swevel
        ASSERT_FLOAT_EQ(w.select->rootVisual->clocks[0], 40.0f);
        stepTimeUnscaled = stepTimeScaled = frame;
        w.step(kUp);
        ASSERT_EQ(w.select->vehicleIndex, 2);
        ASSERT_EQ(w.select->turning, 1);
        bool sawSwevelFirst = false, sawKelvo = false;
        for (int i = 0; i < 2000 && w.select->turning; ++i) {
            w.step(i % 2 ? kPadA : kPadX);
            EXPECT_EQ(w.select->changeRequested, 0);
            EXPECT_EQ(w.select->mode, gaVehicleSelect::kCarousel);
            const float clock = w.select->rootVisual->clocks[0];
            const bool kelvoInFront = clock >= 60.0f;
            const std::string name = w.select->garageNameText->key;
            EXPECT_EQ(name, kelvoInFront ? "kelvo" : "swevel") << clock;
            EXPECT_EQ(w.select->confirmPrompt.label->isVisible(), !kelvoInFront) << clock;
            EXPECT_EQ(w.select->paintShopText->isVisible(), !kelvoInFront) << clock;
            if (!kelvoInFront && !sawKelvo) sawSwevelFirst = true;
            if (kelvoInFront) sawKelvo = true;
        }
        EXPECT_TRUE(sawSwevelFirst);
        EXPECT_TRUE(sawKelvo);
        w.step();
        EXPECT_EQ(w.select->garageNameText->key, "kelvo");
        EXPECT_FALSE(w.select->confirmPrompt.label->isVisible());
    }
}

// --- buying ------------------------------------------------------------------------

// Opens the offer for the livery on vehicle slot `slot`, answers, and comes back.
void buy(selectWorld& w, int32_t slot, int32_t livery, bool yes) {
    w.select->vehicleIndex = slot;
    w.select->liveryIndex = livery;
    w.select->applyLivery();
    ASSERT_EQ(w.select->liveryLocked, 1);
    w.select->openTokenExchange();
    ASSERT_EQ(w.select->changeTarget, kStateConfirm);
    w.select->changeRequested = 0;
    w.select->exit(kStateConfirm);
    gaConfirmMenu* popup = gaConfirmMenu::find();
    popup->answeredYes = yes;
    w.select->enter(kStateConfirm);
}

float spent(selectWorld& w) { return w.save->stats.counters[gaSaveGameChunkStats::STAT_TokensSpent].value; }

TEST(Purchase, BalanceAgainstPrice) {
    const struct {
        int tokens;
        int32_t slot;
        bool bought;
        float spent;
    } cases[] = {{250, 0, true, 250.0f}, {249, 0, false, 0.0f}, {0, 1, true, 0.0f}};  // kq9's liv2 is free
    for (const auto& c : cases) {
        selectWorld w;
        w.tokens(c.tokens);
        w.open();
        intoPaintShop(w);
        buy(w, c.slot, 1, true);
        char name[32];
        w.select->makeLiveryItemName(1, name, sizeof name);
        EXPECT_EQ(gaUnlockManager::instance()->isLocked(elName(name)), !c.bought) << c.tokens;
        EXPECT_FLOAT_EQ(spent(w), c.spent);
        if (!c.bought) {
            // The shortfall: the missing amount, only the no answer.
            gaConfirmMenu* popup = gaConfirmMenu::find();
            EXPECT_STREQ(popup->extraText, "1");
            EXPECT_FALSE(popup->withSelectBar);
            EXPECT_EQ(w.select->changeTarget, kStateConfirm);
        } else {
            EXPECT_EQ(w.select->liveryLocked, 0);
        }
    }
}

TEST(Purchase, NoChangesNothing) {
    selectWorld w;
    w.tokens(900);
    w.open();
    intoPaintShop(w);
    w.save->stats.dirty = 0;
    buy(w, 0, 1, false);
    EXPECT_TRUE(gaUnlockManager::instance()->isLocked(elName("quontel_liv2")));
    EXPECT_FLOAT_EQ(spent(w), 0.0f);
    EXPECT_EQ(w.save->stats.dirty, 0);
}

TEST(Purchase, ALockedCustomPaintIsOfferedByItsOwnName) {
    selectWorld w;
    w.tokens(500);
    w.open();
    intoPaintShop(w);
    buy(w, 0, 3, true);
    EXPECT_FALSE(gaUnlockManager::instance()->isLocked(elName("customColor")));
    EXPECT_FLOAT_EQ(spent(w), 500.0f);
}

TEST(Purchase, TheLastLockedLiveryOfARowAwardsItsSetInTheHubSetUp) {
    selectWorld w;
    w.tokens(2000);
    // The driver select set the hub up before the vehicle select opened.
    gaEventSetup::instance()->setupHub(0);
    ASSERT_EQ(gaEventSetup::instance()->mode, 0);
    w.open();
    intoPaintShop(w);
    gaAchievementManager* achievements = gaAchievementManager::instance();
    // The hub's filter itself still drops the set for every other caller.
    achievements->award(13);
    EXPECT_FALSE(achievements->isEarned(13));
    // Blue, red and yellow earned before: the green set completes all four.
    for (uint32_t id : {16u, 14u, 15u}) w.save->stats.achievementEarned[id] = 1;
    for (int32_t slot = 0; slot < 6; ++slot) {
        for (int32_t livery : {1, 2}) {
            EXPECT_FALSE(achievements->isEarned(13));
            buy(w, slot, livery, true);
        }
    }
    for (const char* n : {"quontel_liv2", "qwv_liv3"}) EXPECT_FALSE(gaUnlockManager::instance()->isLocked(elName(n))) << n;
    EXPECT_TRUE(achievements->isEarned(13));
    EXPECT_TRUE(achievements->isEarned(17));
}

TEST(Purchase, ThePurchaseReachesTheFileOnlyWithTheConfirmsSave) {
    selectWorld w;
    w.tokens(300);
    w.open();
    intoPaintShop(w);
    buy(w, 0, 1, true);
    EXPECT_EQ(w.save->stats.dirty, 1);
    EXPECT_NE(w.select->changeAction, gaLoadSaveScreen::kSaveWhenDirty);
    w.step(kPadB);
    for (int i = 0; i < 200 && w.select->mode != gaVehicleSelect::kCarousel; ++i) w.step();
    w.untilStill();
    w.step(kPadA);
    EXPECT_EQ(w.select->changeAction, gaLoadSaveScreen::kSaveWhenDirty);
}

}  // namespace
