/*
 * Runs the archives' tutorial page. A grid of eight tiles shows one page of the 19-row table at a
 * time, and shoulder buttons, keyboard page actions or a swipe step between pages. Confirming a
 * tile fades to black, shows that row's movie visual and has the tutorial manager build its pages.
 * build creates the tiles, bumper glows, page pips and movie visual, and open then scales the
 * tiles in one by one through the visual controller. Each update runs page input, the state
 * machine in updatePhase and the controller. The fade helpers hold back transitions while the
 * screen fades, and release tears everything down, including the tutorial manager.
 */
#include "game/hub/archives/archivetutorials.h"

#include <cmath>
#include <cstdio>

#include "engine/camera/camera.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicex360.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/audiomanager.h"
#include "game/base/steptime.h"
#include "game/hub/archives/archivemenu.h"
#include "game/hub/archives/archiveshared.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/save/savegame.h"
#include "game/ui/keyprompts.h"
#include "game/ui/uispritetable.h"

using namespace gaArchiveShared;

namespace {

// The scale tiles start from before the tiles-in phase grows each one to kTileScale.
constexpr float kTiny = 0.001f;
constexpr float kFadeSeconds = 0.3f;
constexpr float kMusicSeconds = 0.25f;
constexpr int32_t kNormalFont = 6;
constexpr int32_t kFocusedFont = 3;
constexpr int32_t kPromptFont = 5;
constexpr float kPromptWidth = 632.0f;
constexpr float kGlowScale = 1.5f;
constexpr float kPipSpacing = 20.0f;
constexpr float kOneLineWidth = 999999.0f;
const elColour kNormalColour(0.0f, 0.6824f, 0.9373f, 1.0f);
const elColour kFocusedColour(0.969f, 0.58f, 0.114f, 1.0f);

// Builds a hidden bumper picture from the pad button set, scaled by kGlowScale; layoutTiles places
// it and open shows it.
elSSP<elVisual2d> makeGlow(const char* name) {
    elSSP<elVisual2d> glow(new elVisual2d(elTextureResource(gaArchiveTutorials::kButtonSet), elTextureResource(name)));
    glow->anchor = 4;
    glow->setScale(kGlowScale, kGlowScale);
    showVisual(glow.get(), false);
    return glow;
}

// Pressed counts as focused, so a tile keeps its highlighted title while it is pressed.
bool isFocused(const elUIItem* tile) {
    return tile && (tile->selectState == kSelectFocused || tile->selectState == kSelectPressed);
}

}  // namespace

// Rows are in display order: position p shows on tile p % 8 of page p / 8. The third field is a
// separate index into the tutorial manager and the save's seen flags. For example, position 4 is
// tile 4 of page 0 but tutorial 16.
const gaArchiveTutorialRow gaArchiveTutorials::kTable[kRows] = {
    {"AM_HandlingTut", "VOGMT1", 0},         {"AM_HudTut", "VOGMT8", 7},
    {"AM_DriftingTut", "VOGMT4", 3},         {"AM_BoostsTut", "VOGMT5", 4},
    {"AM_TokensTut", "VOMT4", 16},           {"AM_ParachuteTut", "VOGMT6", 5},
    {"AM_HopTut", "VOGMT7", 6},              {"AM_CamerasTut", "VOMT3", 15},
    {"AM_2WheeledStuntsTut", "VOGMT3", 2},   {"AM_4WheeledStuntsTut", "VOGMT2", 1},
    {"AM_ChainingTut", "VOGMT9", 8},         {"AM_DamageTut", "VOMT1", 13},
    {"AM_NitroBoostTut", "VOSAT4", 12},      {"AM_FlairSpinTut", "VOSAT3", 11},
    {"AM_TractionControlTut", "VOSAT2", 10}, {"AM_ScoreBoostTut", "VOSAT1", 9},
    {"AM_ResultsTut", "VOMT2", 14},          {"AM_ProgressionTut", "VOMT5", 17},
    {"AM_ExtremeDuelsTut", "VOMT6", 18},
};

gaArchiveTutorials::gaArchiveTutorials(gaArchiveMenu* archive) : gaArchiveSubMenu(kOption, archive) {}

