// gaUIPopUpBox: the framed background of message pop-ups. The box's own area
// is the stretched middle of the "messageBG" frame texture; four border
// strips (each also drawing one corner) keep 24-unit borders at any size.
// Users add their texts and buttons as children. An optional mirrored copy
// at half opacity serves as a reflection.
#pragma once

#include "engine/ui/uiitem.h"

class gaUIPopUpBox : public elUIItem {
public:
    // Design: a 128-texel frame with 24-texel borders; the middle spans 80 units.
    static constexpr float kCut0 = 0.1875f, kCut1 = 0.8125f;
    static constexpr float kMiddleUnits = 80.0f;
    static constexpr float kBorder = 24.0f;
    static constexpr int32_t kDefaultDrawOrder = -7;

    gaUIPopUpBox(float x, float y, float width, float height);
    ~gaUIPopUpBox() override;

    void setColour(const elColour& c) override;
    void buildBackground();
    void resize(const elVec2& newSize);
    void addReflection(float offset);
    void setDrawOrder(int32_t value);

    elSSP<elUIItem> edgeItems[4];
    elSSP<elVisual2d> edgeVisuals[4];
    elSSP<elVisual2d> centrePiece;
    elSSP<elUIItem> reflectionEdgeItems[4];
    elSSP<elVisual2d> reflectionEdgeVisuals[4];
    elSSP<elVisual2d> reflectionCentre;
    elSSP<elUIItem> reflectionCentreItem;
    float reflectionOffset = 0.0f;

private:
    void fitEdge(int32_t i, bool reflected);
};
