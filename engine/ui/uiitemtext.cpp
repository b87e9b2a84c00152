/*
 * Builds and keeps a UI text item whose glyphs live in a separate group visual: the font lays the
 * string out into that group, and each visual setter, attach, detach and layout forwards its
 * change to the group after the base item's own handling. The text comes from the caller, from the
 * string manager by key, or from a scene link that registers the text member as a parameter and
 * calls back when a peer writes it. A colour reaches the glyphs only while it matches the item's
 * select state, so the disabled colour and the normal colour never overwrite each other.
 */
#include "engine/ui/uiitemtext.h"

#include <cmath>
#include <utility>

#include "engine/link/link.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"

namespace {

// The flags of the link's "Text" parameter.
constexpr uint32_t kTextParamFlags = 0x200001;

// Without a string manager the key resolves to a single space, not to an empty string.
const char* keyText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// A null font is returned when no UI manager exists; the item is then built with no glyphs and a
// zero size.
elSSP<elUIFont> managerFont(int32_t index) {
    elUIManager* ui = elUIManager::instance();
    return ui ? ui->getFont(index) : elSSP<elUIFont>();
}

}  // namespace

elSSP<elUIItemText> elUIItemText::create(const char* text, float x, float y, int32_t fontIndex, int32_t hAlign,
                                         int32_t vAlign, float wrapWidth, float lineHeight) {
    // The factories never flip glyphs, make the item selectable or attach a link.
    return elSSP<elUIItemText>(new elUIItemText(text, x, y, managerFont(fontIndex), hAlign, vAlign, wrapWidth, false,
                                                lineHeight, false, nullptr));
}

elSSP<elUIItemText> elUIItemText::createFromKey(const char* key, float x, float y, int32_t fontIndex, int32_t hAlign,
                                                int32_t vAlign, float wrapWidth, float lineHeight) {
    // The key is kept after the lookup, so the item can later be re-resolved by key; a null key is
    // stored as "".
    elSSP<elUIItemText> item = create(keyText(key), x, y, fontIndex, hAlign, vAlign, wrapWidth, lineHeight);
    item->key = key ? key : "";
    return item;
}

elUIItemText::elUIItemText(const char* initial, float x, float y, const elSSP<elUIFont>& itemFont, int32_t h,
                           int32_t v, float wrap, bool flip, float lh, bool selectable, elLink* itemLink)
    : elUIItem(-1, kUIItemText, x, y, 0.0f, 0.0f),
      font(itemFont),
      hAlign(h),
      vAlign(v),
      wrapWidth(wrap),
      flipGlyphs(flip ? 1 : 0),
      lineHeight(lh),
      link(itemLink) {
    // A text item takes no player input and cannot hold focus; only the selectable flag is left to
    // the caller.
    playerMask = 0;
    flags &= uint8_t(~kFocusable);
    flags = uint8_t(selectable ? flags | kSelectable : flags & ~kSelectable);
    glyphGroup = new elVisual2d();
    // The first layout is placed at the given (x, y); later rebuilds in setText use topLeft
    // instead.
    if (font) size = font->buildText(initial, glyphGroup.get(), elVec2(x, y), hAlign, vAlign, wrapWidth, lineHeight);
    if (flipGlyphs) swapGlyphVariant();
    text = initial ? initial : "";
    // A negative red marks "no focus colour", which hasFocusColour tests, so the focus look keeps
    // the normal glyph colour.
    focusColour.r = -1.0f;
    // The member string itself is registered, so a peer's write lands in text before
    // onLinkParamChanged runs.
    if (link) link->addParam(&text, elLinkParamType::String, "Text", kTextParamFlags);
}

elUIItemText::~elUIItemText() {
    // The font is released before the glyph group.
    font.reset();
    glyphGroup.reset();
}

int32_t elUIItemText::getAnchor() const {
    // Alignments index a 3 x 3 grid: hAlign 2 with vAlign 1 gives anchor 5; any value outside 0..2
    // falls back to anchor 0.
    if (hAlign < 0 || hAlign > 2 || vAlign < 0 || vAlign > 2) return 0;
    return hAlign + 3 * vAlign;
}

void elUIItemText::setNativeResolution(bool on) {
    elUIItem::setNativeResolution(on);
    if (glyphGroup) glyphGroup->pixelSpace = on ? 1 : 0;
}

void elUIItemText::setVisible(bool on) {
    elUIItem::setVisible(on);
    if (!glyphGroup) return;
    glyphGroup->shown = on ? 1 : 0;
    glyphGroup->setVisible(on);
}

void elUIItemText::setGroupColour(const elColour& c) {
    if (glyphGroup) glyphGroup->setColour(c.r, c.g, c.b, c.a);
}

void elUIItemText::setColour(const elColour& c) {
    elUIItem::setColour(c);
    // While disabled the glyphs keep the disabled colour; the new colour is only stored by the
    // base item.
    if (selectState != kSelectDisabled) setGroupColour(c);
}

void elUIItemText::setAlpha(float a) {
    elUIItem::setAlpha(a);
    if (selectState != kSelectDisabled && glyphGroup) glyphGroup->setAlpha(a);
}

