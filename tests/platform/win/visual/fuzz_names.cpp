// Resource names come from data: the path check must never pass a name that
// leaves the data folder, and "fractal:" settings must stay bounded.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/visual/files/visualfile.h"
#include "platform/win/visual/resources/textureset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const char* text = name.c_str();  // up to the first zero byte
    if (wsIsSafeResourceName(text)) {
        const size_t n = std::strlen(text);
        if (n == 0 || n > 127 || text[0] == '/' || text[0] == '\\' || std::strchr(text, ':')) std::abort();
        for (size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(text[i]) < 0x20) std::abort();
        const std::string padded = "/" + std::string(text) + "/";
        for (const char* bad : {"/../", "\\..\\", "/..\\", "\\../"})
            if (padded.find(bad) != std::string::npos) std::abort();
    }
    const wsTextureSet::fractalSettings s = wsTextureSet::parseFractal(text);
    if (s.width < 1 || s.width > 4096 || s.height < 1 || s.height > 4096) std::abort();
    if (!(s.scale >= -100 && s.scale <= 100)) std::abort();
    // Small fractals are drawn in full.
    if (uint64_t(s.width) * s.height <= 4096) {
        const std::vector<uint8_t> dds = wsTextureSet::drawFractalDds(s);
        if (dds.size() != uint64_t(s.width) * s.height * 4 + 128) std::abort();
    }
    return 0;
}
