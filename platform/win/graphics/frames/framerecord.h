// wsFrameRecord: one of the two frame records handed between the game thread,
// which records a frame into it, and the render thread, which draws it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "platform/win/graphics/device/visualcontext.h"

struct wsRenderView;

// A debug text line (column/row or a pixel position) with its string, which
// lives in one of the graphics device's rotating text buffers.
struct wsDebugTextRecord {
    int32_t column = 0;
    int32_t row = 0;
    int32_t colourCode = 0;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t positioned = 0;
    const char* text = nullptr;
};

struct wsDebugPrimitiveRecord {
    int32_t column = 0;
    int32_t row = 0;
    int32_t width = 0;
    int32_t height = 0;
    float unused[2] = {0.0f, 0.0f};
    uint32_t flags = 0;
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
};

struct wsProfileRecord {
    uint32_t value = 0;
    uint32_t value2 = 0;
    const char* name = nullptr;
};

// One tyre's contact point of a frame (52 bytes).
struct wsTyreTrackRecord {
    int32_t slot = 0;  // the tyre's track slot; negative: clears every track
    uint8_t onGround = 0;
    uint8_t padding[3] = {0, 0, 0};
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float uRight = 0.0f;
    float uLeft = 0.0f;
    float halfWidth = 0.0f;
    float vPerUnit = 0.0f;  // texture v advance per unit of length
    uint32_t colour = 0;    // packed, with alpha
};
static_assert(sizeof(wsTyreTrackRecord) == 52);

// wsFrameRecord::screenshotRequested for a picture of the whole presented window.
constexpr uint8_t kWindowPicture = 2;

struct wsFrameRecord {
    std::vector<wsRenderView*> views;
    std::vector<wsVisualContext*> shadowCasters;
    std::vector<wsVisualContext*> decals;
    // One use of every context the views' lists name, each once; the views'
    // entries borrow it.
    std::vector<elSSP<wsVisualContext>> heldContexts;
    std::vector<wsDebugTextRecord> texts;
    std::vector<wsDebugPrimitiveRecord> primitives;
    std::vector<wsProfileRecord> profileEntries[2];
    std::vector<wsTyreTrackRecord> tyreTrackPoints;
    float colourMultiplier[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float cpuFrameMs = 0.0f;
    uint32_t clearColour = 0;
    uint32_t drawPrimBlock = 0;
    uint32_t stepCount = 0;
    uint32_t debugFlags = 0;
    uint32_t frameNumber = 0;
    uint8_t loadingFrame = 0;
    uint8_t skip = 0;
    // Drawn with the raster limited to the first pixel (see hostgpu's limitRaster).
    uint8_t thinDraw = 0;
    uint8_t letterbox = 0;
    uint8_t contexts2dFlag = 0;
    const char* textBuffer = nullptr;
    // 1 a tiled screenshot, kWindowPicture the presented window.
    uint8_t screenshotRequested = 0;
    char screenshotName[256] = {};
    uint32_t captureTiles = 0;
    uint32_t captureFlags = 0;
    uint8_t captureRequested = 0;
    uint32_t captureViewTag = 0;

    // Debug flag bit that asks the render pass for the memory display.
    static constexpr uint32_t debugMemoryDisplay = 0x10;

    wsFrameRecord() {
        views.reserve(16);
        decals.reserve(256);
        heldContexts.reserve(1024);
        texts.reserve(512);
        primitives.reserve(512);
        profileEntries[0].reserve(64);
        profileEntries[1].reserve(64);
        tyreTrackPoints.reserve(1024);
    }

    // Back to an empty record: lists emptied (keeping their room), numbers,
    // flags, name and capture fields cleared. Views go back to their pool
    // before this is called.
    void reset() {
        views.clear();
        shadowCasters.clear();
        decals.clear();
        heldContexts.clear();
        texts.clear();
        primitives.clear();
        profileEntries[0].clear();
        profileEntries[1].clear();
        tyreTrackPoints.clear();
        colourMultiplier[0] = colourMultiplier[1] = colourMultiplier[2] = 1.0f;
        colourMultiplier[3] = 0.0f;
        cpuFrameMs = 0.0f;
        clearColour = drawPrimBlock = stepCount = debugFlags = frameNumber = 0;
        loadingFrame = skip = thinDraw = letterbox = contexts2dFlag = 0;
        textBuffer = nullptr;
        screenshotRequested = 0;
        screenshotName[0] = '\0';
        captureTiles = captureFlags = captureViewTag = 0;
        captureRequested = 0;
    }
};
