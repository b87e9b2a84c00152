/*
 * Builds and runs the achievements page of the career department. createUi makes a text and sprite
 * set for each of the kRows achievements, plus a list plate, a detail plate, a scroll track and
 * thumb, two arrows and a prompt; layoutPage then places them all from the screen size. enter
 * resets the cursor, refreshes the earned marks and the completion line, and clears the save's
 * unseen count. update then drives a small state machine (entering, open, closing, leaving)
 * through the visual controller's tweens, and reads up/down input only while the page is open. The
 * cursor picks both the highlighted achievement and the three-row window, and slideWindow moves
 * the rows one step per move.
 */
#include "game/hub/career/careerachievements.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/hub/career/careerdept.h"
#include "game/hub/career/careerhelpers.h"
#include "game/online/achievementmanager.h"
#include "game/save/savegame.h"
#include "game/ui/keyprompts.h"

namespace {

// The sheet that the prompt sprite's button picture comes from; createUi picks the picture inside
// it by name.
constexpr const char* kAchievementsButtonSet = "fe/common/buttons/xbox_buttons";
// Render order and text layer of the rows, texts, arrows and most of the chrome, which puts them
// above the plates at 190.
constexpr int32_t kAchievementsDrawOrder = 200;
// The list's and the detail's plates lie under their rows.
constexpr int32_t kPlateDrawOrder = 190;
// The sheet cut of a corner piece of the list's plate, in sheet pixels.
constexpr float kCornerCutW = 223.0f, kCornerCutH = 140.0f;
// The strips' cut: 99 sheet pixels long.
constexpr float kStripCutW = 99.0f;
// Room round the list's rows inside its plate, and between the list's plate
// and the detail's.
constexpr float kListMarginLeft = 80.0f, kListMarginTop = 24.0f, kListMarginBottom = 84.0f, kPlateGap = 24.0f;
// Inset of the detail plate's texts and earned mark from the plate's edges, in screen pixels.
constexpr float kDetailPadding = 20.0f;
// The detail's name stands after its icon and ends a small gap short of its
// earned mark, which stands 8 px in from the plate's padding and is 24 px wide.
constexpr float kDetailNameInset = 28.0f, kDetailMarkInset = 8.0f, kDetailMarkHalfWidth = 12.0f,
                kDetailMarkGap = 4.0f;
// Alpha tween lengths: rows and chrome fade in over 0.5 s when the page opens and fade out over
// 0.2 s when it closes.
constexpr float kRowShowSeconds = 0.5f;
constexpr float kRowHideSeconds = 0.2f;

// Returns the current screen size, or 1280 x 720 when no graphics device exists, so the layout
// still gets usable numbers.
elVec2 achievementsScreenSize() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    return device ? device->getScreenSize(false) : elVec2(1280.0f, 720.0f);
}

// Returns a hidden sprite cut from a sheet of the career set as a rows x columns grid and set to
// one frame. For the icon sheet (5 x 10), frame 23 is row 2, column 3, which matches what iconRow
// and iconColumn give.
elSSP<elVisual2d> careerGridSprite(const char* sheet, int32_t rows, int32_t columns, int32_t frame) {
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(gaCareerAchievements::kCareerSet), elTextureResource(sheet)));
    v->setFrameGrid(rows, columns);
    v->setFrame(frame, true);
    v->anchor = 4;
    v->renderOrder = kAchievementsDrawOrder;
    gaCareerUi::show(v.get(), false);
    return v;
}

// Returns a hidden text item on the page's layer that wraps at the given width. When creation
// fails, the empty pointer comes back as it is, which is why callers check it before use.
elSSP<elUIItemText> achievementText(const char* literal, int32_t font, int32_t align, float width) {
    elSSP<elUIItemText> item = elUIItemText::create(literal, 0.0f, 0.0f, font, align, kTextVAlignTop, width, -1.0f);
    if (!item) return item;
    item->layer = kAchievementsDrawOrder;
    item->setVisible(false);
    return item;
}

// Returns false when there is no achievement manager, so each row then takes mark frame 0.
bool isAchievementEarned(int32_t id) {
    gaAchievementManager* manager = gaAchievementManager::instance();
    return manager && manager->isEarned(static_cast<uint32_t>(id));
}

// Applies f to the row's two sprites only; the callers handle the name and description texts
// separately, because they are elUIItemText and not elVisual2d.
template <typename F>
void forEachRowVisual(gaCareerAchievements::Row& row, F f) {
    f(row.icon.get());
    f(row.mark.get());
}

}  // namespace

