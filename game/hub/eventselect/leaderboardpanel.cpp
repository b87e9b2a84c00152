/*
 * Draws an online leaderboard panel. build cuts the frame, stripes, rank backgrounds, page arrows
 * and a three-piece highlight bar from one sheet, adds the button prompts, and puts every sprite
 * into the given viewport; the row and header texts arrive through addRow and headerTexts.
 * beginWait blanks the rows and shows a wait message. showPage then fills the rows from a finished
 * page transaction, scrolling once to the local player's row and colouring it, or shows a status
 * text when the read failed or found nothing. formatValue writes a score in the unit that
 * valueKindForType picks for the event type. mirror and attach give the panel a half turn into
 * another group, and releaseTexts and removeSprites take it all down again, which the destructor
 * does in that order.
 */
#include "game/hub/eventselect/leaderboardpanel.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/core/math/rounding.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicex360.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/stringutilities.h"
#include "engine/ui/uifont.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/event/eventinfo.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/save/savegame.h"

// Rows draw in kDefaultColour, the local player's row in kOwnColour, and the highlighted row in
// kHighlightColour at a larger scale.
const elColour LeaderboardPanel::kDefaultColour(0.0f, 0.728f, 0.984f, 1.0f);
const elColour LeaderboardPanel::kOwnColour(1.0f, 1.0f, 1.0f, 1.0f);
const elColour LeaderboardPanel::kHighlightColour(0.110f, 0.216f, 0.431f, 1.0f);

