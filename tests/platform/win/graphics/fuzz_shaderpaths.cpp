// Outside text through the shader path builders: a model token, an
// environment name, a livery number, a decal folder and a variant. Every
// path is empty or stays under "graphics/" within a bounded length, and
// holds no refused part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/graphics/shaders/carpaths.h"

namespace {

int32_t word(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void check(const std::string& path) {
    if (path.empty()) return;
    if (path.compare(0, 9, "graphics/") != 0) std::abort();
    if (path.size() > 9 + wsShaderPaths::kMaxText + 64) std::abort();
    if (path.find("..") != std::string::npos || path.find("raw:") != std::string::npos || path.find("hst:") != std::string::npos)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13) return 0;
    const int32_t livery = word(data), folder = word(data + 4), variant = word(data + 8);
    // The rest: the model token, then after a zero byte the environment name,
    // each copied out with a terminator (a file or a level would give them).
    const char* rest = reinterpret_cast<const char*>(data + 12);
    const size_t restSize = size - 12;
    const void* zero = std::memchr(rest, 0, restSize);
    const size_t tokenSize = zero ? size_t(static_cast<const char*>(zero) - rest) : restSize;
    const std::string token(rest, tokenSize);
    const std::string environment = tokenSize < restSize ? std::string(rest + tokenSize + 1, restSize - tokenSize - 1) : std::string();

    const std::string base = wsShaderPaths::liveryFolder(token.c_str());
    check(base);
    check(wsShaderPaths::liverySet(base, livery));
    check(wsShaderPaths::effectsSet(base));
    check(wsShaderPaths::decalSet(folder, variant));
    check(wsShaderPaths::cubeMapSet(environment.c_str()));
    check(wsShaderPaths::cubeMapSet((environment + "Water").c_str()));
    check(wsShaderPaths::cubeMapSet(token.c_str()));
    return 0;
}
