// The driver select's licence page: the emblem and the name tag of the driver
// sheet, the card, skull and six stage bars of the licence sheet and the points
// texts, placed by the screen layouts; refreshed for each driver and flown out
// and back in along fixed curves while the carousel turns.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/math/curve.h"
#include "engine/ui/uiscreen.h"
#include "game/base/gameview.h"
#include "game/menus/frontend/driverselect.h"
#include "game/save/progression.h"
#include "game/ui/layoutmanager.h"

namespace {

constexpr const char* kPageSheet = "FE/driver_select_menu/UI";
constexpr const char* kLicenceSheet = "Common/DriverLicense";
constexpr const char* kLicenceCutup = "DL_Cutup";
constexpr float kDegrees = 0.017453292f;
// Rest tilt, in degrees, of the emblem and the tag; it matches the -10 that the turn curves start
// or end at.
constexpr float kEmblemTilt = -10.0f;
constexpr int32_t kRenderOrder = 5;
const elColour kEarnedColour(1.0f, 0.62f, 0.08f, 1.0f);

// The page's layout elements: card, skull, six bars, then the three texts.
constexpr const char* kLayoutNames[11] = {
    "ds_licbase",    "ds_licskull",   "ds_licbarvis0",    "ds_licbarvis1",           "ds_licbarvis2",
    "ds_licbarvis3", "ds_licbarvis4", "ds_licbarvis5",    "ds_licawardstext",        "ds_licawardstextcurrent",
    "ds_licawardstexttotal"};

// A piecewise-linear curve over the first count points. at() clamps x into 0..1 first, so a
// transition slightly past either end holds the end value.
struct curve {
    int32_t count;
    elVec2 points[6];
    float at(float x) const { return evaluatePiecewiseLinear(count, std::clamp(x, 0.0f, 1.0f), points); }
};

// Flying out (x = transition) and flying in (x = 1 - transition).
const curve kEmblemScaleOut{2, {{0, 1}, {1, 10}}};
// Flying in, x runs 0 to 1 as transition falls from 1 to 0. The emblem starts ten times its size,
// dips to 0.9 at x = 0.15 and settles at 1 from 0.2.
const curve kEmblemScaleIn{4, {{0, 10}, {0.15f, 0.9f}, {0.2f, 1}, {1, 1}}};
const curve kEmblemAlphaOut{3, {{0, 1}, {0.5f, 0}, {1, 0}}};
const curve kEmblemAlphaIn{3, {{0, 0}, {0.2f, 1}, {1, 1}}};
// Both turn curves are flat at -10, so the emblem keeps its rest tilt through both flights.
const curve kEmblemTurnOut{2, {{0, -10}, {1, -10}}};
const curve kEmblemTurnIn{2, {{0, -10}, {1, -10}}};
const curve kTagScaleOut{2, {{0, 1}, {1, 3}}};
// The tag holds scale 3 until x = 0.2, shrinks to 0.9 at 0.4 and settles at 1 from 0.45.
const curve kTagScaleIn{6, {{0, 3}, {0.2f, 3}, {0.25f, 2.5f}, {0.4f, 0.9f}, {0.45f, 1}, {1, 1}}};
const curve kTagAlphaOut{3, {{0, 1}, {0.5f, 0}, {1, 0}}};
const curve kTagAlphaIn{4, {{0, 0}, {0.2f, 0}, {0.4f, 1}, {1, 1}}};
// Flying out, the tag swings from -10 to 35 degrees. Flying in, it starts at -35 and is back at
// -10 by x = 0.25.
const curve kTagTurnOut{2, {{0, -10}, {1, 35}}};
const curve kTagTurnIn{4, {{0, -35}, {0.2f, -35}, {0.25f, -10}, {1, -10}}};
const curve kOthersAlphaOut{2, {{0, 1}, {1, 0}}};
// The card, skull, bars and texts stay hidden for the first 0.45 of the fly-in and then fade up
// linearly. For example, x = 0.725 gives alpha 0.5.
const curve kOthersAlphaIn{3, {{0, 0}, {0.45f, 0}, {1, 1}}};

// One sprite of the page from its layout element: texture, frame region,
// frame grid, anchor, shown, in the view. Null when the layouts lack it.
elSSP<elVisual2d> makeLicenceSprite(const char* element, const char* sheet, const char* texture, int32_t rows,
                                    int32_t columns, int32_t anchor, gaView* view, elVec2& position,
                                    float& rotation, elVec2& frameSize, int32_t& layoutAnchor) {
    gaLayoutManager* layouts = gaLayoutManager::instance();
    elMatrix43 matrix;
    elVec3 dims, turn, step;
    elVec2 uvOffset, uvEnd, cellSize;
    int32_t origin = -1;
    if (!layouts ||
        !layouts->getSpriteLayout(element, sheet, texture, matrix, dims, turn, uvOffset, uvEnd, cellSize, origin, step))
        return elSSP<elVisual2d>();
    // The position is the translation row of the layout matrix, and the rotation is the layout's z
    // turn taken as is.
    position = elVec2(matrix.row[3].x, matrix.row[3].y);
    rotation = turn.z;
    // Size of one frame of the grid, e.g. a 256 by 512 cell with 4 rows and 1 column gives 256 by
    // 128; makeSpinningSprite finds its pivot from this.
    frameSize = elVec2(cellSize.x / float(columns), cellSize.y / float(rows));
    // origin is -1 before the call; makeSpinningSprite treats a negative value as no anchor from
    // the layouts.
    layoutAnchor = origin;
    elSSP<elVisual2d> sprite(new elVisual2d(elTextureResource(sheet), elTextureResource(texture)));
    sprite->setPosition(position.x, position.y);
    sprite->setFrameRegion(uvOffset, uvEnd);
    sprite->setFrameGrid(rows, columns);
    sprite->setFrame(0, true);
    // The sprite takes the caller's anchor, not the layout's; only makeSpinningSprite swaps in the
    // layout anchor.
    sprite->anchor = anchor;
    sprite->rotation = rotation;
    sprite->renderOrder = kRenderOrder;
    sprite->setVisible(true);
    // Without a view the sprite is still built and returned but is not drawn.
    if (view) view->addVisual(sprite.get());
    return sprite;
}

// The emblem and the tag turn and scale about the middle of one frame.
elSSP<elVisual2d> makeSpinningSprite(const char* element, const char* texture, gaView* view) {
    elVec2 position, frame;
    float rotation = 0.0f;
    int32_t anchor = -1;
    elSSP<elVisual2d> sprite =
        makeLicenceSprite(element, kPageSheet, texture, 4, 1, 2, view, position, rotation, frame, anchor);
    if (!sprite) return sprite;
    // A missing layout anchor falls back to 2.
    if (anchor < 0) anchor = 2;
    sprite->anchor = anchor;
    // The anchor indexes a 3 by 3 grid. Anchor 2 gives column 2 and row 0, so the pivot is
    // position + (-0.5 frame.x, +0.5 frame.y); anchor 4 gives no offset.
    const int32_t column = anchor % 3, row = anchor / 3;
    const elVec2 centre(position.x + (1.0f - float(column)) * 0.5f * frame.x,
                        position.y + (1.0f - float(row)) * 0.5f * frame.y);
    sprite->rotateAboutPivot = 1;
    sprite->rotationPivot = centre;
    sprite->scaleAboutPivot = 1;
    sprite->scalePivot = centre;
    // Replaces the layout rotation set in makeLicenceSprite; layoutLicence later overwrites it
    // with the curve values.
    sprite->rotation = kEmblemTilt * kDegrees;
    return sprite;
}

elVec2 layoutPosition(const char* name, const elVec2& fallback) {
    gaLayoutManager* layouts = gaLayoutManager::instance();
    elMatrix43 at;
    if (layouts && layouts->getElementPosition(name, at)) return elVec2(at.row[3].x, at.row[3].y);
    return fallback;
}

}  // namespace

