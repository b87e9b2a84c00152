// The controller map (state 24): the pad picture with the game's controls, titled for
// one player, with a back prompt. Opened from the pause options it follows the player
// who paused; back by that player returns to the state it was opened from.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/state.h"
#include "game/menus/common/fixeduiscreen.h"

class gaControllerMap : public gaState {
public:
    static constexpr int16_t kScreenLayer = 100;
    static constexpr unsigned kBackMask = 2;
    static constexpr int32_t kTitleChars = 64;
    static constexpr float kNarrowAspect = 1.5555556f;
    static constexpr const char* kPictureRoot = "Common/ControllerGraphics";
    static constexpr const char* kPicture = "controller_layoutDrift";
    static constexpr const char* kButtonSet = "FE/Common/Buttons/Xbox_buttons";

    gaControllerMap();
    ~gaControllerMap() override;

    void enter(int32_t previousId) override;
    void update() override { updateBack(previousState); }
    void exit(int32_t nextId) override;
    void deactivate(int32_t value) override;
    const char* className() const override { return "gaControllerMap"; }

    void buildLayoutPicture();

    // The player a screen opened from `previous` follows: the pausing player when it
    // was opened from the pause options (a pausing player outside 0..3 reads as 0),
    // else player 0.
    static int32_t followedPlayer(int32_t previous);
    // Back newly pressed by the followed player requests `previous` (the controller
    // map and the options root share it).
    static void updateBack(int32_t previous);
    // The texture set of the pad picture for the device's shape.
    static const char* pictureSet(char* out, size_t size);

    int32_t previousState = 51;
    elSSP<elViewport> view;
    elSSP<elUIScreen> screen;
    elSSP<elUIItemText> titleItem;
    elSSP<elVisual2d> layoutPicture;
    elSSP<elUIItemText> backText;
    elSSP<elVisual2d> backIcon;
    elVec2 scale{1.0f, 1.0f};
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};

// Puts a made 2-D visual into a view, shown, with its rendering context.
void gaShowVisual(elViewport* view, elVisual2d* visual);
// Takes a visual out of a view and lets it go.
void gaDropVisual(elViewport* view, elSSP<elVisual2d>& visual);
// Takes an item off a screen and lets it go.
template <class T>
void gaDropItem(elUIScreen* screen, elSSP<T>& item) {
    if (screen && item) screen->removeItem(elSSP<elUIItem>(item.get()));
    item.reset();
}
// Loads texture sets the screen draws from (nothing without a graphics device).
void gaLoadTextureSets(std::initializer_list<const char*> sets);
// The main game view (view 0's engine view), or null.
elViewport* gaMainView();
// The view screens draw on: the UI manager's view, else the main game view.
elViewport* gaScreenView();
