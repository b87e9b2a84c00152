/*
 * Shows, after an event, a panel listing what the event unlocked, then asks the load/save screen
 * to return to the hub. enter records the event's result in the progression and collects one text
 * key per new unlock and per new hub stage. Hot-seat play or an empty list skips the screen and
 * goes to the hub at once. Otherwise enter builds the panel with its header and lines, four sheet
 * corners and a continue prompt, adds them to game view 0, dims the scene and replays player 0's
 * ghost run behind it. Each update runs the dimming and any pending action, the replay, input and
 * a stamp-by-stamp reveal of the lines; exit undoes what enter set and releases every item.
 */
#include "game/hub/unlockscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/audiomanager.h"
#include "engine/core/math/curve.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/audio/voeventmanager.h"
#include "game/effects/fxmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/ghost/ghost.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/level/levelenvironment.h"
#include "game/online/achievementmanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/results/resultshost.h"
#include "game/results/snapshot.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/ui/keyprompts.h"
#include "game/ui/layoutmanager.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

constexpr const char* kButtonsSet = "fe/common/buttons/xbox_buttons";
constexpr const char* kSheetTexture = "results_sheet";
constexpr const char* kCutupTexture = "ui_cutup";
constexpr const char* kStampSound = "UI/MenuNav/UI_Profile_Confirm";
// Event number passed to the VO event manager when the screen opens.
constexpr int32_t kVoUnlockScreen = 23;
// The hub-stage lines, by stage 1..5.
constexpr const char* kHubStageKeys[] = {"HubStage1Unlocked", "HubStage2Unlocked", "HubStage3Unlocked",
                                         "HubStage4Unlocked", "HubStage5Unlocked"};
// The results sheet's corner pieces, in the order of the corner offsets.
constexpr float kCornerRects[4][4] = {{0, 609, 118, 118}, {120, 609, 121, 118}, {243, 609, 121, 118}, {366, 609, 121, 118}};
constexpr int32_t kHeaderFont = 5;
constexpr int32_t kLineFont = 4;
constexpr int32_t kPromptFont = 6;
// Gap between the header and each line; layoutPanel also grows the panel by one step per line.
constexpr float kLineStep = 50.0f;
constexpr int32_t kPanelDrawOrder = 100000;
const elColour kLineColour(1.0f, 0.36f, 0.055f, 1.0f);
// The stamp: scale falls from 10 to just below 1 and settles; alpha rises to 0.9.
const elVec2 kStampScale[] = {{0.0f, 10.0f}, {0.15f, 0.9f}, {0.2f, 1.0f}, {1.0f, 1.0f}};
const elVec2 kStampAlpha[] = {{0.0f, 0.0f}, {0.2f, 0.9f}, {1.0f, 0.9f}};

// Prints only while the state manager's change trace is on; the name follows the word when one is
// given.
void trace(const char* what, const char* name = nullptr) {
    if (!gaStateManager::traceChanges) return;
    if (name)
        std::fprintf(stderr, "pelmar: unlock %s %s\n", what, name);
    else
        std::fprintf(stderr, "pelmar: unlock %s\n", what);
}

// Null when there is no player list or it holds no local player, so every caller checks the
// result.
gaPlayerLocal* playerZero() {
    gaPlayerList* players = gaPlayerList::instance();
    return players && !players->localPlayers.empty() ? players->localPlayers[0] : nullptr;
}

// The pixel size of a texture of a set, as the sprites load it; (0, 0) while unknown.
elVec2 textureSize(const elTextureResource& set, const char* texture) {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // An invalid set or no device gives (0, 0), which the size getters treat as unknown and
    // measure again on their next call.
    if (!graphics || !set.isValid()) return elVec2(0.0f, 0.0f);
    float w = 0.0f, h = 0.0f;
    // The set by its name: the device finds the set's file.
    if (graphics->findTexture(set, texture, w, h) && w > 0.0f && h > 0.0f &&
        std::isfinite(w) && std::isfinite(h))
        return elVec2(w, h);
    return elVec2(0.0f, 0.0f);
}

// A cached size and its scale: a sheet that is not there scales by (1, 1), so the
// layout keeps its design size instead of collapsing to nothing.
elVec2 cachedScale(elVec2& scale, const elVec2& size) {
    // A non-zero cached scale is returned as is; otherwise a known size is divided by kDesignSheet
    // and cached, so a sheet twice kDesignSheet wide scales x by 2.
    if (scale.x != 0.0f || scale.y != 0.0f) return scale;
    // The (1, 1) fallback is not cached, so the real scale is still computed once the texture can
    // be measured.
    if (size.x == 0.0f || size.y == 0.0f) return elVec2(1.0f, 1.0f);
    scale = elVec2(size.x / gaHubUnlockScreen::kDesignSheet, size.y / gaHubUnlockScreen::kDesignSheet);
    return scale;
}

