// The page pictures of the loading introductions and the lessons: small scenes
// that say "an event of this driver, page k".
#pragma once

#include <string>

#include "tools/brreswriter.h"

// The pages "image1<v>" to "image3<v>" ("a" 150 x 270, "b" 480 x 96) of a name for each variant letter v
// of `variants` ("a", "b" or both): sky ("b" pages at dusk), grass, a road to the horizon and a car in the
// colour the name's first letter gives (g, b, y, r: the driver colours; grey
// otherwise), with page k's number as k white bars in the top left corner. The "b" pages of the lessons
// of one event show that event instead: "vogmt4" a drift round a corner seen from above, "vogmt5" a
// top-speed run over a boost pad and "vogmt6" the drag race's parachute and end line, from the side.
brresWriterFile slideSet(const std::string& name, const std::string& variants);
