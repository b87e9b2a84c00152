/*
 * Turns BMP files into levels of a CPU-side MemoryTexture, and reads a device texture's top level
 * back as packed ARGB words. readBmp decodes uncompressed BMPs into top-first BGRA rows, and
 * resampleTriangle scales them with a separable tent filter whose per-axis weights come from
 * tentTaps. loadLevelFromBmp chains the two, then either keeps the bytes (A8R8G8B8) or swaps them
 * to RGBA and encodes DXT1. create sizes and zero-fills every level from pitch and pitchRows, and
 * failNextCreate sets a shared flag that makes the next create fail once. readLevel0Argb is
 * separate and goes through the Device.
 */
#include "platform/host/gpu/memorytexture.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/image.h"

namespace hostgpu {

namespace {

// One-shot failure switch, shared by all threads. create clears it with exchange before checking
// any arguments, so only the next call fails, whatever it asks for.
std::atomic<bool> g_failNextCreate{false};

// Little-endian field readers with no bounds checks; readBmp only calls them within the first 54
// bytes, which it has already required.
uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One axis of the tent filter: for each output position, the source
// positions and their weights.
struct Tap {
    // Index of the first source pixel. weights[k] applies to source pixel first + k, and after
    // normalising the weights sum to 1.
    uint32_t first = 0;
    std::vector<float> weights;
};

// The radius is at least one source pixel, so enlarging blends neighbours; when shrinking it grows
// to the scale. Example, 4 to 2: scale and radius are both 2, and output 0 is centred at 1.0.
// Source centres 0.5, 1.5, 2.5 and 3.5 get weights 0.75, 0.75, 0.25 and 0, which normalise to
// 0.43, 0.43, 0.14 and 0. Zero weights are kept so the source range stays contiguous.
std::vector<Tap> tentTaps(uint32_t from, uint32_t to) {
    std::vector<Tap> taps(to);
    const double scale = double(from) / double(to);
    const double radius = std::max(1.0, scale);
    for (uint32_t i = 0; i < to; ++i) {
        const double centre = (double(i) + 0.5) * scale;
        // lo and hi are clamped to the image, so taps near an edge are shorter, and renormalising
        // keeps their weights summing to 1.
        const int64_t lo = std::max<int64_t>(0, int64_t(std::floor(centre - radius)));
        const int64_t hi = std::min<int64_t>(int64_t(from) - 1, int64_t(std::ceil(centre + radius)));
        Tap& tap = taps[i];
        tap.first = uint32_t(lo);
        double total = 0.0;
        for (int64_t s = lo; s <= hi; ++s) {
            const double d = std::fabs((double(s) + 0.5) - centre) / radius;
            const double w = d < 1.0 ? 1.0 - d : 0.0;
            tap.weights.push_back(float(w));
            total += w;
        }
        if (total <= 0.0) {
            // Nothing within reach: the nearest source pixel.
            tap.first = uint32_t(std::min<int64_t>(int64_t(from) - 1, int64_t(centre)));
            tap.weights.assign(1, 1.0f);
        } else {
            for (float& w : tap.weights) w = float(w / total);
        }
    }
    return taps;
}

}  // namespace

// Accepts only uncompressed 24- or 32-bit BMPs with an info header of at least 40 bytes. It writes
// four bytes per pixel in the file's B, G, R, A order, rows top first, and 24-bit pixels get alpha
// 255. width, height and bgra are written only after every check passes.
bool readBmp(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height, std::vector<uint8_t>& bgra, std::string& error) {
    if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint32_t offset = get32(data + 10), infoSize = get32(data + 14);
    const int32_t w = int32_t(get32(data + 18)), hField = int32_t(get32(data + 22));
    const uint32_t planes = get16(data + 26), bits = get16(data + 28), compression = get32(data + 30);
    if (infoSize < 40 || planes != 1 || (bits != 24 && bits != 32) || compression != 0) {
        error = "unsupported BMP layout";
        return false;
    }
    // INT32_MIN is rejected because std::abs of it overflows, and both edges must be within
    // kMaxImageEdge.
    if (w <= 0 || hField == 0 || hField == INT32_MIN || uint32_t(w) > kMaxImageEdge || uint32_t(std::abs(hField)) > kMaxImageEdge) {
        error = "BMP size out of range";
        return false;
    }
    const uint32_t h = uint32_t(std::abs(hField));
    // Rows are padded to a multiple of 4 bytes, so width 3 at 24 bits is 9 bytes stored as 12. The
    // bounds check is done in 64 bits so a large offset cannot wrap.
    const uint64_t rowBytes = (uint64_t(w) * (bits / 8) + 3u) & ~uint64_t(3);
    if (offset < 54 || uint64_t(offset) + rowBytes * h > size) {
        error = "BMP pixels outside the file";
        return false;
    }
    width = uint32_t(w);
    height = h;
    bgra.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < h; ++y) {
        // A negative height means the file stores rows top first. With a positive height, output
        // row 0 comes from the file's last row.
        const uint32_t sourceRow = hField < 0 ? y : h - 1 - y;
        const uint8_t* row = data + offset + rowBytes * sourceRow;
        uint8_t* out = &bgra[size_t(y) * width * 4];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * (bits / 8);
            out[4 * x + 0] = p[0];
            out[4 * x + 1] = p[1];
            out[4 * x + 2] = p[2];
            out[4 * x + 3] = bits == 32 ? p[3] : 255;
        }
    }
    return true;
}

