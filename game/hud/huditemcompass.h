#pragma once
// gaHUDItemCompass: a dial lying ahead of the car, drawn through the item's
// own 3D-placed group, whose needle runs along the rim toward the level's
// compass target. It pulses slowly while the car heads for the target and
// quickly otherwise, and fades out inside the target's radius.
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/hud/huditem.h"

class gaHUDItemCompass : public gaHUDItem {
public:
    // The dial sheet is designed 512 pixels wide.
    static constexpr float kDesignSheet = 512.0f;

    gaHUDItemCompass(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemCompass() override;

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void updateTransition() override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override;

    // The sheet's "FacilityHUD" pixel size; the design size until the device
    // knows the texture (an unknown size would leave the cells, the rim and
    // the pop scale undefined).
    elVec2 getSheetSize();
    elVec2 getSheetScale();
    void sheetRegion(float x, float y, float w, float h, elVec2& min, elVec2& max);

    elSSP<elVisual2d::group> popGroup;
    elSSP<elVisual2d> dial;
    elSSP<elVisual2d> centrePiece;
    elSSP<elVisual2d> needle;
    elVec2 centreOffset{0, 0};
    elVec2 needleOffset{0, 0};
    elVec2 layoutPoint{0, 0};
    elVec2 sheetScale{0, 0};
    elVec2 sheetSize{0, 0};
    elTextureResource sheet;
    elVec3 viewDirection{0, 0, 0};
    elVec3 target{0, 0, 0};
    uint8_t hasTarget = 0;
    uint8_t pulseFalling = 0;
    float pulse = 1.0f;
    float alphaFactor = 1.0f;
    float radiusSquared = 0.0f;
    float fade = 1.0f;
    float ringRadius = 0.0f;

private:
    elSSP<elVisual2d> makePiece(float x, float y, float w, float h);
    void resetGroupTransform();
};