namespace {

const char* boardText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// In hot-seat play the wait message is not shown, and a failed read keeps the last status key.
bool hotSeatActive() {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    return hotSeat && hotSeat->active;
}

bool imperialUnits() {
    gaSaveGame* save = gaSaveGame::instance();
    return save && save->settings.imperialUnits != 0;
}

std::string boardFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string boardFormat(const char* format, ...) {
    // Output beyond kTextBytes - 1 characters is cut off.
    char text[LeaderboardPanel::kTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void setBoardText(const elSSP<elUIItemText>& item, const std::string& text) {
    if (item) item->setText(text.c_str());
}

void setRowLook(LeaderboardRow& row, const elColour& colour, float scale) {
    // Missing texts are skipped; rank, name and value all get the same colour and scale.
    for (elUIItemText* t : {row.rank.get(), row.name.get(), row.value.get()}) {
        if (!t) continue;
        t->setColour(colour);
        t->setScale(elVec2(scale, scale));
    }
}

std::string timeText(float t) {
    // A time settled to tenths shows the tenths it was settled to.
    const elTimeSplit s = splitTime(t, 10);
    // The minutes form starts at a whole minute; below that only seconds and tenths show.
    if (s.wholeSeconds >= 60)
        return boardFormat("%lld %s %lld.%lld %s", s.minutes, boardText("TruncatedMinutes"), s.seconds, s.fraction,
                           boardText("TruncatedSeconds"));
    return boardFormat("%lld.%lld %s", s.seconds, s.fraction, boardText("TruncatedSeconds"));
}

}  // namespace

LeaderboardPanel::~LeaderboardPanel() {
    releaseTexts();
    removeSprites();
}

// Maps an event type to its value kind and header key. Unlisted types give kPlain and leave
// *titleKey null, which keeps the headings the panel was built with.
int32_t LeaderboardPanel::valueKindForType(int32_t type, const char** titleKey) {
    const char* key = nullptr;
    int32_t kind = kPlain;
    switch (type) {
    case 0: kind = kSpeed; key = "leaderboardSpeed"; break;
    case 1: case 2: case 4: case 5: case 7: case 19: case 21: case 22: case 27: case 28:
        kind = kPoints; key = "board_RacePoints"; break;
    case 6: case 25: kind = kTime; key = "ResultsTime"; break;
    case 10: kind = kWins; key = "board_RaceWins"; break;
    case 14: kind = kDistance; key = "leaderboardDistance"; break;
    // The board holds a slalom sprint's times as 10000 - t, as it holds every time
    // where lower is better: its rows read them back as such, as the results do.
    case 3: case 16: case 17: case 29: case 30: case 31: kind = kInvertedTime; key = "ResultsTime"; break;
    default: break;
    }
    if (titleKey) *titleKey = key;
    return kind;
}

std::string LeaderboardPanel::formatValue(int32_t kind, float score, bool imperial) {
    switch (kind) {
    case kPoints: {
        // Points are kept in hundredths. Example: a score of 1234.5 gives 123450, printed as
        // 123,450 with the points unit.
        const int32_t v = truncToInt(score * 100.0f);
        const int32_t millions = v / 1000000, thousands = (v % 1000000) / 1000, units = v % 1000;
        const char* unit = boardText("PTSUpper");
        if (millions >= 1) return boardFormat("%d,%03d,%03d %s", millions, thousands, units, unit);
        if (thousands >= 1) return boardFormat("%d,%03d %s", thousands, units, unit);
        return boardFormat("%d %s", units, unit);
    }
    case kWins: return boardFormat("%d %s", truncToInt(score), boardText("WINUpper"));
    case kDistance:
    case kDistanceRaw: {
        // kDistance scores are held as 10000 minus the distance in feet, while kDistanceRaw holds
        // the feet directly. Metric output multiplies by 0.3048. Example: a kDistance score of
        // 9900 is 100 feet, or 30.48 m, printed as 30.5.
        float d = kind == kDistance ? 10000.0f - score : score;
        const char* unit = boardText("FeetUpper");
        if (!imperial) {
            d *= 0.3048f;
            unit = boardText("MeterUpper");
        }
        // Only the raw kind adds 0.05 before the one-decimal print.
        if (kind == kDistanceRaw) d += 0.05f;
        return boardFormat("%.1f %s", static_cast<double>(d), unit);
    }
    // Example: a stored 9940.5 reads back as 59.5 seconds.
    case kInvertedTime: return timeText(10000.0f - score);
    case kTime: return timeText(score + 0.05f);
    case kSpeed:
        if (imperial) return boardFormat("%d %s", truncToInt(score), boardText("MPHUpper"));
        // Scores are in miles per hour; metric output multiplies by 0.44704 and by 3.6 before
        // truncating, so 100 shows as 160.
        return boardFormat("%d %s", truncToInt(score * 0.44704f * 3.6f), boardText("KPHUpper"));
    default: return boardFormat("%d", truncToInt(score));
    }
}

const char* LeaderboardPanel::statusKeyFor(int32_t value) {
    // Three values mean the page has no entries, and -4 means the player is not on the board. Any
    // other value reads as a failure to read the rank.
    if (value == -3 || value == 1 || value == -2147310574) return "pageHasNoEntries";
    if (value == -4) return "playerNotOnBoard";
    return "failedToReadRank";
}

namespace {

constexpr const char* kPanelSet = "BE/3DMenus/Archives";
constexpr const char* kPanelSheet = "Sheet1_Add";
// The sheet's size in pixels: its rectangles below are in these pixels.
constexpr float kSheetWidth = 1024.0f, kSheetHeight = 512.0f;
constexpr const char* kPanelButtonSet = "fe/common/buttons/xbox_buttons";
constexpr int32_t kPanelLayer = 20, kPromptLayer = 21;

struct SheetRect {
    float x, y, width, height;
};
constexpr SheetRect kCornerRect{213, 70, 138, 140};
constexpr SheetRect kLowerPieceRect{351, 70, 223, 140};
constexpr SheetRect kHeaderHalfRect{65, 211, 413, 83};
constexpr SheetRect kFooterRect{215, 2, 460, 66};
constexpr SheetRect kStripeRect{576, 73, 99, 2};
constexpr SheetRect kRankBackgroundRect{576, 79, 99, 21};
constexpr SheetRect kArrowLookRects[2] = {{565, 231, 30, 30}, {501, 231, 30, 30}};
constexpr SheetRect kBarCapRect{575, 128, 92, 22};
constexpr SheetRect kBarMiddleRect{575, 103, 100, 22};

// The erase prompt is for pads: made unless player 0 has only keyboard and mouse.
bool wantsErasePrompt() {
    // With no input manager or no device for player 0, the prompt is made.
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    if (!device) return true;
    elInputDeviceX360* pad = device->getX360Pad();
    // Keyboard and mouse input without a connected pad is the only case without the prompt.
    return !device->getPCInput() || (pad && pad->isConnected());
}

}  // namespace

// rect holds x, y, width and height in sheet pixels, turned into a region from 0 to 1 across the
// sheet. Example: kCornerRect runs from 213/1024, 70/512 to 351/1024, 210/512. A null rect keeps
// the whole texture, as the button prompts use.
elSSP<elVisual2d> LeaderboardPanel::makePiece(const char* set, const char* texture, const float* rect, int32_t anchor,
                                              float scaleX, float scaleY, const elVec2& at, int32_t layer, bool shown) {
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(set), elTextureResource(texture)));
    if (rect) {
        v->setFrameGrid(1, 1);
        v->setFrameRegion(elVec2(rect[0] / kSheetWidth, rect[1] / kSheetHeight),
                          elVec2((rect[0] + rect[2]) / kSheetWidth, (rect[1] + rect[3]) / kSheetHeight));
        // The one cell of the region (frame -1 would take the whole sheet).
        v->setFrame(0, true);
    }
    v->anchor = anchor;
    v->setScale(scaleX, scaleY);
    v->setPosition(at.x, at.y);
    v->renderOrder = layer;
    v->shown = shown ? 1 : 0;
    v->setVisible(shown);
    // Each piece joins the panel's group and, when a viewport is set, that viewport, which is
    // where removeSprites takes it out again.
    v->setGroup(m_group.get());
    if (m_view) m_view->addVisual(v.get());
    return v;
}

