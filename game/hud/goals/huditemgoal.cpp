/*
 * Builds, places, shows and fades the shared goal panel's sprites and texts in one player's view,
 * and keeps three per-tier reached marks. create makes every sprite from the sheet chosen by
 * driver colour, plus the title and description texts. layout maps the layout point through the
 * HUD scale and origin into shownPos, rescales the offsets by the sheet scale, then places
 * everything; destroy releases it all. The shown subclasses call create and then layout, and their
 * overrides call these base versions first. reachTier and loseTier switch a tier between its lit
 * icon and its back, and setVisible rereads the marks.
 */
#include "game/hud/goals/huditemgoal.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "game/hud/hud.h"
#include "game/hud/hudsources.h"

namespace {

// Sprite rows passed to makeSprite, one per part; create replaces kTierIcon's frame for each tier,
// and all three tier backs share kTierBack.
constexpr gaHUDSpriteRow kPlate1{"ui_cutup_bg", 250, 0, 227, 155, 1, 1, 0, 4, false, 100, 1.0f};
constexpr gaHUDSpriteRow kPlate2{"ui_cutup_bg", 250, 178, 227, 155, 1, 1, 0, 4, false, 100, 1.0f};
constexpr gaHUDSpriteRow kBadge{"ui_cutup", 0, 0, 62, 61, 1, 1, 0, 4, true, 100, 1.0f};
constexpr gaHUDSpriteRow kTierIcon{"ui_cutup", 880, 0, 144, 48, 1, 3, 0, 4, true, 200, 1.0f};
constexpr gaHUDSpriteRow kTierBack{"ui_cutup_bg", 705, 42, 34, 34, 1, 1, 0, 4, false, 150, 0.3f};
constexpr gaHUDSpriteRow kTitleBar{"ui_cutup_bg", 496, 178, 89, 13, 1, 1, 0, 3, false, 100, 1.0f};

constexpr int32_t kTitleFont = 8;
constexpr int32_t kDescriptionFont = 4;

// Skips a null pointer, so callers need no check for parts that were never made or were already
// removed.
void place(elVisual2d* v, const elVec2& at) {
    if (v) v->setPosition(at.x, at.y);
}

}  // namespace

gaHUDItemGoal::gaHUDItemGoal(int32_t playerIndex_, gaHUD* hud_, int32_t id_, const char* descriptionKey_)
    : gaHUDItem(playerIndex_, hud_, id_), descriptionKey(descriptionKey_) {}

gaHUDItemGoal::~gaHUDItemGoal() {
    // Owners destroy before dropping; a panel dropped while created still
    // leaves the view clean.
    if (created) gaHUDItemGoal::destroy();
}

// Tier counters can run past 2, since a finished ladder leaves tier at 3, so the index is clamped
// rather than rejected; tier 5 reads tier 2.
float gaHUDItemGoal::goalValue(int32_t tier) const {
    const float v = gaHUDSources::get().goal(tier < 0 ? 0 : tier > 2 ? 2 : tier).value;
    return std::isfinite(v) ? v : 0.0f;
}

// Uses the same clamp as goalValue and returns the record's type field unchanged; the distance
// panel compares it with its drag race kind.
int32_t gaHUDItemGoal::goalKind(int32_t tier) const {
    return gaHUDSources::get().goal(tier < 0 ? 0 : tier > 2 ? 2 : tier).type;
}

elColour gaHUDItemGoal::driverTint() const { return gaHUDSprites::driverTint(gaHUDSources::get().driverColour()); }

