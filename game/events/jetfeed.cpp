/*
 * Builds, shows, hides and releases the crash shots' feed overlay: four corner visuals cut from a
 * driver colour's results sheet plus one caption text. `build` first calls `release`, so
 * rebuilding never leaves old corners in the main view; it then creates the corners hidden, and
 * `show`/`hide` only toggle their visibility and the caption. The caption item is made lazily on
 * the first `show` and reused afterwards, with only its text key swapped.
 */
#include "game/events/jetfeed.h"

#include "engine/graphics/graphicsdevice.h"
#include "game/level/factories/levelviews.h"

const char* gaJetFeedOverlay::textureSetOf(int32_t driverColour) {
    switch (driverColour) {
    case 1:
        return "BE/RaceResults/driverBlue";
    case 2:
        return "BE/RaceResults/driverYellow";
    case 3:
        return "BE/RaceResults/driverRed";
    default:
        return "BE/RaceResults/driverGreen";
    }
}

void gaJetFeedOverlay::build(int32_t driverColour) {
    release();
    textureSet = elTextureResource(textureSetOf(driverColour));
    // The sheet size is asked for only while unset, so a later rebuild with another colour keeps
    // the first size; without a device or texture, 1024 makes both units 1.
    if (sheetWidth <= 0.0f || sheetHeight <= 0.0f) {
        float w = 0.0f, h = 0.0f;
        elGraphicsDevice* gd = elGraphicsDevice::instance();
        if (gd && gd->findTexture(textureSet, kImage, w, h) && w > 0.0f && h > 0.0f) {
            sheetWidth = w;
            sheetHeight = h;
        } else {
            sheetWidth = sheetHeight = 1024.0f;
        }
    }
    // UVs always divide by 1024, while positions scale by the sheet: with a 2048-wide sheet the
    // top-right corner's positionX 1185 lands at 2370.
    const float unitX = sheetWidth / 1024.0f, unitY = sheetHeight / 1024.0f;
    for (int32_t i = 0; i < 4; ++i) {
        const Corner& c = kCorners[i];
        elSSP<elVisual2d> v(new elVisual2d(textureSet, elTextureResource(kImage)));
        v->setUvMin(c.x / 1024.0f, c.y / 1024.0f);
        v->setUvMax((c.x + c.width) / 1024.0f, (c.y + c.height) / 1024.0f);
        v->setPosition(c.positionX * unitX, c.positionY * unitY);
        gaLevelViews::setShown(v.get(), false);
        gaLevelViews::showInMainView(v.get());
        corners[i] = v;
    }
    shown = false;
    caption = kNoCaption;
}

void gaJetFeedOverlay::show(Caption which) {
    for (elSSP<elVisual2d>& v : corners) gaLevelViews::setShown(v.get(), true);
    // A missing first corner means `build` never ran: nothing is shown, but `caption` still
    // records the request.
    shown = static_cast<bool>(corners[0]);
    caption = which;
    if (!shown) return;
    const char* key = which == kDrone ? kDroneCaption : kCameraCaption;
    if (!captionItem) {
        // With a 1024 sheet the caption sits at 96 + 130 = 226, 55 + 20 = 75.
        const float x = kCorners[0].positionX * sheetWidth / 1024.0f + kCaptionOffsetX;
        const float y = kCorners[0].positionY * sheetHeight / 1024.0f + kCaptionOffsetY;
        captionItem = elUIItemText::createFromKey(key, x, y, kCaptionFont, kTextAlignLeft, kTextVAlignTop, 0.0f, -1.0f);
        gaLevelViews::showInMainView(captionItem->glyphGroup.get());
    } else if (captionItem->key != key) {
        captionItem->setTextKey(key);
    }
    captionItem->setVisible(true);
}

void gaJetFeedOverlay::hide() {
    for (elSSP<elVisual2d>& v : corners) gaLevelViews::setShown(v.get(), false);
    if (captionItem) captionItem->setVisible(false);
    shown = false;
    caption = kNoCaption;
}

// Also called at the start of `build`; afterwards a `show` creates a fresh caption item.
void gaJetFeedOverlay::release() {
    for (elSSP<elVisual2d>& v : corners) {
        gaLevelViews::hideFromMainView(v.get());
        v.reset();
    }
    if (captionItem) {
        gaLevelViews::hideFromMainView(captionItem->glyphGroup.get());
        captionItem.reset();
    }
    shown = false;
    caption = kNoCaption;
}