// Registers the page as the department's kAchievements page; no UI exists until createUi runs.
gaCareerAchievements::gaCareerAchievements(gaCareerDept* dept) : gaCareerSubMenu(gaCareerDept::kAchievements, dept) {}

// destroyUi skips pointers that are already empty, so calling it here after an earlier release
// does nothing more.
gaCareerAchievements::~gaCareerAchievements() { destroyUi(); }

// Fills the localised completion pattern with two numbers, the earned count and
// gaAchievementManager::kAchievementCount, in a 64-byte stack buffer, and returns the result as a
// string.
std::string gaCareerAchievements::completionText(int32_t count) {
    char line[64];
    formatLocalised(line, sizeof line, gaCareerUi::localised("AchievementsCompleted"),
                    {count, static_cast<int>(gaAchievementManager::kAchievementCount)});
    return line;
}

// Loads the career and archive texture sets that the page's pieces are cut from; does nothing
// without a graphics device.
void gaCareerAchievements::loadResources() {
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadTextureSet(elTextureResource(kCareerSet), false);
        device->loadTextureSet(elTextureResource(kArchiveSet), false);
    }
}

// The texts and grid sprites are all made hidden here. updateState shows them once the entry
// tweens end, and layoutPage, called last, gives them their positions.
void gaCareerAchievements::createUi() {
    controller.reset();
    elSSP<gaView> view = gaCareerUi::mainView();
    // Visuals with inDisplay set join the department's display group, so the header piece and the
    // scroll track and thumb follow the display's transform; the other visuals stay in screen
    // space. All of them go into the main view when one exists.
    auto addVisual = [&](const elSSP<elVisual2d>& v, bool inDisplay) {
        if (!v) return;
        if (inDisplay && department) v->setGroup(department->getDisplayGroup().get());
        if (view) view->addVisual(v.get());
    };
    elViewport* texts = gaCareerUi::textView();
    // A text is attached to the career text viewport only when both the text and the viewport
    // exist.
    auto addItem = [&](const elSSP<elUIItemText>& item) {
        if (item && texts) item->attach(texts);
    };
    // 1. Panels, the list frame, the scroll track and thumb, the completion line.
    // The four corner pieces make the list's plate (laid out in the list's
    // own screen space, so that the plate and the strips between the rows
    // stand where the rows are).
    for (int i = 0; i < 4; ++i) {
        // All four corner pieces take the same sheet cut; layoutPage sets their scale and
        // position.
        backgrounds[i] = gaCareerUi::sheetPiece(351.0f, 70.0f, kCornerCutW, kCornerCutH, 0.7f, 0.7f, kPlateDrawOrder);
        // Mirrors the one cut so it serves all four corners. Piece 3 (bottom right in layoutPage)
        // uses the cut as it is. The left pieces 0 and 2 flip on the first axis, and the top
        // pieces 0 and 1 flip on the second.
        backgrounds[i]->flipUv(i == 0 || i == 2, i == 0 || i == 1);
    }
    // The header, the fifth background. Unlike the corners, it draws at the rows' order and joins
    // the display group.
    backgrounds[4] = gaCareerUi::sheetPiece(544.0f, 416.0f, 216.0f, 96.0f, 0.7f, 0.7f, kAchievementsDrawOrder);
    // Four strips, each a 99-pixel cut that layoutPage stretches to the plate's width.
    for (elSSP<elVisual2d>& frame : frames)
        frame = gaCareerUi::sheetPiece(576.0f, 74.0f, kStripCutW, 1.0f, 3.6f, 1.0f, kPlateDrawOrder);
    scrollTrack = gaCareerUi::sheetPiece(0.0f, 0.0f, 32.0f, 300.0f, 0.7f, 0.7f, kAchievementsDrawOrder);
    scrollThumb = gaCareerUi::sheetPiece(32.0f, 0.0f, 32.0f, 300.0f / 47.0f, 0.7f, 0.7f, kAchievementsDrawOrder);
    for (int i = 0; i < 4; ++i) addVisual(backgrounds[i], false);
    addVisual(backgrounds[4], true);
    for (elSSP<elVisual2d>& v : frames) addVisual(v, false);
    addVisual(scrollTrack, true);
    addVisual(scrollThumb, true);
    gaAchievementManager* manager = gaAchievementManager::instance();
    // Without a manager the line reports 0 earned.
    completion = achievementText(completionText(manager ? manager->countEarned() : 0).c_str(), 3, kTextAlignCentre, 608.0f);
    addItem(completion);

    // 2. The fifty rows and the arrows.
    for (int32_t id = 0; id < kRows; ++id) {
        // The row index and the achievement id are the same number, so row 7 shows achievement 7
        // with icon frame 7.
        Row& row = rows[id];
        const uint32_t u = static_cast<uint32_t>(id);
        // The row texts are looked up from the string table once, here. refreshDetail later copies
        // from these items rather than looking the keys up again.
        row.name = achievementText(gaCareerUi::localised(gaAchievementManager::nameKey(u)), 6, kTextAlignLeft, 608.0f);
        row.description = achievementText(gaCareerUi::localised(gaAchievementManager::descriptionKey(u)), 7, kTextAlignLeft, 400.0f);
        row.icon = careerGridSprite(kIconSheet, kIconRows, kIconColumns, iconFrame(id));
        // The mark sheet holds two stacked frames, unearned (0) and earned (1), as markFrame
        // gives; refreshList resets them on each refresh.
        row.mark = careerGridSprite(kMarkSheet, 2, 1, markFrame(isAchievementEarned(id)));
        addItem(row.name);
        addItem(row.description);
        addVisual(row.icon, false);
        addVisual(row.mark, false);
    }
    // Arrow 0 (frame 0) is placed above the window and arrow 1 (frame 1) below it; blinkArrows
    // lights each one only while the cursor can move that way.
    for (int i = 0; i < 2; ++i) {
        arrows[i] = careerGridSprite(kArrowSheet, 2, 1, i);
        addVisual(arrows[i], false);
    }

    // 3. The detail panel, on a plate of the sheet's panel piece (about 315 x 233)
    // so that it reads as the highlighted row's detail beside the list, not as a
    // second column of it.
    detailFrame = gaCareerUi::sheetPiece(351.0f, 70.0f, kCornerCutW, kCornerCutH, 1.41f, 1.66f, kPlateDrawOrder);
    addVisual(detailFrame, false);
    // The detail's texts wrap inside its plate.
    const float detailWrap = kCornerCutW * 1.41f - 2.0f * kDetailPadding;
    // The name between the icon and the earned mark: the line runs up to the
    // mark, so that a name's longest word ("Annihilation") fits whole; a word
    // wider than its line would be split.
    detail.name = achievementText(" ", 6, kTextAlignLeft,
                                  detailWrap - kDetailNameInset - (kDetailMarkInset + kDetailMarkHalfWidth + kDetailMarkGap));
    // detailWrap is 223 x 1.41 - 2 x 20 = 274.4 px. The name's line above also loses its 28 px
    // inset and 8 + 12 + 4 = 24 px before the mark, leaving 222.4 px, while the description keeps
    // the full 274.4 px.
    detail.description = achievementText(" ", 7, kTextAlignLeft, detailWrap);
    // Starts at frame -1; refreshDetail gives it the highlighted achievement's icon frame.
    detail.icon = careerGridSprite(kIconSheet, kIconRows, kIconColumns, -1);
    detail.mark = careerGridSprite(kMarkSheet, 2, 1, 0);
    addItem(detail.name);
    addItem(detail.description);
    addVisual(detail.icon, false);
    addVisual(detail.mark, false);
    // -2 matches no achievement id and no mark frame, so the first refreshDetail sets both frames
    // whenever their sprites exist.
    detailFrameShown = detailMarkShown = -2;

    // The button prompt the page shows (nothing is bound to it).
    promptSprite = elSSP<elVisual2d>(new elVisual2d(elTextureResource(kAchievementsButtonSet), elTextureResource("erase_button")));
    promptSprite->setScale(0.7f, 0.7f);
    promptSprite->anchor = 4;
    promptSprite->renderOrder = kAchievementsDrawOrder;
    gaCareerUi::show(promptSprite.get(), false);
    addVisual(promptSprite, false);
    // enter sets this text again and adds the key's name to it when prompts name keys.
    promptText = elUIItemText::createFromKey("DetailedListView", 0.0f, 0.0f, 6, kTextAlignLeft, kTextVAlignMiddle, 608.0f,
                                             -1.0f);
    if (promptText) {
        promptText->layer = kAchievementsDrawOrder;
        promptText->setVisible(false);
    }
    addItem(promptText);

    // All the chrome shares kChromeTarget, so one addFade in updateState fades it all together.
    // Rows are not registered as targets; showList tweens them item by item.
    for (elSSP<elVisual2d>& v : backgrounds) controller.addTarget(kChromeTarget, v.get());
    for (elSSP<elVisual2d>& v : frames) controller.addTarget(kChromeTarget, v.get());
    for (elVisual2d* v : {scrollTrack.get(), scrollThumb.get(), detailFrame.get(), detail.icon.get(), detail.mark.get(),
                          promptSprite.get()})
        controller.addTarget(kChromeTarget, v);
    // Texts are registered only when their creation succeeded.
    for (elUIItemText* item : {completion.get(), detail.name.get(), detail.description.get(), promptText.get()})
        if (item) controller.addTarget(kChromeTarget, item);

    // 4. The layout.
    layoutPage();
}

