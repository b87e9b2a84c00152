// The page pictures of the loading introductions and the lessons: small scenes
// that say "an event of this driver, page k".
#pragma once

#include <string>

#include "tools/brreswriter.h"

// The pages "image1<v>" to "image3<v>" ("a" 150 x 270, "b" 480 x 96) of a name for each variant letter v
// of `variants` ("a", "b" or both): sky ("b" pages at dusk), grass, a road to the horizon and a car in the
// colour the name's first letter gives (g, b, y, r: the driver colours; grey
// otherwise), with page k's number as k white bars in the top left corner.
brresWriterFile slideSet(const std::string& name, const std::string& variants);
