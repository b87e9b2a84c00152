// The draw item: eight 32-bit words a rendering context records into a render
// view. Word 0 is the low and word 1 the high half of the sort key (bits 16-23
// of word 0 the shader kind, the state flags in word 1), word 2 the depth,
// word 3 the index of the drawing context in the view's context list (the
// recording fills it in), words 4 and 5 the 2D ordering keys, word 6 the 2D
// layer bits, word 7 the recorder's own.
#pragma once

#include <cstdint>
#include <cstring>

struct wsDrawItem {
    uint32_t word[8] = {};

    // State flags of word 1.
    static constexpr uint32_t alphaTest223NoColour = 0x00400000u;
    static constexpr uint32_t depthPrePass = 0x00800000u;
    static constexpr uint32_t alphaTest127 = 0x01000000u;
    static constexpr uint32_t blendStencilWrite = 0x02000000u;
    static constexpr uint32_t blendStencilTest = 0x04000000u;
    static constexpr uint32_t noColourWrites = 0x08000000u;
    static constexpr uint32_t blended = 0x10000000u;
    static constexpr uint32_t screenSpace = 0x20000000u;
    // 2D layer bits of word 6.
    static constexpr uint32_t layerBeforeScene = 1u;
    static constexpr uint32_t layerOwnRectangle = 2u;
    static constexpr uint32_t layerAfterScene = 4u;

    const uint32_t* data() const { return word; }
    uint32_t shaderKind() const { return (word[0] >> 16) & 0xFFu; }
    uint32_t stateFlags() const { return word[1]; }
    float depth() const {
        float d;
        std::memcpy(&d, &word[2], sizeof d);
        return d;
    }
    void setDepth(float d) { std::memcpy(&word[2], &d, sizeof d); }
    uint32_t contextIndex() const { return word[3]; }
};
static_assert(sizeof(wsDrawItem) == 32);
