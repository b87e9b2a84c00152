// A player's screen reaction, advanced once per frame, and the full set of
// post-effect settings pushed for the player's view.
#include <algorithm>
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual2d.h"
#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "game/effects/effectsservices.h"
#include "game/effects/fxmanager.h"
#include "game/base/steptime.h"

namespace {

constexpr float kPiHere = 3.14159265358979f;

struct fireColours {
    float colours[12];
    float powers[3];
};

// By the event's driver colour: green, blue, yellow, red.
constexpr fireColours kFireColours[4] = {
    {{0.6f, 0.37f, 0.08f, 1, 0.06f, 1.02f, 0.36f, 1, 0.63f, 0.53f, 0.65f, 1}, {1.08f, 1.01f, 1.29f}},
    {{0.2f, 0.41f, 0.81f, 1, 0.29f, 0.35f, 0.83f, 1, 0.16f, 0.44f, 0.84f, 1}, {1.02f, 1.07f, 1.42f}},
    {{1, 0.2f, 0.2f, 1, 0.3f, 1, 0.2f, 1, 0.18f, 0.18f, 0.8f, 1}, {1.02f, 1.05f, 1.08f}},
    {{0.8f, 0.27f, 0.09f, 1, 0.49f, 0.2f, 0.39f, 1, 0.72f, 0.64f, 0.64f, 1}, {1.11f, 1.36f, 1.32f}},
};

void setOverlayShown(elVisual* visual, bool on)
{
    if (!visual)
        return;
    visual->shown = on ? 1 : 0;
    visual->setVisible(on);
    visual->markDirty();
}

}  // namespace

float gaFxManager::triangleWave(float x, float period)
{
    if (!(period > 0.0f))
        return 0.0f;
    const float r = std::clamp(x, 0.0f, period) / (period * 0.5f);
    return r > 1.0f ? 2.0f - r : r;
}

float gaFxManager::sineBump(float x, float period)
{
    if (!(period > 0.0f))
        return 0.0f;
    return std::sin(kPiHere * std::clamp(x, 0.0f, period) / period);
}

void gaFxManager::updateDofRamp()
{
    const float dt = stepTimeScaled;
    dofRamp += dofRampRising ? 0.1f * dt : -3.0f * dt;
    if (dofRamp < 0.0f)
        dofRamp = 0.0f;
    const float f = dofRampBase + dofRamp;
    const float values[6] = {f, std::max(f - 3.0f, 0.5f), f + 5.0f, 0.8f, 4.0f, 0.3f};
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) {
        gd->setEffectGroupJ(true, values, 0);
        gd->setViewSetting(1, 0);
    }
}

