// gaCareerStats: the career department's statistics page. Twenty-six rows of
// a localised label and a value from the current profile (play time,
// completion, favourites and the career counters), eight visible at a time,
// scrolled one row at a time. The rows are built once; their values are
// filled in each time the page is opened.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/hub/career/careersubmenu.h"

class gaCareerStats : public gaCareerSubMenu {
public:
    static constexpr int32_t kRows = 26;
    static constexpr int32_t kVisibleRows = 8;
    static constexpr int32_t kFirstBottomRow = kVisibleRows - 1;
    static constexpr int32_t kLastBottomRow = kRows - 1;
    static constexpr float kFitWidth = 530.0f;
    static constexpr float kLabelX = 405.0f;
    static constexpr float kValueX = kLabelX + kFitWidth;
    // The separators' sheet cut, in sheet pixels.
    static constexpr float kSeparatorCutW = 99.0f;
    static constexpr int32_t kDrawOrder = 20;
    static constexpr uint32_t kChromeTarget = 1;
    static constexpr float kThumbStep = 300.0f * (1.0f / 18.0f) * 0.65f;
    // Value texts are built in buffers of this size.
    static constexpr size_t kValueBuffer = 64;
    // The per-colour vehicle table holds this many ids.
    static constexpr int32_t kVehicleIds = 24;
    static const char* const kLabelKeys[kRows];

    explicit gaCareerStats(gaCareerDept* department);
    ~gaCareerStats() override;

    void loadResources() override;
    void createUi() override;
    void enter() override;
    void update() override;
    void stopTweens() override;
    void destroyUi() override;
    void unloadResources() override {}
    void onSelect() override {}
    void close() override;
    bool hasNews() const override { return false; }

    // --- value formatters (each cut to 63 characters) --------------------------
    static std::string formatStatTime(float seconds);
    static std::string formatStatTimeMinSec(float seconds);
    static std::string formatStatDistance(float metres, bool imperial);
    static std::string formatStatSpeed(float mph, bool imperial);
    static std::string getDriverColourText(int32_t colour);
    static int32_t firstDecimalDigit(float x);
    // A number truncated toward zero, held to the int range (NaN gives 0).
    static int32_t truncate(double value);
    // The value text of every row from the current profile.
    static std::string rowValue(int32_t row);
    // Overall completion in per cent: the four colours' ratios and the
    // unlocked share of the locked-items table, a fifth each.
    static int32_t overallCompletion();

    void fillValues();
    void fitRows();
    void layoutPage();
    void layoutRows();
    void handleScroll();
    void fadeRows(bool in);

    gaVisualController valueController;
    int32_t visibleBottomRow = kFirstBottomRow;
    int32_t previousBottomRow = kFirstBottomRow;
    float repeatTimer = 0.0f;
    elSSP<elVisual2d> cornerPieces[4];
    elSSP<elVisual2d> separators[9];
    elSSP<elVisual2d> scrollTrack, scrollThumb;
    struct Row {
        elSSP<elUIItemText> label;
        elSSP<elUIItemText> value;
    } rows[kRows];

private:
    void createCornerPieces();
    void createRows();
    void createScrollChrome();
    void updateState();
    float rowY(int32_t position) const;
};
