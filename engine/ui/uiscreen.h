// elUIScreen: one page of UI. An invisible root item holds the page's items
// in a view; every frame the owner calls update, which runs the items' input,
// moves the focus with key repeat and returns the id activated this frame
// (held activations repeat by the item's flags), or -1. The screen also
// slides every item of its group in or out at once.
#pragma once

#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/visual/visual2d.h"

class elLink;
struct elLinkParam;
class elViewport;

class elUIScreen : public elSSPBase {
public:
    // Items with this group bit take part in group moves.
    static constexpr uint32_t kGroupMoveBit = 0x10000000u;
    // Update calls before a held direction or activation first repeats, and
    // between later repeats.
    static constexpr int32_t kRepeatDelay = 20;
    static constexpr int32_t kDirectionRepeat = 10;
    static constexpr int32_t kActivationRepeat = 10;
    static constexpr int32_t kFastActivationRepeat = 4;

    class GroupMoveOperation : public elUIItem::GroupOperation {
    public:
        GroupMoveOperation(const elVec2& o, float d) : offset(o), duration(d) {}
        bool apply(elUIItem& item) override;
        elVec2 offset;
        float duration;
    };
    // The item jumps by the offset and slides back to where it was.
    class GroupMoveOnOperation : public elUIItem::GroupOperation {
    public:
        GroupMoveOnOperation(const elVec2& o, float d) : offset(o), duration(d) {}
        bool apply(elUIItem& item) override;
        elVec2 offset;
        float duration;
    };

    elUIScreen(elViewport* view, int16_t layer, elLink* link = nullptr);
    ~elUIScreen() override;
    elUIScreen(const elUIScreen&) = delete;
    elUIScreen& operator=(const elUIScreen&) = delete;

    virtual void onLinkParamChanged(const elLinkParam& param);
    virtual const char* getLinkName() const { return ""; }
    virtual void setLinkTransform(const elMatrix43& m);
    virtual void linkHook0() {}
    virtual void linkHook1() {}
    virtual void linkHook2() {}
    virtual const char* getLinkTypeLabel() const { return "Fix"; }

    void attachToView(elViewport* view);
    void detachView();
    void setParentVisual(elVisual2d::group* g);
    void addItem(const elSSP<elUIItem>& item);
    void removeItem(const elSSP<elUIItem>& item);
    void removeAllItems();
    elSSP<elUIItem> findItem(int32_t id);
    void selectItemById(int32_t id);
    void selectItem(elUIItem* item);
    elSSP<elUIItem> getSelectedItem() const { return selectedItem; }
    int32_t getSelectedItemId() const { return selectedItem ? selectedItem->id : -1; }
    void groupMove(const elVec2& offset, float duration);
    void groupMoveOn(const elVec2& offset, float duration);
    void setScrollOffset(const elVec2& offset);
    int32_t update(float dt);

    elSSP<elVisual2d::group> parentGroup;
    elSSP<elUIItem> root;
    elSSP<elViewport> view;
    elSSP<elUIItem> selectedItem;
    elSSP<elUIItem> hoveredItems[4];
    uint32_t playerMask = 0xFFFFFFFFu;
    // Kept as is: the direction repeat and the activation repeat share the
    // counter and the player (a released direction leaves the player at 0).
    uint32_t repeatDirection = 0;
    int32_t repeatCounter = 1;
    int32_t lastActivatedId = -1;
    int32_t repeatPlayer = -1;
    int32_t activatedId = -1;
    int32_t activatingPlayer = -1;
    elColour colour{1, 1, 1, 1};
    elLink* link = nullptr;
    elSSP<elVisual2d::group> anchor3D;
    bool renderIn3D = true;

private:
    void resetRepeat();
    void navigateFocused();
    int32_t repeatActivation();
};
