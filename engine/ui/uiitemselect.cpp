/*
 * A selector control: a label and a value text between two arrow sprites over a frame sprite,
 * cycling through options that are either plain text or string-manager tokens. The constructor
 * builds the children and lays them out in a horizontal or a vertical form. Each frame, update
 * resets activatedThisFrame, then updatePointer and handleButtons record the first id activated,
 * and postInput turns an arrow activation into one option step per hold through arrowLatch. The
 * arrow timers put the arrow's normal look back after kArrowPressSeconds. Clicks on an arrow step
 * the option directly in handleClick.
 */
#include "engine/ui/uiitemselect.h"

#include <algorithm>
#include <stdexcept>

#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputdevicetouch.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uispritedef.h"

namespace {

// A row out of range falls back to entry 0; null without a manager or a sprite table.
const elUISpriteDef* spriteRow(int32_t row) {
    elUIManager* ui = elUIManager::instance();
    if (!ui || !ui->spriteEntries) return nullptr;
    return &ui->spriteEntries[row >= 0 && row < ui->spriteEntryCount ? row : 0];
}

// 0 without an entry, so a missing table makes the layout depend on the font alone.
float rowHeight(int32_t row) {
    const elUISpriteDef* d = spriteRow(row);
    return d ? d->height : 0.0f;
}

float rowWidth(int32_t row) {
    const elUISpriteDef* d = spriteRow(row);
    return d ? d->width : 0.0f;
}

elAudioName cycleSound() {
    elUIManager* ui = elUIManager::instance();
    return ui ? ui->cycleSound : elAudioName();
}

// Without a manager, a plain zero-size item at p with the requested anchor stands in for the
// sprite.
elSSP<elUIItem> makeSprite(const elVec2& p, int32_t row, int32_t anchor, int32_t id) {
    elUIManager* ui = elUIManager::instance();
    if (ui) return ui->createSpriteFromEntry(p, spriteRow(row), anchor, id);
    elSSP<elUIItem> item(new elUIItem(id, kUIItemPlain, p.x, p.y, 0.0f, 0.0f));
    item->setAnchor(anchor);
    return item;
}

}  // namespace

elUIItemSelect::elUIItemSelect(int32_t itemId, float x, float y, float width, int32_t optionCount, bool horizontal,
                               float labelWidth, int32_t frameRow, int32_t leftRow, int32_t rightRow, bool compact,
                               int32_t fontIndex)
    : elUIItem(itemId, kUIItemSelect, 0.0f, 0.0f, 0.0f, 0.0f) {
    // A negative option count reserves nothing.
    options.reserve(size_t(std::max(optionCount, 0)));
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> font = ui ? ui->getFont(fontIndex) : elSSP<elUIFont>();
    const float h = font ? font->lineHeight : 0.0f;
    elVec2 labelPos, valuePos, leftPos, rightPos;
    float labelWrap, valueWrap;
    if (horizontal) {
        // Row 0 picks the default sprite rows; the vertical form leaves frameRow as given.
        if (leftRow == 0) leftRow = kDefaultLeftArrow;
        if (rightRow == 0) rightRow = kDefaultRightArrow;
        if (frameRow == 0) frameRow = kDefaultFrame;
        // The height is the larger of the arrow sprite's height and one text line here, or two
        // lines in the vertical form.
        const float H = std::max(rowHeight(leftRow), h);
        anchor = 3;
        size = elVec2(width, H);
        position = elVec2(x - width * 0.5f, y);
        layout();
        // Example: width 400 with labelWidth 0 gives a label width of 200, the value centred at
        // 200 + 100 = 300 and wrapped at 200 less the left arrow's width, and the arrows at x 200
        // and 400.
        if (labelWidth == 0.0f) labelWidth = width * 0.5f;
        labelPos = elVec2(15.0f, 0.0f);
        valuePos = elVec2(labelWidth + (width - labelWidth) * 0.5f, 0.0f);
        labelWrap = labelWidth;
        valueWrap = (width - labelWidth) - rowWidth(leftRow);
        leftPos = elVec2(labelWidth, 0.0f);
        rightPos = elVec2(width, 0.0f);
        valueOffsetY = 0.0f;
    } else {
        if (leftRow == 0) leftRow = kDefaultUpArrow;
        if (rightRow == 0) rightRow = kDefaultDownArrow;
        const float H = std::max(rowHeight(leftRow), 2.0f * h);
        anchor = 4;
        position = elVec2(x, y);
        layout();
        size = elVec2(width, H);
        // Compact puts the label on the top edge and the value in the middle; otherwise, with H
        // 50, the label sits at y -10 and the value at y 10, and valueOffsetY is 10.
        if (compact) {
            labelPos = elVec2(0.0f, -H * 0.5f);
            valuePos = elVec2(0.0f, 0.0f);
            valueOffsetY = 0.0f;
        } else {
            labelPos = elVec2(0.0f, -0.2f * H);
            valuePos = elVec2(0.0f, 0.2f * H);
            valueOffsetY = 0.2f * H;
        }
        labelWrap = width;
        // The value wraps inside the space between both arrows.
        valueWrap = width - rowWidth(leftRow) - rowWidth(rightRow);
        leftPos = elVec2(-width * 0.5f, 0.0f);
        rightPos = elVec2(width * 0.5f, 0.0f);
    }
    disabledColour = elColour(0.3f, 0.3f, 0.3f, 1.0f);
    flags |= kFocusable | kSelectable;
    focusSound = cycleSound();

    const int32_t hA = horizontal ? 0 : 1;
    labelText = new elUIItemText("", labelPos.x, labelPos.y, font, hA, 1, labelWrap, false, -1.0f, false, nullptr);
    valueText = new elUIItemText("", valuePos.x, valuePos.y, font, 1, 1, valueWrap, false, -1.0f, false, nullptr);
    addChild(labelText);
    addChild(valueText);

    // The frame sits 70 units left of the label and on layer -5, below the other parts; without
    // kFocusable it cannot be focused through focusItem.
    frameSprite = makeSprite(elVec2(labelPos.x - 70.0f, labelPos.y), frameRow, 3, -1);
    frameSprite->flags &= uint8_t(~kFocusable);
    frameSprite->confirmSound = cycleSound();
    frameSprite->focusSound = cycleSound();
    frameSprite->layer = -5;
    addChild(frameSprite);

    rightArrow = makeSprite(rightPos, rightRow, 5, rightArrowId);
    leftArrow = makeSprite(leftPos, leftRow, 3, leftArrowId);
    for (auto* arrow : {&rightArrow, &leftArrow}) {
        elUIItem& a = **arrow;
        // Arrows stay selectable but not focusable, so focusItem and focusById stop at them while
        // pointer presses and clicks still reach them.
        a.flags = uint8_t((a.flags | kSelectable) & ~kFocusable);
        // 0x200 and 0x100 are the right and left direction bits, so through combineButtons a held
        // direction presses the matching arrow once the selector is focused.
        a.buttonMask = arrow == &rightArrow ? 0x200u : 0x100u;
        a.confirmSound = cycleSound();
        a.focusSound = cycleSound();
        a.layer = 5;
        addChild(*arrow);
    }
}

