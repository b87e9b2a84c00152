// wsViewEffects: the post-effect settings of one view (one per player view
// index, twelve in the graphics device). Game code sets them at any time on
// the game thread; a view recorded with flag 0x200 carries a copy of its
// player's record, which the post-effect passes read. The device only stores
// the values; their meaning belongs to the code that sets and reads them.
#pragma once

#include <cstdint>

struct wsViewEffects {
    // One switch per group A..P; byte 13 is the reset flag, set only in a
    // recorded view's copy.
    enum Enable : uint32_t { A = 0, B, C, D, E, F, G, H, I, J, K, L, M, reset, O, P, count };

    uint8_t enabled[16] = {};
    float groupM = 0.0f;
    float transformValue = 0.0f;
    float transformVectors[7][3] = {};
    float groupBVector[3] = {};
    float groupAVector[3] = {};
    float groupAValues[6] = {};
    int32_t groupBValue = 0;
    uint8_t groupBByte = 0;
    float groupCValues[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float groupCVector[3] = {};
    float groupCExtra[3] = {};
    int32_t groupCMode = 0;
    float groupDColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float groupEColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float groupFColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float groupGValue = 0.0f;
    float groupGBlock[12] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float groupGVector[3] = {};
    float groupGWords[6] = {};
    float groupHValues[3] = {};
    int32_t groupHCount = 0;
    float groupFValues[3] = {};
    float groupJValues[6] = {};
    int32_t viewSetting = 0;
    float groupIValues[4] = {};
    float groupLPair[2] = {};
    float groupLValue = 0.0f;
    float groupKValues[5] = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    float groupOValue = 0.0f;
    // Projection, inverse projection, inverse view-projection, previous
    // view-projection and view-projection of the view (render side).
    float matrices[5][4][4] = {};
    // Left, right, top, bottom, width, height of the view (recording).
    float rectangle[6] = {};
};
