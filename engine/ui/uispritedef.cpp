/*
 * Fills a sprite definition's texture names, its size, and a union that holds either four
 * per-state texture rectangles or animation settings. The rectangles come from explicit corners or
 * from grid cells. The union's words view is what gets zeroed and copied, so whichever view was
 * last written carries over whole. Every setter resets frameIndex to -1 and visualFlag to 0; only
 * setAnimation sets animated.
 */
#include "engine/ui/uispritedef.h"

#include <utility>

#include <cstring>

// Zeroing words clears both the state rectangles and the animation settings.
elUISpriteDef::elUISpriteDef() { std::memset(words, 0, sizeof words); }

elUISpriteDef::~elUISpriteDef() {
    texture.reset();
    textureSet.reset();
}

elUISpriteDef& elUISpriteDef::operator=(const elUISpriteDef& other) {
    if (this == &other) return *this;
    textureSet = other.textureSet;
    texture = other.texture;
    width = other.width;
    height = other.height;
    std::memcpy(sourceRect, other.sourceRect, sizeof sourceRect);
    frameIndex = other.frameIndex;
    animated = other.animated;
    visualFlag = other.visualFlag;
    // Copying words copies the union whichever view it holds.
    std::memcpy(words, other.words, sizeof words);
    return *this;
}

void elUISpriteDef::setNames(const char* textureSetName, const char* textureName) {
    // A null or empty name resets the resource.
    if (textureSetName && textureSetName[0])
        textureSet = textureSetName;
    else
        textureSet.reset();
    if (textureName && textureName[0])
        texture = textureName;
    else
        texture.reset();
}

void elUISpriteDef::setFromCorners(const char* textureSetName, const char* textureName, float w, float h,
                                   const float r0[4], const float r1[4], const float r2[4], const float r3[4]) {
    setNames(textureSetName, textureName);
    width = w;
    height = h;
    animated = 0;
    visualFlag = 0;
    frameIndex = -1;
    // With source rect (0.5,0,1,0.5), dx=dy=0.5, so the corners (0,0,1,1) become (0.5,0,1,0.5).
    const bool scaled = hasSourceRect();
    const float x0 = scaled ? sourceRect[0] : 0.0f, y0 = scaled ? sourceRect[1] : 0.0f;
    const float dx = scaled ? sourceRect[2] - sourceRect[0] : 1.0f, dy = scaled ? sourceRect[3] - sourceRect[1] : 1.0f;
    const float* rects[4] = {r0, r1, r2, r3};
    for (int n = 0; n < 4; ++n) {
        const float* r = rects[n];
        // Only the far corner is scaled into the source rectangle.
        const float c = scaled ? r[2] * dx : r[2], d = scaled ? r[3] * dy : r[3];
        states[n][0] = x0 + r[0];
        states[n][1] = y0 + r[1];
        states[n][2] = x0 + c;
        states[n][3] = y0 + d;
    }
}

void elUISpriteDef::setFromGrid(const char* textureSetName, const char* textureName, int32_t columns, int32_t rows,
                                float w, float h, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    setNames(textureSetName, textureName);
    width = w;
    height = h;
    animated = 0;
    visualFlag = 0;
    frameIndex = -1;
    // A grid of no columns or rows would divide by zero: it counts as one.
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    const bool scaled = hasSourceRect();
    const float cw = (scaled ? sourceRect[2] - sourceRect[0] : 1.0f) / float(columns);
    const float ch = (scaled ? sourceRect[3] - sourceRect[1] : 1.0f) / float(rows);
    const float x0 = scaled ? sourceRect[0] : 0.0f, y0 = scaled ? sourceRect[1] : 0.0f;
    const int32_t cells[4] = {c0, c1, c2, c3};
    for (int n = 0; n < 4; ++n) {
        // Cells run row by row: with 4 columns and 2 rows, cell 5 is column 1, row 1, giving
        // (0.25,0.5,0.5,1.0) when there is no source rect.
        const int32_t column = cells[n] % columns, row = cells[n] / columns;
        states[n][0] = x0 + float(column) * cw;
        states[n][1] = y0 + float(row) * ch;
        states[n][2] = x0 + float(column + 1) * cw;
        states[n][3] = y0 + float(row + 1) * ch;
    }
}

void elUISpriteDef::setAnimation(const char* textureSetName, const char* textureName, float w, float h,
                                 int32_t columns, int32_t rows, int32_t endFrame, float frameTime) {
    setNames(textureSetName, textureName);
    width = w;
    height = h;
    animated = 1;
    visualFlag = 0;
    frameIndex = -1;
    // Cleared first, so the words past the animation fields hold no leftover rectangle values.
    std::memset(words, 0, sizeof words);
    animation.columns = columns;
    animation.rows = rows;
    animation.firstFrame = 0;
    animation.endFrame = endFrame;
    animation.frameTime = frameTime;
}

void elUISpriteDef::cropHeight(float fraction) {
    height *= fraction;
    // The top edge stays and the bottom moves toward it: fraction 0.5 on (0,0.2,1,0.6) gives a
    // bottom of 0.4.
    for (float* r : states) r[3] = r[1] + fraction * (r[3] - r[1]);
}

void elUISpriteDef::flipStatesVertically() {
    for (float* r : states) std::swap(r[1], r[3]);
}
