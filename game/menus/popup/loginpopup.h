// The connect pop-up (state 5): asks whether to go online, shows a connecting message
// while an attempt runs and a communication error when it fails, then returns to the
// state it was entered from. The answer is kept in the online request holder.
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/base/state.h"
#include "game/menus/common/fixeduiscreen.h"
#include "game/ui/popupgrid.h"

class elNetworkOnline;

class gaWiiULoginPopup : public gaState {
public:
    enum Step : int32_t {
        kStepOpening = 0,
        kStepAsking = 1,
        kStepConnecting = 2,
        kStepChecking = 3,
        kStepSystemError = 4,
        kStepErrorShown = 5,
        kStepClosing = 6,
    };
    enum : int32_t { kYesButton = 1012, kNoButton = 1013 };
    static constexpr int32_t kButtonSpriteEntry = 486;
    static constexpr int32_t kPromptSpriteEntry = 122;
    static constexpr int32_t kPromptFont = 2;
    static constexpr float kBoxWidth = 600.0f;
    static constexpr float kBoxHeight = 330.0f;
    static constexpr float kOpeningWait = 0.25f;
    static constexpr float kDotSeconds = 0.5f;
    static constexpr unsigned kConfirmMask = 1;
    static constexpr int16_t kScreenLayer = 10;

    gaWiiULoginPopup();
    ~gaWiiULoginPopup() override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaWiiULoginPopup"; }

    elSSP<elUIItem> createButton(const elVec2& position, int32_t id, const char* key);
    void animateConnecting();
    void close();
    void retry();
    static elUIItem* firstChild(elUIItem* item);
    // The online interface, or null.
    static elNetworkOnline* online();

    elSSP<elUIScreen> screen;
    elSSP<gaUIPopUpGrid> box;
    elSSP<elUIItem> selectedItem;
    elSSP<elUIItem> yesButton;
    elSSP<elUIItem> noButton;
    elSSP<elUIItem> prompt;
    elSSP<elUIItemText> titleText;
    elSSP<elUIItemText> messageText;
    float timer = -1.0f;
    int32_t dotCounter = 0;
    int32_t step = kStepAsking;
    int32_t returnStateId = 51;
    // Kept as is: nothing in the game sets it; the pop-up only reads and clears it.
    uint8_t retryFlag = 0;

private:
    void setOnlineAllowed(bool on);
    void showError();
    void setPromptLabel(const char* key);
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};
