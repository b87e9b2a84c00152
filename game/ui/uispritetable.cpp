/*
 * Fills the table of UI sprite definitions that elUIManager draws from, and supplies touch-swipe
 * reading and a check-sprite test. build first names each row's texture set and texture from
 * kUISpriteRowRuns, then sets every row to its whole texture and overrides rows with cell grids,
 * source rectangles, corner rectangles or animations, copies four rows, and hands the table to
 * elUIManager::init before loading the menu navigation sounds. The destructor detaches the table
 * only if the manager still points at it. getSwipeDirection is called once per step and keeps
 * touch state between calls in the swipe members that resetSwipe clears.
 */
#include "game/ui/uispritetable.h"

#include <cmath>
#include <string>

#include "engine/audio/audiomanager.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicetouch.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiscreen.h"
#include "game/audio/audiogame.h"
#include "game/ui/uispritetablerows.h"

// Set by build from the UI safe area: the first 174 units left of and 30 above the safe corner,
// the second 10 units inside the left margin at the same height.
elVec2 yesButtonPosition{0, 0};
elVec2 noButtonPosition{0, 0};

namespace {

// Rectangles as u0, v0, u1, v1: kWhole covers the texture, kEmptyRect nothing, and kMirrored
// reverses u.
constexpr float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kEmptyRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kMirrored[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// Size of rows whose art gives no size of its own.
constexpr float kArtSize = 64.0f;

// Holds the per-row set and texture name strings for the length of build(); s() and t() pass their
// c_str() to the row setters.
struct Builder {
    elUISpriteDef* rows;
    std::string set[gaUISpriteTable::kRowCount];
    std::string tex[gaUISpriteTable::kRowCount];

    const char* s(int32_t r) const { return set[r].c_str(); }
    const char* t(int32_t r) const { return tex[r].c_str(); }
    void source(int32_t r, float l, float top, float right, float bottom) {
        rows[r].sourceRect[0] = l;
        rows[r].sourceRect[1] = top;
        rows[r].sourceRect[2] = right;
        rows[r].sourceRect[3] = bottom;
    }
    void whole(int32_t r, float w, float h) { rows[r].setFromCorners(s(r), t(r), w, h, kWhole, kWhole, kWhole, kWhole); }
    void corners(int32_t r, float w, float h, const float* a, const float* b, const float* c, const float* d) {
        rows[r].setFromCorners(s(r), t(r), w, h, a, b, c, d);
    }
    // The four cells c0..c3 are chosen per state from a cols x rws grid; grid(3, 19, 29, 2, 2, 0,
    // 0, 1, 0) shows cell 1 in the third state and cell 0 in the others.
    void grid(int32_t r, float w, float h, int32_t cols, int32_t rws, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
        rows[r].setFromGrid(s(r), t(r), cols, rws, w, h, c0, c1, c2, c3);
    }
    void cell(int32_t r, float w, float h, int32_t cols, int32_t rws, int32_t c) { grid(r, w, h, cols, rws, c, c, c, c); }
    // One cell per row along a run, the same cell in every state.
    void cells(int32_t first, std::initializer_list<int32_t> list, int32_t cols, int32_t rws, float w = kArtSize,
               float h = kArtSize) {
        // cells(190, {2, 0, 1}, 1, 4) gives row 190 cell 2, row 191 cell 0 and row 192 cell 1.
        int32_t r = first;
        for (int32_t c : list) cell(r++, w, h, cols, rws, c);
    }
    void cellRun(int32_t first, int32_t last, int32_t cols, int32_t rws, float w = kArtSize, float h = kArtSize) {
        // cellRun(76, 78, 3, 1) gives rows 76, 77 and 78 cells 0, 1 and 2.
        for (int32_t r = first; r <= last; ++r) cell(r, w, h, cols, rws, r - first);
    }
    void anim(int32_t r, float w, float h, int32_t cols, int32_t rws, int32_t end, float seconds) {
        rows[r].setAnimation(s(r), t(r), w, h, cols, rws, end, seconds);
    }
};

}  // namespace

gaUISpriteTable::gaUISpriteTable() { build(); }

// Clears the manager's pointer only when it is this table's rows, so a table registered later
// stays in place.
gaUISpriteTable::~gaUISpriteTable() {
    elUIManager* ui = elUIManager::instance();
    if (ui && ui->spriteEntries == rows) {
        ui->spriteEntries = nullptr;
        ui->spriteEntryCount = 0;
    }
}

void gaUISpriteTable::build() {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    const elVec2 screen = gd ? gd->getScreenSize(false) : elVec2(0.0f, 0.0f);
    const bool narrow = gd && gd->isNarrowAspect(false);
    const elVec2 ui = getUIScreenSize(false);
    const elVec2 corner = getUISafeCorner();
    const elVec2 margin = getUISafeMargin();
    (void)screen;
    yesButtonPosition = elVec2(corner.x - 174.0f, corner.y - 30.0f);
    noButtonPosition = elVec2(margin.x + 10.0f, corner.y - 30.0f);

    Builder b{rows, {}, {}};
    for (int32_t i = 0; i < kUISpriteRowRunCount; ++i) {
        const gaUISpriteRowRun& run = kUISpriteRowRuns[i];
        // Rows at or past kRowCount are skipped. A numbered run appends numberFrom plus the row's
        // index within the run: with first 20, numberFrom 1 and texture "name", row 22 gets
        // "name3".
        for (int32_t r = run.first; r <= run.last && r < kRowCount; ++r) {
            b.set[r] = run.textureSet;
            b.tex[r] = run.numberFrom < 0 ? std::string(run.texture)
                                           : std::string(run.texture) + std::to_string(run.numberFrom + r - run.first);
        }
    }
    // Row 0 has no texture, and build also gives it zero size.
    b.set[0].clear();
    b.tex[0].clear();
    // The controller pictures come in the screen's shape.
    for (int32_t r = 527; r <= 530; ++r) {
        // Rows 527 and 529 take one pad folder and 528 and 530 the other; narrow screens use the
        // "4_3/" art, others "HD/".
        const char* pad = (r == 527 || r == 529) ? "Ps3" : "X360";
        b.set[r] = std::string("Common/ControllerGraphics/") + (narrow ? "4_3/" : "HD/") + pad;
    }

    // Every row starts as the whole texture at the art's size; the rows below
    // replace that.
    for (int32_t r = 0; r < kRowCount; ++r) b.whole(r, kArtSize, kArtSize);
    // Each call replaces what an earlier call set for that row, so these overrides must follow the
    // default loop.
    b.whole(0, 0, 0);
    b.whole(7, 0, 0);
    b.grid(1, 38, 57, 2, 2, 0, 1, 2, 3);
    b.grid(2, 38, 57, 2, 2, 0, 1, 2, 3);
    b.grid(3, 19, 29, 2, 2, 0, 0, 1, 0);
    b.grid(4, 19, 29, 2, 2, 0, 0, 1, 0);
    b.grid(8, 94, 72, 2, 2, 0, 1, 2, 3);
    b.grid(9, 94, 72, 2, 2, 0, 1, 2, 3);
    b.grid(10, 60, 40, 2, 2, 0, 1, 2, 3);
    b.grid(11, 60, 40, 2, 2, 0, 1, 2, 3);
    b.cell(14, 164, 50, 1, 1, 0);
    b.cell(15, 164, 50, 1, 1, 0);
    b.cell(18, 130, 57, 1, 1, 0);
    b.cell(19, 130, 57, 1, 1, 0);
    b.whole(60, 1, 1);
    b.whole(67, 1000, 1000);
    b.whole(84, 64, 64);
    b.whole(332, 64, 64);
    b.whole(431, 529, 81);
    b.whole(486, 164, 50);
    b.grid(63, 185, 39, 1, 3, 0, 0, 0, 0);
    b.grid(64, 185, 39, 1, 3, 1, 2, 2, 1);
    // Rows 82 and 83 scale with the UI screen: at 1280 x 720 they are about 349 x 51.
    b.grid(82, 0.273f * ui.x, 0.071f * ui.y, 1, 4, 1, 2, 3, 0);
    b.grid(83, 0.273f * ui.x, 0.071f * ui.y, 1, 4, 0, 0, 0, 0);
    // In each block the first row shows cell 10 of a 6 x 2 grid and the next ten show cell k in
    // three states and cell 10 in the fourth: row 88 (first 85, k = 2) shows 2, 2, 2, 10.
    for (int32_t first : {85, 96}) {
        b.cell(first, 128, 96, 6, 2, 10);
        for (int32_t k = 0; k < 10; ++k) b.grid(first + 1 + k, 128, 96, 6, 2, k, k, k, 10);
    }
    b.source(107, 0.5f, 0.0f, 1.0f, 0.735f);
    b.grid(107, 64, 47, 1, 2, 0, 0, 1, 0);
    b.source(108, 0.0f, 0.0f, 0.5f, 0.735f);
    b.grid(108, 64, 47, 1, 2, 0, 0, 1, 0);
    b.grid(113, 256, 40, 1, 4, 1, 2, 3, 0);
    b.grid(114, 295, 32, 1, 4, 1, 2, 3, 0);
    b.grid(133, 345, 40, 1, 4, 1, 0, 1, 2);
    b.grid(134, 232, 26, 1, 4, 1, 0, 1, 2);
    b.grid(136, 84, 32, 1, 4, 1, 0, 1, 2);
    b.source(115, 0.7734375f, 0.0234375f, 0.94921875f, 0.16015625f);
    b.grid(115, 45, 35, 2, 1, 1, 0, 0, 0);
    b.source(137, 0.0f, 0.0f, 0.5391f, 0.75f);
    b.grid(137, 139, 32, 1, 3, 1, 0, 1, 2);
    b.source(138, 0.0f, 0.0f, 0.625f, 0.9375f);
    b.grid(138, 320, 40, 1, 3, 1, 0, 0, 2);
    // Row 139 + k uses cells 2k + 1, 2k, 2k, 2k of a 2 x 4 grid: row 140 shows 3, 2, 2, 2.
    for (int32_t k = 0; k < 4; ++k) b.grid(139 + k, 256, 128, 2, 4, 2 * k + 1, 2 * k, 2 * k, 2 * k);
    b.anim(130, 220, 24, 4, 1, 3, 0.5f);
    b.anim(131, 220, 24, 4, 1, 3, 0.5f);
    b.anim(295, 256, 64, 4, 4, 11, 0.09f);
    b.anim(477, 30, 30, 5, 5, 24, 0.12f);
    b.source(538, 0.0f, 0.6406f, 0.421875f, 0.6875f);
    b.anim(538, 54, 24, 4, 1, 3, 0.5f);
    b.source(543, 0.0f, 0.5938f, 0.4219f, 0.6387f);
    b.anim(543, 54, 24, 4, 1, 3, 0.5f);
    b.whole(186, ui.x, 300);
    for (int32_t k = 0; k < 4; ++k) {
        b.source(201 + k, 0.0f, 0.0f, 0.75f, 0.75f);
        // Rows 201..204 read from the top-left 0.75 x 0.75 of their texture and use cells 2k and
        // 2k + 1 of a 4 x 2 grid.
        b.grid(201 + k, 48, 48, 4, 2, 2 * k, 2 * k + 1, 2 * k + 1, 2 * k);
    }
    for (int32_t r = 255; r <= 294; ++r) b.whole(r, 256, 256);
    // Row 267 overrides the 256 x 256 given to its run just above.
    b.whole(267, 56, 256);
    b.corners(459, 450, 20, kEmptyRect, kWhole, kEmptyRect, kEmptyRect);
    b.corners(476, 544, 42, kEmptyRect, kWhole, kEmptyRect, kEmptyRect);
    // kMirrored in all four states draws these rows with u reversed.
    b.corners(54, 184, 50, kMirrored, kMirrored, kMirrored, kMirrored);
    for (int32_t r : {119, 423, 424, 425, 524}) b.corners(r, 164, 50, kMirrored, kMirrored, kMirrored, kMirrored);
    {
        const float left[4] = {0, 0, 0.5f, 1}, right[4] = {0.5f, 0, 1, 1};
        const float leftUp[4] = {0, 1, 0.5f, 0}, rightUp[4] = {0.5f, 1, 1, 0};
        // Row 58 shows the left half in three states and the right half in the third; row 59 does
        // the same with v reversed.
        b.corners(58, 60, 48, left, left, right, left);
        b.corners(59, 60, 48, leftUp, leftUp, rightUp, leftUp);
        const float tl[4] = {0, 0, 0.5f, 0.5f}, tr[4] = {0.5f, 0, 1, 0.5f}, bl[4] = {0, 0.5f, 0.5f, 1},
                    br[4] = {0.5f, 0.5f, 1, 1};
        // Rows 427 and 428 show the top-left, top-right, bottom-left and bottom-right quarter in
        // their four states.
        b.corners(427, 59, 118, tl, tr, bl, br);
        b.corners(428, 59, 59, tl, tr, bl, br);
    }
    b.cell(509, 640, 128, 5, 1, 4);
    b.cells(514, {1, 2, 0, 3}, 5, 1, 640, 128);
    // Width depends on aspect: 620 on narrow screens, 600 otherwise.
    for (int32_t r = 527; r <= 530; ++r) b.cell(r, narrow ? 620.0f : 600.0f, 400, 1, 1, 0);
    {
        const int32_t pads[5][4] = {{6, 6, 1, 6}, {7, 7, 2, 7}, {5, 5, 0, 5}, {8, 8, 3, 8}, {9, 9, 4, 9}};
        // Row 532 + k uses pads[k] as its four cells of a 5 x 2 grid.
        for (int32_t k = 0; k < 5; ++k) b.grid(532 + k, 70, 70, 5, 2, pads[k][0], pads[k][1], pads[k][2], pads[k][3]);
    }
    b.source(537, 0.375f, 0.8125f, 0.9844f, 1.0f);
    b.grid(537, 312, 32, 1, 3, 1, 0, 1, 2);
    b.source(539, 0.6289f, 0.0f, 0.6895f, 0.0859f);
    b.cell(539, 31, 42, 1, 1, 0);
    b.source(540, 0.6895f, 0.0f, 0.75f, 0.0859f);
    b.cell(540, 31, 42, 1, 1, 0);
    b.source(541, 0.0f, 0.0859f, 0.625f, 0.2266f);
    b.grid(541, 320, 36, 1, 2, 0, 0, 0, 0);
    b.source(542, 0.0f, 0.0859f, 0.625f, 0.2266f);
    b.grid(542, 320, 36, 1, 2, 1, 1, 1, 0);
    b.source(544, 0.0f, 0.0f, 0.5508f, 0.84375f);
    b.cell(544, 282, 27, 1, 1, 0);
    b.cellRun(76, 78, 3, 1);
    b.cellRun(79, 81, 3, 1);
    b.cellRun(151, 158, 2, 4);
    b.cellRun(159, 178, 8, 4);
    b.cells(179, {26, 27, 22, 23, 20, 21}, 8, 4);
    b.cells(190, {2, 0, 1}, 1, 4);
    b.cellRun(193, 200, 2, 4);
    b.cellRun(235, 254, 8, 4);
    b.cellRun(296, 311, 4, 4);
    b.cellRun(315, 330, 4, 4);
    b.cells(336, {2, 1, 0, 3}, 4, 1);
    b.cells(344, {0, 1, 2, 3, 4, 5, 7}, 4, 2);
    b.cellRun(351, 356, 2, 4);
    b.cells(367, {0, 1, 3, 2}, 4, 1);
    b.cellRun(371, 374, 1, 4);
    b.cells(383, {1, 3, 2, 0}, 1, 4);
    b.cellRun(432, 441, 5, 2);
    b.cellRun(467, 472, 3, 2);
    b.cells(473, {2, 3, 1}, 1, 4);
    b.cell(482, kArtSize, kArtSize, 1, 4, 0);
    b.cellRun(545, 593, 10, 5, 720, 360);
    // Copies come last, after the rows they copy.
    for (int32_t k = 0; k < 4; ++k) rows[510 + k] = rows[514 + k];
    for (int32_t r : {66, 69, 124, 125, 126, 127, 128, 129, 220, 221, 231, 232, 233, 361}) rows[r].visualFlag = 1;
    for (int32_t r = 255; r <= 274; ++r) rows[r].visualFlag = 1;

    if (elUIManager* manager = elUIManager::instance()) {
        // The offsets are written after init, so these values are the ones left: x 0 and y
        // kCursorOffsetY for every cursor.
        manager->init(elResource(kConfigScript), rows);
        for (auto& offset : manager->cursorOffsets) {
            offset[0] = 0.0f;
            offset[1] = kCursorOffsetY;
        }
    }
    // Assigns and preloads the menu navigation sounds on each build.
    setMenuNavigationSounds(false);
}

// Clears all swipe state so the next getSwipeDirection call starts as if no touch was held.
void gaUISpriteTable::resetSwipe() {
    swipeArmed = 0;
    touchCount = 0;
    previousTouchCount = 0;
    swipeAnchor = elVec2(0, 0);
    touchCentre = elVec2(0, 0);
}

int32_t gaUISpriteTable::getSwipeDirection() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* dev = input ? input->getDevice(0) : nullptr;
    elInputDeviceTouch* touch = dev ? dev->getTouchDevice() : nullptr;
    if (!touch) return kNoSwipe;
    // The previous call's centre becomes the anchor, so d below is the centre's movement since the
    // last call.
    previousTouchCount = touchCount;
    touchCount = 0;
    swipeAnchor = touchCentre;
    touchCentre = elVec2(0, 0);
    for (int32_t i = 0; i < elInputDeviceTouch::kTouchCount; ++i) {
        if (!touch->touchHeld(i)) continue;
        elVec2 p;
        touch->getTouchPosition(p, i);
        touchCentre += p;
        ++touchCount;
    }
    // touchCentre is the mean position of all held touches.
    if (touchCount) touchCentre = touchCentre * (1.0f / float(touchCount));
    // When the touch count changes the anchor resets to the current centre, so that step shows no
    // movement; a swipe is armed only when touches begin from none.
    if (touchCount != previousTouchCount) {
        swipeAnchor = touchCentre;
        if (touchCount == 0) return kNoSwipe;
        if (previousTouchCount == 0) swipeArmed = 1;
    }
    if (touchCount == 0) return kNoSwipe;
    elVec2 d = touchCentre - swipeAnchor;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float dt = gaAudioGameLink().realStepTime();
    // A step of no time has no speed.
    if (!(dt > 0.0f)) return kNoSwipe;
    const float speed = length / dt;
    if (!swipeArmed) return kNoSwipe;
    const elVec2 ui = getUIScreenSize(false);
    // The centre must move at least the UI screen's diagonal per second: for 1280 x 720 that is
    // about 1469 units/s, or 24.5 units in a 1/60 s step.
    if (speed < std::sqrt(ui.x * ui.x + ui.y * ui.y)) return kNoSwipe;
    if (length <= 0.0f) return kNoSwipe;
    d = d * (1.0f / length);
    // Disarmed after reporting, so one touch gives at most one swipe until all touches lift and a
    // new one starts.
    swipeArmed = 0;
    const float r = 0.70710678f;
    // Index 0 is (0, -1), 2 is (1, 0), 4 is (0, 1), 6 is (-1, 0), the odd indices the diagonals
    // between.
    const elVec2 dirs[8] = {elVec2(0, -1), elVec2(r, -r), elVec2(1, 0), elVec2(r, r),
                            elVec2(0, 1),  elVec2(-r, r), elVec2(-1, 0), elVec2(-r, -r)};
    // The direction with the largest dot product wins, ties keeping the lower index; d = (0.6,
    // -0.8) scores 0.8 for index 0 and 0.99 for index 1, so 1 is returned.
    int32_t best = 0;
    float bestDot = d.x * dirs[0].x + d.y * dirs[0].y;
    for (int32_t i = 1; i < 8; ++i) {
        const float dot = d.x * dirs[i].x + d.y * dirs[i].y;
        if (dot > bestDot) {
            bestDot = dot;
            best = i;
        }
    }
    return best;
}

