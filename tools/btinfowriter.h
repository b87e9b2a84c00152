#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/files/btinfofile.h"

// Writer for ".btinfo" triangle-info files, used to make test fixtures and
// sample data.

// Little-endian bytes of the record, written exactly as given.
std::vector<uint8_t> writeTriangleInfo(const elTriangleInfoData& info);

// Internal-edge information of a triangle mesh (3 floats per vertex, 3 indices
// per triangle, one mesh part), as the physics library's edge utility computes
// it for a BVH triangle-mesh shape built on those triangles, with the mesh's
// key (elTriangleMeshKey).
elTriangleInfoData computeTriangleInfo(const std::vector<float>& vertices, const std::vector<uint16_t>& triangles);