// Drops references with children (badges, texts) before their tiles and the screen last, the same
// order release uses.
gaArchiveTutorials::~gaArchiveTutorials() {
    movieVisual.reset();
    leftGlow.reset();
    rightGlow.reset();
    for (elSSP<elVisual2d>& pip : pips) pip.reset();
    for (int32_t i = 0; i < kTiles; ++i) {
        tileBadges[i].reset();
        tileTexts[i][0].reset();
        tileTexts[i][1].reset();
        tiles[i].reset();
    }
    tileScreen.reset();
}

// Loads the button texture set that makeGlow's bumper pictures are drawn from before build creates
// them.
void gaArchiveTutorials::init() {
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadTextureSet(elTextureResource(kButtonSet), false);
        device->loadTextureSet(elTextureResource(kButtonSet), false);
    }
}

// Out-of-range positions and a missing save or progression count as seen, so blank tiles and a
// game without a save never get a "new" badge. Valid positions go through the row's tutorial index
// before the flag is read.
bool gaArchiveTutorials::isSeen(int32_t position) const {
    if (position < 0 || position >= kRows) return true;
    gaSaveGame* save = gaSaveGame::instance();
    if (!save || !save->progression) return true;
    return save->progression->tutorialSeen[kTable[position].tutorial] != 0;
}

void gaArchiveTutorials::createTiles() {
    // Created once and reused across builds, on the view chosen by screenView.
    if (!tileScreen) tileScreen = new elUIScreen(screenView(), 100);
    elUIManager* ui = elUIManager::instance();
    for (int32_t i = 0; i < kTiles && ui; ++i) {
        tiles[i] = ui->createSprite(elVec2(0.0f, 0.0f), kTileSprite, 4, i);
        elUIItem* tile = tiles[i].get();
        if (!tile) continue;
        tile->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        const float w = tile->size.x, h = tile->size.y;
        // Two texts per tile: index 0 uses the normal font and colour, index 1 the focused ones.
        // updateTileTexts shows exactly one of them according to the tile's focus.
        for (int32_t k = 0; k < 2; ++k) {
            // One line: a title wrapped onto two lines runs over its plate's
            // edges; the titles are short enough to fit the plate on one.
            tileTexts[i][k] = elUIItemText::create(" ", 0.0f, 0.0f, k == 0 ? kNormalFont : kFocusedFont,
                                                   kTextAlignCentre, kTextVAlignMiddle, kOneLineWidth, -1.0f);
            if (!tileTexts[i][k]) continue;
            tileTexts[i][k]->setColour(k == 0 ? kNormalColour : kFocusedColour);
            // Centred on the tile by its own alignment: an anchor would shift it
            // by half its size a second time.
            tileTexts[i][k]->setVisible(false);
            tile->addChild(elSSP<elUIItem>(tileTexts[i][k].get()));
        }
        // Offset from the tile's centre by 0.45 of its width and -0.45 of its height; each frame
        // update also hands badgeOffsets to the owner's updateBadges.
        tileBadges[i] = ui->createSprite(elVec2(0.45f * w, -0.45f * h), kBadgeSprite, 4, -1);
        if (tileBadges[i]) {
            tileBadges[i]->setVisible(false);
            tile->addChild(tileBadges[i]);
        }
        // Tiles start tiny and hidden until open shows them and the tiles-in phase grows them.
        tile->setScaleRecursive(elVec2(kTiny, kTiny));
        tile->setVisible(false);
        tileScreen->addItem(tiles[i]);
        // Each tile gets its own controller bit from tileMask, so tweens and isTargetAnimating can
        // address one tile at a time.
        controller.addTarget(tileMask(i), tile);
    }
    // In keyboard prompt mode the glows are empty placeholders; refreshPrompts replaces them with
    // key-prompt texts.
    if (isKeyboardPromptMode()) {
        leftGlow = new elVisual2d(elTextureResource(""), elTextureResource(""));
        rightGlow = new elVisual2d(elTextureResource(""), elTextureResource(""));
        showVisual(leftGlow.get(), false);
        showVisual(rightGlow.get(), false);
    } else {
        leftGlow = makeGlow("LeftBumper_Glow");
        rightGlow = makeGlow("RightBumper_Glow");
    }
    addToView0(leftGlow.get());
    addToView0(rightGlow.get());
    // One pip per page, capped by the pips array. Frame 0 marks the current page and frame 1 the
    // others, so lastPage 2 gives three pips.
    for (int32_t p = 0; p <= lastPage && p < kMaxPips; ++p) {
        pips[p] = new elVisual2d(elTextureResource(kPipSet), elTextureResource("Select_pips"));
        pips[p]->anchor = 4;
        pips[p]->setFrameGrid(1, 2);
        pips[p]->setFrame(p == page ? 0 : 1);
        showVisual(pips[p].get(), false);
        addToView0(pips[p].get());
    }
}

