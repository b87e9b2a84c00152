/*
 * Holds the behaviour of the UI item tree: setters store a value and push it onto each existing
 * sprite visual, some also down the children; attach and detach build visuals from sprite
 * definitions and register them with a viewport; select-state changes swap each sprite's rectangle
 * for that state's look; and layout derives topLeft from the parent's anchor point. Visuals exist
 * only between attach and detach, so setters called earlier only store values, and attach later
 * copies colour, gradient, scale, rotation and visibility onto the new visuals.
 */
#include "engine/ui/uiitem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audiomanager.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/viewports/viewport.h"

elUIItem::elUIItem(int32_t itemId, int32_t itemKind, float x, float y, float width, float height)
    : id(itemId), kind(itemKind), position(x, y), topLeft(x, y), size(width, height) {}

elUIItem::~elUIItem() {
    // Children outlive their parent when someone else holds them: they must
    // not keep pointing at it.
    for (elSSP<elUIItem>& child : children)
        if (child && child->parent == this) child->parent = nullptr;
    children.clear();
    visuals.clear();
    viewport.reset();
    group.reset();
}

elVec2 elUIItem::anchorFactors(int32_t code) {
    if (code < 0 || code > 8) return elVec2(0.0f, 0.0f);
    return elVec2(float(code % 3) * 0.5f, float(code / 3) * 0.5f);
}

elVec2 elUIItem::getAnchorOffset() const {
    const elVec2 f = anchorFactors(anchor);
    return elVec2(f.x * size.x, f.y * size.y);
}

// Used as the render order in attach: an item of the default layer 1 under two ancestors of layer
// 1 gets order 3, so deeper items draw at higher orders.
int32_t elUIItem::effectiveLayer() const {
    int32_t sum = layer;
    for (const elUIItem* p = parent; p; p = p->parent) sum += p->layer;
    return sum;
}

// --- visual settings ---

void elUIItem::setNativeResolution(bool on) {
    // The early return also stops the recursion: a child that already has the requested setting is
    // left alone, and so are its own children.
    if (((flags2 & kNativeResolution) != 0) == on) return;
    flags2 = uint8_t(on ? flags2 | kNativeResolution : flags2 & ~kNativeResolution);
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->pixelSpace = on ? 1 : 0;
    for (elSSP<elUIItem>& child : children) child->setNativeResolution(on);
}

void elUIItem::setVisible(bool on) {
    // As with native resolution, a child whose visibility already matches ends the walk for its
    // subtree.
    if (isVisible() == on) return;
    flags = uint8_t(on ? flags | kVisible : flags & ~kVisible);
    for (VisualEntry& e : visuals)
        if (e.visual) {
            e.visual->shown = on ? 1 : 0;
            e.visual->setVisible(on);
        }
    for (elSSP<elUIItem>& child : children) child->setVisible(on);
}

void elUIItem::setColour(const elColour& c) {
    colour = c;
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->setColour(c.r, c.g, c.b, c.a);
}

void elUIItem::setAlpha(float a) {
    colour.a = a;
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->setAlpha(a);
}

// Children are positioned through this item's scale and rotation (see d in layout), so the subtree
// is laid out again after the change.
void elUIItem::setScale(const elVec2& s) {
    scale = s;
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->setScale(s.x, s.y);
    layout();
    for (elSSP<elUIItem>& child : children) child->layout();
}

void elUIItem::setScaleCentre(const elVec2& centre) {
    scaleCentreSet = true;
    scaleCentre = centre;
    for (VisualEntry& e : visuals)
        if (e.visual) {
            e.visual->scaleAboutPivot = 1;
            e.visual->scalePivot = centre;
        }
}

void elUIItem::clearScaleCentre() {
    scaleCentreSet = false;
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->scaleAboutPivot = 0;
}

void elUIItem::setRotationDegrees(float degrees) { setRotation(degrees * kDegToRad); }