// Derives every position from the screen size. At 1280 x 720, listOrigin is (460.8, 302.4),
// rowStep is 144, and the row pitch is 0.7 x 144 = 100.8.
void gaCareerAchievements::layoutPage() {
    const elVec2 screen = achievementsScreenSize();
    const float w = screen.x, h = screen.y;
    listOrigin = elVec2(0.36f * w, 0.42f * h);
    rowStep = 0.2f * h;
    const float pitch = 0.7f * rowStep;
    // The 3D menu's cut-up scale, applied to the offsets of the pieces that sit in the display
    // group.
    const elVec2 cut = ga3DMenu::getUICutupScale(0.0f, 0.0f);
    // The list's plate: round the window's three rows, from the arrows at its
    // left to the earned marks at its right.
    const float left = listOrigin.x - kListMarginLeft, right = listOrigin.x + markOffset.x + 30.0f;
    // At 720 px high, top is 278.4 and bottom is 302.4 + 201.6 + 84 = 588. With right - left =
    // 520, halfW is 260 and halfH is 154.8.
    const float top = listOrigin.y - kListMarginTop, bottom = listOrigin.y + 2.0f * pitch + kListMarginBottom;
    const float halfW = 0.5f * (right - left), halfH = 0.5f * (bottom - top);
    for (int i = 0; i < 4; ++i) {
        if (!backgrounds[i]) continue;
        // Each corner piece a quarter of the plate.
        backgrounds[i]->setScale(halfW / kCornerCutW, halfH / kCornerCutH);
        // Positions are piece centres: even pieces take the left half of the plate, and pieces 0
        // and 1 take the top half.
        backgrounds[i]->setPosition(left + (i % 2 == 0 ? 0.5f : 1.5f) * halfW, top + (i < 2 ? 0.5f : 1.5f) * halfH);
    }
    // The header sits in display-group coordinates, offset -120 cut-up units on y from the group's
    // origin.
    if (backgrounds[4]) backgrounds[4]->setPosition(0.0f, -120.0f * cut.y);
    // The strips: the plate's top and bottom edges and the two lines between
    // the rows.
    for (int i = 0; i < 4; ++i)
        if (frames[i]) {
            frames[i]->setScale((right - left) / kStripCutW, 1.0f);
            // Strip i sits i thirds of the plate's height below its top: 0 is the top edge, 3 is
            // the bottom edge, and 1 and 2 fall between the three rows. At 720 px high these are
            // 278.4, 381.6, 484.8 and 588.
            frames[i]->setPosition(0.5f * (left + right), top + static_cast<float>(i) * (bottom - top) / 3.0f);
        }
    // The thumb's position at cursor 2. Each later cursor adds kThumbStep (300 / 49 x 0.68, about
    // 4.16), so cursor 51 puts the thumb about 204 below this point.
    thumbStart = -75.0f * cut.y;
    if (scrollTrack) scrollTrack->setPosition(-190.0f * cut.x, thumbStart);
    // The thumb is rebuilt here from the cursor, so a relayout lands where moveThumb's relative
    // steps had left it.
    if (scrollThumb)
        scrollThumb->setPosition(-190.0f * cut.x,
                                 thumbStart + kThumbStep * static_cast<float>(cursor - kFirstCursor));
    // The count line stands above the department's title, clear of it.
    if (completion) completion->setPosition(elVec2(0.5f * w, 0.19f * h));
    if (promptSprite) promptSprite->setPosition(0.46f * w - 20.0f, 0.84f * h + 2.5f);
    if (promptText) promptText->setPosition(elVec2(0.46f * w, 0.84f * h));
    // The detail's plate beside the list's, level with its top; its icon and
    // name on the first line, the earned mark at its right, the description
    // below the name.
    const float plateW = kCornerCutW * 1.41f, plateH = kCornerCutH * 1.66f;
    // The detail plate is the corner cut scaled 1.41 x 1.66, about 314.4 x 232.4, and starts 24 px
    // right of the list plate.
    const float plateLeft = right + kPlateGap;
    detailAt = elVec2(plateLeft + kDetailPadding, top + kDetailPadding);
    if (detailFrame) detailFrame->setPosition(plateLeft + 0.5f * plateW, top + 0.5f * plateH);
    if (detail.icon) detail.icon->setPosition(detailAt.x + 8.0f, detailAt.y + 12.0f);
    // The mark's centre stands 20 + 8 = 28 px in from the plate's right edge.
    if (detail.mark) detail.mark->setPosition(plateLeft + plateW - kDetailPadding - kDetailMarkInset, detailAt.y + 12.0f);
    // Runs after detailAt is set just above, because it positions the texts from detailAt.
    placeDetailTexts();
    if (arrows[0]) arrows[0]->setPosition(listOrigin.x - 60.0f, top + 24.0f);
    if (arrows[1]) arrows[1]->setPosition(listOrigin.x - 60.0f, bottom - 24.0f);
    // Each row takes a window position relative to the window's top. With cursor 2 the top is 0,
    // so row 3 sits at position 3, already below the plate's bottom, and row 49 lies far beneath
    // it.
    for (int32_t k = 0; k < kRows; ++k) placeRow(k, static_cast<float>(k - windowTop(cursor)));
}

