// The options root (state 10): a full-screen background with the options title and a
// back prompt. It has no entries of its own; back returns to the state it was entered
// from, and the control options lead back to it (back then returns to where the
// control options were opened from).
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/state.h"
#include "game/menus/common/fixeduiscreen.h"

class gaOptionsMenu : public gaState {
public:
    static constexpr int16_t kScreenLayer = 100;

    gaOptionsMenu();
    ~gaOptionsMenu() override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t value) override;
    const char* className() const override { return "gaOptionsMenu"; }

    // The state back returns to when the screen is entered from previousId.
    int32_t returnStateFor(int32_t previousId) const;

    int32_t previousState = 51;
    elSSP<elViewport> view;
    elSSP<elUIScreen> screen;
    elSSP<elVisual2d> background;
    elSSP<elUIItemText> titleItem;
    elSSP<elUIItemText> backText;
    elSSP<elVisual2d> backIcon;
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};
