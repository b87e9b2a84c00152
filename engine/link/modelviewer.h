// The model viewer: replaces the game in the frame loop when the command line names a
// model. It arrives with the developer tools; until then it only counts its frames.
#pragma once
#include <cstdint>
#include <string>

#include "engine/graphics/graphicsdevice.h"

class elModelViewer {
public:
    // Makes the viewer once from the lower-cased command line.
    static elModelViewer* create(const char* commandLine);
    static elModelViewer* instance() { return s_instance; }

    explicit elModelViewer(const char* commandLine) : commandLine(commandLine ? commandLine : "") {}
    virtual ~elModelViewer() = default;
    virtual void update(int32_t steps, float seconds) { ++frames; }

    std::string commandLine;
    uint32_t frames = 0;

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