void elUIItem::setRotation(float radians) {
    rotation = radians;
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->rotation = radians;
    layout();
    for (elSSP<elUIItem>& child : children) child->layout();
}

// Rotates texture coordinates about the UV centre (0.5, 0.5) through each visual's UV transform.
// It writes the same rotation field that layout reads for the children, but it does not touch the
// visuals' own rotation.
void elUIItem::setTextureRotationDegrees(float degrees) {
    rotation = degrees * kDegToRad;
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->setUvTransform(elVec2(0.5f, 0.5f), elVec2(0.5f, 0.5f), c, s);
    layout();
    for (elSSP<elUIItem>& child : children) child->layout();
}

void elUIItem::setRotationCentre(const elVec2& centre) {
    rotationCentreSet = true;
    rotationCentre = centre;
    for (VisualEntry& e : visuals)
        if (e.visual) {
            e.visual->rotateAboutPivot = 1;
            e.visual->rotationPivot = centre;
        }
}

void elUIItem::clearRotationCentre() {
    rotationCentreSet = false;
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->rotateAboutPivot = 0;
}

void elUIItem::setDisabled(bool on) { setSelectState(on ? kSelectDisabled : kSelectNormal); }

void elUIItem::setGroup(elVisual2d::group* g) {
    for (VisualEntry& e : visuals)
        if (e.visual) e.visual->setGroup(g);
    for (elSSP<elUIItem>& child : children) child->setGroup(g);
    group = g;
}

// --- attaching ---

void elUIItem::applySpriteDef(elVisual2d& v, const elUISpriteDef& def) {
    // Animated definitions get a frame region, grid and animation. Static ones take the normal
    // state's rectangle; a rectangle whose left and right u are equal hides the visual.
    v.setTextureSet(def.textureSet);
    v.setTexture(def.texture);
    v.frame = def.frameIndex;
    if (def.animated) {
        if (def.hasSourceRect())
            v.setFrameRegion(elVec2(def.sourceRect[0], def.sourceRect[1]), elVec2(def.sourceRect[2], def.sourceRect[3]));
        v.setFrameGrid(def.animation.rows, def.animation.columns);
        v.setFrameAnim(def.animation.firstFrame, def.animation.endFrame, def.animation.frameTime);
    } else {
        const float* r = def.states[kSelectNormal];
        v.setUvMin(r[0], r[1]);
        v.setUvMax(r[2], r[3]);
        v.cellSize = elVec2(std::fabs(r[2] - r[0]), std::fabs(r[3] - r[1]));
        v.changeMask |= elVisual2d::kChangedCellSize;
        v.shown = r[0] != r[2] ? 1 : 0;
        v.setVisible(v.shown != 0);
    }
    if (def.visualFlag) v.seventhFlag = 1;
}

// The visual's position is topLeft plus the anchor's share of the size plus the entry's offset.
// With topLeft (100, 50), size (40, 20) and anchor 4 it is (120, 60) plus the offset.
void elUIItem::placeVisual(VisualEntry& e) {
    const elVec2 f = anchorFactors(anchor);
    const elVec2 p = topLeft + elVec2(f.x * size.x, f.y * size.y) + e.offset;
    e.visual->anchor = anchor;
    e.visual->setPosition(p.x, p.y);
}

