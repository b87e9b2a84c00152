// The per-visual material override of a 3D visual. The 3D context copies it
// every frame and the model shaders read it; the fields keep their order and
// defaults, with names where a reader gives them a role.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"

class elVisualShader : public virtual elSSPBase {
    EL_BLOCK_POOLED(elVisualShader, elPoolId::elVisualShader)
public:
    elVisualShader() = default;
    // Copies every field (texts and arrays by value) and takes a use of the
    // counted reference at the end.
    elVisualShader(const elVisualShader&) = default;
    elVisualShader& operator=(const elVisualShader&) = default;
    ~elVisualShader() override;

    std::string texts[4];
    int32_t words1[4] = {-1, -1, -1, -1};
    int32_t paintKind = 0;
    uint8_t byte1 = 0;
    uint8_t liveryFlag = 1;
    uint8_t bytes2[2] = {0, 0};
    int32_t word2 = 0;
    float floats1[3] = {0, 1, 0};
    uint8_t dirtTint[3] = {0, 64, 128};  // red, green, blue
    vectorfast<float> nodeDirt;
    vectorfast<float> nodeDamage;
    uint32_t bodyColour = 0xB8B8B8FFu;
    uint8_t bytes3[3] = {0, 205, 0};
    uint32_t brakeLampColour = 0xFF000000u;  // low byte: lamp level
    uint32_t lampColours[3] = {0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u};  // first: reverse lamp
    uint8_t wheelBlur[2] = {0, 0};  // front, rear
    float textureScroll = 0;
    float float2 = 0;
    int32_t word3 = 0;
    uint8_t bytes4[7] = {255, 255, 255, 255, 255, 255, 255};
    float float3 = 1;
    uint8_t bytes5[4] = {65, 160, 75, 128};
    std::string text5;
    int32_t word4 = 0;
    int32_t words5[6] = {0, 0, 0, 0, 0, 0};  // the fifth is the player number (index + 1)
    int32_t word6 = -1;
    int32_t word7 = 1;
    float floats4[2] = {1, 1};
    int32_t words8[3] = {0, 0, 0};
    uint8_t bytes6[2] = {0, 0};
    float floats5[5] = {1, 1, 1, 1, 1};  // the fifth is the fade factor
    int32_t syncedWord = 0;              // written back by the 3D context on every sync
    float floats6[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t words9[3] = {0, 0, 0};
    float floats7[2] = {0, 1};
    int32_t words10[2] = {0, 0};
    float floats8[2] = {0, 0};
    uint8_t paintFlag = 0;
    uint8_t byte7 = 0;
    int32_t words11[5] = {-1, 0, 0, 0, -1};
    float floats9[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float float10 = 0;
    int32_t word12 = 0;
    float floats11[3] = {0.7f, 0.6f, 0.3f};
    float floats12[6] = {1, 1, 1, 1, 1, 1};  // the second to fifth: tint colour RGBA
    float floats13[4] = {0, 0, 0, 0};
    float floats14[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float floats15[12] = {};
    vectorfast<vectorfast<int32_t>> skinJoints;  // per skin: joint node indices, filled by the 3D context
    float floats16[14] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0};
    uint8_t bytes8[2] = {0, 0};
    float floats17[6] = {1, 0, 0, 1, 0, 0};
    uint8_t lightOverrideBits = 0;  // bit i: light direction i comes from here
    float lightDirections[12] = {};  // the first nine: directions 0, 1 and 2
    float floats18[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    elSSP<elSSPBase> reference;
};
EL_BLOCK_POOL_BIND(elVisualShader)