elUIItemSelect::~elUIItemSelect() {
    // Releases the options and every member reference to the children, in this order, before the
    // base destructor runs.
    options.clear();
    rightArrow.reset();
    leftArrow.reset();
    frameSprite.reset();
    valueText.reset();
    labelText.reset();
}

void elUIItemSelect::setVisible(bool on) {
    // The arrows follow the visibility, subject to arrowMode.
    elUIItem::setVisible(on);
    setArrowsVisible(on);
}

void elUIItemSelect::setColour(const elColour& c) {
    // Only the label is tinted, and not at all while disabled; the item's own colour is left
    // unchanged.
    if (selectState != kSelectDisabled && labelText) labelText->setColour(c);
}

void elUIItemSelect::setValueColour(const elColour& c) {
    if (selectState != kSelectDisabled && valueText) valueText->setColour(c);
}

void elUIItemSelect::setDisabledColour(const elColour& c) {
    disabledColour = c;
    // The colour is always stored but applied now only while disabled.
    if (selectState == kSelectDisabled) {
        if (labelText) labelText->setColour(c);
        if (valueText) valueText->setColour(c);
    }
}

void elUIItemSelect::setDisabled(bool on) {
    // Nothing happens when the state already matches.
    if ((selectState == kSelectDisabled) == on) return;
    setSelectState(on ? kSelectDisabled : kSelectNormal);
    if (!on) selectState = kSelectNormal;
    // A playerMask of 0 keeps a disabled selector out of clicks and pointer input; enabling opens
    // it to all players again.
    playerMask = on ? 0u : 0xFFFFFFFFu;
    flags = uint8_t(on ? flags & ~(kFocusable | kSelectable) : flags | kFocusable | kSelectable);
    // On enabling, both texts go back to the item's colour.
    const elColour c = on ? disabledColour : colour;
    if (labelText) labelText->setColour(c);
    if (valueText) valueText->setColour(c);
}

void elUIItemSelect::hideArrows() {
    if (leftArrow) leftArrow->setVisible(false);
    if (rightArrow) rightArrow->setVisible(false);
    // The frame is hidden too, which setArrowsVisible never touches.
    if (frameSprite) frameSprite->setVisible(false);
}

void elUIItemSelect::setArrowsVisible(bool on) {
    // arrowMode 0 always shows the arrows, 1 always hides them, and any other mode follows on.
    if (arrowMode == 0) on = true;
    if (arrowMode == 1) on = false;
    if (leftArrow) leftArrow->setVisible(on);
    if (rightArrow) rightArrow->setVisible(on);
}

