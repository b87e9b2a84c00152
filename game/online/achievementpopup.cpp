#include "game/online/achievementpopup.h"

gaAchievementPopup::gaAchievementPopup(float screenWidth, float screenHeight)
    : hiddenPosition{1.5f * screenWidth, 0.12f * screenHeight}, shownPosition{screenWidth, 0.12f * screenHeight} {}

void gaAchievementPopup::create(int32_t viewIndex) {
    // The banner starts off screen at the hidden position, hidden.
    built = true;
    view = viewIndex;
    bannerPosition = hiddenPosition;
    bannerAlpha = 0.6f;
    bannerLayer = 2020;
    bannerVisible = false;
    ++builds;
}

void gaAchievementPopup::destroy() {
    if (!built) return;
    built = false;
    view = -1;
    bannerVisible = false;
}

void gaAchievementPopup::update() {
    if (!active) return;
}
