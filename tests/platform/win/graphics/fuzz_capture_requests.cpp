// Bytes as the capture switch's list: every entry read names a plain file
// within the working directory, with its numbers in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/capture/capturerequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<wsCaptureRequest> requests;
    std::string error;
    if (!parseCaptureRequests(text.c_str(), requests, error)) {
        if (!requests.empty() || error.empty()) std::abort();
        return 0;
    }
    for (const wsCaptureRequest& r : requests) {
        if (r.name.empty() || r.name.find('/') != std::string::npos || r.name.find("..") != std::string::npos ||
            r.name.find(':') != std::string::npos || r.frame == 0)
            std::abort();
        if (r.cube ? (r.size < 1 || r.size > kCaptureMaxCubeFace) : (r.tiles < 1 || r.tiles > 16)) std::abort();
    }
    return 0;
}
