// What the visual data tool builds up while it reads a manifest: the stage
// folder, the texture sets of the model folders and the sprite sheets, and
// the files kept back until the whole manifest has been read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/brreswriter.h"
#include "tools/fontwriter.h"

namespace visualdata {

extern std::string g_stage;
extern std::map<std::string, brresWriterFile> g_sets;    // by model directory
extern std::map<std::string, brresWriterFile> g_sheets;  // by sprite sheet name
extern bool g_flat;                                      // textures without the checker
extern std::vector<pixelFontGlyph> g_font;               // the glyphs "digits" cells are drawn with

// Keeps a file (a path relative to "graphics/" of the stage) for flushFiles.
bool writeFile(const std::string& rel, const std::vector<uint8_t>& bytes);
// Writes every kept file; false at the first that cannot be written.
bool flushFiles();
std::string directoryOf(const std::string& name);
// Adds a solid (or checkered) 16-pixel texture to the set of the model's folder, once.
void addTexture(const std::string& model, const std::string& texture, uint32_t rgba);
// Whether a model can name the texture: its file name ("<texture>.dds") must
// fit the model's 32-byte texture field with its closing zero, or the model
// would name a texture its set does not hold and draw untextured.
bool fitsModelTexture(const std::string& texture);
// Keeps the sprite sheets and the model folders' texture sets.
bool writeTextureSets();

}  // namespace visualdata