// Reads the name item's size, so this must run after any setText that may change how the name
// wraps.
void gaCareerAchievements::placeDetailTexts() {
    // The name after the icon; the description under the name as it wrapped.
    const elVec2 name(detailAt.x + kDetailNameInset, detailAt.y);
    if (detail.name) detail.name->setPosition(name);
    const float nameHeight = detail.name ? detail.name->size.y : 0.0f;
    // The description drops by the larger of the name's height and 24, plus 10. A name 20 px high
    // gives 34 px; a name wrapped to 48 px gives 58 px.
    if (detail.description) detail.description->setPosition(elVec2(detailAt.x, name.y + std::max(nameHeight, 24.0f) + 10.0f));
}

// Indices outside 0..kRows-1 are ignored.
void gaCareerAchievements::placeRow(int32_t k, float position) {
    if (k < 0 || k >= kRows) return;
    Row& row = rows[k];
    // Steps are 0.7 x rowStep apart. At 720 px high, position 2 puts the name at y 302.4 + 201.6 =
    // 504.
    const elVec2 at(listOrigin.x, listOrigin.y + position * 0.7f * rowStep);
    if (row.name) row.name->setPosition(at);
    if (row.description) row.description->setPosition(at + descriptionOffset);
    if (row.icon) row.icon->setPosition(at.x + iconOffset.x, at.y + iconOffset.y);
    if (row.mark) row.mark->setPosition(at.x + markOffset.x, at.y + markOffset.y);
}

