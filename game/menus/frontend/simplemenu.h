// The simple menu (state 9): the start-screen picture, two event buttons of the event
// set-up's driver colour, and select and back prompts. A button starts its event with
// a fixed vehicle; back returns to the state the menu was entered from.
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/state.h"
#include "game/menus/common/fixeduiscreen.h"

class gaSimpleMenu : public gaState {
public:
    enum : int32_t {
        kItemSelect = 200,
        kItemBack = 201,
        kFirstEventButton = 203,
        kLastEventButton = 210,
    };
    static constexpr int32_t kFirstSpriteEntry = 139;
    static constexpr int16_t kScreenLayer = 10;
    static constexpr unsigned kSelectMask = 1;
    static constexpr unsigned kBackMask = 2;
    static constexpr const char* kButtonSet = "fe/common/buttons/xbox_buttons";

    // The event and vehicle of each button, by button id - 203.
    struct EventButton {
        const char* event;
        const char* vehicle;
    };
    static const EventButton kEventButtons[8];

    gaSimpleMenu();
    ~gaSimpleMenu() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t) override {}
    const char* className() const override { return "gaSimpleMenu"; }

    // Starts the event of a button id (203..210) as the single player.
    static void startEvent(int32_t buttonId);

    elSSP<elUIScreen> screen;
    elSSP<elViewport> view;
    elVec2 screenSize{1280.0f, 720.0f};
    elSSP<elVisual2d> background;
    elSSP<elUIItemText> selectText;
    elSSP<elVisual2d> selectIcon;
    elSSP<elUIItemText> backText;
    elSSP<elVisual2d> backIcon;
    float promptRowY = 648.0f;
    int32_t selectedItem = -1;
    int32_t returnStateId = 51;
    int32_t pendingFade = -1;

private:
    void buildPrompts();
    void buildEventButtons();
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};
