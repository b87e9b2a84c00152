/*
 * Shows the archives' gallery of pictures and clips. build makes a grid of sprite tiles, a focus
 * frame and a full-screen viewer. open shuffles every entry, and updateState then reveals the
 * tiles a few at a time by scaling them up from a tiny size. Confirm on an unlocked tile fades
 * out, loads the entry's image into the viewer and marks the unlock as shown; while examining,
 * update pans and zooms that image, and back fades the grid in again. Back from the grid tweens
 * the tiles away and, once all tweens end, returns the owner to its list. state, examining and
 * entry carry the mode between these steps.
 */
#include "game/hub/archives/archivegallery.h"

#include <cctype>
#include <cstring>

#include "engine/core/math/random.h"
#include "engine/camera/camera.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/hub/archives/archivemenu.h"
#include "game/hub/archives/archiveshared.h"
#include "game/save/unlockmanager.h"

using namespace gaArchiveShared;

namespace {

constexpr const char* kFrameSheet = "Sheet1_Add";
constexpr float kTiny = 0.001f;
constexpr float kFocusedAlpha = 1.0f;
constexpr float kUnfocusedAlpha = 0.3f;
constexpr float kPanThreshold = 0.2f;
constexpr float kZoomThreshold = 0.1f;
constexpr float kPanRate = 200.0f;
constexpr float kZoomRate = 0.6f;
constexpr float kFadeSeconds = 0.3f;
constexpr int32_t kTileGroup = 5;
constexpr int32_t kBadgeGroup = 200;

// Without an unlock manager every entry counts as locked here, and as never shown in wasShown.
bool isLocked(int32_t index) {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    return !unlocks || unlocks->isLocked(elName(gaArchiveGallery::kNames[index]));
}

bool wasShown(int32_t index) {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    return unlocks && unlocks->wasUnlockShown(elName(gaArchiveGallery::kNames[index]));
}

// Compares case-insensitively. It is true only when both strings end together, so a prefix does
// not match.
bool sameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Whether a tile shows a clip thumbnail: its sprite's texture is the clips' sheet.
bool showsClip(const elUIItem& tile) {
    for (const elUIItem::VisualEntry& e : tile.visuals) {
        // A sprite def's texture is used when there is one; otherwise the bare visual's texture is
        // used.
        const char* name = e.spriteDef ? e.spriteDef->texture.c_str() : (e.visual ? e.visual->texture.c_str() : "");
        if (name && sameText(name, "movieicons")) return true;
    }
    return false;
}

}  // namespace

// The position in this table is the entry index shared by tiles, badges, the shuffle and the
// viewer's texture name.
const char* const gaArchiveGallery::kNames[kEntries] = {
    "CON01",    "CON02",    "CON03",    "CON04",    "CON05",    "CON06",    "CON07",    "CON08",   "CON09",
    "CON10",    "VCBINK01", "VCBINK02", "VCBINK03", "VCBINK04", "VCBINK05", "VCBINK06", "VCBINK07"};

gaArchiveGallery::gaArchiveGallery(gaArchiveMenu* archive) : gaArchiveSubMenu(kOption, archive) {
    // The image size is the screen's until an entry is opened in the viewer.
    imageSize = screenSize();
}

gaArchiveGallery::~gaArchiveGallery() {
    viewer.reset();
    shuffleQueue.clear();
    revealSlots.clear();
    for (int32_t i = 0; i < kEntries; ++i) {
        badges[i].reset();
        tiles[i].reset();
    }
    focusFrame.reset();
    gridScreen.reset();
}

int32_t gaArchiveGallery::spriteRowOf(int32_t index, bool locked) {
    // All locked entries of one kind share a single sprite row. Unlocked entries take their base
    // row plus their full entry index.
    if (index < kPictures) return locked ? kLockedPictureSprite : kPictureSprite + index;
    return locked ? kLockedClipSprite : kClipSprite + index;
}

// Locked tiles get -1, which keeps them unfocusable in build. Clip ids restart from 0, so a
// picture and a clip can share an id: index 3 and index kPictures+3 both give 3. onConfirm tells
// the two apart through showsClip.
int32_t gaArchiveGallery::tileIdOf(int32_t index, bool locked) {
    if (locked) return -1;
    return index < kPictures ? index : index - kPictures;
}

bool gaArchiveGallery::anyTween() const {
    for (const gaVisualController& c : controllers)
        if (!c.tweens.empty()) return true;
    return false;
}

