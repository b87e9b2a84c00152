// The render thread's own queuing into the frame being drawn: debug text
// (formatted into the render device's overlay buffer, cut where it ends) and
// framed panels. Nothing is queued while no frame is being drawn.
#pragma once

#include <cstdint>

class wsRenderDevice;

// Queues the text at (column, row) in colour 0; its length.
int32_t debugTextLeft(wsRenderDevice& device, int32_t column, int32_t row, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The same, ending just before `column`.
int32_t debugTextRight(wsRenderDevice& device, int32_t column, int32_t row, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void queueDebugPanel(wsRenderDevice& device, int32_t column, int32_t row, int32_t width, int32_t height, float red,
                     float green, float blue, float alpha);
