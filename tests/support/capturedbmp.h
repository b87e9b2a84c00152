#pragma once
// Reads back a picture a capture wrote (a 32-bit BMP, rows from the top, as
// PELMAR_CAPTURE leaves it in the run folder), for tests that check pixels.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace capturetest {

struct CapturedBmp {
    uint32_t width = 0;
    uint32_t height = 0;
    // B, G, R, A per pixel, rows top first.
    std::vector<uint8_t> bgra;

    bool empty() const { return width == 0 || height == 0; }
    // 0xRRGGBB of a pixel (0xFF000000 outside the picture).
    uint32_t rgb(uint32_t x, uint32_t y) const {
        if (x >= width || y >= height) return 0xFF000000u;
        const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Whether a pixel is within `tolerance` per channel of 0xRRGGBB.
    bool near(uint32_t x, uint32_t y, uint32_t colour, int tolerance) const {
        const uint32_t c = rgb(x, y);
        if (c & 0xFF000000u) return false;
        for (int shift : {0, 8, 16}) {
            const int a = int((c >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
            if (a - b > tolerance || b - a > tolerance) return false;
        }
        return true;
    }
};

// The picture at `path`, or an empty one when the file is missing or not a
// 32-bit top-down BMP of its own size.
inline CapturedBmp readCapturedBmp(const std::string& path) {
    CapturedBmp out;
    // Read whole, not a character at a time: a picture is megabytes, which the
    // sanitizer build reads slowly through a stream iterator.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> d;
    if (const std::streamoff size = in ? std::streamoff(in.tellg()) : 0; size > 0) {
        d.resize(size_t(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(d.data()), std::streamsize(size));
        d.resize(size_t(in.gcount()));
    }
    auto u32 = [&](size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24; };
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M' || u32(10) != 54 || (d[28] | d[29] << 8) != 32) return out;
    const int32_t w = int32_t(u32(18)), h = -int32_t(u32(22));
    if (w <= 0 || h <= 0 || d.size() < 54 + size_t(w) * size_t(h) * 4) return out;
    out.width = uint32_t(w);
    out.height = uint32_t(h);
    out.bgra.assign(d.begin() + 54, d.begin() + 54 + std::ptrdiff_t(size_t(w) * size_t(h) * 4));
    return out;
}

}  // namespace capturetest
