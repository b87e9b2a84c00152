#pragma once
// gaHUDItemGoal: the event goal panel every goal display shares: a framed
// panel titled "HUD_EventGoal", three tier icons that light as the player
// reaches the event's goal tiers, a badge, a title bar and an optional
// description text. Subclasses add the number and compare progress with the
// goals; this class keeps the per-tier reached marks.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"
#include "game/hud/hudsprites.h"

class gaHUDItemGoal : public gaHUDItem {
public:
    gaHUDItemGoal(int32_t playerIndex, gaHUD* hud, int32_t id, const char* descriptionKey);
    ~gaHUDItemGoal() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override {}
    // The pop-group step: pose and fade never move.
    void updateTransition() override;
    void setVisible(bool on) override;
    void applyAlpha(float value) override;
    void layout() override;

    virtual void computeOffsets();
    virtual void placeVisuals();
    virtual void afterPlace() {}
    virtual void createTexts();
    virtual void destroyTexts();

    const elVec2& getSheetSize() { return geometry.getSheetSize(); }
    elVec2 getSheetScale() { return geometry.getSheetScale(); }
    void sheetRegion(float x, float y, float w, float h, elVec2& min, elVec2& max) {
        geometry.sheetRegion(x, y, w, h, min, max);
    }
    void setDescriptionKey(const char* key);
    elSSP<elUIItemText> getDescriptionText() const { return descriptionText; }

    // Reaching lights the tier's icon (when visible) and hides its back;
    // losing does the opposite.
    void reachTier(int32_t tier);
    void loseTier(int32_t tier);

    // A sprite of this panel's sheet, hidden, in the player's view.
    elSSP<elVisual2d> makeSprite(const gaHUDSpriteRow& sprite) { return gaHUDSprites::make(geometry, sprite, playerIndex); }

    elSSP<elVisual2d::group> popGroup;
    gaHUDSheet geometry;  // the sheet token and its cached size and scale
    elSSP<elVisual2d> tierIcons[3];
    elSSP<elVisual2d> tierBacks[3];
    uint8_t tierReached[3] = {0, 0, 0};
    const char* descriptionKey;
    elVec2 descriptionOffset{0, 0};
    elSSP<elVisual2d> plate1, plate2;
    elSSP<elVisual2d> badge;
    elSSP<elVisual2d> titleBar;
    elVec2 iconStart{0, 0};
    elVec2 iconStep{0, 0};
    elSSP<elUIItemText> titleText;
    elSSP<elUIItemText> descriptionText;
    elVec2 badgeOffset{0, 0};
    elVec2 titleOffset{0, 0};
    elVec2 titleBarOffset{0, 0};
    elVec2 layoutPoint{0, 0};

protected:
    // Goal tier t of the event record (t clamped to 0..2); non-finite values read 0.
    float goalValue(int32_t tier) const;
    int32_t goalKind(int32_t tier) const;
    elColour driverTint() const;
};
