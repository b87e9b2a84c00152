// gaMenuScrolling: a menu that rolls a column of text items slowly up through a
// window of the screen. The first player speeds it up or rolls it back; lines fade at
// the window's edges, and the subclass hears when the last line has left the window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiscreen.h"
#include "game/menus/base/menu.h"

// One line of the column; the subclass gives the values their meaning.
struct gaScrollLine {
    std::string text;
    int32_t value = 0;
    float first = 0.0f;
    float second = 0.0f;
};

class gaMenuScrolling : public gaMenu {
public:
    // Kept as is: the roll is counted per update call, not per second, so it runs
    // faster at higher frame rates. The fast step is twelve times the constant roll.
    static constexpr float kRollStep = 0.53333336f;
    static constexpr float kFastStep = 6.4000006f;
    static constexpr float kWindowTop = 15.0f;
    static constexpr float kWindowBase = 384.0f;
    static constexpr float kEdgeFade = 15.0f;
    static constexpr int32_t kLineDrawOrder = 100;
    static constexpr unsigned kUpMask = 0x40;
    static constexpr unsigned kDownMask = 0x80;

    explicit gaMenuScrolling(int32_t stateId);
    ~gaMenuScrolling() override;

    void activate(int32_t) override {}
    void deactivate(int32_t) override {}
    void enter(int32_t previousId) override;
    void exit(int32_t nextId) override;
    void updateActive() override;
    void createItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;
    void destroyItems(elSSP<elUIScreen> screen, elSSP<elUIScreen> background) override;

    virtual void buildContent(std::vector<elSSP<elUIItem>>& items, std::vector<gaScrollLine>& lineList) {}
    virtual bool reservedScrollQuery() { return false; }
    virtual int32_t getReturnState() { return returnStateId; }
    virtual void reservedScrollHookA() {}
    virtual void reservedScrollHookB() {}
    virtual void onScrollEnd() {}

    void rebuildScrollScreen();
    float windowBottom() const { return lowerEdgeOffset + kWindowBase; }

    elSSP<elUIItem> exitItem;
    elVec2 scrollCentre;
    elVec2 scrollExtent;
    elSSP<elUIScreen> scrollScreen;
    std::vector<gaScrollLine> lines;
    std::vector<elSSP<elUIItem>> lineItems;
    float scroll = 0.0f;
    uint8_t rebuildPending = 0;
    float upperEdgeMargin = -15.0f;
    float lowerEdgeOffset = 0.0f;
    float endMargin = 30.0f;

private:
    void show(elUIItem* item);
    void hide(elUIItem* item);
    void fadeAtEdges(elUIItem* item, float y);
};
