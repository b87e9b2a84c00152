// Feeds arbitrary bytes to the display settings decoder and the window
// options of the command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/graphics/displaylayout.h"
#include "platform/win/graphics/displaysettingsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wsDisplaySettingsFile settings;
    if (decodeDisplaySettings(data, size, settings)) {
        if (settings.width > wsDisplaySettingsFile::maxDimension) std::abort();
        // What was read writes back to the same 36 bytes.
        uint8_t again[wsDisplaySettingsFile::fileSize];
        encodeDisplaySettings(settings, again);
        if (std::memcmp(again, data, sizeof(again)) != 0) std::abort();
        computeGameArea(settings.width, settings.height, true);
        computeGameArea(settings.width, settings.height, false);
    }
    std::string commandLine(reinterpret_cast<const char*>(data), size);
    wsWindowOptions options;
    parseWindowOptions(commandLine.c_str(), options);
    return 0;
}
