#include "game/menus/loading/loadsaveprompt.h"

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/menus/common/menutext.h"
#include "game/ui/keyprompts.h"
#include "game/ui/popupgrid.h"

namespace {

constexpr float kPanelWidth = 620.0f, kPanelHeight = 300.0f;
constexpr int32_t kTitleFont = 4, kTextFont = 6;
// The menu action of player 0's confirm key.
constexpr uint32_t kConfirmAction = 1;
const elColour kSelectedColour(0.96f, 0.54f, 0.2f, 1.0f);
// The hint's line in the panel, and its confirm button picture: the sheet the
// other prompts take it from, its size and the distance from the picture's
// centre to the end of the word.
constexpr float kHintY = 130.0f;
constexpr const char* kPromptButtonSheet = "fe/common/buttons/xbox_buttons";
constexpr float kHintIconSize = 32.0f;
constexpr float kHintGap = 35.0f;

elSSP<elUIItemText> text(const char* key, float x, float y, int32_t font, float wrap, int32_t hAlign = 1) {
    elSSP<elUIItemText> t = elUIItemText::createFromKey(key, x, y, font, hAlign, 1, wrap, -1.0f);
    if (t) t->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    return t;
}

// The hint under the answers; with the keyboard it names the confirm key.
elSSP<elUIItemText> keyHint(float y, float wrap) {
    elSSP<elUIItemText> t = elUIItemText::create(formatKeyPrompt(localisedText("selectButtonText"), kConfirmAction), 0,
                                                 y, kTextFont, 1, 1, wrap, -1.0f);
    if (t) t->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    return t;
}

float promptTextWidth(const char* text) {
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> font = ui ? ui->getFont(kTextFont) : elSSP<elUIFont>();
    return font && text ? font->measureText(text) : 0.0f;
}

// An answer: the arrows move the focus between the answers (every player's
// input counts) and update() turns confirm into the focused one.
elSSP<elUIItemText> button(const char* key, float x, int32_t id) {
    elSSP<elUIItemText> b = elUIItemText::createFromKey(key, x, 95.0f, kTextFont, 1, 1, 0.0f, -1.0f);
    if (!b) return b;
    b->id = id;
    b->buttonMask = 0;
    b->playerMask = 0xFFFFFFFFu;
    b->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    b->flags2 |= elUIItem::kKeepFocusOnLeave;
    b->navigationMode = 0;
    // The answer the confirm button takes stands out in the highlight colour.
    b->setFocusColour(kSelectedColour);
    if (elUIManager* ui = elUIManager::instance()) {
        b->confirmSound = ui->confirmSound;
        b->focusSound = ui->cycleSound;
    }
    return b;
}

}  // namespace

gaLoadSavePrompt::gaLoadSavePrompt(const char* messageKey, const char* firstText, const char* secondText,
                                   const char* detail) {
    elUIManager* ui = elUIManager::instance();
    screen = new elUIScreen(ui ? ui->getUIView() : nullptr, kScreenLayer);
    const elVec2 centre = getUIScreenSize(false) * 0.5f;
    panel = new gaUIPopUpGrid(centre.x, centre.y, kPanelWidth, kPanelHeight);
    panel->applyDefaultInset();
    // The panel hands the focus on to its buttons.
    panel->focusPassThrough = true;
    screen->addItem(panel);
    for (elSSP<elUIItemText> t : {text("GameDataTitle", 0, -110, kTitleFont, kPanelWidth - 40),
                                  text(messageKey, 0, detail ? -50.0f : -30.0f, kTextFont, kPanelWidth - 60)})
        if (t) panel->addChild(t);
    // The detail (a path may be long) in the title's smaller font.
    if (detail && *detail)
        if (elSSP<elUIItemText> t = elUIItemText::create(detail, 0, 25, kTitleFont, 1, 1, kPanelWidth - 60, -1.0f)) {
            t->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
            panel->addChild(t);
        }
    addHint();
    const float firstX = secondText ? -140.0f : 0.0f;
    elSSP<elUIItemText> first = button(firstText, firstX, kButtonFirst);
    if (first) panel->addChild(first);
    if (secondText)
        if (elSSP<elUIItemText> second = button(secondText, 140.0f, kButtonSecond)) panel->addChild(second);
    panel->setScaleRecursive(elVec2(0, 0));
    panel->animState = gaUIPopUpGrid::kOpening;
    screen->selectItemById(kButtonFirst);
}

gaLoadSavePrompt::~gaLoadSavePrompt() {
    if (screen) {
        screen->removeAllItems();
        screen->detachView();
    }
    panel.reset();
    screen.reset();
}

void gaLoadSavePrompt::addHint() {
    if (isKeyboardPromptMode()) {
        if (elSSP<elUIItemText> t = keyHint(kHintY, kPanelWidth - 40)) panel->addChild(t);
        return;
    }
    // With a pad the hint is the word and the confirm button's picture right of
    // it, the pair centred under the answers as the other select prompts draw it.
    const float w = promptTextWidth(localisedText("selectButtonText"));
    const float iconX = (w + kHintGap - kHintIconSize / 2.0f) / 2.0f;
    // Right-aligned: the word ends the gap's width left of the picture's centre.
    if (elSSP<elUIItemText> label = text("selectButtonText", iconX - kHintGap, kHintY, kTextFont, kPanelWidth - 40, 2))
        panel->addChild(label);
    static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    hintIconDef.setFromCorners(kPromptButtonSheet, "confirm_button", kHintIconSize, kHintIconSize, kWhole, kWhole, kWhole,
                               kWhole);
    if (elUIManager* ui = elUIManager::instance()) {
        hintIcon = ui->createSpriteFromEntry(elVec2(iconX, kHintY), &hintIconDef, 4, -1);
        if (hintIcon) panel->addChild(hintIcon);
    }
}

int32_t gaLoadSavePrompt::update(float dt) {
    if (!screen) return -1;
    const int32_t id = screen->update(dt);
    if (id == kButtonFirst || id == kButtonSecond) return id;
    elInputManager* input = elInputManager::instance();
    if (!input) return -1;
    const bool twoAnswers = panel && panel->findById(kButtonSecond);
    for (int32_t p = 0; p < 4; ++p) {
        elInputDevice* device = input->getDevice(p);
        if (!device) continue;
        if (device->wasPressed(elButtonA)) return focusedAnswer();
        if (device->wasPressed(elButtonB)) return twoAnswers ? kButtonSecond : kButtonFirst;
    }
    return -1;
}

int32_t gaLoadSavePrompt::focusedAnswer() const {
    if (panel)
        if (elSSP<elUIItem> second = panel->findById(kButtonSecond))
            if (second->selectState == kSelectFocused || second->selectState == kSelectPressed)
                return kButtonSecond;
    return kButtonFirst;
}