// The sheet is stored in geometry before any makeSprite call, because makeSprite builds each
// sprite from geometry. The texts are made at shownPos plus offsets, which are only right once
// layout has run; the shown subclasses call layout after create to move everything into place.
void gaHUDItemGoal::create() {
    created = 1;
    geometry = gaHUDSheet();
    geometry.sheet = gaHUDSprites::driverSheet(gaHUDSources::get().driverColour());
    createPopGroup(popGroup);
    plate1 = makeSprite(kPlate1);
    plate2 = makeSprite(kPlate2);
    badge = makeSprite(kBadge);
    // The badge is mirrored top to bottom; the plates keep their UVs.
    badge->flipUv(false, true);
    plate1->flipUv(false, false);
    plate2->flipUv(false, false);
    // Each icon takes its tier as its frame, so tier t shows frame t of the icon row.
    for (int32_t t = 0; t < 3; ++t) {
        gaHUDSpriteRow icon = kTierIcon;
        icon.frame = t;
        tierIcons[t] = makeSprite(icon);
    }
    for (int32_t t = 0; t < 3; ++t) tierBacks[t] = makeSprite(kTierBack);
    createTexts();
    titleBar = makeSprite(kTitleBar);
}

// created is cleared first so the destructor will not run this again. Each sprite and text is
// released through gaHUDSprites for this player's view, and the pop group is replaced by an empty
// one.
void gaHUDItemGoal::destroy() {
    created = 0;
    gaHUDSprites::remove(plate1, playerIndex);
    gaHUDSprites::remove(plate2, playerIndex);
    gaHUDSprites::remove(badge, playerIndex);
    destroyTexts();
    for (int32_t t = 0; t < 3; ++t) {
        gaHUDSprites::remove(tierIcons[t], playerIndex);
        gaHUDSprites::remove(tierBacks[t], playerIndex);
    }
    gaHUDSprites::remove(titleBar, playerIndex);
    popGroup = elSSP<elVisual2d::group>();
}

// The title is scaled to 0.8, and placeVisuals reads that scale to put the title bar at the text's
// right edge. The description exists only when a key was given, and every later use checks it for
// null.
void gaHUDItemGoal::createTexts() {
    titleText = gaHUDSprites::makeText("HUD_EventGoal", shownPos + titleOffset, kTitleFont, 500,
                                       elColour(1.0f, 1.0f, 1.0f, 0.9f), playerIndex);
    if (titleText) titleText->setScale(elVec2(0.8f, 0.8f));
    if (descriptionKey)
        descriptionText = gaHUDSprites::makeText(descriptionKey, shownPos + descriptionOffset, kDescriptionFont, 200,
                                                 driverTint(), playerIndex);
}

void gaHUDItemGoal::destroyTexts() {
    gaHUDSprites::removeText(titleText, playerIndex);
    gaHUDSprites::removeText(descriptionText, playerIndex);
}

// Swaps the description by making a new text item that keeps the old one's position, visibility
// and colour. It does nothing before createTexts has made the text, or when the key is null.
void gaHUDItemGoal::setDescriptionKey(const char* key) {
    if (!descriptionText || !key) return;
    const elVec2 at = descriptionText->position;
    const bool shown = descriptionText->isTextShown();
    const elColour colour = descriptionText->colour;
    gaHUDSprites::removeText(descriptionText, playerIndex);
    descriptionText = gaHUDSprites::makeText(key, at, kDescriptionFont, 200, colour, playerIndex);
    if (descriptionText) descriptionText->setVisible(shown);
}

void gaHUDItemGoal::updateTransition() { updatePopEffect(popGroup); }

// Offsets are written in sheet units and scaled by the sheet scale; with scale (0.5, 0.5),
// badgeOffset becomes (-37, 20).
void gaHUDItemGoal::computeOffsets() {
    const elVec2 k = getSheetScale();
    const auto scaled = [&](float x, float y) { return elVec2(x * k.x, y * k.y); };
    badgeOffset = scaled(-74, 40);
    titleOffset = scaled(-80, -10);
    descriptionOffset = scaled(-35, 20);
    iconStart = scaled(-70, -30);
    iconStep = scaled(35, 0);
    titleBarOffset = scaled(3, 22);
}

