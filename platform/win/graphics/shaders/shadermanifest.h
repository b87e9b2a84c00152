// The shader pairs the program carries: for each of the 198 pairs, the GLSL
// source of both stages and the constants and samplers each stage declares.
// The build makes the table from pairs.manifest and the bodies in glsl/.
#pragma once

#include <cstdint>

enum class wsConstantType : uint8_t { Float, Vec2, Vec3, Vec4, Int, Mat4, Mat4x3, Mat4x2, Sampler2D, SamplerCube };

struct wsManifestConstant {
    const char* name;
    wsConstantType type;
    uint16_t elements;  // 1 unless declared as an array
    uint8_t stage;      // samplers: the texture stage they read
};

struct wsShaderPairSource {
    const char* vertexSource;
    const char* pixelSource;
    const wsManifestConstant* vertexConstants;
    uint16_t vertexConstantCount;
    const wsManifestConstant* pixelConstants;
    uint16_t pixelConstantCount;
    bool vertexBodyWritten;  // false: a generated body that reads every constant
    bool pixelBodyWritten;
};

inline constexpr uint32_t kShaderPairCount = 198;
extern const wsShaderPairSource kShaderPairSources[kShaderPairCount];

// Rows and columns of a constant as the constant table reports them (a
// matrix of n registers has n rows).
inline void manifestShape(wsConstantType type, uint32_t& rows, uint32_t& columns) {
    switch (type) {
        case wsConstantType::Vec2: rows = 1; columns = 2; return;
        case wsConstantType::Vec3: rows = 1; columns = 3; return;
        case wsConstantType::Vec4: rows = 1; columns = 4; return;
        case wsConstantType::Mat4: rows = 4; columns = 4; return;
        case wsConstantType::Mat4x3: rows = 3; columns = 4; return;
        case wsConstantType::Mat4x2: rows = 2; columns = 4; return;
        default: rows = 1; columns = 1; return;
    }
}
