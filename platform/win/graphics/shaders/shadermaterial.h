// A model material as the shaders see it: its name, type, texture slots and
// parameters. The model resource fills one per material from its file; the
// constant handles the shaders bind are kept here, beside the file's
// 96-byte parameter records, never inside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/gpu/device.h"

// One material parameter. The file record is: name (44 bytes, zero-
// terminated), four vertex-handle and four pixel-handle words (the file's own,
// not read), the value type (2: one float; 3, 4, 5: four floats), the value
// (16 bytes).
struct wsMaterialParameter {
    static constexpr size_t kRecordBytes = 96;
    static constexpr size_t kNameBytes = 44;

    char name[kNameBytes] = {};
    hostgpu::ConstantHandle vertexHandles[4] = {};
    hostgpu::ConstantHandle pixelHandles[4] = {};
    int32_t type = 0;
    float value[4] = {};

    // Decodes one file record; the name is copied bounded and always
    // terminated. False when fewer than 96 bytes are given.
    static bool read(const uint8_t* record, size_t size, wsMaterialParameter& out);
};

struct wsShaderMaterial {
    static constexpr size_t kNameBytes = 64;
    // Bit of `flags` set for materials whose "g_materialIndex" is 1 or more.
    static constexpr uint32_t flagMaterialIndex = 0x80000000u;

    char name[kNameBytes] = {};
    uint32_t type = 0;
    // Textures of the eight slots (slot 0 the first texture, 1 the second,
    // 2 the normal map); the choice of shader only asks which are present.
    hostgpu::Texture* textures[8] = {};
    bool hasTexture[8] = {};
    // The model the material belongs to: null until the loader attaches it.
    const void* model = nullptr;
    // The material's parameters: a range of its model's parameter array.
    wsMaterialParameter* parameters = nullptr;
    uint32_t parameterCount = 0;
    uint32_t flags = 0;
    // The draw bucket the chosen shader gives the material.
    uint8_t drawClass = 0;

    // Copies the name bounded (63 characters at most) and terminated.
    void setName(const char* text, size_t length);
    // Points the material at `count` parameters from `first` in the model's
    // array of `available`; false (and no parameters) when the range does
    // not lie inside the array.
    bool setParameters(wsMaterialParameter* array, uint32_t available, uint32_t first, uint32_t count);
};
