// The render-thread half of the 3D context: one draw item drawn from the
// frame half the game thread is not writing.
#include "platform/win/visual/modelshaderhooks.h"
#include "platform/win/visual/visual3dcontext.h"

void wsVisual3dContext::draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) {
    drawItem(frame, view, item, true);
}

void wsVisual3dContext::drawWithShader(uint32_t frame, wsRenderView& view, const wsDrawItem& item, wsShader*) {
    // The depth pre-pass copy is drawn only by its own pass.
    if (item.word[1] & (1u << (59 - 32))) return;
    drawItem(frame, view, item, false);
}

void wsVisual3dContext::drawItem(uint32_t frame, wsRenderView&, const wsDrawItem& item, bool) {
    const uint32_t half = frame & 1;
    const uint32_t recordIndex = item.word[4], node = item.word[5];
    if (recordIndex >= records.size()) return;
    const wsModelRenderRecord& record = records[recordIndex];
    if (!record.ready || node >= record.nodeMatrices[half].size()) return;
    // Models reach the screen once their device buffers exist.
}