// Centred on the screen, hidden and with an empty texture until kStartMovie sets the movie
// texture. It goes into the player views (and view 1) at render order 300.
void gaArchiveTutorials::createMovieVisual() {
    const elVec2 screen = screenSize();
    movieVisual = new elVisual2d(elTextureResource(""), elTextureResource(""));
    movieVisual->anchor = 4;
    movieVisual->renderOrder = 300;
    movieVisual->setPosition(0.5f * screen.x, 0.5f * screen.y);
    showVisual(movieVisual.get(), false);
    addToViews(movieVisual.get(), true);
}

void gaArchiveTutorials::layoutTiles() {
    const elVec2 screen = screenSize();
    const elUIManager* ui = elUIManager::instance();
    // The sprite table's size for the tile sprite sets the grid spacing. Without that entry, w and
    // h are 0 and the tiles sit only the screen-fraction gaps apart.
    const elUISpriteDef* def = ui && ui->spriteEntries && kTileSprite < ui->spriteEntryCount
                                   ? &ui->spriteEntries[kTileSprite]
                                   : nullptr;
    const float w = def ? def->width : 0.0f, h = def ? def->height : 0.0f;
    // Each step is a screen fraction plus one tile. For example, on 1280 x 720 with a 200-wide
    // tile, the column step is 0.0234 * 1280 + 200 ≈ 229.95.
    const float columnStep = columnGap * screen.x + w, rowStep = rowGap * screen.y + h;
    const elVec2 centre(gridCentre.x * screen.x, gridCentre.y * screen.y);
    for (int32_t i = 0; i < kTiles; ++i) {
        if (!tiles[i]) continue;
        // Tiles fill columns first: tiles 0-3 are rows 0-3 of column 0, and tiles 4-7 are column
        // 1. Offsets are centred on gridCentre, so the two columns sit half a column step either
        // side of it.
        const float column = static_cast<float>(i / kRowsPerColumn), row = static_cast<float>(i % kRowsPerColumn);
        tiles[i]->setPosition(elVec2(centre.x + (column - 0.5f * (kColumns - 1)) * columnStep,
                                     centre.y + (row - 0.5f * (kRowsPerColumn - 1)) * rowStep));
    }
    // Half the grid's width is half the centre-to-centre span plus half a tile at its grown scale.
    // For example, 0.5 * 229.95 + 0.5 * 200 * 0.8 ≈ 194.98.
    const float halfGrid = 0.5f * columnStep * static_cast<float>(kColumns - 1) + 0.5f * w * kTileScale;
    gridLeft = centre.x - halfGrid;
    gridRight = centre.x + halfGrid;
    if (leftGlow) leftGlow->setPosition(0.15f * screen.x, 0.75f * screen.y);
    if (rightGlow) rightGlow->setPosition(0.82f * screen.x, 0.75f * screen.y);
    badgeOffsets[0] = elVec2(0.42f * w, -0.41f * h);
    badgeOffsets[1] = elVec2(0.55f * w, -0.53f * h);
    // Pips are spaced kPipSpacing apart around the screen's centre; with lastPage 2 they stand at
    // -20, 0 and +20.
    for (int32_t p = 0; p <= lastPage && p < kMaxPips; ++p)
        if (pips[p])
            pips[p]->setPosition(0.5f * screen.x + (static_cast<float>(p) - 0.5f * lastPage) * kPipSpacing,
                                 0.75f * screen.y);
}

// Order matters here. The controller is reset before createTiles registers its targets, and the
// tiles and glows must exist before layoutTiles places them and refreshPageTexts titles them. The
// tutorial manager is requested at the end; per-frame code later uses existing() and release
// destroys it.
void gaArchiveTutorials::build() {
    controller.reset();
    createTiles();
    createMovieVisual();
    layoutTiles();
    refreshPageTexts();
    // The page texts are set for the first opening, but the page stays
    // unseen until then: its "new" badges come with `open`.
    for (const elSSP<elUIItem>& badge : tileBadges) showItem(badge.get(), false);
    gaTutorialManager::instance();
}