// The shown flag is written and the visual marked dirty only on a change, but setVisible is called
// every time.
void showVisual(elVisual2d* visual, bool on) {
    if (!visual) return;
    const uint8_t value = on ? 1 : 0;
    if (visual->shown != value) {
        visual->shown = value;
        visual->markDirty();
    }
    visual->setVisible(on);
}

// Colours 1 to 3 have their own tint; 0 and any other value share the last one.
elColour headerColour(int32_t colour) {
    switch (colour) {
    case 1: return elColour(0.0f, 174.0f / 255.0f, 239.0f / 255.0f, 1.0f);
    case 2: return elColour(1.0f, 231.0f / 255.0f, 22.0f / 255.0f, 1.0f);
    case 3: return elColour(239.0f / 255.0f, 58.0f / 255.0f, 68.0f / 255.0f, 1.0f);
    default: return elColour(159.0f / 255.0f, 207.0f / 255.0f, 104.0f / 255.0f, 1.0f);
    }
}

// Without a string manager the key itself is used as the text.
const char* localised(const char* key) {
    elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : key;
}

}  // namespace

// Both stages at -1 mean no stage line is added, since recordEventResult wants a stage of at least
// 1.
gaHubUnlockScreen::gaHubUnlockScreen() {
    previousHubStage = -1;
    hubStage = -1;
    pendingAction = kNoAction;
    resetLayout();
}

// Releases items the same way exit does, so a state destroyed while shown still detaches its
// screen from the view.
gaHubUnlockScreen::~gaHubUnlockScreen() {
    releaseLines();
    releaseSheet();
    releaseContinuePrompt();
    if (screen) {
        screen->removeAllItems();
        screen->detachView();
    }
}

// Texture sets are chosen and loaded only when the event set-up is in a non-zero mode; the sheet
// set is cleared before the driver colour fills it in.
void gaHubUnlockScreen::activate(int32_t value) {
    gaState::activate(value);
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup || setup->mode == 0) return;
    sheetTextureSet = elTextureResource();
    setDriverColourTexture(sheetTextureSet, "BE/RaceResults/");
    setDriverColourTexture(cutupTextureSet, "BE/HUD/");
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        // The buttons set holds the confirm icon drawn beside the continue text.
        graphics->loadTextureSet(elTextureResource(kButtonsSet), false);
        graphics->loadTextureSet(sheetTextureSet, false);
        graphics->loadTextureSet(cutupTextureSet, false);
    }
}

