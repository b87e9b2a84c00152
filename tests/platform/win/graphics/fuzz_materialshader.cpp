// Material records from model files through the shader choice and the
// material-parameter binding: type, vertex flags, texture-slot bits, a
// parameter range, an unterminated name of any length and 96-byte records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"

namespace {

uint32_t word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct Shaders {
    Shaders() : manager(rd) { manager.buildTables(); }
    wsRenderDevice rd;
    wsShaderManager manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Shaders* shaders = new Shaders();
    if (size < 18) return 0;
    const uint32_t type = word(data), flags = word(data + 4), first = word(data + 9), count = word(data + 13);
    const uint8_t slots = data[8];
    size_t nameLength = data[17];
    size_t at = 18;
    if (nameLength > size - at) nameLength = size - at;
    // The name is copied out without a terminator, as a file would hold it.
    std::vector<char> name(data + at, data + at + nameLength);
    at += nameLength;
    std::vector<wsMaterialParameter> parameters;
    while (size - at >= wsMaterialParameter::kRecordBytes) {
        wsMaterialParameter p;
        if (!wsMaterialParameter::read(data + at, size - at, p)) break;
        parameters.push_back(p);
        at += wsMaterialParameter::kRecordBytes;
    }
    wsShaderMaterial material;
    material.setName(name.data(), name.size());
    material.type = type;
    for (int i = 0; i < 8; ++i) material.hasTexture[i] = (slots >> i) & 1;
    if (!material.setParameters(parameters.data(), uint32_t(parameters.size()), first, count))
        material.setParameters(parameters.data(), uint32_t(parameters.size()), 0, uint32_t(parameters.size()));
    const uint32_t kind = chooseMaterialShader(flags, shaders->manager, material) & ~wsShaderManager::kindNeedsModel;
    for (int32_t table : {wsShaderManager::tableMain, wsShaderManager::tableNormalDiffuse}) {
        wsShader* shader = shaders->manager.tableShader(table, int32_t(kind));
        if (!shader) continue;
        shader->bindMaterialParameters(material);
        wsShader::applyMaterialParameters(*shader, &material, (flags & 1) != 0);
    }
    wsShader::resetMaterialCache();
    return 0;
}
