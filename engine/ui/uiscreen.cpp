/*
 * Runs one UI page per frame. update lets the root item run its own update, pointer, click and
 * button handling. It then walks the tree once to refresh the focused item and each player's
 * hovered item, and moves focus for pressed or held directions. Last, it turns the frame's
 * activation into a repeating result. Direction repeat and activation repeat share repeatCounter
 * and repeatPlayer, so navigation has to run before repeatActivation. Group moves hand an
 * operation object to the root together with kGroupMoveBit.
 */
#include "engine/ui/uiscreen.h"

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/link/link.h"
#include "engine/visual/viewports/viewport.h"

namespace {

// Directions are tried in this order, both for fresh presses and for the one that becomes the
// repeating direction.
constexpr uint32_t kDirections[4] = {0x40, 0x80, 0x100, 0x200};
// The union of the four bits in kDirections, used to ask whether any direction was pressed at all.
constexpr uint32_t kAnyDirection = 0x3C0;

// The first item in tree order that findFocused gives, and the first hovered
// by each of the four players (the items findHovered gives player by player),
// in one walk that ends once all five are known.
struct focusAndHover {
    elUIItem* focused = nullptr;
    elUIItem* hovered[4] = {nullptr, nullptr, nullptr, nullptr};
    // One bit per player still lacking a hovered item; found players are cleared, so 0 means all
    // four are known.
    uint32_t missing = 0xFu;
    // A tree with no focused item is always walked to the end.
    bool done() const { return focused && !missing; }
};

void collectFocusAndHover(elUIItem* item, focusAndHover& out) {
    // Pre-order walk, so the first match wins; a pressed item counts as focused only if it is
    // selectable.
    if (!out.focused && (item->selectState == kSelectFocused ||
                         (item->selectState == kSelectPressed && (item->flags & elUIItem::kSelectable))))
        out.focused = item;
    // Only still-missing players take this item: hoverMask 0b0110 with missing 0b1011 gives hit
    // 0b0010, so player 2 keeps the item found earlier.
    if (const uint32_t hit = item->hoverMask & out.missing) {
        for (int32_t p = 0; p < 4; ++p)
            if (hit & (1u << p)) out.hovered[p] = item;
        out.missing &= ~hit;
    }
    for (size_t i = 0; !out.done() && i < item->children.size(); ++i) collectFocusAndHover(item->children[i].get(), out);
}

}  // namespace

bool elUIScreen::GroupMoveOperation::apply(elUIItem& item) {
    item.moveTo(item.position + offset, duration, 0.0f);
    return true;
}

// The item jumps first, is laid out there with no velocity, then slides home: position (100,50)
// with offset (-300,0) starts at (-200,50) and returns to (100,50).
bool elUIScreen::GroupMoveOnOperation::apply(elUIItem& item) {
    const elVec2 p = item.position;
    item.position = p + offset;
    item.moveVelocity = elVec2(0.0f, 0.0f);
    item.layout();
    item.moveTo(p, duration, 0.0f);
    return true;
}

elUIScreen::elUIScreen(elViewport* v, int16_t layer, elLink* screenLink)
    : root(new elUIItem(-1, kUIItemRoot, 0.0f, 0.0f, 0.0f, 0.0f)), link(screenLink) {
    root->layer = layer;
    if (link) {
        link->addParam(&colour, elLinkParamType::Colour, "Colour", 0x200001);
        link->addParam(&renderIn3D, elLinkParamType::Bool, "Render_In_3D", 0x200001);
    }
    attachToView(v);
}

elUIScreen::~elUIScreen() {
    // The view is detached while the root is still alive, so the root leaves the viewport before
    // it is released.
    detachView();
    anchor3D.reset();
    for (elSSP<elUIItem>& h : hoveredItems) h.reset();
    selectedItem.reset();
    view.reset();
    root.reset();
    parentGroup.reset();
}

void elUIScreen::resetRepeat() {
    repeatDirection = 0;
    repeatCounter = 1;
    lastActivatedId = -1;
}

void elUIScreen::attachToView(elViewport* v) {
    // Detaching first means the root ends up in only the last view it was given.
    detachView();
    view = v;
    root->attach(v);
    resetRepeat();
}

void elUIScreen::detachView() {
    if (view) {
        root->detach();
        view.reset();
    }
    resetRepeat();
}

