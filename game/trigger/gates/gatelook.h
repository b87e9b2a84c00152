// The look of a gate model as the gate kinds drive it: shown flag, opacity
// (0..255), the model bound and its matrix. The renderer side attaches a
// visual to it; the gate logic reads and writes only this record.
//
// Also the looks chosen by driver colour, the ground placement shared by the
// slalom gates, and the challenge sound they play.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/matrix43.h"

struct gaGateLook {
    bool shown = false;
    uint8_t alpha = 255;
    std::string model;
    elMatrix43 matrix;
};

// Stretch of the green slalom model to the gate's width (scale of the body
// node, sideways offset of the edge and arrow nodes).
struct gaSlalomNodes {
    bool present = false;
    elVec3 offset;
    float bodyScale = 1.0f;
    // Sizes the nodes from the model's body and edge widths and the gate's width.
    void fitToWidth(const elMatrix43& transform, float bodyWidth, float edgeWidth);
};

// Models of the slalom looks by driver colour.
void slalomModels(int32_t driverColour, std::string& active, std::string& inactive);

// The gate's transform with its up row along the ground under it and its
// position on the ground (unchanged without ground).
elMatrix43 placeOnGround(const elMatrix43& transform);

// A sound played by name without position at the profile's volume.
void playChallengeSound(const char* name);