// Layout, messages and per-visit flags are reset here before enter decides whether the screen
// shows at all.
void gaHubUnlockScreen::enter(int32_t previousId) {
    gaGameHost::current().setTimeScale(1.0f);
    resetLayout();
    unlockMessages.clear();
    stampsPlayed = 0;
    enteredInHotSeat = false;

    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    if (hotSeat && hotSeat->active) {
        // The profile from before hot-seat play comes back; nothing is announced.
        enteredInHotSeat = true;
        hotSeat->active = 0;
        if (gaSaveGame* save = gaSaveGame::instance()) {
            save->restoreFromBackup();
            // Saving is resumed only when the hot-seat manager flagged it for restoring.
            if (hotSeat->restoreSaving) {
                hotSeat->restoreSaving = 0;
                save->savingSuspended = 0;
            }
        }
        hotSeat->currentTurn = 0;
        // With enteredInHotSeat set, goToHub skips committing career stats, and no event result is
        // recorded.
        goToHub();
        return;
    }
    // Fills unlockMessages; with nothing to announce no screen is built and the hub is requested
    // at once.
    recordEventResult();
    if (unlockMessages.empty()) {
        goToHub();
        return;
    }

    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->triggerEvent(kVoUnlockScreen);
    // Both views are cleared first; the view comes from game view 0's engine view, falling back to
    // the UI manager's view.
    view = elSSP<elViewport>();
    gameView = elSSP<gaView>();
    if (gaGame* game = gaGame::instance()) gameView = game->getView(0);
    if (gameView) view = elSSP<elViewport>(gameView->engineView());
    if (!view)
        if (elUIManager* ui = elUIManager::instance()) view = elSSP<elViewport>(ui->getUIView());
    screen = new elUIScreen(view.get(), 100);
    gaEventSetup* setup = gaEventSetup::instance();
    // Without a set-up the colour is 0, which picks the default header tint.
    driverColour = setup ? setup->driverColour : 0;

    // Order matters: the layout constants give createPanel its place and size, the panel must
    // exist before lines join it as children, and publishVisuals collects only items already made.
    loadLayoutConstants();
    createPanel();
    createSheetCorners();
    createLines();
    createContinuePrompt();
    restartReveal();
    layoutPanel();
    publishVisuals(true);

    // Screen effects and scenery are switched off for the screen's life; exit turns them back on.
    if (ga3dSnapShot* snap = ga3dSnapShot::current) snap->showNextSnapshot();
    if (gaFxManager* fx = gaFxManager::instance()) fx->setScreenEffectsEnabled(false);
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->setSceneryVisible(false);

    // kWait makes updateTransition hold the rest of update until view 0's fade and the dimming
    // finish; it then clears to kNoAction without acting.
    pendingAction = kWait;
    dimMode = kDimToScene;
    // Player control is turned off and the old mask kept; exit restores it only when a screen was
    // built, which only this path does.
    if (gaRaceManager* race = gaRaceManager::instance()) {
        savedControlMask = race->controlMask;
        race->controlMask = 0;
    }
    // The scene starts already at kSceneDim, the target kDimToScene moves toward.
    dimLevel = kSceneDim;
    // Player 0's run replays behind the screen: started here when the race left
    // no replay running and the player's ghost holds the recorded run.
    if (gaRaceManager* race = gaRaceManager::instance(); race && race->replayMode == kReplayNone)
        if (gaGhost* ghost = replayGhost(); ghost && ghost->hasData) restartReplay();
    for (const std::string& key : unlockMessages) trace("line", key.c_str());
}

// If any player's stats are marked invalid the whole step returns early, so no state is set and no
// unlock lines are added.
void gaHubUnlockScreen::recordEventResult() {
    gaDataTracker* tracker = gaDataTracker::instance();
    if (tracker) {
        std::vector<int32_t> indices;
        if (gaPlayerList* players = gaPlayerList::instance())
            for (gaPlayerBase* player : players->allPlayers)
                if (player) indices.push_back(player->index);
        // With no players listed, index 0 is still checked.
        if (indices.empty()) indices.push_back(0);
        for (int32_t index : indices) {
            const gaRaceStats* stats = tracker->getPlayerStats(index);
            if (stats && stats->resultInvalid) return;
        }
    }
    gaEventSetup* setup = gaEventSetup::instance();
    gaProgression* progression = gaProgression::instance();
    if (setup) {
        const gaEventInfo& event = setup->event;
        // A grade above 0 records state 4, otherwise state 3.
        const int32_t state = event.getProgressionGrade() > 0 ? 4 : 3;
        if (progression) progression->setEventState(event.eventName, state);
        // The set-up's own record, even for an event the table does not list; an
        // unchanged state marks nothing.
        event.setProgressState(state);
    }
    if (progression) {
        std::vector<elName> opened;
        // Each newly opened unlock becomes one line key, in the order the progression gives them.
        progression->collectNewUnlocks(opened);
        for (const elName& name : opened) unlockMessages.push_back(name.c_str());
    }
    // A stage rise into 1..5 adds that stage's line after the unlocks; previous stage 2 and stage
    // 3 add HubStage3Unlocked.
    if (hubStage > previousHubStage && hubStage >= 1 && hubStage <= 5)
        unlockMessages.push_back(kHubStageKeys[hubStage - 1]);
    // Stages are cleared so the next visit adds no stage line unless they are set again.
    previousHubStage = -1;
    hubStage = -1;
}

// Career stats are committed to the race clock and cleared only after a normal event, not after
// hot-seat play.
void gaHubUnlockScreen::goToHub() {
    if (!enteredInHotSeat)
        if (gaDataTracker* tracker = gaDataTracker::instance()) {
            tracker->commitCareerStats(::raceClock);
            tracker->stats.reset();
        }
    // An event started without a driver colour (a developer start) returns to the
    // first colour's hub.
    if (gaEventSetup* setup = gaEventSetup::instance()) {
        // A colour of -1 or 4 both become 0.
        const int32_t colour = setup->driverColour >= 0 && setup->driverColour < 4 ? setup->driverColour : 0;
        setup->setupHub(colour);
    }
    gaStateManager* states = gaStateManager::instance();
    // The load/save screen performs the change to the hub; without that state no change is
    // requested.
    auto* loadSave = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    if (loadSave) loadSave->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kInGame, kStateHub, true, true);
}

