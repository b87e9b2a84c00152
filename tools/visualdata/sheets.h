// The texture sets of the visual data tool that are not a model folder's:
// numbered sprite sheets, smoke puffs and flame glows, sized sheets with rectangles and
// number strips, cube maps and the lessons' slide pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace visualdata {

bool sheet(const std::string& set, const std::string& texture, int columns, int rows);
// With `glow` the colour falls off with the alpha (a sheet drawn added to
// what lies behind it, where only the colour counts).
bool puffs(const std::string& set, const std::string& texture, int columns, int rows, uint32_t colour,
           bool glow = false);
bool sized(const std::string& set, const std::string& texture, const std::vector<std::string>& args);
bool cubemap(const std::string& set, const uint32_t (&faces)[6]);
bool slides(const std::string& folder, const std::vector<std::string>& args);

}  // namespace visualdata
