/*
 * setColour writes colours[0] and also the static colour that currentColour returns to every
 * caller.
 */
#include "engine/visual/visualshadow.h"

elVisualShadow::~elVisualShadow() = default;

void elVisualShadow::setColour(const elVec4& colour) {
    colours[0] = colour;
    s_currentColour = colour;
}
