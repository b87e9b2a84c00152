// The confirm pop-up (state 25): a modal box over the main view with a title, up
// to three more text lines, an optional picture and number picker, and Yes/No
// buttons or select/back prompts. The opener fills the one instance's fields,
// requests state 25 and reads the answer in its own enter (previous id 25).
#pragma once
#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiitemselect.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uispritedef.h"
#include "game/base/state.h"
#include "game/menus/common/buttonpromptbar.h"
#include "game/menus/common/fixeduiscreen.h"

class elUIScreen;
class elViewport;
class gaUIPopUpGrid;

class gaConfirmMenu : public gaState {
public:
    static constexpr int32_t kNoState = 51;
    static constexpr float kBoxWidth = 562.0f;
    static constexpr float kBoxHeight = 180.0f;
    static constexpr float kTitleGap = 50.0f;
    static constexpr int32_t kBoxDrawOrder = 4970;
    static constexpr int32_t kDrawOrder = 5000;
    static constexpr int32_t kDefaultFont = 5;
    // fadeRequest values.
    static constexpr int32_t kFadeNone = 0;
    static constexpr int32_t kFadeToBlack = 2;
    static constexpr int32_t kFadeHandled = -1;
    static const elColour kTitleColour;
    static const elColour kMessageColour;

    gaConfirmMenu();
    ~gaConfirmMenu() override;

    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t value) override;
    const char* className() const override { return "gaConfirmMenu"; }

    // The localised text of the key into the title (at most 255 characters) or
    // the message (at most 319).
    void setConfirmMenuTitle(const char* key);
    void setConfirmMenuMessage(const char* key);
    void setConfirmMenuHotSeatIcon();
    // -1 takes the current event's driver colour; returns the title colour.
    elColour setConfirmMenuDriverColour(int32_t colour);

    // The one instance in the state table, or null.
    static gaConfirmMenu* find();

    int32_t leaveTarget = kNoState;
    bool leavePending = false;
    int32_t fadeRequest = kFadeNone;
    int32_t yesState = kNoState;
    int32_t noState = kNoState;
    int32_t previousState = kNoState;
    char titleText[256] = {};
    char infoText[256] = {};
    char messageText[320] = {};
    char extraText[320] = {};
    char iconSheet[128] = {};
    char iconSprite[64] = {};
    elSSP<elUIItem> yesButton, noButton;
    elSSP<elUIItemSelect> numberSelector;
    elSSP<gaUIPopUpGrid> box;
    gaButtonPromptBar selectBar, backBar;
    bool showTitle = false, showInfo = false, showMessage = false, showExtra = false, showIcon = false,
         showNumber = false;
    bool numberChosen = false;
    int32_t chosenNumber = 0;
    int32_t numberDefault = 0, numberMin = 0, numberMax = 0;
    bool answeredYes = false;
    bool fadeOnYes = false, fadeOnNo = false;
    bool linkButtons = false;
    bool showYes = true, showNo = true;
    bool withSelectBar = false, withBackBar = false;
    bool customSize = false, customTitlePos = false, customInfoPos = false, customMessagePos = false,
         customExtraPos = false, customIconPos = false, customIconSize = false;
    int32_t titleAlign = 1;
    bool useTitleAlign = false;
    int32_t titleFont = kDefaultFont, infoFont = kDefaultFont, messageFont = kDefaultFont, extraFont = kDefaultFont;
    elColour titleColour = kTitleColour, infoColour = kTitleColour;
    elColour messageColour = kMessageColour, extraColour = kMessageColour;
    elUISpriteDef iconDef;
    int32_t playerIndex = 0;
    elSSP<elViewport> view;
    elSSP<elUIScreen> screen;
    elVec2 boxSize{0, 0};
    elVec2 titlePos{0, 0}, infoPos{0, 0}, messagePos{0, 0}, extraPos{0, 0}, iconPos{0, 0};
    elVec2 iconSize{1, 1};
    // Scale factors of the whole layout (never changed).
    elVec2 scale{1, 1};
    float borderAlpha = 1.0f;
    int32_t driverColour = -1;
    bool keepRaceRunning = true;

private:
    void buildBox();
    void answer(bool yes);
    void releaseItems();
    void focusLook(elUIItem* big, elUIItem* small);
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};
