/*
 * Formats floats and three-component vectors with two decimals through 64-byte stack buffers, for
 * debug overlay text.
 */
#include "engine/link/debugtext.h"

#include <cstdio>

std::string floatToText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%1.2f", double(value));
    return text;
}

std::string vec3ToText(const elVec3& value)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%1.2f, %1.2f, %1.2f)", double(value.x), double(value.y), double(value.z));
    return text;
}
