#pragma once
// gaHUDItemEliminationCountdown (item 23): the big countdown numbers in the
// middle of the screen. The race start's 3-2-1 follows the intro's countdown
// events; the time-limit warning counts 5 to 1 by itself once activated. Every
// number pops in with a growing, fading copy and a tally sound.
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/ui/visualcontroller.h"

class gaHUDItemEliminationCountdown : public gaHUDItem {
public:
    enum Sheet : int32_t { kStartSheet = 0, kWarningSheet = 1 };

    gaHUDItemEliminationCountdown(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemEliminationCountdown() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setActive(bool on) override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override {}
    void onEvent(int32_t event, bool flag) override;

    // Switches the sprites to the start (0) or the warning (1) sheet.
    void start(int32_t kind);

    gaVisualController tweens;
    elSSP<elVisual2d> dial;
    elSSP<elVisual2d> numbers[2];
    int32_t count = 5;
    int32_t mode = 0;
    int32_t sheetKind = kWarningSheet;

protected:
    // The tally sound of a new number (the level's pooled sound 1).
    virtual void playTally();

private:
    void showNumber(int32_t n);
    float dialAlpha() const;
    // Tween target masks: the burst copy, and the steady number with the dial.
    static constexpr uint32_t kBurst = 1;
    static constexpr uint32_t kSteady = 2;
};
