// The credits (state 26): a scrolling menu of the "config/credits" rows under a header
// picture, over a checkered background, with a back prompt. Back or the end of the
// roll fades to black; the load/save state then saves and returns to the state the
// credits were entered from.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/visual/visual2d.h"
#include "game/menus/base/menuscrolling.h"
#include "game/menus/common/fixeduiscreen.h"

class gaCreditsMenu : public gaMenuScrolling {
public:
    static constexpr int32_t kHeaderSpriteEntry = 186;
    static constexpr int32_t kBackHotkeyId = 1001;
    static constexpr float kHeaderGap = 148.75f;
    static constexpr int32_t kBackSpriteLayer = 200;
    static constexpr int32_t kBackTextLayer = 210;
    static constexpr int32_t kReserveLines = 320;

    gaCreditsMenu();
    ~gaCreditsMenu() override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void createItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;
    const char* getTitleTabSheet() override { return ""; }
    void buildContent(std::vector<elSSP<elUIItem>>& items, std::vector<gaScrollLine>& lineList) override;
    int32_t getReturnState() override { return returnOverride != 51 ? returnOverride : returnStateId; }
    void onScrollEnd() override;
    virtual bool reservedCreditsQuery() { return false; }
    const char* className() const override { return "gaCreditsMenu"; }

    void rebuildContent();
    void createBackground();
    void releaseBackground();
    void releaseBackPrompt();
    // Empties both lists (the load/save state asks for it after the credits left).
    void freeLines();
    // The fade to black that ends the roll, by back or at the end.
    void startLeaving();

    elSSP<elVisual2d> extraVisual;
    uint8_t leaving = 0;
    elSSP<elVisual2d> background;
    elVec2 backgroundPosition;
    elVec2 backgroundScale{1.0f, 1.0f};
    elSSP<elVisual2d> decorations[2];
    elVec2 decorationPosition[2] = {};
    elVec2 decorationScale[2] = {elVec2(1.0f, 1.0f), elVec2(1.0f, 1.0f)};
    float firstRowY = 375.0f;
    float blankRowHeight = 0.0f;
    float lineSpacing = 12.0f;
    float wrapMargin = -20.0f;
    elVec2 headerScale{1.0f, 1.0f};
    elSSP<elUIItem> backSprite;
    elSSP<elUIItem> backText;
    elVec2 backSpritePosition;
    elVec2 backTextPosition;
    int32_t returnOverride = 51;

private:
    // The positions that follow the screen size.
    void placeBySize(elVec2 size);
    elVec2 m_size;
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};