void LeaderboardPanel::build(elVisual2d::group* group, elViewport* view) {
    // Old sprites leave the old viewport before the new group and view are taken, because
    // removeSprites clears both.
    removeSprites();
    m_group = group;
    m_view = view;
    auto piece = [&](const SheetRect& r, int32_t anchor, float sx, float sy, const elVec2& at, bool shown) {
        const float rect[4] = {r.x, r.y, r.width, r.height};
        return makePiece(kPanelSet, kPanelSheet, rect, anchor, sx, sy, at, kPanelLayer, shown);
    };
    // The corners, lower pieces, header halves and footer are placed by anchor around the centre,
    // all at 0.46 scale.
    frameSprites[kTopLeft] = piece(kCornerRect, 0, 0.46f, 0.46f, elVec2(-182.0f, -100.0f), true);
    frameSprites[kTopRight] = piece(kCornerRect, 2, 0.46f, 0.46f, elVec2(182.0f, -100.0f), true);
    frameSprites[kLowerLeft] = piece(kLowerPieceRect, 6, 0.46f, 0.46f, elVec2(-182.0f, 75.0f), true);
    frameSprites[kLowerRight] = piece(kLowerPieceRect, 8, 0.46f, 0.46f, elVec2(182.0f, 75.0f), true);
    frameSprites[kHeaderLeft] = piece(kHeaderHalfRect, 8, 0.46f, 0.46f, elVec2(0.0f, 120.0f), true);
    frameSprites[kHeaderRight] = piece(kHeaderHalfRect, 6, 0.46f, 0.46f, elVec2(0.0f, 120.0f), true);
    frameSprites[kFooterPiece] = piece(kFooterRect, 4, 0.46f, 0.46f, elVec2(0.0f, -110.0f), true);
    // Stripes and rank backgrounds step 12 units per row, starting from -70.5 and -64.
    for (int32_t i = 0; i < kStripes; ++i)
        sprites[kFirstStripe + i] =
            piece(kStripeRect, 4, 3.1f, 1.0f, elVec2(0.0f, -70.5f + 12.0f * static_cast<float>(i)), true);
    for (int32_t i = 0; i < kRows; ++i)
        sprites[kFirstRankBackground + i] =
            piece(kRankBackgroundRect, 3, 0.5f, 0.5f, elVec2(-154.0f, -64.0f + 12.0f * static_cast<float>(i)), true);
    sprites[kLtPrompt] = makePiece(kPanelButtonSet, "LT", nullptr, 4, 0.5f, 0.5f, elVec2(60.0f, 100.0f), kPromptLayer, false);
    sprites[kRtPrompt] = makePiece(kPanelButtonSet, "RT", nullptr, 4, 0.5f, 0.5f, elVec2(160.0f, 100.0f), kPromptLayer, false);
    // Without the prompt its slot stays empty after removeSprites.
    if (wantsErasePrompt())
        sprites[kErasePrompt] =
            makePiece(kPanelButtonSet, "erase_button", nullptr, 4, 0.5f, 0.5f, elVec2(-160.0f, 100.0f), kPromptLayer, false);
    // Both looks of each arrow sit at the same place and start hidden, so one look can be shown at
    // a time.
    for (int32_t look = 0; look < 2; ++look) {
        sprites[kFirstLeftArrow + look] = piece(kArrowLookRects[look], 4, 0.5f, 0.5f, elVec2(-90.0f, -110.0f), false);
        sprites[kFirstRightArrow + look] = piece(kArrowLookRects[look], 4, 0.5f, 0.5f, elVec2(90.0f, -110.0f), false);
    }
    // The highlight bar starts hidden at the first row's height; highlightRow moves it and shows
    // it.
    sprites[kBarLeft] = piece(kBarCapRect, 4, 0.5f, 0.45f, elVec2(-129.5f, -64.0f), false);
    sprites[kBarMiddle] = piece(kBarMiddleRect, 3, 1.58f, 0.45f, elVec2(-103.5f, -64.0f), false);
    sprites[kBarRight] = piece(kBarMiddleRect, 5, 0.97f, 0.45f, elVec2(151.0f, -64.0f), false);
    // New sprites take the group's current alpha, or full alpha when there is no group.
    followGroupAlpha(m_group ? m_group->colour[3] : 1.0f);
}

