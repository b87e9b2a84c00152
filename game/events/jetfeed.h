#pragma once
// The camera-feed overlay of the jet duel's crash shots: four corner brackets
// cut out of the driver colour's results sheet ("BE/RaceResults/driver<Colour>",
// image "Results_Sheet"), laid over view 0 in the sheet's own units (its size
// over 1024). The drone feed shows them with the drone's caption, the camera
// feed with the camera's: a UI text item beside the top-left corner.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"

class gaJetFeedOverlay {
public:
    // A corner's pixel rectangle on a 1024 x 1024 sheet and its position.
    struct Corner {
        float x, y, width, height;
        float positionX, positionY;
    };
    static constexpr Corner kCorners[4] = {
        {0.0f, 609.0f, 118.0f, 118.0f, 96.0f, 55.0f},     // top left
        {120.0f, 609.0f, 121.0f, 118.0f, 1185.0f, 55.0f},  // top right
        {243.0f, 609.0f, 121.0f, 118.0f, 96.0f, 655.0f},   // bottom left
        {366.0f, 609.0f, 121.0f, 118.0f, 1185.0f, 665.0f},  // bottom right
    };
    static constexpr const char* kImage = "Results_Sheet";
    static constexpr const char* kDroneCaption = "G8_DroneName";
    static constexpr const char* kCameraCaption = "G8_CamName";
    enum Caption : int32_t { kNoCaption = 0, kDrone = 1, kCamera = 2 };
    // The caption's UI font and its place right of and below the top-left corner.
    static constexpr int32_t kCaptionFont = 3;
    static constexpr float kCaptionOffsetX = 130.0f;
    static constexpr float kCaptionOffsetY = 20.0f;

    // The texture set of a driver colour (0 green, 1 blue, 2 yellow, 3 red;
    // any other value green).
    static const char* textureSetOf(int32_t driverColour);

    // Makes the four corners, hidden, in view 0; the sheet's size is asked of
    // the graphics device once (1024 x 1024 without one).
    void build(int32_t driverColour);
    void showDroneFeed() { show(kDrone); }
    void showCameraFeed() { show(kCamera); }
    void hide();
    // Takes the corners out of view 0 and drops them.
    void release();

    elSSP<elVisual2d> corners[4];
    elTextureResource textureSet;
    float sheetWidth = 0.0f, sheetHeight = 0.0f;
    bool shown = false;
    Caption caption = kNoCaption;
    elSSP<elUIItemText> captionItem;

private:
    void show(Caption which);
};