// Each visual is created on the first attach after construction or detach, so every value is
// pushed again here. Only visuals with a valid texture set are added to the view. The current look
// is applied last because fresh visuals show the normal state's rectangle.
void elUIItem::attach(elViewport* view) {
    const int32_t order = effectiveLayer();
    for (VisualEntry& e : visuals) {
        if (!e.visual) {
            e.visual = new elVisual2d();
            e.visual->setPosition(e.offset.x, e.offset.y);
            if (e.spriteDef) applySpriteDef(*e.visual, *e.spriteDef);
        }
        elVisual2d& v = *e.visual;
        v.renderOrder = order;
        placeVisual(e);
        v.setColour(colour.r, colour.g, colour.b, colour.a);
        v.colourB = elVec4(gradientColour.r, gradientColour.g, gradientColour.b, gradientColour.a);
        v.colourMode = colourMode;
        v.setScale(scale.x, scale.y);
        v.rotation = rotation;
        v.pixelSpace = (flags2 & kNativeResolution) ? 1 : 0;
        v.shown = isVisible() ? 1 : 0;
        v.setVisible(isVisible());
        if (group) v.setGroup(group.get());
        if (view && v.textureSet.isValid()) view->addVisual(&v);
    }
    for (elSSP<elUIItem>& child : children) child->attach(view);
    viewport = view;
    switch (selectState) {
    case kSelectFocused: applyFocusLook(false); break;
    case kSelectPressed: applyPressedLook(); break;
    case kSelectDisabled: applyDisabledLook(); break;
    default: break;
    }
}

// Visuals are removed from the view and dropped, so anything set only on them is lost. A disabled
// state survives, so the next attach applies the disabled look again; any other state returns to
// normal, and press and hover data are cleared.
void elUIItem::detach() {
    for (VisualEntry& e : visuals)
        if (e.visual) {
            if (viewport) viewport->removeVisual(e.visual.get());
            e.visual.reset();
        }
    for (elSSP<elUIItem>& child : children) child->detach();
    if (selectState != kSelectDisabled) selectState = kSelectNormal;
    pressSource = 0;
    pressPlayer = -1;
    hoverMask = 0;
    viewport.reset();
}

// --- select states and looks ---

void elUIItem::setSelectState(int32_t state, int32_t exceptChildId) {
    // Focus is refused on a disabled item, and a non-selectable item gets normal instead; if it is
    // already normal, nothing happens. The state is passed to every child except exceptChildId.
    // Focusing, or pressing a selectable item, sets every focused sibling back to normal.
    if (state == kSelectFocused) {
        if (selectState == kSelectDisabled) return;
        if (!(flags & kSelectable)) state = kSelectNormal;
    }
    if (state == selectState) return;
    selectState = state;
    switch (state) {
    case kSelectNormal: applyNormalLook(); break;
    case kSelectFocused: applyFocusLook(false); break;
    case kSelectPressed: applyPressedLook(); break;
    case kSelectDisabled: applyDisabledLook(); break;
    default: break;
    }
    for (elSSP<elUIItem>& child : children)
        if (exceptChildId == -1 || child->id != exceptChildId) child->setSelectState(state, -1);
    if (parent && (state == kSelectFocused || (state == kSelectPressed && (flags & kSelectable)))) {
        for (elSSP<elUIItem>& sibling : parent->children)
            if (sibling.get() != this && sibling->selectState == kSelectFocused)
                sibling->setSelectState(kSelectNormal, -1);
    }
}

// Entries without a visual or definition, and animated ones, are skipped. A sprite shows only when
// the item is visible and the state's rectangle is not empty in u.
void elUIItem::applyLook(int32_t state, const elColour& c) {
    for (VisualEntry& e : visuals) {
        if (!e.visual || !e.spriteDef || e.spriteDef->animated) continue;
        elVisual2d& v = *e.visual;
        const float* r = e.spriteDef->states[state];
        v.setUvMin(r[0], r[1]);
        v.setUvMax(r[2], r[3]);
        v.cellSize = elVec2(std::fabs(r[2] - r[0]), std::fabs(r[3] - r[1]));
        v.changeMask |= elVisual2d::kChangedCellSize;
        const bool shown = isVisible() && r[0] != r[2];
        v.shown = shown ? 1 : 0;
        v.setVisible(shown);
        v.setColour(c.r, c.g, c.b, c.a);
        v.colourB = elVec4(gradientColour.r, gradientColour.g, gradientColour.b, gradientColour.a);
        v.colourMode = colourMode;
    }
}