void gaArchiveGallery::build() {
    for (gaVisualController& c : controllers) c.reset();
    elVisual2d::group* display = owner ? owner->displayGroup.get() : nullptr;

    // The frame over the focused tile.
    focusFrame = new elVisual2d(elTextureResource(gaArchiveMenu::kTextureSet), elTextureResource(kFrameSheet));
    // This is the frame's region on the 1024 x 512 sheet, turned into 0..1 coordinates. A missing
    // sheet gives the whole texture.
    const ga3DMenuRect r = ga3DMenu::getArchiveSheetRect(66.0f, 2.0f, 145.0f, 93.0f, 1024.0f, 512.0f);
    focusFrame->setFrameRegion(elVec2(r.left, r.top), elVec2(r.right, r.bottom));
    focusFrame->setFrameGrid(1, 1);
    focusFrame->setFrame(0, true);
    focusFrame->anchor = 4;
    focusFrame->renderOrder = 200;
    focusFrame->setPosition(0.0f, 0.0f);
    focusFrame->setGroup(display);
    showVisual(focusFrame.get(), false);
    addToView0(focusFrame.get());
    // controllers[0] drives the frame and controllers[2] the badges. The tiles go through
    // tileController.
    controllers[0].addTarget(1, focusFrame.get());

    // The grid: rows of six, six and five.
    if (!gridScreen) gridScreen = new elUIScreen(screenView(), 100);
    const elVec2 cut = gaArchiveMenu::driverCutupScale();
    elUIManager* ui = elUIManager::instance();
    const elUISpriteDef* cell = ui && ui->spriteEntries && kPictureSprite < ui->spriteEntryCount
                                    ? &ui->spriteEntries[kPictureSprite]
                                    : nullptr;
    const float w = cell ? cell->width : 0.0f, h = cell ? cell->height : 0.0f;
    const float gapX = 10.0f * cut.x, gapY = 20.0f * cut.y;
    // The first column starts half a row's width left of 0 and is then moved right by a quarter of
    // a cell.
    const float x0 = -(w * kColumns * 0.5f) + 0.25f * w;
    // Kept as is: the first row's y starts from the cell width.
    const float y0 = -(w * 3.0f * 0.5f) + h;
    badgeOffset = badgeOffsetFocused = elVec2(0.45f * w, -0.45f * h);
    float x = x0, y = y0;
    // Without a UI manager the loop stops at once, and every tile stays null.
    for (int32_t i = 0; i < kEntries && ui; ++i) {
        const bool locked = isLocked(i);
        tiles[i] = ui->createSprite(elVec2(x, y), spriteRowOf(i, locked), 4, tileIdOf(i, locked));
        elUIItem* tile = tiles[i].get();
        if (tile) {
            if (tile->id != -1) tile->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
            // Tiles start tiny and hidden. The reveal in updateState scales them up to 1.
            tile->setScaleRecursive(elVec2(kTiny, kTiny));
            tile->setVisible(false);
            tile->groupMask = kTileGroup;
            gridScreen->addItem(tiles[i]);
            // Only unlocked entries that have not been shown yet get a new-content badge, added as
            // a child of the tile.
            if (!locked && !wasShown(i)) {
                badges[i] = ui->createSprite(badgeOffset, kBadgeSprite, 4, -1);
                if (badges[i]) {
                    badges[i]->setVisible(false);
                    badges[i]->groupMask = kBadgeGroup;
                    tile->addChild(badges[i]);
                    controllers[2].addTarget(1, badges[i].get());
                }
            }
            tile->setGroup(display);
            tileController(i).addTarget(tileMask(i), tile);
        }
        x += w + gapX;
        // After every kColumns tiles, x goes back to the first column and y steps down by one cell
        // plus the gap.
        if ((i + 1) % kColumns == 0) {
            x = x0;
            y += h + gapY;
        }
    }
    // Tile 0 is selected even when it is locked. A locked tile has id -1, so open then replaces
    // the selection with the first unlocked tile.
    if (tiles[0]) gridScreen->selectItem(tiles[0].get());

    // The full-screen viewer.
    viewer = new elVisual2d(elTextureResource(""), elTextureResource(""));
    viewer->anchor = 4;
    viewer->renderOrder = 300;
    const elVec2 screen = screenSize();
    viewer->setPosition(0.5f * screen.x, 0.5f * screen.y);
    showVisual(viewer.get(), false);
    addToViews(viewer.get(), true);
    shuffleQueue.reserve(kEntries);
}

