/*
 * Builds the centred hot-seat caption from a scaled backing, two borders, two mirrored runs of
 * three segments, the hot-seat icon and a text visual, placing each piece from its layout element.
 * Its show, update and layout are empty, so only setVisible changes what is on screen. refreshName
 * runs once, inside create. forEachPiece lists the eleven visual slots, and both destroy and
 * setVisible walk that list.
 */
#include "game/hud/hotseat/huditemhotseatplayernameoverlay.h"

#include <string>

#include "engine/core/math/colour.h"
#include "engine/graphics/graphicsdevice.h"
#include "game/base/gameview.h"
#include "game/hud/hotseat/hotseatname.h"
#include "game/hud/hudids.h"
#include "game/hud/hudlayoutsprite.h"
#include "game/hud/hudsprites.h"
#include "game/ui/layoutmanager.h"

namespace {
constexpr float kCaptionPieceScale = 1.2f;
// The two segment runs stand this far right and left of the caption's point.
constexpr float kCaptionSegmentShift = 110.0f;
// This is a fraction of the row height. The first run's start rises by it and the second run's
// start drops by the same amount.
constexpr float kCaptionSegmentRise = 0.7f;
constexpr const char* kCaptionSegmentElements[3] = {"hso_textSegment1", "hso_textSegment2", "hso_textSegment3"};

// The height the border and segment rows are spaced by: the element's height,
// else its cell's.
float captionRowHeight(const gaHUDLayoutSprite& s) { return s.dims.y != 0.0f ? s.dims.y : s.cellSize.y; }
}  // namespace

gaHUDItemHotSeatPlayerNameOverlay::gaHUDItemHotSeatPlayerNameOverlay(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItem(playerIndex_, hud_, kHUDHotSeatNameOverlay) {}

gaHUDItemHotSeatPlayerNameOverlay::~gaHUDItemHotSeatPlayerNameOverlay() {
    if (created) destroy();
}

void gaHUDItemHotSeatPlayerNameOverlay::create() {
    gaView* view = gaHUDSprites::playerView(playerIndex);
    setDriverColourTexture(textureSet, "BE/HUD/");
    elColour c;
    getDriverColour(-1, c);
    driverColour = elVec4(c.r, c.g, c.b, c.a);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->loadTextureSet(textureSet, false);
        graphics->loadTextureSet(elTextureResource(kHotSeatIconSet), false);
    }
    const std::string set = textureSet.isValid() ? textureSet.c_str() : "";

    // Only the backing is made at the 4, 10 pair. The borders and segments use 4, 15 and the icon
    // 5, 20.
    textBacking = gaMakeLayoutSprite("hso_textBacking", set.c_str(), "ui_cutup_bg", 4, 10, view).visual;
    if (textBacking) textBacking->setScale(kCaptionPieceScale, kCaptionPieceScale);

    for (int32_t i = 0; i < 2; ++i) {
        gaHUDLayoutSprite border = gaMakeLayoutSprite("hso_textBorder", set.c_str(), "ui_cutup", 4, 15, view);
        if (!border.visual) continue;
        const float h = captionRowHeight(border);
        border.visual->secondLayer = 1;
        border.visual->setScale(kCaptionPieceScale, kCaptionPieceScale);
        // The two borders sit half a row height above and below the element's point. With h = 40
        // they land 20 above and 20 below.
        border.visual->setPosition(border.position.x, border.position.y + (i == 0 ? -0.5f : 0.5f) * h);
        // The borders are the only pieces shown at create time. The others wait for setVisible.
        gaHUDSprites::show(border.visual.get(), true);
        textBorders[i] = border.visual;
    }

    // Two runs of the three segments, point mirrors of each other: the first
    // laid end to end rightwards from its shifted start, the second leftwards.
    for (int32_t run = 0; run < 2; ++run) {
        const float side = run == 0 ? 1.0f : -1.0f;
        float along = 0.0f;
        float previousHalf = 0.0f;
        elVec2 start(0.0f, 0.0f);
        for (int32_t k = 0; k < 3; ++k) {
            gaHUDLayoutSprite seg = gaMakeLayoutSprite(kCaptionSegmentElements[k], set.c_str(), "ui_cutup", 4, 15, view);
            // A segment that cannot be made is skipped and its slot stays empty. The next segment
            // is then spaced from the last one that was placed.
            if (!seg.visual) continue;
            const float h = captionRowHeight(seg);
            // For example, with a cell width of 100 each half-width is 60. Segment 0 sits at
            // start, segment 1 at 120 along, and segment 2 at 240, going rightwards in run 0 and
            // leftwards in run 1.
            const float half = seg.cellSize.x * kCaptionPieceScale * 0.5f;
            // For the first run, side is 1, so the start moves 110 right and up by the rise; the
            // second run mirrors this, 110 left and down.
            if (k == 0) start = seg.position + elVec2(side * kCaptionSegmentShift, -side * kCaptionSegmentRise * h);
            else along += previousHalf + half;
            previousHalf = half;
            seg.visual->secondLayer = 1;
            seg.visual->setScale(kCaptionPieceScale, kCaptionPieceScale);
            // Flipping both UV axes makes each segment of the second run a point mirror of its
            // partner.
            if (run == 1) seg.visual->flipUv(true, true);
            seg.visual->setPosition(start.x + side * along, start.y);
            textSegments[run * 3 + k] = seg.visual;
        }
    }

    gaHUDLayoutSprite graphic = gaMakeLayoutSprite("hso_textGraphic", kHotSeatIconSet, kHotSeatIconTexture, 5, 20, view);
    icon = graphic.visual;
    if (icon) icon->secondLayer = 1;
    iconPosition = graphic.position;
    // The icon's layout point is kept because refreshName moves the icon relative to it each time
    // it runs.
    iconLayoutPair = elVec2(graphic.dims.x, graphic.dims.y);

    namePosition = gaHUDSprites::layoutPoint("hso_textValue");
    nameText = elSSP<elVisual2d>(new elVisual2d());
    refreshName();
    nameText->anchor = 4;
    nameText->secondLayer = 1;
    nameText->renderOrder = 20;
    if (view) view->addVisual(nameText.get());
    created = 1;
}

void gaHUDItemHotSeatPlayerNameOverlay::destroy() {
    gaView* view = gaHUDSprites::playerView(playerIndex);
    forEachPiece([view](elSSP<elVisual2d>& v) { gaDropVisual(v, view); });
    created = 0;
}

void gaHUDItemHotSeatPlayerNameOverlay::setVisible(bool on) {
    visible = on ? 1 : 0;
    forEachPiece([on](elSSP<elVisual2d>& v) {
        gaHUDSprites::show(v.get(), on);
    });
}

void gaHUDItemHotSeatPlayerNameOverlay::refreshName() {
    elSSP<elUIFont> font = gaHotSeatNameFont();
    // The icon is required here as well, since it is placed from the name's width.
    if (!font || !nameText || !icon) return;
    const char* name = gaHotSeatCurrentName();
    // The width is measured before the text is built so the icon can be offset by half of it. A
    // width of 200 puts the icon 100 left of its layout point.
    nameWidth = font->measureText(name);
    font->buildText(name, nameText.get(), namePosition, kTextAlignCentre, kTextVAlignMiddle, kHotSeatNameWrap,
                    font->lineHeight);
    icon->setPosition(iconPosition.x - nameWidth * 0.5f, iconPosition.y);
}