// With release true the five sound names are reset; otherwise each is assigned and, when an audio
// manager exists, preloaded. Both cycle sounds name the same event.
void setMenuNavigationSounds(bool release) {
    elUIManager* ui = elUIManager::instance();
    if (!ui) return;
    if (release) {
        ui->confirmSound.reset();
        ui->backSound.reset();
        ui->cycleSound.reset();
        ui->errorSound.reset();
        ui->cycleSound2.reset();
        return;
    }
    ui->confirmSound = elAudioName("UI/MenuNav/UI_Confirm");
    ui->backSound = elAudioName("UI/MenuNav/Back");
    ui->cycleSound = elAudioName("UI/MenuNav/UI_Cycle");
    ui->errorSound = elAudioName("UI/MenuNav/Error");
    ui->cycleSound2 = elAudioName("UI/MenuNav/UI_Cycle");
    if (elAudioManager* audio = elAudioManager::instance())
        for (const elAudioName* n : {&ui->confirmSound, &ui->backSound, &ui->cycleSound, &ui->errorSound, &ui->cycleSound2})
            audio->preloadSound(*n);
}

// True only when the item's first visual uses the tick-toggle row's definition, compared by
// address; a table too short for that row is compared against row 0 instead.
bool isItemShowingCheckSprite(elSSP<elUIScreen> screen, int32_t itemId) {
    bool showing = false;
    elUIManager* ui = elUIManager::instance();
    if (screen && ui && ui->spriteEntries) {
        elSSP<elUIItem> item = screen->findItem(itemId);
        const int32_t row = ui->spriteEntryCount <= gaUISpriteTable::kRowTickedToggle ? 0 : gaUISpriteTable::kRowTickedToggle;
        showing = item && !item->visuals.empty() && item->visuals[0].spriteDef == &ui->spriteEntries[row];
    }
    // Drops this function's reference to the screen before returning.
    screen.reset();
    return showing;
}