// Without a known UI size the layout uses 1280 by 720, putting the prompt at 85% of the height, y
// 612.
void gaHubUnlockScreen::resetLayout() {
    const elVec2 size = getUIScreenSize(false);
    uiWidth = size.x > 0.0f ? size.x : 1280.0f;
    uiHeight = size.y > 0.0f ? size.y : 720.0f;
    promptY = 0.85f * uiHeight;
    shown = false;
    selectedItemId = -1;
    // Zeroed sizes and scales make the getters measure the textures again, which matters after
    // activate picks new sets.
    sheetScale = sheetSize = cutupScale = cutupSize = elVec2(0.0f, 0.0f);
    releaseContinuePrompt();
    revealTime = 0.0f;
}

// Measured once; a (0, 0) result is measured again on each call.
elVec2 gaHubUnlockScreen::getSheetSize() {
    if (sheetSize.x == 0.0f && sheetSize.y == 0.0f) sheetSize = textureSize(sheetTextureSet, kSheetTexture);
    return sheetSize;
}

elVec2 gaHubUnlockScreen::getSheetScale() { return cachedScale(sheetScale, getSheetSize()); }

elVec2 gaHubUnlockScreen::getCutupSize() {
    if (cutupSize.x == 0.0f && cutupSize.y == 0.0f) cutupSize = textureSize(cutupTextureSet, kCutupTexture);
    return cutupSize;
}

elVec2 gaHubUnlockScreen::getCutupScale() { return cachedScale(cutupScale, getCutupSize()); }

// Design positions are multiplied by the sheet scale; at scale (1, 1) the panel is placed at (640,
// 360) as 700 by 225, and the corners sit 500 across and 255 up or down from the centre.
void gaHubUnlockScreen::loadLayoutConstants() {
    const elVec2 k = getSheetScale();
    // Called only so the cutup scale is cached; its value is not used here.
    getCutupScale();
    panelPos = elVec2(640.0f * k.x, 360.0f * k.y);
    panelSize = elVec2(700.0f * k.x, 225.0f * k.y);
    const elVec2 offsets[4] = {{-500.0f, -255.0f}, {500.0f, -255.0f}, {-500.0f, 255.0f}, {500.0f, 255.0f}};
    for (int i = 0; i < 4; ++i) cornerOffsets[i] = elVec2(offsets[i].x * k.x, offsets[i].y * k.y);
}

void gaHubUnlockScreen::createPanel() {
    // Hidden until restartReveal; the header and lines are drawn one layer above kPanelDrawOrder.
    panel = new gaUIPopUpGrid(panelPos.x, panelPos.y, panelSize.x, panelSize.y);
    panel->setDrawOrder(kPanelDrawOrder);
    panel->setVisible(false);
    panel->applyDefaultInset();
    panel->setDriverColour(driverColour);
    // Without a screen the panel is still made but joins no screen.
    if (screen) screen->addItem(elSSP<elUIItem>(panel.get()));
}

void gaHubUnlockScreen::createSheetCorners() {
    // Sheet rectangles are given in the 1024-pixel design space.
    for (int i = 0; i < 4; ++i) {
        // The first corner spans x 0..118 and y 609..727, so its region runs from 0 / kDesignSheet
        // to 118 / kDesignSheet across.
        const float* r = kCornerRects[i];
        elSSP<elVisual2d> piece(new elVisual2d(sheetTextureSet, elTextureResource(kSheetTexture)));
        piece->setFrameRegion(elVec2(r[0] / kDesignSheet, r[1] / kDesignSheet),
                              elVec2((r[0] + r[2]) / kDesignSheet, (r[1] + r[3]) / kDesignSheet));
        // The region's one cell: a sprite with no frame chosen shows the whole
        // sheet squeezed into its box.
        piece->setFrame(0, true);
        piece->anchor = 4;
        // Follows shown, which resetLayout cleared, so the corners stay hidden until showScreen.
        showVisual(piece.get(), shown);
        if (view) view->addVisual(piece.get());
        cornerPieces[i] = piece;
    }
}

