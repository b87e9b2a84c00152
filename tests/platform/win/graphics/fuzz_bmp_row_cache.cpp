// Bytes as a capture BMP through the row cache: opened from a host file,
// then fetched all over, in and out of range.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/graphics/capture/capturebmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The path carries the process id so parallel fuzz processes write separate files; being
    // static, it is built once per process.
    static const std::string path = "/tmp/pelmar-fuzz-bmp-" + std::to_string(getpid()) + ".bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Both fetch modes open the same bytes, so mapped and unmapped reads are exercised alike.
    for (bool mapped : {true, false}) {
    BmpRowCache cache;
    cache.fetchFromMapping = mapped;
    if (cache.open(elSSP<wsHostFile>(new wsHostFile(path.c_str(), wsHostFile::Mode::read)))) {
        if (cache.width <= 0 || cache.height <= 0) std::abort();
        // The 54-byte header plus 4 bytes per pixel must fit the input; 100×100 needs 40054 bytes,
        // and 64-bit products keep large dimensions from wrapping.
        if (54 + uint64_t(cache.width) * uint64_t(cache.height) * 4 > size) std::abort();
        // Values below 0 and above 1 probe out-of-range coordinates.
        const float positions[] = {-1.0f, 0.0f, 0.1f, 0.5f, 0.99f, 1.0f, 2.0f};
        for (float v : positions)
            for (float u : positions) {
                cache.fetch(u, v);
                float colour[4];
                cache.sampleColour(u, v, colour);
                if (colour[0] < 0.0f || colour[0] > 1.0f) std::abort();
            }
        // No read may fail once open succeeded.
        if (cache.readFailed) std::abort();
    }
    }
    std::remove(path.c_str());
    return 0;
}
