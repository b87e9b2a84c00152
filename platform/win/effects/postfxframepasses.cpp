#include "platform/win/effects/postfxframepasses.h"

void wsPostFxFramePasses::captureScene(bool noCaptureTile) {
    fx.drawSoftGlow();
    fx.captureScene(noCaptureTile);
}

void wsPostFxFramePasses::postProcessGameArea(int32_t x, int32_t y, int32_t width, int32_t height, const float* /*colourMultiplier*/) {
    if (fx.antiAliasing) fx.drawFxaa(x, y, width, height);
}

void wsPostFxFramePasses::finishPlayerChain(wsViewEffects& playerRecord, bool firstPhase) {
    // Phase 0 draws the player views that render into their own targets.
    fx.applyViewEffects(playerRecord, firstPhase);
}