void gaHubUnlockScreen::createLines() {
    header = elUIItemText::createFromKey("UnlockHeader", 0.0f, 0.0f, kHeaderFont, kTextAlignCentre, kTextVAlignMiddle,
                                         608.0f, -1.0f);
    if (header) {
        // The header tint follows the driver colour, with alpha lowered to 0.9.
        elColour c = headerColour(driverColour);
        c.a = 0.9f;
        header->setColour(c);
        header->layer = kPanelDrawOrder + 1;
        if (panel) panel->addChild(elSSP<elUIItem>(header.get()));
    }
    // At most kMaxLines lines are made; any later messages get no line.
    const int32_t count = std::min<int32_t>(int32_t(unlockMessages.size()), kMaxLines);
    for (int32_t i = 0; i < count; ++i) {
        lines[i] = elUIItemText::createFromKey(unlockMessages[size_t(i)].c_str(), 0.0f, 0.0f, kLineFont,
                                               kTextAlignCentre, kTextVAlignMiddle, 700.0f, -1.0f);
        // A key that yields no item leaves a null slot; every later loop over lines skips nulls.
        if (!lines[i]) continue;
        lines[i]->setColour(kLineColour);
        lines[i]->layer = kPanelDrawOrder + 1;
        if (panel) panel->addChild(elSSP<elUIItem>(lines[i].get()));
    }
}

void gaHubUnlockScreen::createContinuePrompt() {
    std::string label = localised("ContinueButtonText");
    // Right-aligned just left of 87.5% of the width; at 1280 wide x is 1119.872.
    float x = 0.875f * uiWidth - 0.0001f * uiWidth;
    const bool keys = isKeyboardPromptMode();
    // With keyboard prompts the label carries the key text and moves 40 right; otherwise a
    // separate confirm icon is drawn at 90.5% of the width.
    if (keys) {
        label = formatKeyPrompt(label.c_str(), kConfirmButton);
        x += 40.0f;
    }
    continueText = elUIItemText::create(label.c_str(), x, promptY, kPromptFont, kTextAlignRight, kTextVAlignMiddle,
                                        608.0f, -1.0f);
    if (continueText) {
        continueText->setColour(elColour(1.0f, 1.0f, 1.0f, 0.4f));
        // handleInput treats picking this id as continue.
        continueText->id = kContinueItem;
        // Only the confirm button (or the pointer) picks it.
        continueText->buttonMask = kConfirmButton;
        continueText->flags |= elUIItem::kSelectable;
        continueText->setPlayerMaskRecursive(0xFFFFFFFFu);
        // Hidden until showScreen, like the icon below.
        continueText->setVisible(false);
        if (screen) screen->addItem(elSSP<elUIItem>(continueText.get()));
    }
    if (!keys) {
        confirmIcon = new elVisual2d(elTextureResource(kButtonsSet), elTextureResource("confirm_button"));
        confirmIcon->setPosition(0.905f * uiWidth, promptY);
        confirmIcon->anchor = 4;
        confirmIcon->renderOrder = 11;
        showVisual(confirmIcon.get(), false);
        if (view) view->addVisual(confirmIcon.get());
    }
}

// Starts the reveal with every line hidden; updateReveal then shows them one stamp at a time.
void gaHubUnlockScreen::restartReveal() {
    revealTime = 0.0f;
    revealedCount = 0;
    if (panel) {
        panel->setVisible(true);
        // The grid middle shows once the panel opens (at full size at once).
        if (panel->animState != gaUIPopUpGrid::kOpen) panel->animState = gaUIPopUpGrid::kOpening;
    }
    if (header) header->setVisible(true);
    for (auto& line : lines)
        if (line) line->setVisible(false);
}

void gaHubUnlockScreen::layoutPanel() {
    centre = elVec2(uiWidth * 0.5f, uiHeight * 0.5f);
    loadLayoutConstants();
    // n is the message count capped at kLinesPerPage; three messages give a panel 100 + 50 * 4 =
    // 300 high and a header at -50 * ceil(1.5) = -100.
    const int32_t n = std::min<int32_t>(std::max<int32_t>(int32_t(unlockMessages.size()), 0), kLinesPerPage);
    if (panel) {
        panel->setPosition(panelPos);
        panel->layout();
        panel->resize(elVec2(panelSize.x, 100.0f + kLineStep * float(n + 1)));
    }
    const elVec2 headerAt(0.0f, -kLineStep * std::ceil(float(n) / 2.0f));
    if (header) header->setPosition(headerAt);
    for (int32_t i = 0; i < kMaxLines; ++i)
        if (lines[i]) lines[i]->setPosition(elVec2(headerAt.x, headerAt.y + kLineStep * float((i % kLinesPerPage) + 1)));
    for (int i = 0; i < 4; ++i) {
        if (!cornerPieces[i]) continue;
        const elVec2 at(centre.x + cornerOffsets[i].x, centre.y + cornerOffsets[i].y);
        // Corners are moved only when their place changed.
        if (cornerPieces[i]->position.x != at.x || cornerPieces[i]->position.y != at.y)
            cornerPieces[i]->setPosition(at.x, at.y);
    }
    // Laid out again once the children have their positions.
    if (panel) panel->layout();
    showScreen();
}