void gaArchiveTutorials::refreshPrompts() {
    // Only keyboard prompt mode rebuilds the glows; the pad's bumper pictures stay as createTiles
    // made them.
    if (!isKeyboardPromptMode()) return;
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> font = ui ? ui->getFont(kPromptFont) : elSSP<elUIFont>();
    if (!font) return;
    const elVec2 screen = screenSize();
    // A key's name alone says nothing of what it does, as the pad's bumper
    // pictures do by their place: each key stands after its caption.
    struct Glow {
        elSSP<elVisual2d>* visual;
        uint32_t action;
        float x;
        const char* captionKey;
        int32_t align;
    } glows[2] = {{&leftGlow, kPreviousPageAction, gridLeft, "AM_PreviousPageBtn", kTextAlignLeft},
                  {&rightGlow, kNextPageAction, gridRight, "AM_NextPageBtn", kTextAlignRight}};
    const elStringManager* strings = elStringManager::instance();
    for (const Glow& g : glows) {
        // The old visual's shown flag is read before it is replaced, so a rebuild keeps each
        // prompt hidden or shown as it was.
        const bool shown = *g.visual && (*g.visual)->shown;
        if (*g.visual) removeFromView0(g.visual->get());
        // Level with the bumper pictures' place, but inside the panel: the
        // key texts are wider than the pictures, and at the pictures' place
        // they would run past the panel's sides. Each stands in from the
        // grid's edge on its side.
        *g.visual = new elVisual2d();
        // A fresh visual is built on each call and the old one was removed from view 0 above, so
        // repeated calls do not stack texts.
        font->buildText(formatKeyPrompt(strings ? strings->getText(g.captionKey) : nullptr, g.action), g.visual->get(),
                        elVec2(0.0f, 0.0f), g.align, kTextVAlignMiddle, kPromptWidth, -1.0f);
        (*g.visual)->setPosition(g.x, 0.75f * screen.y);
        showVisual(g.visual->get(), shown);
        addToView0(g.visual->get());
    }
}

void gaArchiveTutorials::showArchiveTitle(bool on) {
    if (!owner) return;
    if (owner->title) owner->title->setVisible(on);
    showVisual(owner->header.get(), on);
}

void gaArchiveTutorials::showListPrompts(bool on) {
    if (!owner) return;
    owner->setConfirmPromptVisible(on);
    owner->setBackPromptVisible(on);
}

// Covers tiles, glows or key prompts, and pips; callers handle the tile texts and badges.
void gaArchiveTutorials::showGrid(bool on) {
    for (int32_t i = 0; i < kTiles; ++i) showItem(tiles[i].get(), on);
    showVisual(leftGlow.get(), on);
    showVisual(rightGlow.get(), on);
    for (const elSSP<elVisual2d>& pip : pips) showVisual(pip.get(), on);
}

// Stops leftover tweens and waits in kOpening for the controller to be idle. Tiles are reset to
// tiny and transparent but visible, with their normal title showing. close resets nextTileToShow,
// so every opening scales all tiles in again.
void gaArchiveTutorials::open() {
    controller.stopTweens();
    state = kOpening;
    if (owner) owner->setPromptTexts("AM_WatchBtn", "BackButtonText");
    for (int32_t i = 0; i < kTiles; ++i) {
        if (!tiles[i]) continue;
        tiles[i]->setScaleRecursive(elVec2(kTiny, kTiny));
        tiles[i]->setAlpha(0.0f);
        tiles[i]->setVisible(true);
        showItem(tileTexts[i][0].get(), true);
    }
    showVisual(leftGlow.get(), true);
    showVisual(rightGlow.get(), true);
    for (const elSSP<elVisual2d>& pip : pips) showVisual(pip.get(), true);
    refreshBadges();
}