void gaArchiveGallery::open() {
    for (gaVisualController& c : controllers) c.stopTweens();
    state = kRevealing;
    // Every entry once, in the order the game's shared random word gives.
    shuffleQueue.clear();
    std::vector<int32_t> pool;
    for (int32_t i = 0; i < kEntries; ++i) pool.push_back(i);
    gaGame* game = gaGame::instance();
    uint32_t local = 0;
    // Without a game, a local word starting at 0 is advanced, so the order comes out the same
    // every time. With a game, the shared word moves on.
    uint32_t& word = game ? game->randomWord : local;
    while (!pool.empty()) {
        const uint32_t s = elRandom::advance(word);
        // The top bit is masked off before the modulo. Each draw removes the picked entry from the
        // pool, so every entry lands in the queue exactly once.
        const size_t at = (s & 0x7FFFFFFFu) % pool.size();
        shuffleQueue.push_back(pool[at]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    }
    revealSlots.clear();
    // The reveal slots take the last kRevealSlots entries of the queue; the rest wait there for a
    // free slot.
    while (static_cast<int32_t>(revealSlots.size()) < kRevealSlots && !shuffleQueue.empty()) {
        revealSlots.push_back(shuffleQueue.back());
        shuffleQueue.pop_back();
    }
    // This runs only when nothing is selected. With no unlocked tile at all, the selection falls
    // back to id 0.
    if (gridScreen && gridScreen->getSelectedItemId() == -1) {
        elUIItem* first = nullptr;
        for (const elSSP<elUIItem>& tile : tiles)
            if (tile && tile->id != -1) {
                first = tile.get();
                break;
            }
        if (first)
            gridScreen->selectItem(first);
        else
            gridScreen->selectItemById(0);
    }
    if (owner) owner->setPromptTexts("AM_ExamineBtn", "BackButtonText");
}

void gaArchiveGallery::updateState() {
    switch (state) {
    case kRevealing: {
        bool replaced = false;
        for (int32_t& slot : revealSlots) {
            // A slot whose tile is still scaling is left alone, so at most kRevealSlots tiles grow
            // at the same time.
            if (tileController(slot).isTargetAnimating(tileMask(slot))) continue;
            elUIItem* tile = tiles[slot].get();
            // A slot whose tile is already visible, or missing, moves on to the next entry in the
            // queue.
            if ((!tile || tile->isVisible()) && !shuffleQueue.empty()) {
                slot = shuffleQueue.back();
                shuffleQueue.pop_back();
                replaced = true;
                tile = tiles[slot].get();
            }
            if (tile && !tile->isVisible()) {
                tile->setVisible(true);
                tileController(slot).addScale(tileMask(slot), kRevealSeconds, kTiny, kTiny, 1.0f, 1.0f);
            }
        }
        // Revealing ends when the queue is empty, no slot was refilled this frame and no
        // controller has a tween left.
        if (shuffleQueue.empty() && !replaced && !anyTween()) state = kIdle;
        break;
    }
    case kClosing:
        // This waits for the tiles' shrink and for the owner's title tween before closing.
        if (!anyTween() && (!owner || owner->controller.tweens.empty())) {
            close();
            if (owner) owner->returnToList(option);
        }
        break;
    case kOpeningViewer:
        // This runs only once the fade started in onConfirm has finished, so the grid is swapped
        // for the viewer after that fade.
        if (!isFading()) {
            if (gridScreen && gridScreen->root) gridScreen->root->setVisible(false);
            if (owner) {
                owner->setConfirmPromptVisible(false);
                showVisual(owner->header.get(), false);
                showItem(owner->title.get(), false);
            }
            showVisual(focusFrame.get(), false);
            const elVec2 screen = screenSize();
            const char* name = entry >= 0 && entry < kEntries ? kNames[entry] : "";
            if (viewer) {
                viewer->setTextureSet(elTextureResource(kImageSet));
                viewer->setTexture(elTextureResource(name));
                viewer->setScale(1.0f, 1.0f);
                viewer->setPosition(0.5f * screen.x, 0.5f * screen.y);
                showVisual(viewer.get(), true);
            }
            // Without the entry's cut-up the image counts as the screen's size: a
            // size kept from another image would steer the pan's clamp.
            imageSize = screen;
            if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
                device->loadTextureSet(elTextureResource(kImageSet), false);
                if (viewer) device->createVisualContext(viewer.get(), -1);
                float w = 0.0f, h = 0.0f;
                // The image size comes from the loaded texture. A missing texture or a zero size
                // leaves the screen size in place.
                if (device->findTexture(elTextureResource(kImageSet), name, w, h) && w > 0.0f && h > 0.0f)
                    imageSize = elVec2(w, h);
            }
            if (entry >= 0 && entry < kEntries) {
                // Viewing an entry marks it as shown and removes its badge, so hasNewContent no
                // longer counts it.
                if (gaUnlockManager* unlocks = gaUnlockManager::instance()) unlocks->markUnlockShown(elName(name));
                if (badges[entry]) {
                    if (tiles[entry]) tiles[entry]->removeChild(badges[entry]);
                    badges[entry].reset();
                }
            }
            examining = 1;
            state = kIdle;
            // The state goes back to kIdle before a second fade of kFadeSeconds starts. onBack
            // accepts closing the viewer only in kIdle.
            if (elScreenFade* f = fade()) f->startFade(0, 0.0f, kFadeSeconds, 1);
        }
        break;
    case kClosingViewer:
        // This mirrors kOpeningViewer once onBack's fade has finished, and it unloads the image
        // set loaded there.
        if (!isFading()) {
            showVisual(focusFrame.get(), true);
            if (gridScreen && gridScreen->root) gridScreen->root->setVisible(true);
            if (owner) {
                owner->setConfirmPromptVisible(true);
                showVisual(owner->header.get(), true);
                showItem(owner->title.get(), true);
            }
            if (viewer) {
                viewer->setTextureSet(elTextureResource(""));
                showVisual(viewer.get(), false);
            }
            if (elGraphicsDevice* device = elGraphicsDevice::instance())
                device->unloadTextureSet(elTextureResource(kImageSet));
            examining = 0;
            state = kIdle;
            if (elScreenFade* f = fade()) f->startFade(0, 0.0f, kFadeSeconds, 1);
        }
        break;
    default: break;
    }
}

