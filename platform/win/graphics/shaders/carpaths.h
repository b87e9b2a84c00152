// The pack paths the car and surface shaders build from outside text (a
// visual's model token, the environment name, livery and decal numbers).
// Every path stays under "graphics/" and within 127 characters of text;
// text holding "..", "raw:" or "hst:" builds no path at all (empty).
#pragma once

#include <cstdint>
#include <string>

namespace wsShaderPaths {

constexpr size_t kMaxText = 127;

// The text cut at 127 characters; empty when it holds a refused part.
std::string cleanText(const char* text);
// "graphics/" followed by the model token cut before its last "/" (the
// whole token when it has none); empty when the token is refused.
std::string liveryFolder(const char* modelToken);
// "<folder>/textures/livery<n>/batchTextures.brres"; empty for an empty folder.
std::string liverySet(const std::string& folder, int32_t liveryNumber);
// "<folder>/textures/batchTextures.brres"; empty for an empty folder.
std::string effectsSet(const std::string& folder);
// "graphics/cars/decalfolders/decal_NN/<letter>/batchTextures.brres" with
// the letter b, c or d for variants 2, 3 and 4 and a for any other; empty
// for a negative folder (no decal).
std::string decalSet(int32_t decalFolder, int32_t decalVariant);
// "graphics/misc/cubemaps/<name>/batchTextures.brres"; empty when the name
// is empty or refused.
std::string cubeMapSet(const char* name);

}  // namespace wsShaderPaths
