// A headless scene for tests that look at pixels: the real render device under
// the offscreen driver, with the game's model shader hooks and the visual
// context makers installed, a square colour target, and the scene pass's way of
// drawing a recorded frame's views into that target and reading it back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"

struct PixelSceneOptions {
    uint32_t size = 96;             // the target's width and height
    uint32_t clear = 0xFF000000u;   // the colour the target is cleared to before a draw
    bool resourceAccess = false;    // models and textures load through the visual resources
    bool geometryBuffer = false;    // the render device's geometry buffer (particles draw from it)
};

struct PixelDrawOptions {
    // Extra render state for an item, set after the item's own state.
    std::function<void(const wsDrawItem&)> itemState;
    // An item whose context is missing is passed over instead of failing the test.
    bool skipMissingContexts = false;
    // The view's matrices take the render device's capture tile, as the passes build them.
    bool applyTiles = false;
};

class PixelSceneTest : public ::testing::Test {
protected:
    // Starts the render device and makes the target; a fatal failure when either fails.
    void startScene(const PixelSceneOptions& options);
    // Lets the recorded frames go, frees the loaded models, textures and
    // animations, the target and the render device, and puts back the shader
    // hooks. Safe after a failed start, and when none ran.
    void stopScene();

    // Ends the frame the game side recorded and lets the render side's resource
    // queue run; answers the half of the frame records to draw.
    uint32_t recordFrame();
    // The one view of that half; a failure (and null) when there is not exactly one.
    wsRenderView* onlyView(uint32_t half);
    // Clears the target, draws the views' items into it the way the scene pass
    // does (each item's own state, no depth test) and reads it back into
    // `pixels`; answers the number of items drawn.
    size_t drawViews(const std::vector<wsRenderView*>& views, uint32_t half, const PixelDrawOptions& draw = {});

    // The same, as a function that can stop at a fatal failure.
    void drawInto(const std::vector<wsRenderView*>& views, uint32_t half, const PixelDrawOptions& draw, size_t& drawn);

    PixelSceneOptions scene;
    wsContextShaderHooks hooks;
    wsRenderDevice* rd = nullptr;
    wsGraphicsDevice graphics;
    hostgpu::Texture* target = nullptr;
    hostgpu::Surface* surface = nullptr;
    // The target as read back, one 0xAARRGGBB word a pixel, rows from the top.
    std::vector<uint32_t> pixels;
};