void gaFxManager::updatePlayer(int32_t index, gaFxPlayerState& s, gaCameraController* controller,
                               const elMatrix43& carTransform)
{
    const uint32_t view = uint32_t(index);
    gaCamera* camera = controller ? controller->getCurrentCamera() : nullptr;

    // Neutral frame values.
    bool layersOn = false, skipLayers = false, blurOn = false, crashDof = false, crashBlur = false;
    bool localVignette = false, impactStatic = false;
    float layerColours[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    elVec3 layerPowers(1, 1, 1);
    float layerOffsets[6] = {0, 0, 0, 0, 0, 0};
    float layerAlpha = 0.0f;
    float blurColour[4] = {1, 1, 1, 1};
    elVec3 blurCentre(0, 0, 0);
    elVec3 jitter(0, 0, 0);
    float dof[6] = {0, 0, 0, 0, 0, 0};
    float staticImpactAlpha = 0.0f;

    switch (s.state) {
    case gaFxPlayerState::boost:
    case gaFxPlayerState::launch: {
        const bool boost = s.state == gaFxPlayerState::boost;
        const float k = std::clamp((s.value - 15.0f) / 100.0f, 0.0f, 1.0f);
        const float t = s.time < 0.0f ? 0.0f : s.time;
        if (t >= 0.75f) {
            s.state = gaFxPlayerState::idle;
            break;
        }
        const float pulse = triangleWave(0.6f * t + 0.3f, 0.75f);
        blurOn = pulse > 0.01f;
        blurColour[0] = 0.9f;
        blurColour[1] = boost ? 1.0f : 0.9f;
        blurColour[2] = boost ? 0.9f : 1.1f;
        blurColour[3] = 0.8f * pulse;
        boostBlur[0] = (boost ? 0.05f : 0.06f) + (boost ? 0.015f : 0.025f) * pulse * k;
        boostBlur[2] = (boost ? 0.56f : 0.66f) * pulse * k;
        if (camera)
            blurCentre = camera->eye + carTransform.row[2] * 100.0f;
        break;
    }
    case gaFxPlayerState::impact: {
        const float t = std::clamp(s.time, 0.0f, 0.46f);
        if (t >= 0.46f) {
            s.state = gaFxPlayerState::idle;
            break;
        }
        const float S = sineBump(t, 0.46f);
        const float T = triangleWave(t, 0.46f);
        layersOn = true;
        layerAlpha = T;
        const float colours[12] = {1.2f, 0.2f, 0.2f, 1, 0.3f, 0.9f, 0.2f, 1, 0.4f, 0.3f, 0.4f, 1};
        std::copy(colours, colours + 12, layerColours);
        layerPowers = elVec3(1.31f, 1.15f, 0.78f);
        layerOffsets[0] = 17.0f * S * std::sin(2.0f * S);
        layerOffsets[2] = -17.0f * S * std::cos(3.0f * S);
        layerOffsets[4] = 7.0f * S;
        layerOffsets[5] = -7.0f * S;
        jitter = elRandom::pointInSphere(gaEffectsServices::gameRandom(), 0.2f * T);
        if (screenEffectsEnabled) {
            impactStatic = true;
            staticImpactAlpha = 0.18f * S;
        }
        break;
    }
    case gaFxPlayerState::onFire: {
        const float c = std::clamp(s.time, 0.0f, 1.5f);
        skipLayers = fireCycles != 0;
        if (c >= 1.5f) {
            ++fireCycles;
            if (s.value > 0.0f) {
                s.time = 0.0f;
                approachValue(fireIntensity, 0.3f, 0.1f);
            } else {
                s.state = gaFxPlayerState::idle;
                hideFireOverlays();
            }
            break;
        }
        showFireOverlays();
        const float S = sineBump(c, 1.5f);
        int32_t colour = gaEffectsServices::driverColour ? gaEffectsServices::driverColour() : 0;
        if (colour < 0 || colour > 3)
            colour = 0;
        layersOn = true;
        layerAlpha = fireIntensity * S;
        std::copy(kFireColours[colour].colours, kFireColours[colour].colours + 12, layerColours);
        layerPowers = elVec3(kFireColours[colour].powers[0], kFireColours[colour].powers[1],
                             kFireColours[colour].powers[2]);
        // The pulse grows each overlay from its half-screen size.
        for (elSSP<elVisual2d>& overlay : fireOverlays)
            if (overlay) {
                overlay->setAlpha(0.8f * S + 0.2f);
                overlay->setScale(fireOverlaySize.x * (1.3f + 0.1f * S), fireOverlaySize.y * (1.0f + 0.1f * S));
            }
        break;
    }
    case gaFxPlayerState::crash: {
        const float c = std::clamp(s.time, 0.0f, 8.0f);
        if (c >= 8.0f) {
            s.state = gaFxPlayerState::idle;
            break;
        }
        const float B = sineBump(c, 8.0f);
        crashBlur = true;
        crashDof = true;
        float f = 2.0f + std::sin(4.0f * kPiHere * B);
        if (camera)
            f = (carTransform.row[3] - camera->eye).length() + 2.0f * std::sin(16.0f * kPiHere * B);
        dof[0] = f;
        dof[1] = std::max(f - 1.0f, 0.1f);
        dof[2] = f + 1.0f + 5.0f * B;
        dof[3] = 0.96f;
        dof[4] = dofDefaults[4];
        dof[5] = dofDefaults[5];
        localVignette = true;
        break;
    }
    default:
        break;
    }

    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (gd) {
        // 1-2. Colour layers and the boost blur.
        if (!skipLayers)
            gd->setEffectGroupG(layersOn && screenEffectsEnabled, layerColours, layerPowers, layerOffsets, layerAlpha,
                                view);
        gd->setEffectGroupC(blurOn && screenEffectsEnabled && blurAllowed, blurColour, blurCentre, boostBlur, view);
        // 3-4. Bloom threshold and scan lines.
        const float bloom[5] = {bloomColour[0], bloomColour[1], bloomColour[2], bloomColour[3], bloomThreshold};
        gd->setEffectGroupK(bloomOn, bloom, view);
        gd->setEffectGroupL(scanlinesOn, scanlineScale[0], scanlineScale[1], scanlineStrength, view);
        // 5. The speed blur, 100 units ahead of the camera.
        if (speedBlurOn) {
            elVec3 centre(0, 0, 0);
            if (camera)
                centre = camera->eye + camera->transform.row[2] * 100.0f;
            gd->setEffectGroupC(true, speedBlurColour, centre, speedBlur, view);
        }
        // 6. Depth of field, always for view 0.
        if (crashDof) {
            gd->setEffectGroupJ(screenEffectsEnabled, dof, 0);
        } else if (dofRampOn) {
            updateDofRamp();
        } else {
            gd->setEffectGroupJ(dofOn, dofDefaults, 0);
        }
        // 7-9. Motion blur (source view 12: none), ambient occlusion, eye adaptation.
        const float mb[3] = {crashBlur ? 1.08f : motionBlur[0], crashBlur ? 2.0f : motionBlur[1],
                             crashBlur ? 1.0f : motionBlur[2]};
        gd->setEffectGroupH((crashBlur || motionBlurOn) && screenEffectsEnabled && blurAllowed, mb[0], mb[1], mb[2],
                            view, 12);
        gd->setEffectGroupI(aoOn && screenEffectsEnabled, aoTuning, view);
        gd->setEffectGroupM(eyeAdaptationOn && screenEffectsEnabled, eyeAdaptationFeedback, view);
        // 10. The colour curve when changed; its hold switch is the frame flags' top bit.
        if (curvePending) {
            gd->setEffectTransforms(curveHold ? 0.5f : -1.0f, curveVectors, view);
            curvePending = false;
        }
        gd->frameFlags = curveHold ? (gd->frameFlags | 0x80000000u) : (gd->frameFlags & 0x7FFFFFFFu);
    }

    // 11. Vignette colours.
    static const float kCrashVignette[4] = {0.0f, 0.0f, 0.0f, 0.45f};
    for (int32_t i = 0; i < 4; ++i) {
        if (!vignette[i])
            continue;
        const float* c = localVignette ? kCrashVignette : (i < 2 ? vignetteTop : vignetteBottom);
        vignette[i]->setColour(c[0], c[1], c[2], c[3]);
        setOverlayShown(vignette[i].get(), c[3] > 0.0f);
    }
    // 12. The flash.
    if (flash) {
        const elVec2 size = gd ? gd->getScreenSize(false) : elVec2(0, 0);
        if (gd) {
            const float flashBloom[5] = {0.35f, 0.35f, 0.3f, 1.0f, 0.35f};
            gd->setEffectGroupK(true, flashBloom, view);
            gd->setEffectGroupL(true, size.x, size.y / 128.0f, 0.3f, view);
        }
        for (elSSP<elVisual2d>& piece : vignette)
            if (piece) {
                piece->setColour(0.0f, 0.0f, 0.0f, 0.6f);
                setOverlayShown(piece.get(), true);
            }
    }
    // 13. The static overlay.
    if (staticOverlay && (staticOn || impactStatic)) {
        const float r = elRandom::nextUnit(gaEffectsServices::gameRandom());
        staticOverlay->setUvMin(r, r);
        staticOverlay->setUvMax(staticOverlay->scale.x * 0.5f * (r + 1.0f), staticOverlay->scale.y * 0.5f * (r + 1.0f));
        staticOverlay->setUvTransform(elVec2(0, 0), elVec2(0.5f, 0.5f), std::cos(r * kPiHere), std::sin(r * kPiHere));
        staticOverlay->setAlpha(impactStatic ? staticImpactAlpha : staticAlpha);
    }
    if (staticOverlay)
        setOverlayShown(staticOverlay.get(), staticOn || impactStatic);
    // 14. Time.
    if (s.delay > 0.0f)
        s.delay = std::max(s.delay - stepTimeScaled, 0.0f);
    else
        s.time += stepTimeScaled;
    // 15. The camera shakes only during impacts.
    if (controller)
        controller->shakeBase = jitter;
}
