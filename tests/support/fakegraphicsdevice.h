// A graphics-device double: a display size and nothing drawn.
#pragma once
#include "engine/graphics/graphicsdevice.h"

class FakeGraphicsDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    float width = 1920.0f;
    float height = 1080.0f;
    FakeGraphicsDevice(float w = 1920.0f, float h = 1080.0f)
        : elSingleton<elGraphicsDevice>(this), width(w), height(h) {}
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    void getScreenSize(int32_t kind, float& w, float& h) override {
        w = kind == 0 ? width : 0.0f;
        h = kind == 0 ? height : 0.0f;
    }
};
