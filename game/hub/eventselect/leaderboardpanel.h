// The event select's leaderboard panel: one page of up to ten rows (rank,
// name, value), a title naming the value, a status line for waiting and
// failures and a highlight bar on the selected row. The event select decides
// which page to ask for and when; the panel turns a finished page into rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/viewports/viewport.h"
#include "game/online/onlinerequests.h"

class gaEventInfo;
class elViewport;

struct LeaderboardRow {
    elSSP<elUIItemText> rank;
    elSSP<elUIItemText> name;
    elSSP<elUIItemText> value;
};

class LeaderboardPanel {
public:
    static constexpr int32_t kRows = 10;
    static constexpr float kRowScale = 0.45f;
    static constexpr float kHighlightScale = 1.2f;
    // Row texts hold at most 31 characters.
    static constexpr size_t kTextBytes = 32;
    // The header text over the rows' values, the one that carries the title
    // and the one that carries the status.
    static constexpr int32_t kValueColumnText = 3;
    static constexpr int32_t kTitleText = 4;
    static constexpr int32_t kStatusText = 7;
    enum ValueKind : int32_t {
        kPoints = 0, kWins = 1, kDistance = 2, kDistanceRaw = 3, kInvertedTime = 4, kTime = 5, kSpeed = 6, kPlain = 7,
    };
    static const elColour kDefaultColour;
    static const elColour kOwnColour;
    static const elColour kHighlightColour;

    LeaderboardPanel() = default;
    ~LeaderboardPanel();
    LeaderboardPanel(const LeaderboardPanel&) = delete;
    LeaderboardPanel& operator=(const LeaderboardPanel&) = delete;

    // Places of the frame pieces and of the other sprites.
    enum FramePiece : int32_t {
        kTopLeft = 0, kTopRight = 1, kLowerLeft = 2, kLowerRight = 3, kHeaderLeft = 4, kHeaderRight = 5, kFooterPiece = 6,
    };
    static constexpr int32_t kStripes = 11;
    enum SpritePlace : int32_t {
        kFirstStripe = 0,
        kFirstRankBackground = 11,
        kLtPrompt = 21,
        kRtPrompt = 22,
        kErasePrompt = 23,
        kFirstLeftArrow = 24,   // two looks
        kFirstRightArrow = 26,  // two looks
        kBarLeft = 28,
        kBarMiddle = 29,
        kBarRight = 30,
    };

    // Makes the frame, stripes, backgrounds, prompts, arrows and bar, in the view and
    // in the group (a second build replaces the first).
    void build(elVisual2d::group* group, elViewport* view);
    void addRow(const LeaderboardRow& row);
    void beginWait(int32_t filter);
    void showPage(const elSSP<gaOnline::RacePointsLeaderboardPage>& page, const gaEventInfo* event);
    void setValueKind(const gaEventInfo* event);
    // The heading over the values, by the event's type (also when the board
    // opens, before its first page arrives).
    void nameValueColumn(const gaEventInfo* event);
    static constexpr const char* kValueColumnKey = "board_RacePoints";
    void highlightRow(int32_t row);
    void clearHighlight();
    void mirror();
    void attach(elVisual2d::group* group);
    void releaseTexts();
    void removeSprites();
    // The group's alpha on the panel's own sprites. A group tints its sprites only
    // while it has a camera; without one the closed panel would still be drawn.
    void followGroupAlpha(float alpha);
    // The status line takes a key and is shown (nothing without a status text).
    void showStatus(const char* key);
    void hideStatusText();

    // The value kind of an event type, with its title key (null: title unchanged).
    static int32_t valueKindForType(int32_t eventType, const char** titleKey);
    // A row's value text.
    static std::string formatValue(int32_t kind, float score, bool imperial);
    // The status key of a failed page's value.
    static const char* statusKeyFor(int32_t value);

    int32_t valueKind = 0;
    std::vector<LeaderboardRow> rows;
    elSSP<elUIItemText> headerTexts[8];
    elSSP<elVisual2d> frameSprites[7];
    elSSP<elVisual2d> sprites[31];
    int32_t filter = 0;
    int32_t ownRowIndex = -1;
    int32_t highlightedRow = 0;
    int32_t lastRow = 0;
    int32_t scroll = 0;
    uint8_t autoScrolled = 0;
    uint8_t hideWaitText = 0;
    uint8_t hideStatus = 0;
    // The key the status line shows ("" when none).
    std::string statusKey;
    bool statusShown = false;

private:
    // One sprite from the set's texture; `rect` (x, y, width, height in sheet pixels)
    // cuts a region of the panel sheet, null takes the whole texture.
    elSSP<elVisual2d> makePiece(const char* set, const char* texture, const float* rect, int32_t anchor, float scaleX,
                                float scaleY, const elVec2& at, int32_t layer, bool shown);

    elSSP<elVisual2d::group> m_group;
    elSSP<elViewport> m_view;
};