void LeaderboardPanel::followGroupAlpha(float alpha) {
    for (elSSP<elVisual2d>& s : frameSprites)
        if (s) s->setAlpha(alpha);
    for (elSSP<elVisual2d>& s : sprites)
        if (s) s->setAlpha(alpha);
}

void LeaderboardPanel::addRow(const LeaderboardRow& row) { rows.push_back(row); }

void LeaderboardPanel::showStatus(const char* key) {
    // Copied into statusKey, so the caller's string need not outlive the call.
    statusKey = key ? key : "";
    statusShown = true;
    if (elUIItemText* status = headerTexts[kStatusText].get()) {
        status->setTextKey(statusKey.c_str());
        status->setVisible(true);
    }
}

void LeaderboardPanel::hideStatusText() {
    statusShown = false;
    if (headerTexts[kStatusText]) headerTexts[kStatusText]->setVisible(false);
}

void LeaderboardPanel::beginWait(int32_t f) {
    filter = f;
    // Every row text shows -- until showPage fills the page.
    for (LeaderboardRow& row : rows)
        for (const elSSP<elUIItemText>& t : {row.rank, row.name, row.value}) setBoardText(t, "--");
    // The wait message stays off when either hide flag is set or in hot-seat play.
    if (!hideWaitText && !hotSeatActive() && !hideStatus) showStatus("leaderboardWait");
}

void LeaderboardPanel::setValueKind(const gaEventInfo* event) {
    const char* key = nullptr;
    valueKind = valueKindForType(event ? event->eventType() : -1, &key);
    if (key && headerTexts[kTitleText]) headerTexts[kTitleText]->setTextKey(key);
    nameValueColumn(event);
}