void elUIItemText::setDisabledColour(const elColour& c) {
    // The colour is always stored, but shown only if the item is already disabled.
    disabledColour = c;
    if (selectState == kSelectDisabled) setGroupColour(c);
}

void elUIItemText::setScale(const elVec2& s) {
    elUIItem::setScale(s);
    if (glyphGroup) glyphGroup->setScale(s.x, s.y);
}

void elUIItemText::setScaleCentre(const elVec2& centre) {
    elUIItem::setScaleCentre(centre);
    if (!glyphGroup) return;
    glyphGroup->scaleAboutPivot = 1;
    glyphGroup->scalePivot = position + centre;
}

void elUIItemText::setRotationDegrees(float degrees) {
    rotation = degrees * kDegToRad;
    setRotation(rotation);
}

void elUIItemText::setRotation(float radians) {
    elUIItem::setRotation(radians);
    if (glyphGroup) glyphGroup->rotation = radians;
}

void elUIItemText::setRotationCentre(const elVec2& centre) {
    elUIItem::setRotationCentre(centre);
    if (!glyphGroup) return;
    glyphGroup->rotateAboutPivot = 1;
    glyphGroup->rotationPivot = position + centre;
}

void elUIItemText::setGroup(elVisual2d::group* g) {
    if (glyphGroup) glyphGroup->setGroup(g);
}

void elUIItemText::attach(elViewport* view) {
    elUIItem::attach(view);
    if (!glyphGroup) return;
    // The render order is set before the group joins the view.
    glyphGroup->renderOrder = effectiveLayer();
    if (view) view->addVisual(glyphGroup.get());
}

void elUIItemText::detach() {
    // The glyphs leave the view before the base detach runs, while viewport still names the
    // attached view.
    if (glyphGroup && viewport) viewport->removeVisual(glyphGroup.get());
    elUIItem::detach();
}

void elUIItemText::layout() {
    elUIItem::layout();
    if (glyphGroup) glyphGroup->setPosition(topLeft.x, topLeft.y);
}

void elUIItemText::applyNormalLook() {
    elUIItem::applyNormalLook();
    setGroupColour(colour);
}

void elUIItemText::applyFocusLook(bool force) {
    elUIItem::applyFocusLook(force);
    if (hasFocusColour()) setGroupColour(focusColour);
}

void elUIItemText::applyDisabledLook() {
    elUIItem::applyDisabledLook();
    setGroupColour(disabledColour);
}

bool elUIItemText::isTextShown() const { return glyphGroup && glyphGroup->shown != 0; }

float elUIItemText::getRotation() const { return glyphGroup ? glyphGroup->rotation : 0.0f; }

// Converts radians to degrees by multiplying by 180 / pi.
float elUIItemText::getRotationDeg() const { return getRotation() * 57.29578f; }

void elUIItemText::onLinkParamChanged(const elLinkParam& param) {
    // Only the registered text member is handled; any other parameter is ignored.
    if (param.value != &text) return;
    // The peer writes the text whole: a text past the cap is cut there.
    if (text.size() > kMaxLinkTextBytes) text.resize(kMaxLinkTextBytes);
    // The copy gives setText a string apart from the member it reassigns.
    const std::string copy = text;
    setText(copy.c_str());
}

void elUIItemText::setLinkTransform(const elMatrix43& m) {
    // The link's Y axis is negated to give the UI position, and any movement velocity is cleared.
    position = elVec2(m.row[3].x, -m.row[3].y);
    moveVelocity = elVec2(0.0f, 0.0f);
    elUIItem::layout();
}

void elUIItemText::getLinkTransform(elMatrix43& m) const { m.row[3] = elVec3(position.x, position.y, 0.0f); }

void elUIItemText::setText(const char* newText) {
    // The text is copied first, so the argument may point into this item's own text.
    std::string kept = newText ? newText : "";
    if (font && glyphGroup)
        size = font->buildText(kept.c_str(), glyphGroup.get(), topLeft, hAlign, vAlign, wrapWidth, lineHeight);
    text = std::move(kept);
}

void elUIItemText::setTextKey(const char* newKey) {
    // Copied first so the key may alias this item's own key member.
    std::string kept = newKey ? newKey : "";
    setText(keyText(kept.c_str()));
    key = std::move(kept);
}

void elUIItemText::setAlphaGradient(float alpha1, float alpha2) {
    if (!glyphGroup) return;
    // The group's own colour carries alpha1 and colourB carries alpha2, both using the item's
    // current RGB.
    glyphGroup->setColour(colour.r, colour.g, colour.b, alpha1);
    glyphGroup->colourB = elVec4(colour.r, colour.g, colour.b, alpha2);
    glyphGroup->colourMode = 2;
}

void elUIItemText::swapGlyphVariant() {
    if (!glyphGroup) return;
    // Swapping the second and fourth UV entries of every glyph child flips it; the change mask
    // tells the group its children were edited.
    for (elVisual2d::child* c = glyphGroup->children.get(); c; c = c->next.get()) std::swap(c->uv[1], c->uv[3]);
    glyphGroup->changeMask |= elVisual2d::kChangedChild;
}
