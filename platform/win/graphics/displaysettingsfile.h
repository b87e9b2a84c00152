// "graphics.dat": the player's display settings, 36 bytes of nine
// little-endian 32-bit words with no header and no check value.
#pragma once

#include <cstddef>
#include <cstdint>

class elSaveDevice;

struct wsDisplaySettingsFile {
    static constexpr const char* fileName = "graphics.dat";
    static constexpr size_t fileSize = 36;
    // Sizes above this (or of 0) count as a damaged file.
    static constexpr uint32_t maxDimension = 30000;
    static constexpr int viewCount = 12;

    enum : uint32_t { flagFullScreen = 1, flagDisplay = 2, flagHalfSpeed = 4 };

    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t flags = flagDisplay | flagHalfSpeed;
    uint32_t maxAnisotropy = 8;
    int32_t postEffectQuality = 0;
    float shadowScale = 1.0f;
    uint8_t perViewSettings[viewCount] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

    bool fullScreen() const { return (flags & flagFullScreen) != 0; }
    bool displayFlag() const { return (flags & flagDisplay) != 0; }
    bool halfSpeed() const { return (flags & flagHalfSpeed) != 0; }
};

// Decodes the first 36 bytes; false (and `out` untouched) when fewer bytes
// are given or the width or height is 0 or above maxDimension.
bool decodeDisplaySettings(const uint8_t* data, size_t size, wsDisplaySettingsFile& out);

void encodeDisplaySettings(const wsDisplaySettingsFile& in, uint8_t out[wsDisplaySettingsFile::fileSize]);

enum class wsDisplaySettingsRead {
    loaded,   // `out` holds the file's values
    missing,  // no file (or it cannot be opened): defaults stay
    damaged,  // short or out of range: the file was deleted, defaults stay
};

// Reads "graphics.dat" through the save device; a damaged file is deleted.
wsDisplaySettingsRead readDisplaySettingsFile(elSaveDevice& saveDevice, wsDisplaySettingsFile& out);

// Writes all 36 bytes, creating the file with its full size first when it
// does not exist yet.
bool writeDisplaySettingsFile(elSaveDevice& saveDevice, const wsDisplaySettingsFile& in);
