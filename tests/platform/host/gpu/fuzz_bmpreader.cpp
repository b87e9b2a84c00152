// Bytes through the BMP reader and, when it reads them, the triangle resampler.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/gpu/memorytexture.h"

// A successful read must yield 4 bytes per pixel for a non-empty image. Any other outcome aborts,
// which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> pixels;
    std::string error;
    if (!hostgpu::readBmp(data, size, w, h, pixels, error)) return 0;
    if (pixels.size() != size_t(w) * h * 4 || w == 0 || h == 0) std::abort();
    // Only images of at most 4096 pixels are resampled, which keeps each run short. The target
    // halves each side but never goes below 1.
    if (size_t(w) * h <= 4096) {
        const std::vector<uint8_t> half = hostgpu::resampleTriangle(pixels.data(), w, h, w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1);
        if (half.size() != size_t(w > 1 ? w / 2 : 1) * (h > 1 ? h / 2 : 1) * 4) std::abort();
    }
    return 0;
}