// Runs once per visit, guarded by shown; it fades view 0 toward 0, where continue fades it toward
// -1.
void gaHubUnlockScreen::showScreen() {
    if (shown) return;
    shown = true;
    gaResultsHost::current().fadeView(0, 0.0f, kFadeSeconds);
    showVisual(confirmIcon.get(), true);
    if (continueText) continueText->setVisible(true);
    for (auto& piece : cornerPieces) showVisual(piece.get(), true);
}

// The FX manager updates every frame; replay, input and reveal wait while updateTransition takes
// the frame.
void gaHubUnlockScreen::update() {
    if (gaFxManager* fx = gaFxManager::instance()) fx->update();
    if (updateTransition()) return;
    updateReplay();
    handleInput();
    updateReveal();
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->updatePopup();
}

namespace {

// Depth first: the item's own visuals, a text item's glyph group, a grid's middle, border and cap
// pieces, then each child in turn.
void collectVisuals(elUIItem& item, std::vector<elVisual*>& out) {
    for (const elUIItem::VisualEntry& e : item.visuals)
        if (e.visual) out.push_back(e.visual.get());
    if (auto* text = dynamic_cast<elUIItemText*>(&item))
        if (text->glyphGroup) out.push_back(text->glyphGroup.get());
    if (auto* grid = dynamic_cast<gaUIPopUpGrid*>(&item)) {
        if (grid->gridPiece) out.push_back(grid->gridPiece.get());
        for (int i = 0; i < 4; ++i) {
            if (grid->borderVisuals[i]) out.push_back(grid->borderVisuals[i].get());
            if (grid->capVisuals[i]) out.push_back(grid->capVisuals[i].get());
        }
    }
    for (const elSSP<elUIItem>& child : item.children)
        if (child) collectVisuals(*child, out);
}

}  // namespace

void gaHubUnlockScreen::publishVisuals(bool add) {
    // The game's view hands its own visual list to the engine view: the screen's
    // visuals must be in that list to stay drawn.
    if (!gameView) return;
    std::vector<elVisual*> visuals;
    if (panel) collectVisuals(*panel, visuals);
    if (continueText) collectVisuals(*continueText, visuals);
    for (auto& piece : cornerPieces)
        if (piece) visuals.push_back(piece.get());
    if (confirmIcon) visuals.push_back(confirmIcon.get());
    // exit removes the same collected set, so items made after the add are never in the game
    // view's list.
    for (elVisual* v : visuals) {
        if (add)
            gameView->addVisual(v);
        else
            gameView->removeVisual(v);
    }
}

void gaHubUnlockScreen::setTint(float level, bool on) {
    tintValue = level;
    tintOn = on;
    // As the results screen dims the scene: through the results host, whose view
    // dimming is what view 0's tint takes (the screen fade would darken the panel
    // with the scene).
    gaResultsHost::current().setViewDimming(level, on);
}

// Returns true when the rest of update must wait: while a pending action waits for the fade or
// dimming, and on the frame the action runs.
bool gaHubUnlockScreen::updateTransition() {
    if (dimMode != kDimIdle) {
        const float target = dimMode == kDimToBlack ? 1.0f : kSceneDim;
        // dimLevel moves toward 1 for black or toward kSceneDim; the tint passed on is its
        // negative.
        if (approachValue(dimLevel, target, stepTimeScaled)) dimMode = kDimIdle;
        setTint(-dimLevel, true);
    }
    if (pendingAction == kNoAction) return false;
    // An action runs only after both the results host fade and the dimming are over.
    if (gaResultsHost::current().isFading() || dimMode != kDimIdle) return true;
    const int32_t action = pendingAction;
    pendingAction = kNoAction;
    if (action == kContinue) {
        goToHub();
    } else if (action == kRestartReplay) {
        // After a restart the scene dims back from black toward kSceneDim.
        restartReplay();
        dimMode = kDimToScene;
    }
    return true;
}

