/*
 * Builds a modal prompt for save-data messages: a screen on the UI manager's view holding a
 * centred pop-up panel with a title, the message, a selection hint and one or two answer buttons.
 * The panel starts at zero scale in its opening animation, with the first button selected. Each
 * update advances the screen and reports only a button's id, otherwise -1, so the caller polls
 * update until an answer arrives and then destroys the prompt, which empties and detaches the
 * screen.
 */
#include "game/save/loadsaveprompt.h"

#include "engine/input/inputdevice.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/ui/popupgrid.h"

namespace {

constexpr float kPanelWidth = 620.0f, kPanelHeight = 300.0f;
constexpr int32_t kTitleFont = 4, kTextFont = 6;
const elColour kSelectedColour(0.96f, 0.54f, 0.2f, 1.0f);

// Plain text: the focus and selection flags are cleared, so screen navigation passes over it and
// only the buttons can hold the focus.
elSSP<elUIItemText> text(const char* key, float x, float y, int32_t font, float wrap) {
    elSSP<elUIItemText> t = elUIItemText::createFromKey(key, x, y, font, 1, 1, wrap, -1.0f);
    if (t) t->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    return t;
}

// Buttons sit at a fixed y of 95 inside the panel; id is what update reports and mask is the pad
// button that also triggers it. A failed creation returns the null pointer, which callers check
// before adding it.
elSSP<elUIItemText> button(const char* key, float x, int32_t id, uint32_t mask) {
    elSSP<elUIItemText> b = elUIItemText::createFromKey(key, x, 95.0f, kTextFont, 1, 1, 0.0f, -1.0f);
    if (!b) return b;
    b->id = id;
    b->buttonMask = mask;
    b->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    b->flags2 |= elUIItem::kKeepFocusOnLeave;
    b->navigationMode = 0;
    // The answer the confirm button takes stands out in the highlight colour.
    b->setFocusColour(kSelectedColour);
    // The sounds are copied only when a UI manager exists; without one the button keeps its own.
    if (elUIManager* ui = elUIManager::instance()) {
        b->confirmSound = ui->confirmSound;
        b->focusSound = ui->cycleSound;
    }
    return b;
}

}  // namespace

gaLoadSavePrompt::gaLoadSavePrompt(const char* messageKey, const char* firstText, const char* secondText) {
    elUIManager* ui = elUIManager::instance();
    // Without a UI manager the screen is built with no view.
    screen = new elUIScreen(ui ? ui->getUIView() : nullptr, kScreenLayer);
    const elVec2 centre = getUIScreenSize(false) * 0.5f;
    panel = new gaUIPopUpGrid(centre.x, centre.y, kPanelWidth, kPanelHeight);
    panel->applyDefaultInset();
    // The panel hands the focus on to its buttons.
    panel->focusPassThrough = true;
    screen->addItem(panel);
    for (elSSP<elUIItemText> t : {text("GameDataTitle", 0, -110, kTitleFont, kPanelWidth - 40),
                                  text(messageKey, 0, -30, kTextFont, kPanelWidth - 60),
                                  text("selectButtonText", 0, 130, kTextFont, kPanelWidth - 40)})
        if (t) panel->addChild(t);
    // A single button is centred; two sit symmetrically at -140 and 140.
    const float firstX = secondText ? -140.0f : 0.0f;
    elSSP<elUIItemText> first = button(firstText, firstX, kButtonFirst, elButtonA);
    if (first) panel->addChild(first);
    if (secondText)
        if (elSSP<elUIItemText> second = button(secondText, 140.0f, kButtonSecond, elButtonB)) panel->addChild(second);
    // Zero scale together with kOpening makes the panel grow in from nothing.
    panel->setScaleRecursive(elVec2(0, 0));
    panel->animState = gaUIPopUpGrid::kOpening;
    // The first button starts selected, so confirming at once picks it.
    screen->selectItemById(kButtonFirst);
}

gaLoadSavePrompt::~gaLoadSavePrompt() {
    if (screen) {
        // The screen is emptied and detached before the panel and screen references are released.
        screen->removeAllItems();
        screen->detachView();
    }
    panel.reset();
    screen.reset();
}

int32_t gaLoadSavePrompt::update(float dt) {
    // A missing screen gives -1, and any other id the screen returns is mapped to -1, so only the
    // two button ids ever come out.
    const int32_t id = screen ? screen->update(dt) : -1;
    return id == kButtonFirst || id == kButtonSecond ? id : -1;
}