// screenSize must already be set, since the fallback text positions come from it. rotation, frame
// and anchor only take the outputs and are not used again.
void gaDriverSelect::buildLicence() {
    const float W = screenSize.x, H = screenSize.y;
    gaView* target = view.get();
    emblem = makeSpinningSprite("ds_iconsplash", "icon_splash", target);
    tag = makeSpinningSprite("ds_drivertag", "driver_tags", target);
    elVec2 frame;
    float rotation = 0.0f;
    int32_t anchor = -1;
    licenceBase = makeLicenceSprite(kLayoutNames[0], kLicenceSheet, kLicenceCutup, 1, 1, 4, target, layoutPositions[0],
                                    rotation, frame, anchor);
    // The skull uses a 2 by 2 grid, so refreshLicence picks one of four frames with pipFrame.
    skull = makeLicenceSprite(kLayoutNames[1], kLicenceSheet, kLicenceCutup, 2, 2, 4, target, layoutPositions[1],
                              rotation, frame, anchor);
    // The bars fill layoutPositions and names 2 to 7 when kStages is six, keeping 8 to 10 for the
    // texts.
    for (int32_t s = 0; s < kStages; ++s)
        stageBars[s] = makeLicenceSprite(kLayoutNames[2 + s], kLicenceSheet, kLicenceCutup, 1, 1, 3, target,
                                         layoutPositions[2 + s], rotation, frame, anchor);

    // Fallbacks on a 1280 by 720 screen: the awards text at (1024, 180), the two points texts at
    // (1024, 216).
    for (int32_t t = 0; t < 3; ++t)
        layoutPositions[8 + t] = layoutPosition(kLayoutNames[8 + t], elVec2(0.8f * W, (t == 0 ? 0.25f : 0.3f) * H));
    awardsText = elUIItemText::createFromKey("dsmedals", layoutPositions[8].x, layoutPositions[8].y, 9, 2, 1, 608.0f,
                                             -1.0f);
    // refreshLicence overwrites the texts of pointsText and maxPointsText for each driver.
    pointsText = elUIItemText::create("0", layoutPositions[9].x, layoutPositions[9].y, 2, 2, 1, 608.0f, -1.0f);
    pointsText->setColour(kEarnedColour);
    pointsText->setScale(elVec2(0.9f, 0.9f));
    maxPointsText = elUIItemText::create("54", layoutPositions[10].x, layoutPositions[10].y, 8, 0, 1, 608.0f, -1.0f);
    gaLayoutManager* layouts = gaLayoutManager::instance();
    // Each text turned as its layout element.
    elUIItemText* texts[3] = {awardsText.get(), pointsText.get(), maxPointsText.get()};
    // Each text takes its layout element's z turn; a text keeps no rotation when the layouts or
    // the element are missing.
    for (int32_t t = 0; t < 3; ++t)
        if (const gaLayoutElement* e = layouts ? layouts->find(kLayoutNames[8 + t]) : nullptr)
            texts[t]->setRotation(e->rotation.z);
    // Layer 127, and neither focusable nor selectable, so screen navigation never lands on these
    // texts. They are only added when a screen exists.
    for (elUIItemText* t : {pointsText.get(), maxPointsText.get(), awardsText.get()}) {
        t->layer = 127;
        t->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
        if (screen) screen->addItem(elSSP<elUIItem>(t));
    }
}