void elUIItem::applyNormalLook() {
    applyLook(kSelectNormal, colour);
    for (elSSP<elUIItem>& child : children) child->applyNormalLook();
}

// Without force, an item that is not both focusable and selectable skips the look, and so do all
// of its children.
void elUIItem::applyFocusLook(bool force) {
    if (!force && !((flags & kFocusable) && (flags & kSelectable))) return;
    applyLook(kSelectFocused, colour);
    for (elSSP<elUIItem>& child : children) child->applyFocusLook(force);
}

void elUIItem::applyPressedLook() {
    applyLook(kSelectPressed, colour);
    for (elSSP<elUIItem>& child : children) child->applyPressedLook();
}

void elUIItem::applyDisabledLook() {
    applyLook(kSelectDisabled, disabledColour);
    for (elSSP<elUIItem>& child : children) child->applyDisabledLook();
}

// --- sounds ---

void elUIItem::playSound(const elAudioName& name) {
    if (!name.isValid()) return;
    elAudioManager* audio = elAudioManager::instance();
    if (!audio) return;
    elSSP<elAudio> sound;
    audio->playSound(sound, name, 0, 1.0f, 0.0f, nullptr, 1, nullptr);
    sound.reset();
}

void elUIItem::playConfirmSound() { playSound(confirmSound); }

// An invalid name clears the stored sound.
void elUIItem::setConfirmSound(const elAudioName& name) {
    if (name.isValid())
        confirmSound = name;
    else
        confirmSound.reset();
}

void elUIItem::setCycleSound(const elAudioName& name) {
    if (name.isValid())
        focusSound = name;
    else
        focusSound.reset();
}

void elUIItem::setHoverSound(const elAudioName& name) {
    if (name.isValid())
        hoverSound = name;
    else
        hoverSound.reset();
}

// --- the tree ---

void elUIItem::postInput(int32_t& activatedId) {
    for (elSSP<elUIItem>& child : children) child->postInput(activatedId);
}

// Null and self are refused. The child is linked, laid out against this item's anchor, given
// kHiddenFlag when this item has it, and attached to the same view when this item is attached.
void elUIItem::addChild(const elSSP<elUIItem>& child) {
    if (!child || child.get() == this) return;
    children.push_back(child);
    child->parent = this;
    child->layout();
    if (flags & kHiddenFlag) child->flags |= kHiddenFlag;
    if (viewport) child->attach(viewport.get());
}

void elUIItem::removeChild(const elSSP<elUIItem>& child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    // The local copy keeps the child alive after the erase, while it is unlinked, laid out on its
    // own and detached.
    elSSP<elUIItem> kept = *it;
    children.erase(it);
    if (flags & kHiddenFlag) kept->flags &= uint8_t(~kHiddenFlag);
    kept->parent = nullptr;
    kept->layout();
    if (viewport) kept->detach();
}

bool elUIItem::hasChild(const elSSP<elUIItem>& child) const {
    return std::find(children.begin(), children.end(), child) != children.end();
}

void elUIItem::removeAllChildren() {
    for (elSSP<elUIItem>& child : children) {
        if (viewport) child->detach();
        child->parent = nullptr;
    }
    children.clear();
}

// Depth-first search, and the first match wins. Only a visible item matches, but an invisible
// match's children are still searched.
elSSP<elUIItem> elUIItem::findById(int32_t wanted) {
    if (id == wanted && isVisible()) return elSSP<elUIItem>(this);
    for (elSSP<elUIItem>& child : children)
        if (elSSP<elUIItem> found = child->findById(wanted)) return found;
    return elSSP<elUIItem>();
}

// The operation runs on items whose groupMask shares a bit with mask, a parent before its
// children. A false from the operation stops the whole walk and is returned.
bool elUIItem::applyGroupOperation(uint32_t mask, GroupOperation& op) {
    if ((mask & groupMask) && !op.apply(*this)) return false;
    for (size_t i = 0; i < children.size(); ++i)
        if (!children[i]->applyGroupOperation(mask, op)) return false;
    return true;
}