void gaHubUnlockScreen::handleInput() {
    // The screen updates on unscaled time even while continue is pending, so its items keep
    // responding.
    selectedItemId = screen ? screen->update(stepTimeUnscaled) : -1;
    // Once continue is pending further presses are ignored, so the fade starts only once.
    if (pendingAction == kContinue) return;
    const uint32_t pressed = gaResultsHost::current().pressedButtons();
    // Either a confirm press seen by the results host or the continue item picked on the screen.
    if ((pressed & kConfirmButton) || selectedItemId == kContinueItem) {
        pendingAction = kContinue;
        gaResultsHost::current().fadeView(0, -1.0f, kFadeSeconds);
        trace("continue");
    }
}

void gaHubUnlockScreen::updateReveal() {
    // revealTime is clamped to 0..1 and read by both curves; by them a line is stamped from time
    // 0.2, where scale reaches 1 and alpha 0.9.
    revealTime = std::min(std::max(revealTime + stepTimeScaled, 0.0f), 1.0f);
    if (panel) panel->setVisible(true);
    if (header) header->setVisible(true);
    const float scale = evaluatePiecewiseLinear(4, revealTime, kStampScale);
    const float alpha = evaluatePiecewiseLinear(3, revealTime, kStampAlpha);
    const int32_t count = std::min<int32_t>(int32_t(unlockMessages.size()), kMaxLines);
    // Once every line is stamped nothing more changes, and the last line keeps its final scale and
    // alpha.
    if (revealedCount >= count) return;
    // At each page boundary all earlier lines are hidden, so the next page starts empty in the
    // same slots.
    if (revealedCount > 0 && revealedCount % kLinesPerPage == 0)
        for (int32_t i = 0; i < revealedCount; ++i)
            if (lines[i]) lines[i]->setVisible(false);
    // A null slot is still counted, keeping revealedCount in step with the message index.
    if (elUIItemText* line = lines[revealedCount].get()) {
        line->setVisible(true);
        line->setAlpha(alpha);
        line->setScale(elVec2(scale, scale));
    }
    // Each stamp resets the clock for the next line and plays the confirm sound at the saved
    // effects volume, or 1 without a save.
    if (alpha >= 0.9f && scale <= 1.0f) {
        revealTime = 0.0f;
        ++revealedCount;
        ++stampsPlayed;
        if (elAudioManager* audio = elAudioManager::instance()) {
            gaSaveGame* save = gaSaveGame::instance();
            const float volume = save ? save->settings.effectsVolumeScale : 1.0f;
            elSSP<elAudio> sound;
            audio->playSound(sound, elAudioName(kStampSound), 0, volume, 0.0f, nullptr, 1, nullptr);
        }
    }
}

gaGhost* gaHubUnlockScreen::replayGhost() {
    gaPlayerLocal* player = playerZero();
    return player ? player->getGhost() : nullptr;
}

// Steps the race in replay each frame while a replay mode is set; when the ghost finishes, a
// once-only replay stops and any other mode dims to black and queues a restart.
void gaHubUnlockScreen::updateReplay() {
    gaRaceManager* race = gaRaceManager::instance();
    if (!race || race->replayMode == kReplayNone) return;
    race->update(true);
    gaGhost* ghost = replayGhost();
    // Without a ghost there is nothing to replay, so the replay is stopped.
    if (!ghost) {
        stopReplay();
        return;
    }
    if (!ghost->finished) return;
    if (race->replayMode == kReplayOnce) {
        stopReplay();
    } else {
        pendingAction = kRestartReplay;
        dimMode = kDimToBlack;
    }
}