void elUIItemSelect::applyFocusLook(bool force) {
    // Unless forced, only a focusable and selectable selector takes the look; children are forced
    // so that the arrows and texts follow.
    if (!force && !((flags & kFocusable) && (flags & kSelectable))) return;
    applyLook(kSelectFocused, colour);
    for (elSSP<elUIItem>& child : children) child->applyFocusLook(true);
}

// --- options ---

void elUIItemSelect::showOptionCount1() {
    // Only the first option added is shown at once; later additions leave the display alone.
    if (options.size() == 1) updateOptionText();
}

void elUIItemSelect::addOption(const char* text) {
    Option o;
    o.text = text ? text : "";
    options.push_back(o);
    showOptionCount1();
}

void elUIItemSelect::addOptionKey(const char* key) {
    Option o;
    o.localised = true;
    elStringManager* strings = elStringManager::instance();
    // Without a string manager, a null or empty key becomes kTokenEmptyKey and any other key
    // kTokenNotFound.
    o.key = strings ? strings->findToken(key) : (key && key[0] ? kTokenNotFound : kTokenEmptyKey);
    options.push_back(o);
    showOptionCount1();
}

void elUIItemSelect::clearOptions() {
    options.clear();
    // The value text is not refreshed here; it keeps its text until updateOptionText runs.
    index = 0;
}

std::string elUIItemSelect::getOptionText(int32_t i) const {
    // at throws std::out_of_range for a bad index, a negative one included.
    const Option& o = options.at(size_t(i));
    if (!o.localised) return o.text;
    if (o.key == kTokenEmptyKey) return "";
    elStringManager* strings = elStringManager::instance();
    // An empty key shows nothing, and a missing token or string manager shows a single space.
    if (o.key == kTokenNotFound || !strings) return " ";
    return strings->getTextByIndex(o.key);
}

void elUIItemSelect::updateOptionText() {
    if (!valueText) return;
    // Owners and saved options may set any index: it is held to the list.
    if (options.empty()) {
        valueText->setText("");
        return;
    }
    // Example: with 5 options, an index of 7 becomes 4.
    index = std::clamp(index, 0, int32_t(options.size()) - 1);
    valueText->setText(getOptionText(index).c_str());
}

void elUIItemSelect::previousOption() {
    if (options.empty() || selectState == kSelectDisabled) return;
    // Wraps: stepping back from the first option gives the last.
    index = index <= 0 ? int32_t(options.size()) - 1 : index - 1;
    updateOptionText();
    if (leftArrow) leftArrow->playConfirmSound();
}

void elUIItemSelect::nextOption() {
    if (options.empty() || selectState == kSelectDisabled) return;
    // Wraps: stepping on from the last option gives the first.
    index = index >= int32_t(options.size()) - 1 ? 0 : index + 1;
    updateOptionText();
    if (rightArrow) rightArrow->playConfirmSound();
}

void elUIItemSelect::moveValueText(bool emptyLabel) {
    if (!valueText) return;
    // With an empty label the value moves halfway to the centre; example: an offset of 10 becomes
    // 5, while the forms with an offset of 0 do not move.
    valueText->position.y = emptyLabel ? valueOffsetY * 0.5f : valueOffsetY;
    // Any running move is stopped so that update does not pull the text back.
    valueText->moveVelocity = elVec2(0.0f, 0.0f);
    valueText->layout();
}

void elUIItemSelect::setLabelText(const char* text) {
    if (labelText) labelText->setText(text ? text : "");
    moveValueText(!text || !text[0]);
}

void elUIItemSelect::setLabelKey(const char* key) {
    elStringManager* strings = elStringManager::instance();
    const int32_t token = strings ? strings->findToken(key) : kTokenEmptyKey;
    // An empty key gives "", and without a string manager the text is a single space.
    const char* text = token == kTokenEmptyKey ? "" : strings ? strings->getTextByIndex(token) : " ";
    setLabelText(text);
}

// --- per frame and input ---

void elUIItemSelect::update(float dt) {
    // Cleared before the base update so that the next input pass records its first activation
    // afresh.
    activatedThisFrame = -1;
    elUIItem::update(dt);
    // Each running arrow timer counts down, and on expiry its arrow gets its normal look back.
    for (auto [timer, arrow] : {std::pair{&leftArrowTimer, &leftArrow}, std::pair{&rightArrowTimer, &rightArrow}}) {
        if (*timer <= 0.0f) continue;
        *timer -= dt;
        if (*timer <= 0.0f) {
            if (*arrow) (*arrow)->applyNormalLook();
            *timer = 0.0f;
        }
    }
}

