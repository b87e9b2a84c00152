/*
 * Writes the 54-byte header of 32-bit top-down BMP captures and implements BmpRowCache, which
 * answers nearest-pixel lookups from such a file or from an image held in memory. open checks a
 * file's headers and length. fetch then reads straight from a mapped view, or keeps up to three
 * rows in `rows` and reloads them when the row asked for falls outside [firstRow, endRow). hold
 * puts a whole image in `rows` with the window covering it. open and hold both call release first.
 */
#include "platform/win/graphics/capture/capturebmp.h"

#include <cstring>

namespace {

// Little-endian stores, the byte order of every BMP field.
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

void writeCaptureBmpHeader(uint8_t (&h)[kCaptureBmpHeaderBytes], uint32_t width, uint32_t height) {
    std::memset(h, 0, sizeof h);
    h[0] = 'B';
    h[1] = 'M';
    // The size field holds the low 32 bits: images past 4 GB wrap it.
    const uint64_t fileSize = kCaptureBmpHeaderBytes + uint64_t(width) * height * 4u;
    put32(h + 2, uint32_t(fileSize));
    put32(h + 10, kCaptureBmpHeaderBytes);
    put32(h + 14, 40);
    put32(h + 18, width);
    // The negated height marks rows stored from the top: 1080 is stored as -1080.
    put32(h + 22, uint32_t(-int32_t(height)));
    put16(h + 26, 1);
    put16(h + 28, 32);
    put32(h + 38, 3780);
    put32(h + 42, 3780);
}

bool BmpRowCache::open(elSSP<wsHostFile> handle) {
    release();
    // The cache is already released here, so a missing or closed handle leaves it empty.
    if (!handle.get() || !handle->isOpen()) return false;
    uint8_t h[kCaptureBmpHeaderBytes];
    if (!handle->seekTo(0) || handle->read(h, 14) != 14 || handle->read(h + 14, 40) != 40) return false;
    const int32_t w = int32_t(get32(h + 18));
    const int32_t heightField = int32_t(get32(h + 22));
    // INT32_MIN is refused because its negation overflows.
    if (h[0] != 'B' || h[1] != 'M' || get32(h + 10) != kCaptureBmpHeaderBytes || get32(h + 14) != 40 || get16(h + 26) != 1 ||
        get16(h + 28) != 32 || get32(h + 30) != 0 || w <= 0 || heightField >= 0 || heightField == INT32_MIN)
        return false;
    const int32_t rowsInImage = -heightField;
    // The file's own length, not the 32-bit size field, must hold the pixels.
    if (kCaptureBmpHeaderBytes + uint64_t(w) * uint64_t(rowsInImage) * 4u > handle->size64()) return false;
    // The window buffer holds three rows of `w` pixels.
    if (rows.empty() || width != w) rows.assign(size_t(w) * 3u, 0u);
    width = w;
    height = rowsInImage;
    // No row reaches 0xFFFFFFFF, so the first fetch always loads.
    firstRow = 0xFFFFFFFFu;
    endRow = 0;
    file = handle;
    readFailed = false;
    held = false;
    loads = 0;
    // The mapped view is used only when it covers every pixel; the pointer skips the header.
    mapped = fetchFromMapping && handle->mappedData() &&
                     handle->mappedSize() >= kCaptureBmpHeaderBytes + uint64_t(w) * uint64_t(rowsInImage) * 4u
                 ? handle->mappedData() + kCaptureBmpHeaderBytes
                 : nullptr;
    return true;
}

void BmpRowCache::hold(uint32_t w, uint32_t h, std::vector<uint32_t> pixels) {
    release();
    // Anything refused leaves the cache released, so isOpen is false.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || pixels.size() != size_t(w) * h) return;
    width = int32_t(w);
    height = int32_t(h);
    rows = std::move(pixels);
    // The window spans all rows, so fetch never reads a file.
    firstRow = 0;
    endRow = h;
    held = true;
}

uint32_t BmpRowCache::fetch(float u, float v) {
    if (width <= 0 || height <= 0) return 0;
    // Comparisons written so that NaN lands on the first pixel.
    const float fx = u * float(width), fy = v * float(height);
    // Example with width 100: u 0.995 gives fx 99.5 and x 99; u -0.2 gives 0; NaN fails both tests
    // and gives 0.
    const int32_t x = fx >= float(width - 1) ? width - 1 : fx > 0.0f ? int32_t(fx) : 0;
    const uint32_t y = uint32_t(fy >= float(height - 1) ? height - 1 : fy > 0.0f ? int32_t(fy) : 0);
    if (mapped) {
        uint32_t p;
        std::memcpy(&p, mapped + (size_t(y) * size_t(width) + size_t(x)) * 4u, 4);
        return p;
    }
    if (y < firstRow || y >= endRow) {
        if (!file.get()) return 0;
        // The window starts one row above y and is pulled up near the bottom. With height 10 and y
        // 9, rows 7..9 are read; with height 2 and y 1, rows 0..1 are read.
        uint32_t first = y == 0 ? 0 : y - 1;
        if (first + 3 > uint32_t(height)) first = height > 2 ? uint32_t(height) - 3 : 0;
        const uint32_t count = uint32_t(height) - first < 3 ? uint32_t(height) - first : 3;
        const uint64_t bytes = uint64_t(width) * 4u * count;
        ++loads;
        if (!file->seekTo(kCaptureBmpHeaderBytes + uint64_t(first) * uint64_t(width) * 4u) ||
            uint64_t(file->read(rows.data(), uint32_t(bytes))) != bytes) {
            // The window is emptied, so the next fetch outside it reads again.
            readFailed = true;
            firstRow = 0xFFFFFFFFu;
            endRow = 0;
            return 0;
        }
        firstRow = first;
        endRow = first + count;
    }
    return rows[size_t(y - firstRow) * size_t(width) + size_t(x)];
}

void BmpRowCache::sampleColour(float u, float v, float out[4]) {
    const uint32_t p = fetch(u, v);
    // Byte i of the pixel goes to out[i]: 0x80FF0000 gives {0, 0, 1, 0.502}.
    for (int i = 0; i < 4; ++i) out[i] = float((p >> (8 * i)) & 0xFFu) / 255.0f;
}

void BmpRowCache::release() {
    rows.clear();
    // shrink_to_fit gives the buffer's memory back, not only its contents.
    rows.shrink_to_fit();
    file.reset();
    width = height = 0;
    firstRow = 0xFFFFFFFFu;
    endRow = 0;
    held = false;
    // Cleared so that fetch cannot read from a view of a released file.
    mapped = nullptr;
}
