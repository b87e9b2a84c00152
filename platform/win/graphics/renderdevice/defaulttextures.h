// The four textures built into the program as image files in memory.
#pragma once
#include <cstdint>
#include <vector>

// One white pixel: a 21-byte uncompressed true-colour TGA.
const std::vector<uint8_t>& blankTextureFile();
// Glyph strip of the debug text: DXT5 DDS, 8 x 1032 pixels (8384 bytes).
const std::vector<uint8_t>& debugFontFile();
// Larger glyph sheet: DXT3 DDS, 512 x 198 pixels (102528 bytes).
const std::vector<uint8_t>& largeDebugFontFile();
// Backing of the debug text boxes: DXT5 DDS, 24 x 24 pixels (704 bytes).
const std::vector<uint8_t>& debugBackingFile();