void elUIItem::setAnchor(int32_t code) {
    if (code == anchor) return;
    // The view is copied first because detach resets viewport. The visuals are rebuilt by attach
    // after the anchor changes.
    elSSP<elViewport> view = viewport;
    if (view) detach();
    anchor = code;
    layout();
    if (view) attach(view.get());
}

void elUIItem::setPlayerMaskRecursive(uint32_t mask) {
    playerMask = mask;
    for (elSSP<elUIItem>& child : children) child->setPlayerMaskRecursive(mask);
}

void elUIItem::setColourRecursive(const elColour& c) {
    setColour(c);
    for (elSSP<elUIItem>& child : children) child->setColourRecursive(c);
}

void elUIItem::setAlphaRecursive(float a) {
    setAlpha(a);
    for (elSSP<elUIItem>& child : children) child->setAlphaRecursive(a);
}

void elUIItem::setSprite(const elUISpriteDef* def) {
    if (visuals.empty()) visuals.emplace_back();
    VisualEntry& e = visuals.front();
    e.spriteDef = def;
    if (e.visual && def) applySpriteDef(*e.visual, *def);
}

void elUIItem::addSprite(const elUISpriteDef* def, const elVec2& offset) {
    VisualEntry e;
    e.spriteDef = def;
    e.offset = offset;
    visuals.push_back(e);
}

// --- layout ---

void elUIItem::layout() {
    const elUIItem* P = parent;
    const elUIItem* S = (flags2 & kTransformFromGrandparent) && P ? P->parent : P;
    elVec2 d(0.0f, 0.0f);
    if (S) {
        const float h = S->scale.x * position.x, l = S->scale.y * position.y, r = S->rotation;
        const float c = std::cos(r), s = std::sin(r);
        d = elVec2(h * c - l * s - position.x, l * c + h * s - position.y);
    }
    elVec2 base = position;
    if (P) {
        const elVec2 f = anchorFactors(P->anchor);
        base += P->topLeft + elVec2(f.x * P->size.x, f.y * P->size.y);
    }
    const elVec2 own = anchorFactors(anchor);
    topLeft = base - elVec2(own.x * size.x, own.y * size.y) + d;
    for (VisualEntry& e : visuals)
        if (e.visual) placeVisual(e);
    for (elSSP<elUIItem>& child : children) child->layout();
}

// --- focus queries ---

int32_t elUIItem::findLowestSelectableId() const {
    int32_t lowest = -1;
    if ((flags & kSelectable) && id != -1) lowest = id;
    for (const elSSP<elUIItem>& child : children) {
        const int32_t c = child->findLowestSelectableId();
        if (c != -1 && (lowest == -1 || c < lowest)) lowest = c;
    }
    return lowest;
}

// This item is checked before its children. A pressed item counts as focused only when selectable,
// matching setSelectState's sibling rule.
elUIItem* elUIItem::findFocused() {
    if (selectState == kSelectFocused || (selectState == kSelectPressed && (flags & kSelectable))) return this;
    for (elSSP<elUIItem>& child : children)
        if (elUIItem* found = child->findFocused()) return found;
    return nullptr;
}

// Players outside 0 to 31 never match, since the mask has 32 bits.
elUIItem* elUIItem::findHovered(int32_t player) {
    if (player >= 0 && player < 32 && (hoverMask & (1u << player))) return this;
    for (elSSP<elUIItem>& child : children)
        if (elUIItem* found = child->findHovered(player)) return found;
    return nullptr;
}

bool elUIItem::isSelectableBy(int32_t player) const {
    return isVisible() && (flags & kFocusable) && (flags & kSelectable) && player >= 0 && player < 32 &&
           (playerMask & (1u << player));
}