void LeaderboardPanel::nameValueColumn(const gaEventInfo* event) {
    // The column over the values names what they are: a board of times under
    // a "Points" heading reads as the wrong board. Plain numbers keep the
    // heading the panel was built with.
    const char* key = nullptr;
    valueKindForType(event ? event->eventType() : -1, &key);
    if (headerTexts[kValueColumnText]) headerTexts[kValueColumnText]->setTextKey(key ? key : kValueColumnKey);
}

void LeaderboardPanel::showPage(const elSSP<gaOnline::RacePointsLeaderboardPage>& page, const gaEventInfo* event) {
    if (!page || !page->transaction) return;
    elNetworkLeaderboard::Transaction& t = *page->transaction;
    const bool imperial = imperialUnits();
    // A failed read with a non-zero value blanks the names and shows the status for that value. In
    // hot-seat play the previous status key is shown instead.
    if (t.hasFailed() && t.getValue() != 0) {
        for (LeaderboardRow& row : rows) setBoardText(row.name, "");
        lastRow = -1;
        setValueKind(event);
        if (!hotSeatActive()) statusKey = statusKeyFor(t.getValue());
        showStatus(statusKey.c_str());
        return;
    }
    // An unfinished read leaves the rows as they are, so showPage has to be called again once the
    // transaction finishes.
    if (!t.isFinished()) return;
    // A finished but failed read counts as empty; otherwise the row count is clamped to 0 through
    // kRows.
    const int32_t count = t.hasFailed() ? 0 : page->rows.count < 0 ? 0 : std::min(page->rows.count, kRows);
    const int32_t visible = static_cast<int32_t>(rows.size());
    for (LeaderboardRow& row : rows) {
        for (const elSSP<elUIItemText>& text : {row.rank, row.name, row.value}) setBoardText(text, "--");
        setRowLook(row, kDefaultColour, kRowScale);
    }
    // Runs once, only on filter 0, and only when the local player's row lies below the visible
    // rows; scroll then puts that row last on screen. Example: 8 visible rows and the player at
    // index 10 give scroll 3, showing entries 3 to 10.
    if (filter == 0 && !autoScrolled && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (!page->rows.rows[i].isLocalUser) continue;
            if (i >= visible) {
                scroll = i - visible + 1;
                autoScrolled = 1;
            }
            break;
        }
    }
    // Keeps the page full at the end of the board. Example: with 12 entries, 8 rows and scroll 6,
    // the scroll becomes 4.
    if (count - scroll < visible) scroll = std::max(0, count - visible);
    // The index of the last filled board row, or -1 when the board is empty.
    lastRow = std::min(count - 1, kRows - 1);
    setValueKind(event);
    ownRowIndex = -1;
    // ownRowIndex holds the board index, not the on-screen row; clearHighlight compares it with
    // row plus scroll.
    for (int32_t r = 0; r < count && r < visible; ++r) {
        const int32_t p = scroll + r;
        if (p < 0 || p >= count) break;
        const elLeaderboardRow& source = page->rows.rows[p];
        LeaderboardRow& row = rows[static_cast<size_t>(r)];
        char name[sizeof source.name + 1] = {};
        std::snprintf(name, sizeof name, "%s", source.name);
        setBoardText(row.rank, boardFormat("%d", source.rank));
        setBoardText(row.name, boardFormat("%s", name));
        setBoardText(row.value, formatValue(valueKind, source.score, imperial));
        if (source.isLocalUser) {
            setRowLook(row, kOwnColour, kRowScale);
            ownRowIndex = p;
        }
        // Applied after each row's own look, so the highlighted row keeps the highlight even when
        // it is the local player's row.
        highlightRow(highlightedRow);
        hideStatusText();
    }
    // An empty board shows this status; the status is hidden as soon as one row is drawn.
    if (count == 0) showStatus("pageHasNoEntries");
}