// Sets the same alpha on the row's two texts and two sprites.
void gaCareerAchievements::setRowAlpha(int32_t k, float alpha) {
    if (k < 0 || k >= kRows) return;
    Row& row = rows[k];
    for (elUIItemText* item : {row.name.get(), row.description.get()})
        if (item) item->setAlpha(alpha);
    forEachRowVisual(row, [alpha](elVisual2d* v) {
        if (v) v->setAlpha(alpha);
    });
}

// Shows or hides all four of the row's parts together.
void gaCareerAchievements::setRowShown(int32_t k, bool on) {
    if (k < 0 || k >= kRows) return;
    Row& row = rows[k];
    for (elUIItemText* item : {row.name.get(), row.description.get()})
        if (item) item->setVisible(on);
    forEachRowVisual(row, [on](elVisual2d* v) { gaCareerUi::show(v, on); });
}

// Resets each earned mark and the completion count. Then it hides every row outside the window and
// zeroes every row's alpha, so rows come into view when showList fades them in or slideWindow sets
// them to 1.
void gaCareerAchievements::refreshList() {
    for (int32_t id = 0; id < kRows; ++id)
        if (rows[id].mark) rows[id].mark->setFrame(markFrame(isAchievementEarned(id)));
    if (completion) {
        gaAchievementManager* manager = gaAchievementManager::instance();
        completion->setText(completionText(manager ? manager->countEarned() : 0).c_str());
    }
    for (int32_t k = 0; k < kRows; ++k) {
        const bool inWindow = k >= windowTop(cursor) && k < windowTop(cursor) + kWindowRows;
        // Rows in the window are made visible only while the page is open, and they are still at
        // alpha 0.
        setRowShown(k, inWindow && state == kOpen);
        setRowAlpha(k, 0.0f);
    }
    refreshDetail();
}