// Page input and the phase run first, then the controller advances tweens. While a lesson plays
// nothing else runs: it ends through onBack when movieEnded reports an end or the tutorial manager
// reports its pages finished.
void gaArchiveTutorials::update() {
    handlePageInput();
    updatePhase();
    controller.update();
    if (playing) {
        // movieFinished latches, so onBack is called every frame until kStopMovie clears the flag.
        // onBack acts only once the fade is over and the state is idle, and later calls do nothing
        // once the state is kStopMovie.
        if (movieEnded()) movieFinished = 1;
        if (movieFinished) onBack();
        if (tutorialStarted) {
            if (gaTutorialManager* tutorials = gaTutorialManager::existing()) {
                tutorials->updatePages(stepTimeScaled);
                if (tutorials->isFinished()) onBack();
            }
        }
        return;
    }
    if (tileScreen) tileScreen->update(stepTimeUnscaled);
    for (const elSSP<elUIItem>& tile : tiles)
        if (tile) tile->setAlpha(tile->selectState == kSelectFocused ? 1.0f : 0.3f);
    // Texts are left alone while closing, so this cannot turn one back on after close hid them.
    if (state != kClosing) updateTileTexts();
    if (owner)
        owner->updateBadges(tiles, tileBadges, kTiles, tileScreen ? tileScreen->getSelectedItemId() : -1,
                            badgeOffsets[0], badgeOffsets[1]);
}

void gaArchiveTutorials::updatePhase() {
    switch (state) {
    case kOpening:
        // open stopped earlier tweens, so this waits only for any that are still running before
        // the tiles grow.
        if (controller.tweens.empty()) state = kTilesIn;
        break;
    case kTilesIn:
        if (nextTileToShow >= kTiles) {
            state = kIdle;
            break;
        }
        // Tiles grow one at a time in index order. A missing tile, or one already within 1e-6 of
        // kTileScale, is skipped. Otherwise its scale and fade tweens are queued, and later frames
        // wait until they stop animating.
        if (!controller.isTargetAnimating(tileMask(nextTileToShow))) {
            elUIItem* tile = tiles[nextTileToShow].get();
            if (!tile || (std::fabs(tile->scale.x - kTileScale) <= 1e-6f && std::fabs(tile->scale.y - kTileScale) <= 1e-6f)) {
                ++nextTileToShow;
                if (nextTileToShow >= kTiles) state = kIdle;
            } else {
                controller.addScale(tileMask(nextTileToShow), 0.15f, kTiny, kTiny, kTileScale, kTileScale);
                controller.addFade(tileMask(nextTileToShow), 0.0f, 1.0f, 0.35f);
            }
        }
        break;
    case kClosing:
        // Waits for this page's tweens and the owner's title tween started in onBack. Then it
        // hides everything and hands control back to the list with this page's option.
        if (controller.tweens.empty() && (!owner || owner->controller.tweens.empty())) {
            close();
            if (owner) owner->returnToList(option);
        }
        break;
    case kStartMovie:
        // Waits until onConfirm's fade to black has finished, so the grid disappears out of sight.
        if (isFading()) break;
        showGrid(false);
        for (int32_t i = 0; i < kTiles; ++i) {
            showItem(tileTexts[i][0].get(), false);
            showItem(tileTexts[i][1].get(), false);
        }
        // The lesson has the screen: the archives' title would stand over its
        // pictures, and the list's prompts ("Watch", "Back") under its captions.
        showArchiveTitle(false);
        showListPrompts(false);
        // selectedTutorial is a table position. Its row supplies the movie name and the tutorial
        // index used for the manager and the seen flag.
        if (selectedTutorial >= 0 && selectedTutorial < kRows) {
            const gaArchiveTutorialRow& row = kTable[selectedTutorial];
            char name[64];
            // The texture name is "movies/" plus the row's movie; snprintf cuts anything past 63
            // characters.
            std::snprintf(name, sizeof name, "movies/%s", row.movie);
            if (movieVisual) {
                movieVisual->setTexture(elTextureResource(name));
                showVisual(movieVisual.get(), true);
                if (elGraphicsDevice* device = elGraphicsDevice::instance())
                    device->createVisualContext(movieVisual.get(), -1);
            }
            moviePaused = movieFinished = 0;
            if (gaTutorialManager* tutorials = gaTutorialManager::instance()) {
                tutorials->buildTutorialPages(row.tutorial);
                tutorials->attachToViews(view0(), overlayView());
            }
            // Set only for a valid selection. With an invalid one, playing is still set,
            // movieEnded reports true, and the next update goes straight to onBack.
            tutorialStarted = 1;
            // The tutorial is marked seen as soon as it starts, so refreshBadges drops its badge
            // on return.
            if (gaSaveGame* save = gaSaveGame::instance(); save && save->progression)
                save->progression->setTutorialSeen(row.tutorial);
        }
        playing = 1;
        state = kIdle;
        if (elScreenFade* f = fade()) f->startFade(0, 0.0f, kFadeSeconds, 1);
        break;
    case kStopMovie:
        if (isFading()) break;
        // Once no fade is running, this restores the grid, title and prompts, clears the movie
        // texture and every playback flag, and fades in. It then refreshes badges, since the
        // watched tutorial is now seen, and brings back the music that onConfirm faded out.
        showGrid(true);
        showArchiveTitle(true);
        showListPrompts(true);
        if (movieVisual) {
            movieVisual->setTexture(elTextureResource(""));
            showVisual(movieVisual.get(), false);
        }
        moviePaused = 1;
        movieFinished = 0;
        playing = tutorialStarted = 0;
        state = kIdle;
        if (elScreenFade* f = fade()) f->startFade(0, 0.0f, kFadeSeconds, 1);
        refreshBadges();
        if (gaAudioManager* a = audio()) a->restoreMusicVolume(kMusicSeconds);
        break;
    default: break;
    }
}

