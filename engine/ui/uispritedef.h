// elUISpriteDef: one UI sprite as a value: which texture of which texture set,
// its size on the UI screen, and either the texture rectangle shown in each of
// the four select states (normal, focused, pressed, disabled) or a looping
// frame animation over a grid of cells.
#pragma once

#include <cstdint>

#include "engine/core/names/token.h"

struct elUISpriteDef {
    struct Animation {
        int32_t columns;
        int32_t rows;
        int32_t firstFrame;
        int32_t endFrame;
        float frameTime;
    };

    elUISpriteDef();
    elUISpriteDef(const elUISpriteDef& other) { *this = other; }
    ~elUISpriteDef();
    elUISpriteDef& operator=(const elUISpriteDef& other);

    // Four rectangles (left, top, right, bottom), one per select state. With a
    // source rectangle set, the far corner is scaled into it and the whole
    // rectangle moved to its origin.
    void setFromCorners(const char* textureSetName, const char* textureName, float w, float h, const float r0[4],
                        const float r1[4], const float r2[4], const float r3[4]);
    // The texture (or the source rectangle) cut into columns x rows equal cells
    // numbered row by row; cN is the cell of state N.
    void setFromGrid(const char* textureSetName, const char* textureName, int32_t columns, int32_t rows, float w,
                     float h, int32_t c0, int32_t c1, int32_t c2, int32_t c3);
    void setAnimation(const char* textureSetName, const char* textureName, float w, float h, int32_t columns,
                      int32_t rows, int32_t endFrame, float frameTime);
    // Scales the height and every state rectangle's height by the fraction.
    void cropHeight(float fraction);
    // Swaps the two v coordinates of each state rectangle: every state draws upside down.
    void flipStatesVertically();

    bool hasSourceRect() const { return sourceRect[0] >= 0.0f; }

    elTextureResource textureSet;
    elTextureResource texture;
    float width = 0.0f;
    float height = 0.0f;
    float sourceRect[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int32_t frameIndex = -1;
    uint8_t animated = 0;
    uint8_t visualFlag = 0;
    union {
        float states[4][4];
        Animation animation;
        uint32_t words[16];
    };

private:
    void setNames(const char* textureSetName, const char* textureName);
};
