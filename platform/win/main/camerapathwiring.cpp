// The race cameras' animated paths read their animation files through the
// visual resources: a path's nodes are the animation's channels, sampled in
// the animation's own space at 30 frames per second.
#include "platform/win/main/engineservices.h"

#include <cstdio>

#include "engine/core/files/filemanager.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "game/race/racecameraflow.h"
#include "platform/win/visual/resources/animation.h"

namespace {

// Only a file that exists is loaded: most tracks have no stage paths, and a
// path is asked for at every camera set-up.
wsAnimationHandle pathAnimation(const char* name) {
    elFileManager* files = elSingleton<elFileManager>::instance();
    char path[512];
    const int n = std::snprintf(path, sizeof path, "graphics/%s.anim.bdae", name ? name : "");
    if (!files || n < 0 || size_t(n) >= sizeof path || !files->exists(path)) return wsAnimationHandle();
    return elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), false);
}

}  // namespace

void wsInstallCameraPathWiring() {
    gaRaceCameraFlow::pathSource.info = [](const char* name, float& seconds, std::vector<std::string>& nodes) {
        wsAnimationHandle animation = pathAnimation(name);
        if (!animation.isLoaded()) return false;
        seconds = animation->lengthSeconds();
        nodes.clear();
        for (uint32_t i = 0; i < animation->channelCount(); ++i) nodes.emplace_back(animation->channelName(i));
        return true;
    };
    // A path is sampled through the graphics device when one runs (it owns the
    // loaded animations); tools and tests without a device read the file directly.
    gaRaceCameraFlow::pathSource.sample = [](const char* name, int32_t node, float frame, bool loop, elMatrix43& out) {
        wsAnimationHandle animation = pathAnimation(name);
        if (!animation.isLoaded()) return false;
        if (elGraphicsDevice* device = elGraphicsDevice::instance())
            return device->sampleAnimationNode(elAnimationResource(name), node, frame, loop, out);
        return animation->sampleNode(node, frame / 30.0f, loop, nullptr, out);
    };
}
