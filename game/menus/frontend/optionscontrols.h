// The control options (state 11): a list menu with two option rows (vibration on or
// off, the pointer style of a motion remote) and the Cancel and Save entries. Save
// writes both choices into the current profile's settings; Cancel and back leave them.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/uispritedef.h"
#include "game/menus/base/menulist.h"
#include "game/menus/common/fixeduiscreen.h"

class gaOptionsControls : public gaMenuList {
public:
    enum : int32_t { kRumbleOn = 102, kRumbleOff = 103, kStyleTilt = 104, kStylePad = 105 };
    // The mirror image of a row button has the button's id + 10000.
    static constexpr int32_t kMirrorIdOffset = 10000;
    static constexpr int32_t kCancelSpriteEntry = 15;
    static constexpr int32_t kSaveSpriteEntry = 14;
    static constexpr int32_t kChosenSpriteRow = 18;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kVibrateSeconds = 0.1f;
    // Cancel and Save: centres 365 apart about the screen's middle, 160 below the
    // pointer-style row (clear of its mirror image, which reaches 115 below it).
    static constexpr float kEntryHalfSpacing = 182.5f;
    static constexpr float kEntriesBelowStyleRow = 160.0f;

    gaOptionsControls();
    ~gaOptionsControls() override;

    void enter(int32_t previousId) override;
    void exit(int32_t nextId) override;
    void createItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;
    bool isEnterDone() override { return !rootMoving(); }
    bool isLeaveDone() override { return !rootMoving(); }
    const char* getTitleKey() override { return "ControlOptionsMenuTitle"; }
    void activateItem(int32_t index) override;
    void onConfirmWithoutTarget() override;
    void onOtherInput(int32_t resultId) override;
    void fillItems(std::vector<gaMenuListItem>& list, gaMenuListSettings& s) override;
    void enterItems() override;
    void leaveItemsForward() override;
    void leaveItemsBack() override;
    const char* className() const override { return "gaOptionsControls"; }

    // A button of a row was chosen (by confirm or a click).
    void choose(int32_t id);

    bool rumbleOn = true;
    bool controlPadStyle = true;
    bool commitOnExit = false;
    elUISpriteDef reflectionDefs[3];
    // The platform's game pads can vibrate.
    bool rumbleAvailable = true;
    float rumbleRowY = 230.0f;
    float styleRowY = 310.0f;
    elVec2 slideOffset;

private:
    bool rootMoving() const;
    // The saved vibration choice as shown: the forced-off setting has no field in the
    // saved settings, so it reads as off.
    static bool savedRumble();
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};
