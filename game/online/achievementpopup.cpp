/*
 * Builds and tears down the hidden achievement banner. create rebuilds it from the layout fields
 * and destroy detaches it, and both key off built, so each may be called repeatedly.
 */
#include "game/online/achievementpopup.h"

#include "engine/ui/uimanager.h"

// For the default 1280 by 720 screen, the banner hides at x 1920 and shows at x 1280, both at y
// 86.4.
gaAchievementPopup::gaAchievementPopup(float screenWidth, float screenHeight)
    : hiddenPosition{1.5f * screenWidth, 0.12f * screenHeight}, shownPosition{screenWidth, 0.12f * screenHeight} {}

void gaAchievementPopup::create(int32_t viewIndex) {
    // A banner still built leaves the view first.
    destroy();
    // The banner starts off screen at the hidden position, hidden.
    built = true;
    view = viewIndex;
    bannerPosition = hiddenPosition;
    bannerAlpha = 0.6f;
    bannerLayer = 2020;
    bannerVisible = false;
    ++builds;
    // The banner: the message sheet behind a title and an empty name line.
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The whole texture, from 0 to 1 on both axes, is used for each corner.
    background.setFromCorners(kTexture, "", backgroundSize.x, backgroundSize.y, whole, whole, whole, whole);
    banner = new elUIItem(-1, kUIItemPlain, bannerPosition.x, bannerPosition.y, bannerSize.x, bannerSize.y);
    banner->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    banner->layer = bannerLayer;
    banner->addSprite(&background);
    banner->setAlpha(bannerAlpha);
    title = elUIItemText::createFromKey(kTitleKey, titleOffset.x, titleOffset.y, kTitleFont, kTextAlignCentre,
                                        kTextVAlignTop, titleWidth, -1.0f);
    // The name line sits half the banner height below its offset: -5 + 36 = 31 for the default
    // size.
    name = elUIItemText::create("", nameOffset.x, nameOffset.y + bannerSize.y * 0.5f, kNameFont, kTextAlignCentre,
                                kTextVAlignTop, nameWidth, -1.0f);
    banner->addChild(elSSP<elUIItem>(title));
    banner->addChild(elSSP<elUIItem>(name));
    banner->setVisible(false);
    elUIManager* ui = elUIManager::instance();
    // Without a UI view the banner is built but attached nowhere.
    if (ui && ui->getUIView()) banner->attach(ui->getUIView());
}

void gaAchievementPopup::destroy() {
    if (!built) return;
    built = false;
    view = -1;
    bannerVisible = false;
    // The banner is detached from its view and emptied before the references are released.
    if (banner) {
        banner->detach();
        banner->removeAllChildren();
    }
    banner.reset();
    title.reset();
    name.reset();
}

void gaAchievementPopup::update() {
    if (!active) return;
}
