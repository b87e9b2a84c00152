// The fixed table of vertex formats meshes, contexts and renderers refer to by index.
#pragma once
#include <cstdint>

#include "platform/host/gpu/gputypes.h"

constexpr uint32_t kVertexFormatCount = 28;
constexpr uint32_t kMaxVertexElements = 8;

struct wsVertexFormat {
    uint32_t stride;
    // Stream 0 elements with their offsets, closed by the end marker.
    hostgpu::VertexElement elements[kMaxVertexElements + 1];
};

// The format of an index below kVertexFormatCount.
const wsVertexFormat& vertexFormat(uint32_t index);
