#include "game/menus/frontend/optionsmenu.h"

#include <cstdio>

#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/base/statemanager.h"
#include "game/menus/base/menu.h"
#include "game/menus/frontend/controllermap.h"

gaOptionsMenu::gaOptionsMenu() : gaState(kStateOptions, gaState::kAllLoaders) {}

gaOptionsMenu::~gaOptionsMenu() = default;

int32_t gaOptionsMenu::returnStateFor(int32_t previousId) const {
    if (previousId != kStateControlOptions) return previousId;
    // The control options lead back here, and back here returns to where the
    // control options were opened from: going back to them would pass the
    // player between the two screens for ever. When they were opened from
    // here, back keeps the state this screen was first opened from.
    gaStateManager* states = gaStateManager::instance();
    const auto* controls = dynamic_cast<const gaMenu*>(states ? states->getState(kStateControlOptions) : nullptr);
    const int32_t opener = controls ? controls->returnStateId : int32_t(kStateNone);
    if (opener != kStateNone && opener != kStateOptions && opener != kStateControlOptions) return opener;
    return previousState != kStateNone ? previousState : previousId;
}

void gaOptionsMenu::enter(int32_t previousId) {
    previousState = returnStateFor(previousId);
    fixedUi.begin();
    const elVec2 ui = getUIScreenSize();
    const float W = ui.x, H = ui.y;
    // Entered after the load/save state faded view 0 to black: fade it in again.
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);
    view = gaMainView();
    screen = new elUIScreen(gaScreenView(), kScreenLayer, nullptr);
    gaLoadTextureSets({"Common/StartScreen", gaControllerMap::kButtonSet});

    background = new elVisual2d(elTextureResource("Common/StartScreen"), elTextureResource("Start_Screen"));
    background->anchor = 0;
    background->setPosition(0.0f, 0.0f);
    gaShowVisual(view.get(), background.get());

    titleItem = elUIItemText::createFromKey("OptionsStr", 0.5f * W, 0.15f * H, 5, kTextAlignCentre, kTextVAlignMiddle,
                                            0.0f, -1.0f);
    titleItem->setVisible(true);
    screen->addItem(titleItem);

    backText = elUIItemText::createFromKey("BackButtonText", 0.1265f * W, 0.91f * H, 6, kTextAlignLeft,
                                           kTextVAlignMiddle, 0.0f, -1.0f);
    backText->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
    backText->setVisible(true);
    screen->addItem(backText);

    char buttons[64];
    std::snprintf(buttons, sizeof buttons, "%s/%s", "FE/Common/Buttons", "Xbox_buttons");
    backIcon = new elVisual2d(elTextureResource(buttons), elTextureResource("back_button"));
    backIcon->anchor = 3;
    backIcon->setPosition(0.081f * W, 0.91f * H);
    gaShowVisual(view.get(), backIcon.get());
}

void gaOptionsMenu::update() { gaControllerMap::updateBack(previousState); }

void gaOptionsMenu::exit(int32_t) {
    gaDropItem(screen.get(), titleItem);
    gaDropItem(screen.get(), backText);
    gaDropVisual(view.get(), backIcon);
    gaDropVisual(view.get(), background);
    screen.reset();
    view.reset();
    fixedUi.end();
}

void gaOptionsMenu::deactivate(int32_t value) {
    screen.reset();
    fixedUi.end();
    gaState::deactivate(value);
}