// Mirrors the highlighted row into the detail panel and touches each part only when it differs
// from what is shown. Texts are compared by string; the icon and mark are compared against
// detailFrameShown and detailMarkShown. handleInput calls this every frame it reads input.
void gaCareerAchievements::refreshDetail() {
    const int32_t id = highlightedId();
    // With scrollOffset 0, cursors 2..51 give ids 0..49.
    if (id < 0 || id >= kRows) return;
    if (detail.name) {
        const std::string name = copyItemText(rows[id].name.get());
        if (detail.name->text != name) detail.name->setText(name.c_str());
    }
    if (detail.description) {
        const std::string description = copyItemText(rows[id].description.get());
        if (detail.description->text != description) detail.description->setText(description.c_str());
    }
    // Runs after the text changes, so a name that now wraps to two lines pushes the description
    // down.
    placeDetailTexts();
    if (detail.icon && detailFrameShown != id) {
        detail.icon->setFrame(iconFrame(id));
        detailFrameShown = id;
    }
    const int32_t mark = markFrame(isAchievementEarned(id));
    if (detail.mark && detailMarkShown != mark) {
        detail.mark->setFrame(mark);
        detailMarkShown = mark;
    }
}

// Resets the cursor, the scroll and the repeat timer, and stops running tweens. It then lays out
// and refreshes the page before the state machine fades it in.
void gaCareerAchievements::enter() {
    enterCommon();
    keyboardPrompt = isKeyboardPromptMode();
    if (promptText) {
        const char* label = gaCareerUi::localised("DetailedListView");
        // With keys, formatKeyPrompt adds the key's name to the label; with a pad, the label
        // stands alone beside the button sprite.
        promptText->setText(keyboardPrompt ? formatKeyPrompt(label, kDetailedListButton) : label);
    }
    cursor = previousCursor = kFirstCursor;
    scrollOffset = 0;
    // Zero rather than negative, so handleInput spends its first frame counting down before it
    // reads a direction.
    repeatTimer = 0.0f;
    stopTweens();
    layoutPage();
    refreshList();
    // Seen: the department's marker goes, and the next save keeps it so.
    if (gaSaveGame* save = gaSaveGame::instance()) {
        save->stats.achievementsUnseen = 0;
        save->stats.dirty = 1;
    }
}

// Fading in covers only the window's rows, and shows them first. Fading out covers every row whose
// name still has some alpha, so rows already at 0 get no tween.
void gaCareerAchievements::showList(bool on) {
    gaVisualController::Tween tween;
    if (on) {
        initTweenRecord(tween, gaVisualController::kAlpha, 0.0f, 1.0f, kRowShowSeconds, elVec2(1, 1), elVec2(1, 1), 0.0f,
                        elVec2(0, 0), elVec2(0, 0), 0.0f);
        // Row tweens carry kRowTweenMask rather than the chrome's target.
        tween.targetMask = kRowTweenMask;
        for (int32_t k = windowTop(cursor); k < windowTop(cursor) + kWindowRows; ++k) {
            if (k < 0 || k >= kRows) continue;
            setRowShown(k, true);
            Row& row = rows[k];
            for (elUIItemText* item : {row.name.get(), row.description.get()})
                if (item) controller.addTweenForItem(tween, item);
            forEachRowVisual(row, [&](elVisual2d* v) { controller.addTweenForVisual(tween, v); });
        }
        return;
    }
    initTweenRecord(tween, gaVisualController::kAlpha, 1.0f, 0.0f, kRowHideSeconds, elVec2(1, 1), elVec2(1, 1), 0.0f,
                    elVec2(0, 0), elVec2(0, 0), 0.0f);
    tween.targetMask = kRowTweenMask;
    for (int32_t k = 0; k < kRows; ++k) {
        Row& row = rows[k];
        // A row without a name item is skipped entirely, its other parts included.
        if (!row.name || row.name->colour.a <= 0.0f) continue;
        for (elUIItemText* item : {row.name.get(), row.description.get()})
            if (item) controller.addTweenForItem(tween, item);
        forEachRowVisual(row, [&](elVisual2d* v) { controller.addTweenForVisual(tween, v); });
    }
}

