// A standing figure for the front end's driver select: a driver in a racing suit
// and helmet, in two parts that the select's animations move: "root" (the legs
// and boots, from the ground to the waist) and "tip" (a child of root one unit
// up: the body, the arms and the helmeted head), so a turn of "tip" bends the
// figure at the waist.
#pragma once

#include <string>

#include "tools/bdaewriter.h"

// Materials 0, 1 and 2 draw with the textures "<suit>.dds" (the suit), "<helmet>.dds"
// (the helmet and the gloves) and "<dark>.dds" (the visor and the boots).
bdaeWriterFile figureModel(const std::string& suit, const std::string& helmet, const std::string& dark);
