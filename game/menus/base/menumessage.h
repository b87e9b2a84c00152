// gaMenuMessage (state 35): a message box with an optional title, up to two lines
// and an OK button, shown over the current picture until the player confirms. Other
// screens write the texts and the target, then switch to it; one showing consumes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uispritedef.h"
#include "game/base/gameview.h"
#include "game/menus/base/menulist.h"
#include "game/ui/popupbox.h"

class gaMenuMessage : public gaMenuList {
public:
    enum : int32_t { kOkButtonId = 1012 };
    static constexpr size_t kTextSize = 256;
    static constexpr size_t kTextureSize = 30;
    static constexpr size_t kSheetSize = 53;
    static constexpr float kFullWidth = 365.0f;
    static constexpr float kNarrowLimit = 185.0f;
    static constexpr float kBaseHeight = 80.0f;
    static constexpr int32_t kOkSpriteEntry = 14;
    static constexpr int32_t kBoxDrawOrder = 20;
    static constexpr int32_t kTextDrawOrder = 30;
    static constexpr const char* kOwnViewTexture = "PieceBG";

    gaMenuMessage();
    ~gaMenuMessage() override;

    void enter(int32_t previousId) override;
    void exit(int32_t nextId) override;
    void createItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;
    void destroyItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;
    bool isEnterDone() override { return !rootMoving(); }
    bool isLeaveDone() override { return !rootMoving(); }
    elSSP<gaView> getMenuView() override;
    const char* getMenuSheet() override { return sheetName; }
    const char* getMenuTexture() override { return textureName; }
    const char* getTitleTabSheet() override { return nullptr; }
    const char* getTitleKey() override { return nullptr; }
    void onControllerLost() override;
    void onControllerRestored() override;
    void handleInput(int32_t resultId) override;
    void fillItems(std::vector<gaMenuListItem>& list, gaMenuListSettings& s) override;
    void enterItems() override {}
    void leaveItemsForward() override {}
    void leaveItemsBack() override {}
    const char* className() const override { return "gaMenuMessage"; }

    // Each setter cuts the text to its field: 255 characters for the title and
    // lines, 29 for the texture and 52 for the sheet.
    void setTitle(const char* text);
    void setLine1(const char* text);
    void setLine2(const char* text);
    void setTextureName(const char* text) { gaCopyFixedText(textureName, sizeof textureName, text); }
    void setSheetName(const char* text) { gaCopyFixedText(sheetName, sizeof sheetName, text); }
    // Empties every message field (after one showing).
    void clearMessage();

    int32_t entryStateId = 51;
    uint8_t hasTitle = 0;
    char title[kTextSize] = {};
    uint8_t hasLine1 = 0;
    char line1[kTextSize] = {};
    uint8_t hasLine2 = 0;
    char line2[kTextSize] = {};
    uint8_t fadeToWhite = 0;
    int32_t nextStateId = 51;
    char textureName[kTextureSize] = {};
    char sheetName[kSheetSize] = {};
    elSSP<gaUIPopUpBox> box;
    elUISpriteDef pieceSprite;
    uint8_t hasPiece = 0;
    float pieceHeight = 0.0f;
    elSSP<gaView> menuView;
    // The two lines as laid out (empty when not shown).
    elSSP<elUIItemText> line1Item, line2Item;
    // The box's size as laid out (width, height).
    elVec2 boxSize{kFullWidth, kBaseHeight};

private:
    bool rootMoving() const;
    void setPlayerViews(bool on);
};
