// Ghost files: "ghosts/<event>/ghost_NNN.bin", a big-endian 24-byte header (frame
// rate, version 6, duration, data size, lap count) and the frame stream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct gaGhostFileHeader {
    static constexpr uint32_t kSize = 24;
    static constexpr uint32_t kVersion = 6;
    // The largest frame stream a ghost holds.
    static constexpr uint32_t kMaxData = 0x60000;

    uint16_t frameRate = 0;
    uint32_t version = 0;
    float duration = 0.0f;
    uint32_t dataSize = 0;
    int32_t lapCount = 0;
};

// Reads and checks a whole ghost file's bytes: version 6, a frame rate above 0, and
// a data size no larger than the bytes after the header and than kMaxData. On
// success `stream` holds exactly the frame stream.
bool parseGhostFile(const uint8_t* bytes, size_t size, gaGhostFileHeader& header, std::vector<uint8_t>& stream);

// The file's seconds per frame: the 59.94 Hz frame time for 60, else 1 / rate.
float ghostFrameStep(uint16_t frameRate);

// The path of an event's ghost file; false (and nothing written) for an event name
// that is unsafe in a path (a ".." part, absolute, a "raw:" or "hst:" prefix) or a
// path that would be cut.
bool ghostFilePath(const char* eventName, int32_t number, std::string& path);

// Writes a ghost file's bytes (the tools and tests make their fixtures with it).
std::vector<uint8_t> writeGhostFile(const gaGhostFileHeader& header, const std::vector<uint8_t>& stream);
