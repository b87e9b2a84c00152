// The graphics service game code sees. This holds what the engine loop needs now: the
// frame time, the loading-screen renderer's state and its callback interface.
#pragma once
#include <cstdint>

#include "engine/core/singleton.h"

class elGraphicsDevice {
public:
    // A loading screen: drawn by the loading-screen renderer while the game thread loads.
    class asyncRenderCallback {
    public:
        virtual ~asyncRenderCallback() = default;
        virtual void render(uint32_t steps, float seconds) = 0;
    };

    virtual ~elGraphicsDevice() = default;
    // The display interval in seconds.
    virtual float getFrameSeconds() = 0;
    virtual void startLoadingRenderer(asyncRenderCallback* callback) = 0;
    virtual void stopLoadingRenderer() = 0;
    virtual bool isLoadingRendererRunning() = 0;
    // Screen size in pixels for a view kind: the back buffer for kind 0, 0 x 0 otherwise.
    virtual void getScreenSize(int32_t kind, float& width, float& height) {
        width = 0;
        height = 0;
    }
    // True when the display's width / height is at most 1.5555556 (cameras then use 4/3).
    virtual bool isNarrowAspect() {
        float width = 0, height = 0;
        getScreenSize(0, width, height);
        return height > 0 && width / height <= 1.5555556f;
    }

    static elGraphicsDevice* instance() { return elSingleton<elGraphicsDevice>::instance(); }
};
