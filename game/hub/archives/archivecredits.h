// gaArchiveCredits: the archives' credit roll. Every row of the script table
// "credits" of "config/credits" becomes one centred text line below the
// screen; the lines scroll up, fading in and out at the edges of a 720-unit
// band, until none is left below the top or the player presses back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hub/archives/archivesubmenu.h"
#include "game/ui/visualcontroller.h"

struct gaCreditsRow;

class gaArchiveCredits : public gaArchiveSubMenu {
public:
    enum State : int32_t { kIdle = 0, kOpening = 1, kClosing = 2, kRolling = 4 };
    static constexpr int32_t kOption = 2;
    // The height an empty row adds.
    static constexpr float kGap = 32.0f;
    // Units per frame: the roll, and with the stick or d-pad held.
    static constexpr float kRollSpeed = -2.0f;
    static constexpr float kFastSpeed = -4.0f;
    static constexpr float kReverseSpeed = 4.0f;
    // Player 0's d-pad bits: down speeds up, up reverses.
    static constexpr uint32_t kDownButton = 128;
    static constexpr uint32_t kUpButton = 64;
    static constexpr float kStickDeadZone = 0.1f;
    // Lines stay shown this far outside the screen.
    static constexpr float kShowMargin = 100.0f;
    static constexpr float kFadeBand = 80.0f;
    static constexpr float kWidthShare = 0.85f;

    explicit gaArchiveCredits(gaArchiveMenu* archive);
    ~gaArchiveCredits() override;

    void init() override {}
    void build() override;
    void open() override;
    void update() override;
    void close() override;
    void release() override;
    void shutdown() override {}
    void onConfirm() override {}
    void onBack() override;
    bool hasNewContent() override { return false; }
    void refreshPrompts() override {}
    // Runs first in every update; nothing here.
    virtual void onUpdate() {}

    // A line's alpha at y on a UI screen of the given height (not clamped).
    static float lineAlpha(float y, float uiHeight);
    // The roll speed player 0's device asks for.
    static float rollSpeed();
    // The UI font and scale a row asks for, with bad values mended: a font past
    // the table is the last one, a scale that is not a positive finite number is 1.
    static int32_t rowFont(const gaCreditsRow& row);
    static float rowScale(const gaCreditsRow& row);
    // What a row shows: its text, or the text of the string key it names.
    static std::string rowText(const gaCreditsRow& row);

    gaVisualController controller;
    std::vector<elSSP<elVisual2d>> lines;

private:
    void dropLines();
};