// Steps the page's own states, with kOpen as the state in which input is read. Each step waits for
// the controller's tweens to finish before it acts.
void gaCareerAchievements::updateState() {
    switch (state) {
    case kEntering:
        // While earlier tweens run, the detail icon is kept hidden.
        if (!controller.tweens.empty()) {
            gaCareerUi::show(detail.icon.get(), false);
            break;
        }
        // Opening shows the chrome and the rows, fades the chrome in from 0, fades in the window's
        // rows through showList, and starts the arrows' blink from alpha 0.
        state = kOpen;
        for (elSSP<elVisual2d>& v : backgrounds) gaCareerUi::show(v.get(), true);
        for (elSSP<elVisual2d>& v : frames) gaCareerUi::show(v.get(), true);
        for (elVisual2d* v : {scrollTrack.get(), scrollThumb.get(), detailFrame.get(), detail.icon.get(),
                              detail.mark.get()})
            gaCareerUi::show(v, true);
        // With keys the prompt's text names its key and no pad button stands beside it.
        gaCareerUi::show(promptSprite.get(), !keyboardPrompt);
        for (elUIItemText* item : {completion.get(), detail.name.get(), detail.description.get(), promptText.get()})
            if (item) item->setVisible(true);
        for (int32_t k = 0; k < kRows; ++k) {
            // Every row becomes visible at alpha 0; slideWindow later raises a row that enters the
            // window to 1.
            setRowShown(k, true);
            setRowAlpha(k, 0.0f);
        }
        controller.addFade(kChromeTarget, 0.0f, 1.0f, kRowShowSeconds);
        showList(true);
        for (elSSP<elVisual2d>& arrow : arrows) {
            gaCareerUi::show(arrow.get(), true);
            if (arrow) arrow->setAlpha(0.0f);
        }
        arrowsBlinking = true;
        blinkClock = 0.0f;
        break;
    // Closing waits for running tweens, then fades the chrome, rows and arrows out over 0.2 s and
    // moves to kLeaving.
    case kClosing: {
        if (!controller.tweens.empty()) break;
        controller.addFade(kChromeTarget, 1.0f, 0.0f, kRowHideSeconds);
        showList(false);
        arrowsBlinking = false;
        gaVisualController::Tween fade;
        initTweenRecord(fade, gaVisualController::kAlpha, 1.0f, 0.0f, kRowHideSeconds, elVec2(1, 1), elVec2(1, 1), 0.0f,
                        elVec2(0, 0), elVec2(0, 0), 0.0f);
        fade.targetMask = kRowTweenMask;
        for (elSSP<elVisual2d>& arrow : arrows) {
            if (!arrow) continue;
            // Each arrow fades from its current blink alpha, so an arrow already dark stays at 0.
            fade.alphaFrom = fade.alpha = arrow->colour.w;
            controller.addTweenForVisual(fade, arrow.get());
        }
        state = kLeaving;
        break;
    }
    case kLeaving:
        // Leaving also waits for the department's tweens, such as the title fade that close
        // started.
        if (!controller.tweens.empty() || (department && !department->controller.tweens.empty())) break;
        // Returns to kOpen before handing control back to the department through returnToOptions.
        state = kOpen;
        for (elSSP<elVisual2d>& arrow : arrows) gaCareerUi::show(arrow.get(), false);
        stopTweens();
        if (department) department->returnToOptions(optionIndex);
        break;
    default: break;
    }
}

// Blinks with a 1 s period, bright for the first 0.5 s of each second of blinkClock. For example,
// 1.3 s gives a remainder of 0.3 (bright) and 1.7 s gives 0.7 (dark).
void gaCareerAchievements::blinkArrows() {
    if (!arrowsBlinking) return;
    blinkClock += stepTimeScaled;
    const bool bright = std::fmod(blinkClock, 2.0f * kBlinkSeconds) < kBlinkSeconds;
    // The up arrow only while there is a row above; the down one while there is one below.
    if (arrows[0]) arrows[0]->setAlpha(bright && cursor > kFirstCursor ? 1.0f : 0.0f);
    if (arrows[1]) arrows[1]->setAlpha(bright && cursor < kLastCursor ? 1.0f : 0.0f);
}

// Input is read only in kOpen, while blinking runs in any state as long as arrowsBlinking is set.
void gaCareerAchievements::update() {
    updateState();
    controller.update();
    blinkArrows();
    if (state == kOpen) handleInput();
}

// Moves the thumb relative to where it stands, one kThumbStep per cursor step; layoutPage computes
// the same place directly from the cursor.
void gaCareerAchievements::moveThumb(int32_t direction) {
    if (!scrollThumb) return;
    scrollThumb->setPosition(scrollThumb->position.x,
                             scrollThumb->position.y + kThumbStep * static_cast<float>(direction));
}

