#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/files/hzcfile.h"

// Writer for ".hzc" collision models, used to make test fixtures and sample
// data. writeHzc serialises the record exactly as given (so malformed models
// can be written on purpose); buildHzcGrid fills the grid of a well-formed one.

// Little-endian bytes of the model; the surface-value section is written only
// when the record has surface values.
std::vector<uint8_t> writeHzc(const elHzcData& model);

// Makes a model from vertices (3 floats each) and triangles (3 indices each),
// with optional per-triangle surface values and per-vertex colours, and a grid
// of nx x ny x nz cells spanning the vertices' bounds.
elHzcData makeHzcModel(const std::vector<float>& vertices, const std::vector<uint16_t>& triangles,
                       const std::vector<uint16_t>& surfaceValues, int nx, int ny, int nz,
                       const std::vector<uint32_t>& colours = {});

// Rebuilds the cell offsets and cell lists for an nx x ny x nz grid placed at
// origin with the given size: a triangle is listed in every cell its bounding
// box touches.
void buildHzcGrid(elHzcData& model, int nx, int ny, int nz, const float origin[3], const float size[3]);