// Filters horizontally into a float buffer of newWidth x height, then vertically into bytes,
// rounding by adding 0.5 and clamping to 0..255. The four channels are treated alike, so any
// 4-byte channel order works. Equal sizes copy the input unchanged.
std::vector<uint8_t> resampleTriangle(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t newWidth, uint32_t newHeight) {
    std::vector<uint8_t> out(size_t(newWidth) * newHeight * 4);
    if (width == newWidth && height == newHeight) {
        std::copy(bgra, bgra + out.size(), out.begin());
        return out;
    }
    const std::vector<Tap> across = tentTaps(width, newWidth), down = tentTaps(height, newHeight);
    // Rows first into floats, then columns.
    std::vector<float> rows(size_t(newWidth) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < newWidth; ++x) {
            const Tap& t = across[x];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                // t.first + k never passes width - 1, because tentTaps clamps hi to the last
                // source pixel.
                const uint8_t* p = bgra + (size_t(y) * width + t.first + k) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * float(p[c]);
            }
            for (int c = 0; c < 4; ++c) rows[(size_t(y) * newWidth + x) * 4 + size_t(c)] = acc[c];
        }
    for (uint32_t y = 0; y < newHeight; ++y) {
        const Tap& t = down[y];
        for (uint32_t x = 0; x < newWidth; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &rows[((t.first + k) * size_t(newWidth) + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * p[c];
            }
            for (int c = 0; c < 4; ++c)
                out[(size_t(y) * newWidth + x) * 4 + size_t(c)] = uint8_t(std::clamp(acc[c] + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

void MemoryTexture::failNextCreate() { g_failNextCreate = true; }

// Only DXT1 and A8R8G8B8 textures with edges from 1 to kMaxImageEdge are made. full counts the
// levels down to 1x1: 10x4 gives 10, 5, 2, 1, so full = 4. A levels value of 0 or more than full
// asks for the whole chain. The texture is allocated with new and handed to the caller.
MemoryTexture* MemoryTexture::create(uint32_t width, uint32_t height, uint32_t levels, Format format) {
    if (g_failNextCreate.exchange(false)) return nullptr;
    if ((format != FMT_DXT1 && format != FMT_A8R8G8B8) || width == 0 || height == 0 || width > kMaxImageEdge ||
        height > kMaxImageEdge)
        return nullptr;
    uint32_t full = 1;
    while ((width >> full) || (height >> full)) ++full;
    if (levels == 0 || levels > full) levels = full;
    MemoryTexture* t = new MemoryTexture();
    t->format_ = format;
    t->width_ = width;
    t->height_ = height;
    t->levels_.resize(levels);
    for (uint32_t i = 0; i < levels; ++i) t->levels_[i].assign(size_t(t->pitch(i)) * t->pitchRows(i), 0);
    return t;
}

// DXT1 rows are rows of 4x4 blocks at 8 bytes each, so width 10 needs 3 blocks, or 24 bytes.
// A8R8G8B8 is 4 bytes per pixel.
uint32_t MemoryTexture::pitch(uint32_t level) const {
    return format_ == FMT_DXT1 ? (levelWidth(level) + 3) / 4 * 8 : levelWidth(level) * 4;
}

// For DXT1 this is the count of block rows, so height 10 gives 3.
uint32_t MemoryTexture::pitchRows(uint32_t level) const {
    return format_ == FMT_DXT1 ? (levelHeight(level) + 3) / 4 : levelHeight(level);
}

// The BMP can be any size, because it is first resampled to this level's size. A8R8G8B8 keeps the
// BGRA bytes as they are, since that is the format's byte order. On any failure the level keeps
// its old contents.
bool MemoryTexture::loadLevelFromBmp(uint32_t level, const uint8_t* file, size_t size, std::string& error) {
    if (level >= levels_.size()) {
        error = "no such level";
        return false;
    }
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> bgra;
    if (!readBmp(file, size, w, h, bgra, error)) return false;
    const uint32_t lw = levelWidth(level), lh = levelHeight(level);
    std::vector<uint8_t> pixels = resampleTriangle(bgra.data(), w, h, lw, lh);
    if (format_ == FMT_A8R8G8B8) {
        levels_[level] = std::move(pixels);
        return true;
    }
    for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);  // to R, G, B, A
    std::vector<uint8_t> blocks = encodeBlocks(FMT_DXT1, pixels.data(), lw, lh);
    // The encoded size must equal the pitch x pitchRows bytes that create allocated, so a level's
    // size never changes.
    if (blocks.size() != levels_[level].size()) {
        error = "block size mismatch";
        return false;
    }
    levels_[level] = std::move(blocks);
    return true;
}

// Reads level 0 through the device, and releases the surface before checking the read, so it is
// released on every path once obtained. Compressed textures come back as RGBA bytes and must be
// exactly width x height x 4; other formats go through convertToRgba. Each pixel packs as A<<24 |
// R<<16 | G<<8 | B, so bytes (0x10, 0x20, 0x30, 0x40) become 0x40102030. width and height are set
// even when the read then fails.
bool readLevel0Argb(Device& device, Texture* texture, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    if (!texture) return false;
    Surface* level = nullptr;
    if (texture->getSurfaceLevel(0, &level) != kOk || !level) return false;
    std::vector<uint8_t> bytes;
    const Result r = device.readSurface(level, bytes);
    const Format format = level->format();
    const bool compressed = texture->heldCompressed() || format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5;
    width = level->width();
    height = level->height();
    level->release();
    if (r != kOk) return false;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    if (compressed) {
        if (bytes.size() != rgba.size()) return false;
        rgba = std::move(bytes);
    } else if (!convertToRgba(format, bytes.data(), width, height, rgba.data())) {
        return false;
    }
    pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgba[4 * i + 3]) << 24 | uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    return true;
}

}  // namespace hostgpu
