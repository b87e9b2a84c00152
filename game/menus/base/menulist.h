// gaMenuList: a menu of a vertical list of rows (a sprite with up to three texts),
// with confirm and back prompts. A subclass fills the items and the list settings;
// the list lays the rows out, highlights the selected one, animates the rows in and
// out and turns input into state changes through the menu base's leave.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiscreen.h"
#include "game/menus/base/menu.h"

// Copies at most size - 1 characters of text into a fixed field, always terminated.
void gaCopyFixedText(char* out, size_t size, const char* text);

// 1 after an item was activated, 0 after back; shared by every list menu.
extern uint8_t menuDirectionForward;

struct gaMenuListItem {
    static constexpr float kAutoPosition = -999.0f;
    static constexpr size_t kLabelSize = 256;
    static constexpr size_t kSubLabelSize = 12;

    // The text is the localised text of the key.
    gaMenuListItem(const char* key, int32_t spriteEntry, const elVec2& position);

    // Cut to the field: 255 characters for the label, 11 for the sub-label.
    void setLabel(const char* text) { gaCopyFixedText(label, sizeof label, text); }
    void setSubLabel(const char* text) { gaCopyFixedText(subLabel, sizeof subLabel, text); }

    std::string text;
    std::string key;
    int32_t targetStateId = 10;
    int32_t fadeKind = 0;
    int32_t transitionKind = 0;
    int32_t spriteEntry = 0;
    elVec2 position;
    int32_t spareSpriteEntries[2] = {42, 43};
    elColour decorColour[2] = {elColour(1, 1, 1, 1), elColour(1, 1, 1, 1)};
    int32_t textAlign[2] = {0, 1};
    int32_t textFont = 5;
    int32_t labelFont = 5;
    int32_t labelAlign[2] = {1, 1};
    elVec2 textOffset{0.0f, 0.0f};
    char label[kLabelSize] = {};
    elColour spriteColour{0.254f, 0.611f, 0.913f, 1.0f};
    elColour textColour{0.074f, 0.2f, 0.32f, 1.0f};
    elVec2 labelOffset{0.0f, 30.0f};
    elColour labelColour{1, 1, 1, 1};
    elVec2 subLabelOffset{0.0f, 0.0f};
    elColour subLabelColour{1, 1, 1, 1};
    char subLabel[kSubLabelSize] = {};
    uint8_t enabled = 1;
    elVec2 selectedScale{1.0f, 1.0f};
};

struct gaMenuListRow {
    elSSP<elUIItem> sprite;
    elSSP<elUIItem> text;
    elSSP<elUIItem> spare;
    elSSP<elUIItem> decorations[2];
};

// What fillItems may change; reset to these values before every call.
struct gaMenuListSettings {
    int32_t titleToken = -1;
    int32_t backTargetId = 51;
    uint8_t backAllowed = 1;
    uint8_t backBlocked = 0;
    int32_t backFadeKind = 0;
    int32_t itemsPerPage = 4;
    uint8_t wrapWhenAllFit = 1;
    elVec2 listOrigin{200.0f, 300.0f};
    elVec2 listStep{0.0f, 80.0f};
    int32_t defaultSpriteEntry = 0;
    int32_t navigationMode = 0;
    float itemFadeTime = 0.33f;
    float decorSpin = 0.06f;
    uint8_t noWrap = 0;
    uint8_t wrapTextToSprite = 0;
};

class gaMenuList : public gaMenu {
public:
    enum : int32_t { kConfirmId = 1000, kBackId = 1001 };
    // A target that activates nothing (as kStateNone does).
    static constexpr int32_t kNoTargetState = 34;
    static constexpr int32_t kContinueSpriteEntry = 122;
    static constexpr int32_t kBackSpriteEntry = 123;
    static constexpr float kTextWrap = 600.0f;
    static constexpr float kHighlightSeconds = 0.25f;
    static constexpr float kSelectScaleSeconds = 0.125f;
    static constexpr float kComeBackScale = 1.4f;
    static constexpr float kGoDeeperScale = 0.5f;
    static constexpr int32_t kPromptDrawOrder = 200;

    explicit gaMenuList(int32_t stateId);
    ~gaMenuList() override;

    void enter(int32_t previousId) override;
    void exit(int32_t nextId) override;
    void updateActive() override;
    void createItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;
    void destroyItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;
    bool isEnterDone() override { return !rowsMoving(); }
    bool isLeaveDone() override { return !rowsMoving(); }

    virtual bool isConfirmSoundEnabled() { return true; }
    virtual void handleInput(int32_t resultId);
    virtual void activateItem(int32_t index);
    virtual void onConfirmWithoutTarget() {}
    virtual void onOtherInput(int32_t resultId) {}
    virtual void highlightItem(int32_t index);
    virtual bool canActivate(int32_t index) { return true; }
    virtual bool goBack();
    virtual void afterInput() {}
    virtual void layoutItems(elUIScreen& screen);
    virtual void createItemText(gaMenuListRow& row, int32_t index);
    virtual void fillItems(std::vector<gaMenuListItem>& list, gaMenuListSettings& s) = 0;
    virtual void refreshItemText(int32_t index);
    virtual void addItem(const gaMenuListItem& item);
    virtual void clearItems();
    virtual void enterItems();
    virtual void leaveItemsForward();
    virtual void leaveItemsBack();
    virtual void slideTabsOut();

    void createRow(int32_t index, elVec2 position);
    void selectRow(int32_t index);
    void buildButtonItems();
    void buildPrompts();
    bool isValidIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < items.size(); }
    bool rowsMoving() const;
    // Sets an item's third sound (its rumble action's); an empty name clears it.
    static void setAltCycleSound(elUIItem& item, const elAudioName& name);

    std::vector<gaMenuListItem> items;
    gaMenuListSettings settings;
    std::vector<gaMenuListRow> rows;
    elSSP<elUIItem> highlightedItem;
    int32_t currentIndex = 0;
    int32_t highlightedIndex = 0;
    int32_t rememberedIndex = 0;
    elSSP<elUIItem> confirmButton, backButton;
    elSSP<elUIItem> continuePrompts[2][2];
    elVec2 promptAnchors[2];
    elSSP<elUIItem> backPrompts[2][2];
    elVec2 backPromptAnchors[2];
    elSSP<elUIItem> titleItem;

protected:
    // Row i's sprite, or null.
    elUIItem* rowSprite(int32_t i) const;
    void restRow(int32_t index);
};
