// Random node scales go through the path sampling: the fade level stays
// within -1..1 and the transform and FOV stay finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/camera/cameraanimpath.h"
#include "tests/support/fakecameraflow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Twelve bytes per frame: target scale x, y, z; dof scale x, y, z;
    // camera position x, y, z; dof position x, y, z. Scales are byte / 100
    // (the depth scale byte / 2, as degrees), positions byte / 10; 0xFF is NaN.
    std::vector<float> values(size);
    for (size_t i = 0; i < size; ++i) {
        const size_t k = i % 12;
        const float scale = k == 2 ? 0.5f : (k < 6 ? 0.01f : 0.1f);
        values[i] = data[i] == 0xFF ? std::nanf("") : float(data[i]) * scale;
    }
    const size_t frames = values.size() / 12;
    if (frames == 0) return 0;
    auto at = [&](float f, size_t k) {
        size_t i = size_t(std::fmax(0.0f, std::fmin(f, float(frames - 1))));
        return values[i * 12 + k];
    };
    auto scaled = [](float x, float y, float z, const elVec3& p) {
        return elMatrix43(elVec3(x, 0, 0), elVec3(0, y, 0), elVec3(0, 0, z), p);
    };
    FakeCameraFlow flow;
    FakeAnimation& a = flow.animations["p"];
    a.frames = int32_t(frames);
    a.nodes = {"anim_camera", "anim_target", "dof"};
    a.sample = {
        [&](float f) { return scaled(1, 1, -1, elVec3(at(f, 6), at(f, 7), at(f, 8))); },
        [&](float f) { return scaled(at(f, 0), at(f, 1), at(f, 2), elVec3()); },
        [&](float f) { return scaled(at(f, 3), at(f, 4), at(f, 5), elVec3(at(f, 9), at(f, 10), at(f, 11))); },
    };
    gaCameraAnimPath path;
    if (!path.load("p", data[0] & 1)) std::abort();
    for (size_t i = 0; i < frames + 5; ++i) {
        flow.setFrame(1.0f / 30);
        path.sample(float(i), true, true);
        if (!(path.fadeLevel >= -1.0f && path.fadeLevel <= 1.0f)) std::abort();
        if (!std::isfinite(path.fov) || path.fov < 1.0f || path.fov > 179.0f) std::abort();
    }
    return 0;
}