void gaArchiveGallery::update() {
    updateState();
    for (gaVisualController& c : controllers) c.update();
    int32_t selectedId = -1;
    if (!examining) {
        int32_t activated = -1;
        if (gridScreen) {
            // The grid reports an activated id here. onConfirm is called only for an id in
            // 0..kEntries-1, and it reads the selected tile itself rather than using that id.
            activated = gridScreen->update(stepTimeUnscaled);
            selectedId = gridScreen->getSelectedItemId();
        }
        elUIItem* focused = gridScreen ? gridScreen->getSelectedItem().get() : nullptr;
        for (const elSSP<elUIItem>& tile : tiles)
            if (tile) tile->setAlpha(tile->selectState == kSelectFocused ? kFocusedAlpha : kUnfocusedAlpha);
        if (focusFrame) {
            if (focused) {
                // The frame copies the focused tile's position, scale and alpha every frame, so it
                // grows with the tile during the reveal and shrinks with it on close.
                focusFrame->setPosition(focused->position.x, focused->position.y);
                focusFrame->setScale(focused->scale.x, focused->scale.y);
                focusFrame->setAlpha(focused->colour.a);
            }
            showVisual(focusFrame.get(), focused && focused->isVisible());
        }
        if (activated >= 0 && activated < kEntries) onConfirm();
    } else {
        updateViewer();
        if (gridScreen) selectedId = gridScreen->getSelectedItemId();
    }
    // The owner places and shows the badges every frame, in both modes, using the current
    // selection.
    if (owner) owner->updateBadges(tiles, badges, kEntries, selectedId, badgeOffset, badgeOffsetFocused);
}

