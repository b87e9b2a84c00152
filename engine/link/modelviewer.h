// The model viewer: replaces the game in the frame loop when the command line names a
// model. It arrives with the developer tools; until then it counts its frames and
// flies its free camera (level, no look-at point).
#pragma once
#include <cstdint>
#include <string>

#include "engine/camera/flycam.h"
#include "engine/graphics/graphicsdevice.h"

class elModelViewer {
public:
    // Makes the viewer once from the lower-cased command line.
    static elModelViewer* create(const char* commandLine);
    static elModelViewer* instance() { return s_instance; }

    explicit elModelViewer(const char* commandLine) : commandLine(commandLine ? commandLine : "") {}
    virtual ~elModelViewer() = default;
    virtual void update(int32_t steps, float seconds) {
        ++frames;
        flyCam.update(seconds, true, nullptr, false);
    }

    std::string commandLine;
    uint32_t frames = 0;
    elFlyCam flyCam;

private:
    static inline elModelViewer* s_instance = nullptr;
};

inline elModelViewer* elModelViewer::create(const char* commandLine) {
    if (!s_instance) {
        s_instance = new elModelViewer(commandLine);
        // The viewer draws its own frames from now on.
        if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->stopLoadingRenderer();
    }
    return s_instance;
}
