/*
 * Shows a press-to-continue line: the confirm-button icon centred at 80% of the screen height,
 * with one text item 35 units to its left and one 35 units to its right. The icon goes straight
 * into the viewport, while the two texts belong to a private screen. Construction ends hidden.
 * setVisible switches all three parts together, and the destructor undoes both attachments.
 */
#include "game/race/countdownprompt.h"

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"

gaCountdownPrompt::gaCountdownPrompt(elViewport* v) : view(v) {
    const elVec2 ui = getUIScreenSize(false);
    // Half the height plus 0.3 of it gives 0.8 of the height; on a 720-high UI that is 576.
    const float y = ui.y * 0.5f + 0.6f * ui.y * 0.5f;
    screen = new elUIScreen(v, 0);
    prompt.icon = new elVisual2d(elTextureResource("fe/common/buttons/xbox_buttons"), elTextureResource("confirm_button"));
    prompt.icon->anchor = 4;
    prompt.icon->setPosition(ui.x * 0.5f, y);
    prompt.icon->renderOrder = kIconRenderOrder;
    if (view) view->addVisual(prompt.icon.get());
    leading = elUIItemText::createFromKey("PressText", ui.x * 0.5f - kGap, y, kFont, 2, 1, 0.0f, -1.0f);
    trailing = elUIItemText::createFromKey("ToContinueText", ui.x * 0.5f + kGap, y, kFont, 0, 1, 0.0f, -1.0f);
    // Texts that fail to build are skipped here and by every later null check.
    for (elSSP<elUIItemText>* t : {&leading, &trailing}) {
        if (!*t) continue;
        (*t)->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
        (*t)->setColour(elColour(1, 1, 1, 1));
        screen->addItem(*t);
    }
    if (leading) prompt.leadingText = leading->glyphGroup;
    if (trailing) prompt.trailingText = trailing->glyphGroup;
    prompt.built = 1;
    setVisible(false);
}

gaCountdownPrompt::~gaCountdownPrompt() {
    // The icon was added to the viewport, not to the screen, so the screen's cleanup would not
    // remove it.
    if (view && prompt.icon) view->removeVisual(prompt.icon.get());
    if (screen) {
        screen->removeAllItems();
        screen->detachView();
    }
}

void gaCountdownPrompt::setVisible(bool on) {
    visible = on;
    if (prompt.icon) {
        prompt.icon->shown = on ? 1 : 0;
        prompt.icon->setVisible(on);
    }
    if (leading) leading->setVisible(on);
    if (trailing) trailing->setVisible(on);
}
