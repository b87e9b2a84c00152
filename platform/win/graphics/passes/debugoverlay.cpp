// The debug text and panels queued into the frame, drawn over the game area
// at the end of every frame, and the render thread's own queuing of text
// (the statistics overlay) into the frame being drawn.
#include <cstdarg>
#include <cstdio>

#include "platform/win/graphics/passes/debugoverlay.h"
#include "platform/win/graphics/passes/debugtextquads.h"
#include "platform/win/graphics/passes/passhelpers.h"

using namespace hostgpu;
using namespace passes;

namespace {

// Formats into the unused tail of the device's overlay buffer and queues a record whose text
// points at that tail, so the buffer's bytes must stay in place until the frame's text is drawn.
// vsnprintf returns the untruncated length, hence the clamp: with 5 bytes left, "hello world"
// gives n = 11, keeps "hell" plus its terminator and fills the buffer, so later calls return 0 at
// the room check.
int32_t queueText(wsRenderDevice& rd, int32_t column, int32_t row, bool alignRight, const char* format, va_list args) {
    if (!rd.currentFrame || !format) return 0;
    if (rd.overlayTextUsed >= wsRenderDevice::kOverlayTextBytes) return 0;
    char* out = rd.overlayText + rd.overlayTextUsed;
    const uint32_t room = wsRenderDevice::kOverlayTextBytes - rd.overlayTextUsed;
    const int n = std::vsnprintf(out, room, format, args);
    uint32_t length = n < 0 ? 0u : uint32_t(n);
    if (length > room - 1) length = room - 1;  // cut where the buffer ends
    out[length] = '\0';
    // The terminator is counted too, so the next text starts just after it.
    rd.overlayTextUsed += length + 1;
    wsDebugTextRecord record;
    // Right alignment moves the start left by the kept length: column 40 and "fps 60" start at
    // column 34.
    record.column = alignRight ? column - int32_t(length) : column;
    record.row = row;
    record.colourCode = 0;
    record.text = out;
    rd.currentFrame->texts.push_back(record);
    return int32_t(length);
}

}  // namespace

int32_t debugTextLeft(wsRenderDevice& device, int32_t column, int32_t row, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = queueText(device, column, row, false, format, args);
    va_end(args);
    return n;
}

int32_t debugTextRight(wsRenderDevice& device, int32_t column, int32_t row, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t n = queueText(device, column, row, true, format, args);
    va_end(args);
    return n;
}

// Colour channels are stored as given; clamping to 0..1 and rounding happen when the quads are
// built.
void queueDebugPanel(wsRenderDevice& device, int32_t column, int32_t row, int32_t width, int32_t height, float red,
                     float green, float blue, float alpha) {
    if (!device.currentFrame) return;
    wsDebugPrimitiveRecord panel;
    panel.column = column;
    panel.row = row;
    panel.width = width;
    panel.height = height;
    panel.red = red;
    panel.green = green;
    panel.blue = blue;
    panel.alpha = alpha;
    device.currentFrame->primitives.push_back(panel);
}

// Blending is set before the early returns. The quad count sizes the geometry lock; the builder
// stops at that count and may write fewer, and only the written quads are drawn, two triangles
// each.
void wsRenderDevice::drawDebugText() {
    if (!device || !currentFrame || currentFrame->texts.empty()) return;
    const std::vector<wsDebugTextRecord>& texts = currentFrame->texts;
    setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    const uint32_t quads = countDebugTextQuads(texts.data(), texts.size(), debugTextRows);
    if (quads == 0) return;
    wsGeometryLock lock;
    // A refused lock draws nothing this frame; the queued texts are left in the frame record.
    if (!lockScreenQuads(geometryBuffer, quads, lock)) return;
    const uint32_t written = buildDebugTextQuads(texts.data(), texts.size(), debugTextRows,
                                                 static_cast<wsScreenVertex*>(lock.vertices), lock.indices,
                                                 lock.firstVertex, quads);
    unlockScreenQuads(geometryBuffer);
    if (written == 0) return;
    geometryBuffer.draw(debugFontTexture, PT_TRIANGLELIST, lock, lock.firstIndex, written * 2);
    countDraw(*this, kCategoryDebug, written * 2);
}

void wsRenderDevice::drawDebugPanels() {
    if (!device || !currentFrame || currentFrame->primitives.empty()) return;
    const std::vector<wsDebugPrimitiveRecord>& panels = currentFrame->primitives;
    // Each panel takes nine quads at its own offset: panel 2 starts at quad 18, so at vertex 72,
    // index 108 and vertex number firstVertex + 72.
    const uint32_t quads = uint32_t(panels.size()) * kPanelQuads;
    wsGeometryLock lock;
    if (!lockScreenQuads(geometryBuffer, quads, lock)) return;
    wsScreenVertex* vertices = static_cast<wsScreenVertex*>(lock.vertices);
    for (size_t i = 0; i < panels.size(); ++i) {
        const uint32_t q = uint32_t(i) * kPanelQuads;
        buildPanelQuads(panels[i], vertices + 4 * q, lock.indices + 6 * q, lock.firstVertex + 4 * q);
    }
    unlockScreenQuads(geometryBuffer);
    geometryBuffer.draw(debugBackingTexture, PT_TRIANGLELIST, lock, lock.firstIndex, quads * 2);
    countDraw(*this, kCategoryDebug, quads * 2);
}