void LeaderboardPanel::highlightRow(int32_t row) {
    // Rows outside 0 to kRows - 1 are ignored and keep the earlier highlight.
    if (row < 0 || row >= kRows) return;
    for (int i = kBarLeft; i <= kBarRight; ++i)
        if (sprites[i]) {
            // The bar's y, 64 - 12 * row, is the negated y of that row's rank background in build,
            // where mirror() moves it; the bar's x is kept.
            sprites[i]->setPosition(sprites[i]->position.x, 64.0f - 12.0f * static_cast<float>(row));
            sprites[i]->shown = 1;
            sprites[i]->setVisible(true);
        }
    if (static_cast<size_t>(row) < rows.size())
        setRowLook(rows[static_cast<size_t>(row)], kHighlightColour, kRowScale * kHighlightScale);
    highlightedRow = row;
}

void LeaderboardPanel::clearHighlight() {
    for (int i = kBarLeft; i <= kBarRight; ++i)
        if (sprites[i]) {
            sprites[i]->shown = 0;
            sprites[i]->setVisible(false);
        }
    for (size_t r = 0; r < rows.size(); ++r)
        setRowLook(rows[r], static_cast<int32_t>(r) + scroll == ownRowIndex ? kOwnColour : kDefaultColour, kRowScale);
}

void LeaderboardPanel::mirror() {
    // Negates positions through the origin, for the row and header texts and for every sprite.
    auto flip = [](elUIItemText* t) {
        if (t) t->setPosition(elVec2(-t->position.x, -t->position.y));
    };
    for (LeaderboardRow& row : rows)
        for (elUIItemText* t : {row.rank.get(), row.name.get(), row.value.get()}) flip(t);
    for (elSSP<elUIItemText>& t : headerTexts) flip(t.get());
    for (elSSP<elVisual2d>& s : frameSprites)
        if (s) s->setPosition(-s->position.x, -s->position.y);
    for (elSSP<elVisual2d>& s : sprites)
        if (s) s->setPosition(-s->position.x, -s->position.y);
}

void LeaderboardPanel::attach(elVisual2d::group* group) {
    for (LeaderboardRow& row : rows)
        for (elUIItemText* t : {row.rank.get(), row.name.get(), row.value.get()})
            if (t) {
                t->setGroup(group);
                // Every text and sprite gets a half turn (pi radians) in the new group.
                t->setRotation(3.1415927f);
            }
    for (elSSP<elUIItemText>& t : headerTexts)
        if (t) {
            t->setGroup(group);
            t->setRotation(3.1415927f);
        }
    auto turn = [group](elVisual2d* s) {
        if (!s) return;
        s->setGroup(group);
        // Written straight to the field and then marked dirty, where the texts use setRotation.
        s->rotation = 3.1415927f;
        s->markDirty();
    };
    for (elSSP<elVisual2d>& s : frameSprites) turn(s.get());
    for (elSSP<elVisual2d>& s : sprites) turn(s.get());
}

void LeaderboardPanel::releaseTexts() {
    // Row texts are detached and then dropped with the rows when rows is cleared; header texts are
    // detached and reset in place.
    for (LeaderboardRow& row : rows)
        for (elUIItemText* t : {row.rank.get(), row.name.get(), row.value.get()})
            if (t) t->detach();
    for (elSSP<elUIItemText>& t : headerTexts) {
        if (t) t->detach();
        t.reset();
    }
    rows.clear();
}

void LeaderboardPanel::removeSprites() {
    auto drop = [this](elSSP<elVisual2d>& s) {
        // Each sprite leaves the viewport before its pointer is dropped; without a viewport only
        // the pointer goes.
        if (s && m_view) m_view->removeVisual(s.get());
        s.reset();
    };
    for (elSSP<elVisual2d>& s : frameSprites) drop(s);
    for (elSSP<elVisual2d>& s : sprites) drop(s);
    // The group and view are dropped too, so build has to be given them again.
    m_group.reset();
    m_view.reset();
}