void elUIScreen::setParentVisual(elVisual2d::group* g) {
    // Stored as well as applied, so addItem puts later items into the same group.
    parentGroup = g;
    root->setGroup(g);
}

void elUIScreen::addItem(const elSSP<elUIItem>& item) {
    if (!item) return;
    root->addChild(item);
    // A selectable kKeepFocusOnLeave item takes the focus only when nothing on the page is focused
    // yet.
    if ((item->flags & elUIItem::kSelectable) && (item->flags2 & elUIItem::kKeepFocusOnLeave) && !root->findFocused())
        root->focusItem(item.get());
    if (parentGroup) item->setGroup(parentGroup.get());
}

void elUIScreen::removeItem(const elSSP<elUIItem>& item) {
    if (!item) return;
    // Cached references are dropped so the screen keeps nothing of a removed item until the next
    // update.
    root->removeChild(item);
    if (selectedItem == item) selectedItem.reset();
    for (elSSP<elUIItem>& h : hoveredItems)
        if (h == item) h.reset();
}

void elUIScreen::removeAllItems() {
    root->removeAllChildren();
    selectedItem.reset();
    for (elSSP<elUIItem>& h : hoveredItems) h.reset();
}

elSSP<elUIItem> elUIScreen::findItem(int32_t id) { return root->findById(id); }

void elUIScreen::selectItemById(int32_t id) {
    root->focusById(id);
    selectedItem = root->findFocused();
}

void elUIScreen::selectItem(elUIItem* item) {
    root->focusItem(item);
    selectedItem = root->findFocused();
}

void elUIScreen::groupMove(const elVec2& offset, float duration) {
    GroupMoveOperation op(offset, duration);
    root->applyGroupOperation(kGroupMoveBit, op);
}

void elUIScreen::groupMoveOn(const elVec2& offset, float duration) {
    GroupMoveOnOperation op(offset, duration);
    root->applyGroupOperation(kGroupMoveBit, op);
}

void elUIScreen::setScrollOffset(const elVec2& offset) {
    // Scrolling moves the root the opposite way: offset (0,120) puts it at (0,-120), with velocity
    // cleared so no running move fights the jump.
    root->position = elVec2(-offset.x, -offset.y);
    root->moveVelocity = elVec2(0.0f, 0.0f);
    root->layout();
}

void elUIScreen::onLinkParamChanged(const elLinkParam& param) {
    if (param.value == &colour) {
        root->setColourRecursive(colour);
    } else if (param.value == &renderIn3D) {
        // Without an anchor group, or with 3D switched off, the items leave any parent group.
        setParentVisual(renderIn3D && anchor3D ? anchor3D.get() : nullptr);
    }
}

void elUIScreen::setLinkTransform(const elMatrix43& m) {
    if (anchor3D) anchor3D->transform = m;
}

// Called only from update when selectedItem is set; the dereferences below rely on that.
void elUIScreen::navigateFocused() {
    elInputManager* input = elInputManager::instance();
    if (!input) return;
    // repeatPlayer is range-checked because it starts at -1 and the activation repeat also writes
    // it.
    if (repeatDirection != 0 && repeatPlayer >= 0 && repeatPlayer < 4 && (playerMask & (1u << repeatPlayer))) {
        elInputDevice* dev = input->getDevice(repeatPlayer);
        const bool held = dev && (dev->isDown(repeatDirection) || (dev->getDirections() & repeatDirection));
        if (held) {
            // A key let go and pressed again between two frames reads as held
            // throughout: its new press moves at once and starts the delay again.
            if (dev->wasPressed(repeatDirection)) {
                selectedItem->navigate(repeatDirection, repeatPlayer);
                repeatCounter = kRepeatDelay;
            } else if (--repeatCounter == 0) {
                selectedItem->navigate(repeatDirection, repeatPlayer);
                repeatCounter = kDirectionRepeat;
            }
        } else {
            repeatDirection = 0;
            repeatPlayer = 0;
            repeatCounter = 1;
        }
        // Both branches return, so no fresh press is read while a repeat is running or in the
        // frame it ends.
        return;
    }
    // The item that was focused when the step began navigates for every
    // direction pressed in it.
    elSSP<elUIItem> from = selectedItem;
    // The first player with any pressed direction ends the scan. Each of that player's pressed
    // directions navigates, and the last one becomes the repeating direction.
    for (int32_t p = 0; p < 4; ++p) {
        if (!(playerMask & (1u << p))) continue;
        elInputDevice* dev = input->getDevice(p);
        if (!dev) continue;
        bool any = false;
        for (uint32_t d : kDirections) {
            if (!dev->wasPressed(d) && !dev->wasDirectionPressed(d)) continue;
            any = true;
            repeatDirection = d;
            repeatPlayer = p;
            repeatCounter = kRepeatDelay;
            from->navigate(d, p);
        }
        if (any) break;
    }
}

