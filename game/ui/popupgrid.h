// gaUIPopUpGrid: the tinted grid panel of confirmation and save-data
// pop-ups: a tiled grid middle, four border bars and four end caps. It
// opens and closes by scale (owners set animState 0 or 1) and can take a
// driver colour's tint.
#pragma once

#include "engine/ui/uiitem.h"

class gaUIPopUpGrid : public elUIItem {
public:
    enum AnimState : int32_t { kOpening = 0, kClosing = 1, kOpen = 2, kClosed = 3 };
    static constexpr float kTileUnits = 128.0f;
    // Scale units per second of the open and close moves.
    static constexpr float kScaleSpeed = 7.0f;
    static constexpr int32_t kDefaultDrawOrder = -7;

    gaUIPopUpGrid(float x, float y, float width, float height);
    ~gaUIPopUpGrid() override;

    void setColour(const elColour& c) override;
    void update(float dt) override;
    void buildPieces();
    void resize(const elVec2& newSize);
    void setDrawOrder(int32_t value);
    void setBorderColour(const elColour& c, float alpha);
    void setCapColour(const elColour& c, float alpha);
    void setDriverColour(int32_t driverColour);
    void finishAnimation();
    // The panel's pieces refitted to its size (the inset the save prompts use).
    void applyDefaultInset() { fitPieces(); }

    // The default panel colour and the four tints.
    static const elColour kGridColour;
    static const elColour kTints[4];

    elSSP<elUIItem> borderItems[4];
    elSSP<elVisual2d> borderVisuals[4];
    elSSP<elUIItem> capItems[4];
    elSSP<elVisual2d> capVisuals[4];
    elSSP<elVisual2d> gridPiece;
    int32_t animState = kClosed;

private:
    void fitPieces();
    void releasePieces();
};