// The hidden and current positions keep the raw layout point, while shownPos maps it through the
// HUD scale and origin, or scale 1 and origin 0 with no HUD. With point (100, 50), scale (2, 2)
// and origin (10, 0), shownPos is (210, 100). Offsets are computed before placing, and afterPlace
// runs last, after every position is set.
void gaHUDItemGoal::layout() {
    const elVec2 p = gaHUDSprites::layoutPoint("goal");
    layoutPoint = p;
    hiddenPos = p;
    currentPos = p;
    const elVec2 scale = hud ? hud->scale : elVec2(1.0f, 1.0f);
    const elVec2 origin = hud ? hud->origin : elVec2(0.0f, 0.0f);
    shownPos = elVec2(p.x * scale.x + origin.x, p.y * scale.y + origin.y);
    computeOffsets();
    placeVisuals();
    afterPlace();
}

void gaHUDItemGoal::placeVisuals() {
    const elVec2 p = shownPos;
    place(plate1.get(), p);
    place(plate2.get(), p);
    place(badge.get(), p + badgeOffset);
    elVec2 at = p + iconStart;
    // Each icon and its back share one slot, and the slots step right by iconStep for each tier.
    for (int32_t t = 0; t < 3; ++t) {
        place(tierIcons[t].get(), at);
        place(tierBacks[t].get(), at);
        at = at + iconStep;
    }
    if (titleText) titleText->setPosition(p + titleOffset);
    if (descriptionText) descriptionText->setPosition(p + descriptionOffset);
    // The bar sits after the title's scaled width: x = title x + 0.8 × text width + offset.x, so a
    // wider title pushes the bar right.
    if (titleBar && titleText)
        place(titleBar.get(), elVec2(titleText->position.x + titleText->scale.x * titleText->size.x + titleBarOffset.x,
                                     titleText->position.y + titleBarOffset.y));
}

// While on, each tier slot shows its icon when reached and its back otherwise, never both.
void gaHUDItemGoal::setVisible(bool on) {
    visible = on ? 1 : 0;
    gaHUDSprites::show(plate1.get(), on);
    gaHUDSprites::show(plate2.get(), on);
    gaHUDSprites::show(badge.get(), on);
    if (titleText) titleText->setVisible(on);
    if (descriptionText) descriptionText->setVisible(on);
    gaHUDSprites::show(titleBar.get(), on);
    for (int32_t t = 0; t < 3; ++t) {
        gaHUDSprites::show(tierIcons[t].get(), on && tierReached[t] == 1);
        gaHUDSprites::show(tierBacks[t].get(), on && tierReached[t] == 0);
    }
}

// Out-of-range tiers are ignored. The icon follows the stored visible flag, so a tier reached
// while the panel is hidden stays hidden until setVisible.
void gaHUDItemGoal::reachTier(int32_t t) {
    if (t < 0 || t > 2) return;
    tierReached[t] = 1;
    gaHUDSprites::show(tierIcons[t].get(), visible != 0);
    gaHUDSprites::show(tierBacks[t].get(), false);
}

void gaHUDItemGoal::loseTier(int32_t t) {
    if (t < 0 || t > 2) return;
    tierReached[t] = 0;
    gaHUDSprites::show(tierIcons[t].get(), false);
    gaHUDSprites::show(tierBacks[t].get(), visible != 0);
}

// The value is stored in alpha and pushed to every sprite, and to both texts when they exist.
void gaHUDItemGoal::applyAlpha(float value) {
    alpha = value;
    for (elVisual2d* v : {plate1.get(), plate2.get(), badge.get(), titleBar.get()}) gaHUDSprites::setAlpha(v, value);
    for (int32_t t = 0; t < 3; ++t) {
        gaHUDSprites::setAlpha(tierIcons[t].get(), value);
        gaHUDSprites::setAlpha(tierBacks[t].get(), value);
    }
    if (titleText) titleText->setAlpha(value);
    if (descriptionText) descriptionText->setAlpha(value);
}

// Clearing the marks and reapplying the current visibility turns every lit icon back into its
// back.
void gaHUDItemGoal::reset() {
    for (uint8_t& r : tierReached) r = 0;
    setVisible(visible != 0);
}
