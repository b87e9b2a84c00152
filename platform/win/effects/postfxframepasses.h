// The post-effect manager as the frame passes see it: their hooks mapped
// onto the manager's scene copies, chains, glows, fades, occlusion and
// light volumes.
#pragma once

#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/passes/framepassservices.h"

class wsPostFxFramePasses : public wsPostEffectPasses {
public:
    explicit wsPostFxFramePasses(wsPostFxManager& manager) : fx(manager) {}

    // The frame starts: query pairs queued for release go.
    void beginFrame() override { fx.flushReleasedQueries(); }
    // A player view drawn into its own target: the finished picture goes
    // into the view's target pair.
    void capturePlayerScene(int32_t player) override { fx.copyViewToTarget(player); }
    // After the ordinary views: the soft glow from the last scene copy, then
    // the copies of this frame's scene.
    void captureScene(bool noCaptureTile) override;
    void captureSceneChain() override { fx.copySceneChain(); }
    // The anti-aliasing pass over the game area when it is on.
    void postProcessGameArea(int32_t x, int32_t y, int32_t width, int32_t height, const float* colourMultiplier) override;
    void finishPlayerChain(wsViewEffects& playerRecord, bool firstPhase) override;
    void drawScreenFade(wsRenderView& view, float level) override { fx.drawScreenFade(view, level); }
    void drawOverlay() override {}
    // The glow pass of a view with the glow composite on, before its chain.
    void drawViewEffects(wsViewEffects& playerRecord, wsRenderView& view, uint32_t buffer, wsContextList& glows) override {
        fx.drawGlowPass(playerRecord, view, buffer, glows);
    }
    // Mode 1 (inside the view's scene) is the occlusion-query pass, mode 0
    // (after the chain) the flare sprites.
    void drawGlows(wsRenderView& view, uint32_t buffer, wsContextList& glows, int32_t mode) override {
        fx.drawGlows(view, buffer, glows, mode == 1, false);
    }
    void drawDistortionGlows(wsRenderView& view, uint32_t buffer, wsContextList& glows) override { fx.drawSunGlows(view, buffer, glows); }
    void applyViewEffect(wsViewEffects& settings) override { fx.applyAmbientOcclusion(settings); }
    void copyPlayerResult(wsViewEffects& playerRecord) override { fx.copyEffectTarget(playerRecord); }
    void drawLights(wsRenderView& view, uint32_t buffer, wsContextList& lights) override {
        fx.drawLightVolumes(view, buffer, wsPostFxManager::lightsOf(lights, buffer));
    }
    float playerTargetScale(int32_t player) override { return fx.playerScale(player); }

private:
    wsPostFxManager& fx;
};