void gaArchiveGallery::updateViewer() {
    if (!viewer) return;
    elInputDevice* device = device0();
    elVec2 p = viewer->position;
    elVec2 s = viewer->scale;
    const elVec2 half(imageSize.x * 0.5f, imageSize.y * 0.5f);
    const float dt = stepTimeScaled;
    if (device) {
        const elVec2 stick = device->getStick(0);
        // Each pan direction moves toward a point half an image away, at most kPanRate*dt per
        // step, so panning runs at a steady speed. Stick right raises x and stick up lowers y.
        if (stick.x > kPanThreshold) moveToward(p, elVec2(p.x + half.x, p.y), kPanRate * dt);
        if (stick.x < -kPanThreshold) moveToward(p, elVec2(p.x - half.x, p.y), kPanRate * dt);
        if (stick.y > kPanThreshold) moveToward(p, elVec2(p.x, p.y - half.y), kPanRate * dt);
        if (stick.y < -kPanThreshold) moveToward(p, elVec2(p.x, p.y + half.y), kPanRate * dt);
        // Axis 0 grows the scale toward 2 and axis 1 shrinks it back toward 1. Axis 0 wins when
        // both are pressed.
        if (device->getAxis(0) > kZoomThreshold)
            moveToward(s, elVec2(2.0f, 2.0f), kZoomRate * dt);
        else if (device->getAxis(1) > kZoomThreshold)
            moveToward(s, elVec2(1.0f, 1.0f), kZoomRate * dt);
    }
    // Keep the image over the whole screen; kept as is: the right and bottom
    // edges are measured from the position before the left and top shifts.
    const elVec2 shown(imageSize.x * s.x * 0.5f, imageSize.y * s.y * 0.5f);
    const elVec2 screen = screenSize();
    const elVec2 before = p;
    // Example on a 1280-wide screen with a 1280-wide image at scale 1, so shown.x is 640. p.x 700
    // leaves a gap of 60 at the left and is moved to 640. p.x 500 puts the right edge at 1140, so
    // it is moved 140 to the right, to 640.
    if (p.x - shown.x > 0.0f) p.x -= p.x - shown.x;
    if (p.y - shown.y > 0.0f) p.y -= p.y - shown.y;
    if (before.x + shown.x < screen.x) p.x += screen.x - (before.x + shown.x);
    if (before.y + shown.y < screen.y) p.y += screen.y - (before.y + shown.y);
    viewer->setPosition(p.x, p.y);
    viewer->setScale(s.x, s.y);
}

void gaArchiveGallery::onConfirm() {
    // The call is ignored while viewing, while fading, and in any state but kIdle, which includes
    // the reveal.
    if (examining || isFading() || state != kIdle) return;
    entry = -1;
    elUIItem* selectedTile = gridScreen ? gridScreen->getSelectedItem().get() : nullptr;
    // A clip tile adds kPictures back to its id (see tileIdOf) to give the entry index.
    if (selectedTile && selectedTile->id != -1) entry = selectedTile->id + (showsClip(*selectedTile) ? kPictures : 0);
    if (entry == -1) return;
    state = kOpeningViewer;
    if (elScreenFade* f = fade()) f->startFade(0, -1.0f, kFadeSeconds, 1);
    playConfirm();
}

void gaArchiveGallery::onBack() {
    if (isFading()) return;
    if (!examining) {
        // A second back while closing does nothing.
        if (state == kClosing) return;
        state = kClosing;
        for (gaVisualController& c : controllers) c.stopTweens();
        // Every tile shrinks to tiny over 0.5 seconds, including tiles not yet revealed.
        for (int32_t i = 0; i < kEntries; ++i)
            tileController(i).addScale(tileMask(i), 0.5f, 1.0f, 1.0f, kTiny, kTiny);
        if (owner) owner->tweenTitleOut();
    } else if (state == kIdle) {
        state = kClosingViewer;
        if (elScreenFade* f = fade()) f->startFade(0, -1.0f, kFadeSeconds, 1);
    }
}

void gaArchiveGallery::close() {
    for (gaVisualController& c : controllers) c.stopTweens();
    for (const elSSP<elUIItem>& tile : tiles) showItem(tile.get(), false);
    showVisual(focusFrame.get(), false);
    showVisual(viewer.get(), false);
}

bool gaArchiveGallery::hasNewContent() {
    for (int32_t i = 0; i < kEntries; ++i)
        if (!isLocked(i) && !wasShown(i)) return true;
    return false;
}

void gaArchiveGallery::release() {
    for (gaVisualController& c : controllers) c.reset();
    if (focusFrame) removeFromView0(focusFrame.get());
    focusFrame.reset();
    for (int32_t i = 0; i < kEntries; ++i) {
        tiles[i].reset();
        badges[i].reset();
    }
    if (gridScreen) gridScreen->removeAllItems();
    gridScreen.reset();
    if (viewer) removeFromViews(viewer.get());
    viewer.reset();
    // Swapping with empty vectors frees the capacity reserved in build, not just the elements.
    std::vector<int32_t>().swap(shuffleQueue);
    std::vector<int32_t>().swap(revealSlots);
    examining = 0;
}
