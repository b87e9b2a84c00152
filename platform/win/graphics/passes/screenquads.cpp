/*
 * Builds screen quad vertex and index data in memory only: a general quad writer, the half-texel
 * colour copy quad built on it, and the letterbox bar rectangles.
 */
#include "platform/win/graphics/passes/screenquads.h"

void writeScreenQuad(wsScreenVertex* vertices, uint32_t* indices, uint32_t firstVertex, const wsScreenRect& rect,
                     const wsScreenRect& texture, uint32_t colour) {
    vertices[0] = {rect.x0, rect.y0, 0.0f, texture.x0, texture.y0, colour};
    vertices[1] = {rect.x1, rect.y0, 0.0f, texture.x1, texture.y0, colour};
    vertices[2] = {rect.x1, rect.y1, 0.0f, texture.x1, texture.y1, colour};
    vertices[3] = {rect.x0, rect.y1, 0.0f, texture.x0, texture.y1, colour};
    const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
    for (uint32_t i = 0; i < 6; ++i) indices[i] = firstVertex + order[i];
}

void colourCopyQuad(uint32_t width, uint32_t height, wsScreenVertex vertices[4]) {
    // A zero size counts as 1, so the division cannot be by zero; width 640 gives du = 0.00078125.
    const float w = float(width ? width : 1), h = float(height ? height : 1);
    const float du = 0.5f / w, dv = 0.5f / h;
    uint32_t indices[6];
    // The indices are thrown away, and the caller writes its own.
    writeScreenQuad(vertices, indices, 0, {0.0f, 0.0f, w, h}, {du, dv, 1.0f + du, 1.0f + dv}, 0xFFFFFFFFu);
}

uint32_t letterboxBars(bool letterboxOn, const wsLetterboxArea& a, wsScreenRect bars[2]) {
    if (!letterboxOn || (a.areaWidth == a.windowWidth && a.areaHeight == a.windowHeight)) return 0;
    const float ww = float(a.windowWidth), wh = float(a.windowHeight);
    // A nonzero areaX puts the bars left and right. Example: window 1920 wide with the area at x
    // 240, width 1440, gives bars 0 to 240 and 1680 to 1920.
    if (a.areaX != 0) {
        bars[0] = {0.0f, 0.0f, float(a.areaX), wh};
        bars[1] = {float(a.areaX + a.areaWidth), 0.0f, ww, wh};
    } else {
        bars[0] = {0.0f, 0.0f, ww, float(a.areaY)};
        bars[1] = {0.0f, float(a.areaY + a.areaHeight), ww, wh};
    }
    return 2;
}
