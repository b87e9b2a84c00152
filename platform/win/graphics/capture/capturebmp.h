// The 32-bit top-down BMP files of high-resolution captures: the 54-byte
// header writer, and the row cache through which the offline passes read
// such a file (three rows around the one asked for) or an image held whole
// in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "platform/win/core/hostfile.h"

constexpr uint32_t kCaptureBmpHeaderBytes = 54;

// The headers of a width x height image: "BM", the file size (low 32 bits of
// 54 + 4 x width x height), pixels at 54, a 40-byte info header with the
// height negated (rows from the top), one plane, 32 bits, no compression,
// 3780 pixels per metre both ways.
void writeCaptureBmpHeader(uint8_t (&header)[kCaptureBmpHeaderBytes], uint32_t width, uint32_t height);

class BmpRowCache {
public:
    BmpRowCache() = default;
    BmpRowCache(const BmpRowCache&) = delete;
    BmpRowCache& operator=(const BmpRowCache&) = delete;

    // Reads and checks the headers ("BM", pixels at 54, info header of 40
    // bytes, one plane, 32 bits, no compression, a top-down height, and
    // 54 + 4 x width x height bytes within the file's length) and takes the
    // file. False (the file dropped) for anything else.
    bool open(elSSP<wsHostFile> file);
    // Holds a whole image in memory instead (the motion-blur mask).
    void hold(uint32_t width, uint32_t height, std::vector<uint32_t> pixels);
    // The pixel nearest to the normalised position, clamped to the image.
    // A read that fails gives 0 and sets readFailed.
    uint32_t fetch(float u, float v);
    // The fetched pixel's four bytes in stored order, each / 255.
    void sampleColour(float u, float v, float out[4]);
    void release();

    bool isOpen() const { return width > 0 && (file.get() != nullptr || held); }

    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> rows;
    uint32_t firstRow = 0xFFFFFFFFu;
    uint32_t endRow = 0;
    elSSP<wsHostFile> file;
    // Set once a read of the file failed; the pixels then read 0.
    bool readFailed = false;
    // Windows read from the file since open (tests count them).
    uint32_t loads = 0;
    // A file read through a mapped view is fetched from the view directly,
    // without the window: the same pixels, no copies. Cleared, every file
    // goes through the three-row window.
    bool fetchFromMapping = true;

private:
    bool held = false;
    const uint8_t* mapped = nullptr;
};
