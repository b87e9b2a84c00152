// Arbitrary live-link lines reach the fly camera: its transform stays finite,
// then a frame of flight keeps it finite too.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/camera/flycam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elFlyCam cam;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Lines are split where the link splits them; a zero byte ends a line early.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        elSceneLink::dispatch(line.c_str());
        start = end + 1;
    }
    cam.speed[elFlyCam::Forward] = 3.0f;
    cam.update(1.0f / 60.0f, true, nullptr, false);
    for (const elVec3& r : cam.transform.row)
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) std::abort();
    return 0;
}