void gaDriverSelect::releaseLicence() {
    // Each sprite leaves the view before its pointer is dropped. The texts are only reset here;
    // releaseScreen then clears them off the screen with removeAllItems.
    for (elSSP<elVisual2d>* sprite : {&emblem, &tag, &licenceBase, &skull}) {
        if (*sprite && view) view->removeVisual(sprite->get());
        sprite->reset();
    }
    for (elSSP<elVisual2d>& bar : stageBars) {
        if (bar && view) view->removeVisual(bar.get());
        bar.reset();
    }
    pointsText.reset();
    maxPointsText.reset();
    awardsText.reset();
}

void gaDriverSelect::refreshLicence() {
    const gaDriverDef& def = driverDef(currentDriver);
    if (emblem) emblem->setFrame(def.emblemFrame);
    if (tag) tag->setFrame(def.tagFrame);
    if (skull) skull->setFrame(def.pipFrame);
    // Keeps the card's current alpha, which layoutLicence drives, and changes only its tint.
    if (licenceBase) licenceBase->setColour(def.colour.r, def.colour.g, def.colour.b, licenceBase->colour.w);
    if (awardsText) awardsText->setColour(def.colour);
    if (maxPointsText) maxPointsText->setColour(def.colour);
    gaProgression* progression = gaProgression::instance();
    int32_t earned = 0, possible = 0;
    // Each bar uses that stage's points with the true flag, while the totals add up the same calls
    // with false. For example, 3 of 9 gives a bar scaled 0.333 across.
    for (int32_t s = 0; s < kStages; ++s) {
        const int32_t most = progression ? progression->getStageMaxPoints(s, def.colourIndex, true) : 0;
        const int32_t got = progression ? progression->getStagePoints(s, def.colourIndex, true) : 0;
        // A stage nothing can be earned in shows an empty bar.
        stageFractions[s] = most > 0 ? float(got) / float(most) : 0.0f;
        if (stageBars[s]) stageBars[s]->setScale(stageFractions[s], 1.0f);
        earned += progression ? progression->getStagePoints(s, def.colourIndex, false) : 0;
        possible += progression ? progression->getStageMaxPoints(s, def.colourIndex, false) : 0;
    }
    // E.g. earned 12 and possible 54 show "12" and "/54"; without progression both are 0.
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(earned));
    if (pointsText) pointsText->setText(text);
    std::snprintf(text, sizeof text, "/%d", int(possible));
    if (maxPointsText) maxPointsText->setText(text);
}