// A new id is returned at once and arms the repeat. The same id from the same player returns only
// when the counter runs out. No activation clears lastActivatedId, so the next press counts as
// new.
int32_t elUIScreen::repeatActivation() {
    if (activatedId == -1) {
        lastActivatedId = -1;
        return -1;
    }
    if (activatedId == lastActivatedId && activatingPlayer == repeatPlayer) {
        // Between repeats activatedId is also cleared, so it too reads as no activation.
        if (--repeatCounter != 0) {
            activatedId = -1;
            return -1;
        }
        elSSP<elUIItem> item = findItem(activatedId);
        if (!item) {
            // The held item is gone: the repeat ends here.
            lastActivatedId = -1;
            repeatCounter = 1;
            activatedId = -1;
            return -1;
        }
        // With kRepeatEveryFrame the id returns on every update and no sound plays. Otherwise the
        // next repeat comes 10 updates later, or 4 with kFastRepeat.
        if (item->flags & elUIItem::kRepeatEveryFrame) {
            repeatCounter = 1;
        } else {
            item->playConfirmSound();
            repeatCounter = (item->flags & elUIItem::kFastRepeat) ? kFastActivationRepeat : kActivationRepeat;
        }
        return activatedId;
    }
    elSSP<elUIItem> item = findItem(activatedId);
    // A non-repeating item gets -1; decrements only push it further below zero, so its id is
    // returned once per press.
    if (!item)
        repeatCounter = kRepeatDelay;
    else if (item->flags2 & elUIItem::kAutoRepeat)
        repeatCounter = (item->flags & elUIItem::kRepeatEveryFrame) ? 1 : kRepeatDelay;
    else
        repeatCounter = -1;
    lastActivatedId = activatedId;
    repeatPlayer = activatingPlayer;
    return activatedId;
}

// Input runs first and fills activatedId, then the tree walk refreshes selectedItem and
// hoveredItems. Navigation uses those, and repeatActivation runs last.
int32_t elUIScreen::update(float dt) {
    root->update(dt);
    int32_t pointerPlayer = activatingPlayer;
    root->updatePointer(pointerPlayer);
    activatingPlayer = pointerPlayer;
    activatedId = root->handleClick();
    // A click has priority; buttons are asked only when no click activated anything.
    if (activatedId == -1) activatedId = root->handleButtons(activatingPlayer);
    root->postInput(activatedId);

    focusAndHover found;
    collectFocusAndHover(root.get(), found);
    selectedItem = found.focused;
    for (int32_t p = 0; p < 4; ++p) hoveredItems[p] = found.hovered[p];

    if (selectedItem) {
        navigateFocused();
    } else {
        // With no focus there is no direction repeat. The shared counter and player are reset only
        // when the activation changed, so a running activation repeat continues.
        repeatDirection = 0;
        if (activatedId != lastActivatedId || activatingPlayer != repeatPlayer) {
            repeatCounter = 1;
            repeatPlayer = 0;
        }
        if (elInputManager* input = elInputManager::instance()) {
            for (int32_t p = 0; p < 4; ++p) {
                if (!(playerMask & (1u << p))) continue;
                elInputDevice* dev = input->getDevice(p);
                // Any direction press from an allowed player gives an unfocused page a starting
                // item: the lowest selectable id.
                if (!dev || !(dev->wasPressed(kAnyDirection) || dev->wasDirectionPressed(kAnyDirection))) continue;
                int32_t lowest = root->children.empty() ? 0 : root->findLowestSelectableId();
                if (lowest == -1) lowest = 99999;  // nothing selectable: focus nothing
                selectItemById(lowest);
            }
        }
    }
    return repeatActivation();
}