// Tiles past the table's end show no text. For example, page 2 covers positions 16-23, so tiles
// 3-7 are blank.
void gaArchiveTutorials::updateTileTexts() {
    for (int32_t i = 0; i < kTiles; ++i) {
        if (positionOf(i) >= kRows) {
            showItem(tileTexts[i][0].get(), false);
            showItem(tileTexts[i][1].get(), false);
            continue;
        }
        const bool focused = isFocused(tiles[i].get());
        showItem(tileTexts[i][0].get(), !focused);
        showItem(tileTexts[i][1].get(), focused);
    }
}

void gaArchiveTutorials::onConfirm() {
    // Ignored during a fade or any transition. While a lesson plays, confirm only toggles
    // moviePaused.
    if (isFading() || state != kIdle) return;
    if (playing) {
        playConfirm();
        moviePaused = moviePaused ? 0 : 1;
        return;
    }
    if (tutorialStarted) {
        playConfirm();
        return;
    }
    elUIItem* focused = tileScreen ? tileScreen->getSelectedItem().get() : nullptr;
    // A blank tile has no tutorial: confirming it does nothing at all, rather
    // than fading to an empty screen that only back leaves.
    if (focused && positionOf(focused->id) >= kRows) return;
    playConfirm();
    // The confirm sound plays even with nothing focused, but nothing starts.
    if (!focused) return;
    selectedTutorial = positionOf(focused->id);
    state = kStartMovie;
    // Fades to black and fades the music out; kStartMovie finishes the switch once the fade ends.
    if (elScreenFade* f = fade()) f->startFade(0, -1.0f, kFadeSeconds, 1);
    if (gaAudioManager* a = audio()) a->fadeOutMusic(kMusicSeconds);
}

void gaArchiveTutorials::onBack() {
    if (isFading()) return;
    // Any back press that passes the fade check releases the tutorial pages, including the one
    // that closes the grid.
    if (gaTutorialManager* tutorials = gaTutorialManager::existing()) tutorials->releasePages();
    if (playing || tutorialStarted) {
        // During a lesson, back only acts when idle: it moves to kStopMovie and snaps the fade to
        // black. Further presses while stopping do nothing.
        if (state == kIdle) {
            state = kStopMovie;
            if (elScreenFade* f = fade()) {
                f->snapToBlack(0, 0);
                f->snapToBlack(0, 1);
            }
        }
        return;
    }
    // A second back while closing is ignored. Otherwise tweens stop and the owner's title tween
    // out starts, which kClosing then waits for.
    if (state == kClosing) return;
    state = kClosing;
    controller.stopTweens();
    if (owner) owner->tweenTitleOut();
}