// At most one move per kRepeatSeconds. After a move, the timer counts down and no direction is
// read until it drops below zero.
void gaCareerAchievements::handleInput() {
    if (repeatTimer >= 0.0f) {
        repeatTimer -= stepTimeScaled;
        return;
    }
    const Direction d = readDirection(false);
    if (d.up) {
        repeatTimer = kRepeatSeconds;
        // Up stops at kFirstCursor and down stops at kLastCursor, so a press at either end
        // restarts the timer but moves nothing.
        if (cursor >= kFirstCursor + 1) {
            previousCursor = cursor;
            --cursor;
            slideWindow(windowTop(previousCursor), windowTop(cursor));
            moveThumb(-1);
        }
    } else if (d.down) {
        repeatTimer = kRepeatSeconds;
        if (cursor < kLastCursor) {
            previousCursor = cursor;
            ++cursor;
            slideWindow(windowTop(previousCursor), windowTop(cursor));
            moveThumb(1);
        }
    }
    // The detail is refreshed on every frame that input is read, whether or not the cursor moved.
    refreshDetail();
}

// Re-places every row from the old window's top to the new window's bottom. It then hides the row
// that left and shows the row that came in at full alpha, without a tween.
void gaCareerAchievements::slideWindow(int32_t fromTop, int32_t toTop) {
    // At the end of the list the window stays and only the highlight moves.
    if (fromTop == toTop) return;
    const int32_t first = std::min(fromTop, toTop), last = std::max(fromTop, toTop) + kWindowRows - 1;
    // Down: rows fromTop .. toTop + 2 go to window positions -1..2; up: rows
    // toTop .. fromTop + 2 to positions 0..3. The row leaving is hidden, the
    // row coming in shown whole.
    for (int32_t k = first; k <= last; ++k) placeRow(k, static_cast<float>(k - toTop));
    // Going down from top 4 to top 5 places rows 4..7 at positions -1..2, hides row 4 and shows
    // row 7. Going up from top 5 to top 4 places rows 4..7 at 0..3, hides row 7 and shows row 4.
    const int32_t leaving = toTop > fromTop ? fromTop : fromTop + kWindowRows - 1;
    const int32_t coming = toTop > fromTop ? toTop + kWindowRows - 1 : toTop;
    setRowShown(leaving, false);
    setRowAlpha(leaving, 0.0f);
    setRowShown(coming, true);
    setRowAlpha(coming, 1.0f);
}

void gaCareerAchievements::stopTweens() { controller.stopTweens(); }

// Repeated calls while closing are ignored. The department's title starts fading now, and
// updateState carries out the rest once the tweens settle.
void gaCareerAchievements::close() {
    if (state == kClosing) return;
    state = kClosing;
    if (department) department->fadeTitleOut();
}

// True while the save records unseen achievements, which enter clears; false when there is no
// save.
bool gaCareerAchievements::hasNews() const {
    gaSaveGame* save = gaSaveGame::instance();
    return save && save->stats.achievementsUnseen != 0;
}

// The controller is cleared before the visuals and texts it was given are released. Each visual
// leaves the main view, each attached text leaves its viewport, and every pointer is reset so that
// createUi can build them again.
void gaCareerAchievements::destroyUi() {
    controller.clear();
    elSSP<gaView> view = gaCareerUi::mainView();
    auto dropVisual = [&](elSSP<elVisual2d>& v) {
        if (v && view) view->removeVisual(v.get());
        v.reset();
    };
    auto dropItem = [](elSSP<elUIItemText>& item) {
        if (item && item->isAttached()) item->detach();
        item.reset();
    };
    for (elSSP<elVisual2d>& v : backgrounds) dropVisual(v);
    for (Row& row : rows) {
        dropItem(row.name);
        dropItem(row.description);
        dropVisual(row.icon);
        dropVisual(row.mark);
    }
    for (elSSP<elVisual2d>& arrow : arrows) dropVisual(arrow);
    for (elSSP<elVisual2d>& v : frames) dropVisual(v);
    dropVisual(scrollTrack);
    dropVisual(scrollThumb);
    dropVisual(detailFrame);
    dropItem(detail.name);
    dropItem(detail.description);
    dropVisual(detail.icon);
    dropVisual(detail.mark);
    dropItem(completion);
    dropVisual(promptSprite);
    dropItem(promptText);
    arrowsBlinking = false;
}
