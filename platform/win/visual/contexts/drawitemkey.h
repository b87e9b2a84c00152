// The 64-bit sort key of a model's draw item (word 1 high, word 0 low). The
// render view sorts by it ascending: the pass bit decides the pass, the
// blended pass is ordered by its depth-order field (bits 24-45) and, within
// one value, back to front.
#pragma once

#include <cstdint>

#include "platform/win/graphics/device/drawitem.h"

namespace wsDrawItemKey {

// Pass bits, by position in the 64-bit key.
constexpr uint32_t depthWritePass = 54;
constexpr uint32_t opaquePass = 55;
constexpr uint32_t alphaTestPass = 56;
constexpr uint32_t kind4Pass = 57;
constexpr uint32_t kind4SecondPass = 58;
constexpr uint32_t depthPrePass = 59;
constexpr uint32_t blendedPass = 60;
constexpr uint32_t fadedOnlyBit = 44;     // blended only because of the fade
constexpr uint32_t fadedBlendedBit = 45;  // faded and blended by its material too

constexpr uint32_t shaderZWrite = 207;         // "ShaderBasicZWrite"
constexpr uint32_t shaderZWriteTexture = 208;  // "ShaderBasicZWriteTexture"

constexpr uint64_t bit(uint32_t position) { return uint64_t(1) << position; }
constexpr uint64_t passMask = bit(depthWritePass) | bit(opaquePass) | bit(alphaTestPass) | bit(kind4Pass) |
                              bit(kind4SecondPass) | bit(depthPrePass) | bit(blendedPass);

inline uint64_t of(const wsDrawItem& item) { return (uint64_t(item.word[1]) << 32) | item.word[0]; }
inline void store(wsDrawItem& item, uint64_t key) {
    item.word[0] = uint32_t(key);
    item.word[1] = uint32_t(key >> 32);
}

// What one mesh part's key is made of.
struct Parts {
    uint32_t ordinal = 0;      // mesh part within the node's list
    uint32_t textureByte = 0;  // identifier byte of the material's first texture
    uint32_t shaderKind = 0;
    uint32_t pass = opaquePass;
    uint32_t renderOrder = 0;  // blended items: the visual's render order
    uint32_t priority = 0;     // blended items: the material's priority byte
    uint32_t sortByte = 0;     // the shader's sort byte
    bool fadedOnly = false;
    bool fadedBlended = false;
};

inline uint64_t make(const Parts& p) {
    uint64_t key = uint64_t(p.ordinal & 0xFF) | uint64_t(p.textureByte & 0xFF) << 8 | uint64_t(p.shaderKind & 0xFF) << 16;
    key |= bit(p.pass);
    const bool blended = p.pass == blendedPass;
    const bool faded = p.fadedOnly || p.fadedBlended;
    if (blended) {
        key |= uint64_t(p.ordinal & 15) << 24;
        key |= uint64_t(p.renderOrder & 0xFF) << 28;
        key |= uint64_t(p.priority & 0xFF) << 36;
        if (p.fadedOnly) key |= bit(fadedOnlyBit);
        if (p.fadedBlended) key |= bit(fadedBlendedBit);
    }
    if (!blended || faded) key |= uint64_t(p.sortByte & 0xFF) << 46;
    return key;
}

inline uint64_t withShaderKind(uint64_t key, uint32_t kind) {
    return (key & ~(uint64_t(0xFF) << 16)) | uint64_t(kind & 0xFF) << 16;
}

}  // namespace wsDrawItemKey
