// A graphics-device double: a display size and nothing drawn.
#pragma once
#include "engine/graphics/graphicsdevice.h"

class FakeGraphicsDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    float width = 1920.0f;
    float height = 1080.0f;
    // The singleton base is given this object, so the device is available as the engine's graphics
    // device for as long as it lives.
    FakeGraphicsDevice(float w = 1920.0f, float h = 1080.0f)
        : elSingleton<elGraphicsDevice>(this), width(w), height(h) {}
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    elVec2 getScreenSize(bool zero) override { return zero ? elVec2(0.0f, 0.0f) : elVec2(width, height); }
    // At 1920x1080 the ratio is about 1.78, so not narrow; at 1440x1080 it is about 1.33, so
    // narrow. A zero height or a true argument gives false.
    bool isNarrowAspect(bool zero) override { return !zero && height > 0.0f && width / height <= 1.5555556f; }
};
