#include "platform/win/graphics/shaders/carpaths.h"

#include <cstdio>
#include <cstring>

namespace wsShaderPaths {

std::string cleanText(const char* text) {
    if (!text) return {};
    const size_t length = strnlen(text, kMaxText);
    std::string cut(text, length);
    // A path from outside text never climbs out of the graphics folder and
    // never names a raw or host file.
    if (cut.find("..") != std::string::npos || cut.find("raw:") != std::string::npos || cut.find("hst:") != std::string::npos)
        return {};
    return cut;
}

std::string liveryFolder(const char* modelToken) {
    const char* text = modelToken ? modelToken : "";
    // Refused parts are looked for in the whole token, not just its cut.
    if (std::strstr(text, "..") || std::strstr(text, "raw:") || std::strstr(text, "hst:")) return {};
    std::string token = cleanText(text);
    const size_t slash = token.find_last_of('/');
    if (slash != std::string::npos) token.resize(slash);
    return "graphics/" + token;
}

std::string liverySet(const std::string& folder, int32_t liveryNumber) {
    if (folder.empty()) return {};
    return folder + "/textures/livery" + std::to_string(liveryNumber) + "/batchTextures.brres";
}

std::string effectsSet(const std::string& folder) {
    if (folder.empty()) return {};
    return folder + "/textures/batchTextures.brres";
}

std::string decalSet(int32_t decalFolder, int32_t decalVariant) {
    if (decalFolder < 0) return {};
    const char* letter = decalVariant == 2 ? "b" : decalVariant == 3 ? "c" : decalVariant == 4 ? "d" : "a";
    char path[96];
    std::snprintf(path, sizeof path, "graphics/cars/decalfolders/decal_%02d/%s/batchTextures.brres", int(decalFolder), letter);
    return path;
}

std::string cubeMapSet(const char* name) {
    const std::string clean = cleanText(name);
    if (clean.empty()) return {};
    return "graphics/misc/cubemaps/" + clean + "/batchTextures.brres";
}

}  // namespace wsShaderPaths