int32_t elUIItemSelect::updatePointer(int32_t& player) {
    const int32_t r = elUIItem::updatePointer(player);
    // Only the first activation of the frame is kept.
    if (r != -1 && activatedThisFrame == -1) activatedThisFrame = r;
    return r;
}

int32_t elUIItemSelect::handleButtons(int32_t& player) {
    // Buttons reach the selector and its arrows only while the selector itself is focused.
    if (selectState != kSelectFocused) return -1;
    const int32_t r = elUIItem::handleButtons(player);
    if (r != -1 && activatedThisFrame == -1) activatedThisFrame = r;
    return r;
}

void elUIItemSelect::postInput(int32_t& activatedId) {
    elUIItem::postInput(activatedId);
    const bool disabled = selectState == kSelectDisabled;
    bool acted = false, refocused = false;
    // An arrow activation steps the option only once per hold through arrowLatch, but each frame
    // renews the pressed look and timer, and reports the selector's own id.
    if (activatedThisFrame == leftArrowId && leftArrowId != -1 && !disabled) {
        if (!arrowLatch) previousOption();
        if (leftArrow) leftArrow->applyPressedLook();
        leftArrowTimer = kArrowPressSeconds;
        arrowLatch = true;
        activatedId = id;
        acted = true;
    } else if (activatedThisFrame == rightArrowId && rightArrowId != -1 && !disabled) {
        if (!arrowLatch) nextOption();
        if (rightArrow) rightArrow->applyPressedLook();
        rightArrowTimer = kArrowPressSeconds;
        arrowLatch = true;
        activatedId = id;
        acted = true;
    } else if (isVisible()) {
        // The first frame without an arrow activation releases the latch and puts the focus back
        // on the selector.
        if (arrowLatch) {
            focusItem(this);
            arrowLatch = false;
            refocused = true;
        }
    }
    bool focusedOnScreen = false;
    if (!acted && !refocused) {
        elUIItem* top = this;
        while (top->parent) top = top->parent;
        // The root's findFocused tells whether this selector holds the focus of the whole tree.
        focusedOnScreen = top->findFocused() == this;
    }
    // The arrows are only ever shown here, never hidden.
    if ((acted || refocused || focusedOnScreen || activatedThisFrame == id) && isVisible()) setArrowsVisible(true);
}

int32_t elUIItemSelect::handleClick() {
    if (!isVisible() || colour.a == 0.0f || playerMask == 0) return -1;
    for (size_t i = 0; i < children.size(); ++i) {
        const int32_t r = children[i]->handleClick();
        if (r == -1) continue;
        // A click on an arrow steps the option and starts its timer; any child click focuses the
        // selector unless it is disabled.
        if (selectState != kSelectDisabled) {
            if (r == leftArrowId) {
                previousOption();
                leftArrowTimer = kArrowPressSeconds;
            } else if (r == rightArrowId) {
                nextOption();
                rightArrowTimer = kArrowPressSeconds;
            }
            setSelectState(kSelectFocused);
        }
        return r;
    }
    if (id < 0 || selectState == kSelectDisabled) return -1;
    elInputManager* input = elInputManager::instance();
    elInputDevice* dev = input ? input->getDevice(0) : nullptr;
    if (!dev) return -1;
    const elVec2 pos = dev->getPointerPosition();
    elInputDevicePC* pc = dev->getPCInput();
    elInputDevicePointer* pointer = dev->getPointerDevice();
    elInputDeviceTouch* touch = dev->getTouchDevice();
    // Here down comes only from the middle mouse button.
    const bool down = pc && (pc->isDown(elInputMouseMiddle) || pc->wasPressed(elInputMouseMiddle));
    if (down && isPointInside(pos)) {
        pressPlayer = 0;
        // A pointer release or a touch start over the item clears the idle flag and the press,
        // focuses a normal item and reports nothing.
        if ((pointer && pointer->wasReleased()) || (touch && touch->touchBegan(0))) {
            flags2 &= uint8_t(~kActivatedFromIdle);
            pressSource = 0;
            if (selectState == kSelectNormal && (flags & kSelectable)) setSelectState(kSelectFocused);
            return -1;
        }
        // Otherwise the id is reported only for a click press with kAutoRepeat set.
        return (pressSource == 3 && (flags2 & kAutoRepeat)) ? id : -1;
    }
    // Off the item, nothing happens unless a press is recorded, which is then cleared.
    if (pressSource == 0) return -1;
    pressSource = 0;
    const bool noPress = pos.x < 0.0f || (pointer && !pointer->wasPressed()) || (touch && !touch->touchHeld(0));
    // The id is reported once, when no pointer press or touch is seen and the press did not begin
    // from idle.
    const int32_t result = noPress && !(flags2 & kActivatedFromIdle) ? id : -1;
    if (selectState == kSelectPressed) setSelectState(kSelectFocused);
    return result;
}