void gaDriverSelect::layoutLicence(bool flyingOut) {
    // While flying out, x follows transition upward. While flying in, turnCarousel lowers
    // transition, so 1 - transition runs the in curves from 0 to 1.
    const float x = flyingOut ? transition : 1.0f - transition;
    auto pick = [&](const curve& out, const curve& in) { return flyingOut ? out.at(x) : in.at(x); };
    if (emblem) {
        const float scale = pick(kEmblemScaleOut, kEmblemScaleIn);
        emblem->setScale(scale, scale);
        emblem->setAlpha(pick(kEmblemAlphaOut, kEmblemAlphaIn));
        // Assigns the rotation directly in radians, replacing the tilt set at build time.
        emblem->rotation = pick(kEmblemTurnOut, kEmblemTurnIn) * kDegrees;
    }
    if (tag) {
        const float scale = pick(kTagScaleOut, kTagScaleIn);
        tag->setScale(scale, scale);
        tag->setAlpha(pick(kTagAlphaOut, kTagAlphaIn));
        tag->rotation = pick(kTagTurnOut, kTagTurnIn) * kDegrees;
    }
    // One alpha drives the card, skull, bars and all three texts together; at x = 0.2 of a fly-in
    // it is still 0 while the emblem is already fully shown.
    const float alpha = pick(kOthersAlphaOut, kOthersAlphaIn);
    for (elVisual2d* sprite : {licenceBase.get(), skull.get()})
        if (sprite) sprite->setAlpha(alpha);
    for (elSSP<elVisual2d>& bar : stageBars)
        if (bar) bar->setAlpha(alpha);
    for (elUIItemText* text : {awardsText.get(), pointsText.get(), maxPointsText.get()})
        if (text) text->setAlpha(alpha);
}