// Trails and the per-race device list are cleared and stat recording paused before the ghost
// starts, so the replayed run is not counted; stopReplay turns recording back on.
void gaHubUnlockScreen::restartReplay() {
    gaRaceLevel& level = gaRaceLevel::current();
    level.run(gaRaceStep::clearDevicePerRaceList);
    level.run(gaRaceStep::resetFireTrails);
    gaDataTracker* tracker = gaDataTracker::instance();
    if (tracker) tracker->recording = 0;
    if (gaHUDItemPointsLog* log = gaHUDItemPointsLog::of(0)) log->endChain(false);
    gaPlayerLocal* player = playerZero();
    if (player) player->skidOut = 0;
    if (gaGhost* ghost = replayGhost()) {
        // The ghost starts with its own recorded lap count; player 0 respawns at the ghost's first
        // frame with the vehicle ghosted.
        const int32_t laps = ghost->lapCount;
        ghost->start(1, laps, stepTimeScaled);
        if (player) {
            const gaGhostCarState& first = ghost->peekFirstFrame();
            player->respawnAt(elMatrix43(first.rows[0], first.rows[1], first.rows[2], first.position));
            if (gaVehiclePhys* vehicle = player->getVehicle()) vehicle->setGhosted(true);
        }
    }
    // The replayed run is the scene now: a race moment still shown would keep
    // the car's body at its stored pose (hidden where the moment stored none)
    // while the driver replays.
    if (ga3dSnapShot* snap = ga3dSnapShot::current) snap->endShowing();
    level.run(gaRaceStep::resetCars);
    // Loop mode makes updateReplay queue another restart rather than stopping when the run ends.
    if (gaRaceManager* race = gaRaceManager::instance()) race->replayMode = kReplayLoop;
    level.run(gaRaceStep::resetCameraModes);
    level.run(gaRaceStep::resetTriggers);
    level.run(gaRaceStep::resetSlalom);
    level.run(gaRaceStep::resetProps);
    level.run(gaRaceStep::resetDestructibles);
    level.run(gaRaceStep::resetPhysicsObjects);
    level.run(gaRaceStep::resetPropTriggers);
    level.run(gaRaceStep::resetWallOfDeath);
    // One replay step runs at once, so the race advances in replay mode on this frame.
    updateReplay();
    // The secondary player slots (opponents and ghosts) stay out of the replay.
    if (gaPlayerList* players = gaPlayerList::instance())
        for (gaPlayerBase* other : players->allPlayers)
            if (other && other != player) other->setVisible(false);
    trace("replay restarted");
}

// Undoes restartReplay: the ghost is started with 0, player 0's vehicle is no longer ghosted, the
// replay mode is cleared and stat recording resumes.
void gaHubUnlockScreen::stopReplay() {
    if (gaGhost* ghost = replayGhost()) ghost->start(0, ghost->lapCount, stepTimeScaled);
    if (gaPlayerLocal* player = playerZero())
        if (gaVehiclePhys* vehicle = player->getVehicle()) vehicle->setGhosted(false);
    if (gaRaceManager* race = gaRaceManager::instance()) race->replayMode = kReplayNone;
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->recording = 1;
    trace("replay stopped");
}

// Lines and header are removed from the panel before being dropped; without a panel they are only
// dropped.
void gaHubUnlockScreen::releaseLines() {
    for (auto& line : lines) {
        if (line && panel) panel->removeChild(elSSP<elUIItem>(line.get()));
        line = elSSP<elUIItemText>();
    }
    if (header && panel) panel->removeChild(elSSP<elUIItem>(header.get()));
    header = elSSP<elUIItemText>();
}

void gaHubUnlockScreen::releaseSheet() {
    for (auto& piece : cornerPieces) {
        if (piece && view) view->removeVisual(piece.get());
        piece = elSSP<elVisual2d>();
    }
}

void gaHubUnlockScreen::releaseContinuePrompt() {
    if (confirmIcon && view) view->removeVisual(confirmIcon.get());
    confirmIcon = elSSP<elVisual2d>();
    continueText = elSSP<elUIItemText>();
}

// Control mask, tint, effects and scenery are restored only when enter built a screen, the only
// path that changed them.
void gaHubUnlockScreen::exit(int32_t nextId) {
    if (gaRaceManager* race = gaRaceManager::instance())
        if (screen) race->controlMask = savedControlMask;
    if (screen) {
        setTint(0.0f, false);
        if (gaFxManager* fx = gaFxManager::instance()) fx->setScreenEffectsEnabled(true);
        if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->setSceneryVisible(true);
    }
    // Removed from the game view before the items are released, while the collected visuals still
    // exist.
    publishVisuals(false);
    releaseLines();
    releaseSheet();
    releaseContinuePrompt();
    if (screen) {
        screen->removeAllItems();
        screen->detachView();
    }
    screen = elSSP<elUIScreen>();
    gameView = elSSP<gaView>();
    panel = elSSP<gaUIPopUpGrid>();
    view = elSSP<elViewport>();
    // Per-visit state returns to idle so the next enter starts clean.
    unlockMessages.clear();
    previousHubStage = -1;
    hubStage = -1;
    pendingAction = kNoAction;
    dimMode = kDimIdle;
}

// Adds the screen only when the unlock-screen state slot does not already hold a
// gaHubUnlockScreen.
void gaInstallUnlockScreen() {
    gaStateManager* states = gaStateManager::instance();
    if (states && !dynamic_cast<gaHubUnlockScreen*>(states->getState(kStateUnlockScreen)))
        states->replaceState(new gaHubUnlockScreen());
}
