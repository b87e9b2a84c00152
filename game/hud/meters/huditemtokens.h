#pragma once
// gaHUDItemTokens (item 17): the tokens the player collected in this event, as
// a two-digit number with a token icon and the "HUD_Tokens" label on a panel.
// The count only rises; a reset brings it back to 0.
#include <cstdint>
#include <string>

#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/hud/hudsprites.h"

class elUIItemText;

class gaHUDItemTokens : public gaHUDItem {
public:
    static constexpr size_t kMaxLabel = 23;

    gaHUDItemTokens(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemTokens() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override;

    // The units and tens frames of a count (above 99 both 9; negatives 0).
    static void digits(int32_t count, int32_t& units, int32_t& tens);
    // The label text cut to 23 characters.
    static std::string cutLabel(const char* text);

    elSSP<elVisual2d> mark, backing, panel, strip;
    elSSP<elUIItemText> label;
    elSSP<elVisual2d> unitsDigit, tensDigit, symbol, icon;
    elVec2 backingPos{0, 0};
    elVec2 layoutPos{0, 0};
    gaHUDSheet sheet;
    int32_t shown = 0;

private:
    void showDigits();
};
