// Fuzzing seeds of the DDS reader, written at build time: small block-compressed
// images, one with a mip chain and one cube map.
#pragma once

#include <string>

bool writeDdsSeeds(const std::string& folder);