void gaArchiveTutorials::handlePageInput() {
    // No paging during a lesson. A turn comes from the pad's shoulders, the keyboard's page
    // actions in keyboard prompt mode, or a swipe reported by the sprite table.
    if (playing || tutorialStarted) return;
    elInputDevice* device = device0();
    elInputDeviceX360* pad = device ? device->getX360Pad() : nullptr;
    const bool keyboard = isKeyboardPromptMode();
    gaUISpriteTable* table = gaUISpriteTable::instance();
    const int32_t swipe = table ? table->getSwipeDirection() : gaUISpriteTable::kNoSwipe;
    const bool next = (pad && pad->wasPressed(kRightShoulder)) ||
                      (keyboard && device && device->wasPressed(kNextPageAction)) || swipe == kSwipeNext;
    const bool previous = (pad && pad->wasPressed(kLeftShoulder)) ||
                          (keyboard && device && device->wasPressed(kPreviousPageAction)) || swipe == kSwipePrevious;
    if (!next && !previous) return;
    playCycle();
    // The old pip takes its dim frame and the new one its lit frame; the bounds checks keep pages
    // beyond kMaxPips off the array.
    if (page >= 0 && page < kMaxPips && pips[page]) pips[page]->setFrame(1);
    // Clamped to 0..lastPage, so next on page 2 stays on page 2, though the cycle sound and
    // refreshes still run.
    page = next ? std::min(page + 1, lastPage) : std::max(page - 1, 0);
    if (page >= 0 && page < kMaxPips && pips[page]) pips[page]->setFrame(0);
    refreshPageTexts();
    refreshBadges();
}

// Both texts of a filled tile take its row's title key. Badges are switched on for every filled
// tile here; refreshBadges, which open and page turns call afterwards, narrows them to unseen
// ones.
void gaArchiveTutorials::refreshPageTexts() {
    for (int32_t i = 0; i < kTiles; ++i) {
        const int32_t position = positionOf(i);
        if (position < kRows) {
            for (const elSSP<elUIItemText>& text : tileTexts[i])
                if (text) text->setTextKey(kTable[position].titleKey);
            showItem(tileBadges[i].get(), true);
        } else {
            showItem(tileBadges[i].get(), false);
        }
    }
    elUIItem* focused = tileScreen ? tileScreen->getSelectedItem().get() : nullptr;
    // If focus sits on a blank tile after a page turn (for example tile 5 on page 2), it moves to
    // tile 0. Tile 0 always holds a row, since page 2 starts at position 16.
    if ((!focused || positionOf(focused->id) >= kRows) && tileScreen && tiles[0]) tileScreen->selectItem(tiles[0].get());
}

void gaArchiveTutorials::refreshBadges() {
    for (int32_t i = 0; i < kTiles; ++i) {
        const int32_t position = positionOf(i);
        showItem(tileBadges[i].get(), position < kRows && !isSeen(position));
    }
}

bool gaArchiveTutorials::hasNewContent() {
    // Every tutorial, not only the first page's: the option's badge then tells
    // of unseen tutorials wherever they are.
    for (int32_t position = 0; position < kRows; ++position)
        if (!isSeen(position)) return true;
    return false;
}

// Hides everything, including the movie visual, but keeps the objects so open can show them again.
// nextTileToShow returns to 0 for the next tiles-in.
void gaArchiveTutorials::close() {
    controller.stopTweens();
    for (int32_t i = 0; i < kTiles; ++i) {
        showItem(tiles[i].get(), false);
        showItem(tileTexts[i][0].get(), false);
        showItem(tileTexts[i][1].get(), false);
        showItem(tileBadges[i].get(), false);
    }
    showVisual(leftGlow.get(), false);
    showVisual(rightGlow.get(), false);
    showVisual(movieVisual.get(), false);
    for (const elSSP<elVisual2d>& pip : pips) showVisual(pip.get(), false);
    nextTileToShow = 0;
}

// Clears the controller's targets before dropping the tiles they point at, and empties the screen.
// It takes the glows or key prompts and the pips out of view 0 and the movie visual out of the
// views it was added to, then destroys the tutorial manager. build has to run again before the
// next open.
void gaArchiveTutorials::release() {
    controller.clear();
    for (int32_t i = 0; i < kTiles; ++i) {
        tileBadges[i].reset();
        tileTexts[i][0].reset();
        tileTexts[i][1].reset();
        tiles[i].reset();
    }
    if (tileScreen) tileScreen->removeAllItems();
    tileScreen.reset();
    for (elSSP<elVisual2d>* v : {&leftGlow, &rightGlow}) {
        if (*v) removeFromView0(v->get());
        v->reset();
    }
    for (elSSP<elVisual2d>& pip : pips) {
        if (pip) removeFromView0(pip.get());
        pip.reset();
    }
    if (movieVisual) removeFromViews(movieVisual.get());
    movieVisual.reset();
    gaTutorialManager::destroy();
}
