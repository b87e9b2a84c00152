// The per-view effect setters, fades and view scales. Views are player
// indices 0..11, compared unsigned: any other view changes nothing. The device
// only stores the values; recorded views with flag 0x200 carry a copy.

#include <cstring>

#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace {

// Copies the vector's three components into a plain float triple, the layout the effect records
// use for every vector.
void set3(float out[3], const elVec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Unpacks the packed colour through elColour and stores it as four floats in r, g, b, a order.
void setColourFromRgba(float out[4], uint32_t rgba) {
    elColour c;
    c.fromPackedRgba(rgba);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

}  // namespace

void wsGraphicsDevice::setEffectGroupD(bool on, float r, float g, float b, float a) {
    // Groups D and E have no view argument: they always write view 0's record.
    wsViewEffects& fx = viewEffects[0];
    fx.enabled[wsViewEffects::D] = on ? 1 : 0;
    fx.groupDColour[0] = r;
    fx.groupDColour[1] = g;
    fx.groupDColour[2] = b;
    fx.groupDColour[3] = a;
}

void wsGraphicsDevice::setEffectGroupDPacked(bool on, uint32_t rgba) {
    wsViewEffects& fx = viewEffects[0];
    fx.enabled[wsViewEffects::D] = on ? 1 : 0;
    setColourFromRgba(fx.groupDColour, rgba);
}

void wsGraphicsDevice::setEffectGroupE(bool on, uint32_t rgba) {
    wsViewEffects& fx = viewEffects[0];
    // A call that leaves the switch as it is returns here, so its colour is dropped as well; only
    // a change of the switch waits for the buffer and takes the new colour.
    if ((fx.enabled[wsViewEffects::E] != 0) == on) return;
    // The record recorded next must be free of the render thread. The
    // loading-screen renderer records into the same records, so it is
    // stopped around the wait.
    wsAsyncRenderCallback* callback = nullptr;
    // The callback stays null when no loading renderer was running, and that null is what gets
    // passed on below.
    if (m_async.isRunning()) {
        callback = m_async.currentCallback();
        m_async.stopRendering();
    }
    waitForBuffer();
    restartLoadingRenderer(callback);
    fx.enabled[wsViewEffects::E] = on ? 1 : 0;
    setColourFromRgba(fx.groupEColour, rgba);
}

void wsGraphicsDevice::setEffectGroupJ(bool on, const float values[6], uint32_t view) {
    // effectsOf answers null for a view it does not accept, and the setter then changes nothing;
    // every per-view setter below follows this pattern.
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::J] = on ? 1 : 0;
    std::memcpy(fx->groupJValues, values, sizeof fx->groupJValues);
}

// The float argument is ignored; only the switch changes and group J's six values stay as they
// were.
void wsGraphicsDevice::setEffectGroupJEnabled(bool on, float, uint32_t view) {
    if (wsViewEffects* fx = effectsOf(view)) fx->enabled[wsViewEffects::J] = on ? 1 : 0;
}

void wsGraphicsDevice::setViewSetting(int32_t value, uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->viewSetting = value;
    // Only the low byte reaches the render device, for example 0x1234 is kept there as 0x34. The
    // unload reset copies that byte back into viewSetting.
    if (m_renderDevice) m_renderDevice->perViewSettings[view] = uint32_t(value) & 0xFFu;
}

void wsGraphicsDevice::setEffectGroupA(bool on, const elVec3& vector, const float values[6], uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::A] = on ? 1 : 0;
    set3(fx->groupAVector, vector);
    std::memcpy(fx->groupAValues, values, sizeof fx->groupAValues);
}

void wsGraphicsDevice::setEffectGroupB(bool on, int32_t value, const elVec3& vector, uint8_t byte, uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::B] = on ? 1 : 0;
    fx->groupBValue = value;
    set3(fx->groupBVector, vector);
    fx->groupBByte = byte;
}

void wsGraphicsDevice::setEffectGroupC(bool on, const float values[4], const elVec3& vector, const float extra[3],
                                       uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    // The switch is written before the early return, so switching off only clears the flag.
    fx->enabled[wsViewEffects::C] = on ? 1 : 0;
    // Switching off keeps the values and the mode (kept as is: the effect
    // code switches back on without giving them again).
    if (!on) return;
    std::memcpy(fx->groupCValues, values, sizeof fx->groupCValues);
    set3(fx->groupCVector, vector);
    std::memcpy(fx->groupCExtra, extra, sizeof fx->groupCExtra);
    // This setter and setEffectGroupCAlt differ only in this mode value, 0 here and 1 there.
    fx->groupCMode = 0;
}

void wsGraphicsDevice::setEffectGroupCAlt(bool on, const float values[4], const elVec3& vector, const float extra[3],
                                          uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::C] = on ? 1 : 0;
    if (!on) return;
    std::memcpy(fx->groupCValues, values, sizeof fx->groupCValues);
    set3(fx->groupCVector, vector);
    std::memcpy(fx->groupCExtra, extra, sizeof fx->groupCExtra);
    fx->groupCMode = 1;
}

void wsGraphicsDevice::setEffectGroupF(bool on, const float values[7], uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::F] = on ? 1 : 0;
    // The seven inputs are split: values[0..3] become the colour and values[4..6] the three extra
    // values.
    std::memcpy(fx->groupFColour, values, sizeof fx->groupFColour);
    std::memcpy(fx->groupFValues, values + 4, sizeof fx->groupFValues);
}

void wsGraphicsDevice::setEffectGroupK(bool on, const float values[5], uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::K] = on ? 1 : 0;
    std::memcpy(fx->groupKValues, values, sizeof fx->groupKValues);
}

void wsGraphicsDevice::setEffectGroupL(bool on, float a, float b, float c, uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::L] = on ? 1 : 0;
    fx->groupLPair[0] = a;
    fx->groupLPair[1] = b;
    fx->groupLValue = c;
}

void wsGraphicsDevice::setEffectGroupM(bool on, float value, uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::M] = on ? 1 : 0;
    fx->groupM = value;
}

void wsGraphicsDevice::setEffectTransforms(float value, const elVec3 vectors[7], uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    // Transforms have no switch of their own; the view's bit marks the change, so view 3 sets bit
    // 0x8. The bit stays set until other code clears it.
    effectsChanged |= 1u << view;
    fx->transformValue = value;
    for (int i = 0; i < 7; ++i) set3(fx->transformVectors[i], vectors[i]);
}

void wsGraphicsDevice::setEffectGroupG(bool on, const float block[12], const elVec3& vector, const float words[6],
                                       float value, uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::G] = on ? 1 : 0;
    std::memcpy(fx->groupGBlock, block, sizeof fx->groupGBlock);
    set3(fx->groupGVector, vector);
    std::memcpy(fx->groupGWords, words, sizeof fx->groupGWords);
    fx->groupGValue = value;
}

void wsGraphicsDevice::setEffectGroupH(bool on, float a, float b, float c, uint32_t view, int32_t count) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::H] = on ? 1 : 0;
    // Kept as is: stored (b, a, c); the passes read them in that order.
    fx->groupHValues[0] = b;
    fx->groupHValues[1] = a;
    fx->groupHValues[2] = c;
    fx->groupHCount = count;
}

void wsGraphicsDevice::setEffectGroupI(bool on, const float values[4], uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::I] = on ? 1 : 0;
    std::memcpy(fx->groupIValues, values, sizeof fx->groupIValues);
}

void wsGraphicsDevice::setEffectGroupO(bool on, float value, uint32_t view) {
    wsViewEffects* fx = effectsOf(view);
    if (!fx) return;
    fx->enabled[wsViewEffects::O] = on ? 1 : 0;
    fx->groupOValue = value;
}

void wsGraphicsDevice::setEffectGroupPEnabled(bool on, uint32_t view) {
    if (wsViewEffects* fx = effectsOf(view)) fx->enabled[wsViewEffects::P] = on ? 1 : 0;
}

void wsGraphicsDevice::setColourMultiplier(float r, float g, float b, float a) {
    colourMultiplier[0] = r;
    colourMultiplier[1] = g;
    colourMultiplier[2] = b;
    colourMultiplier[3] = a;
}

void wsGraphicsDevice::setViewScale(uint32_t view, float scale) {
    // An out-of-range view is ignored, just as effectsOf ignores it for the setters.
    if (view < kViews) viewScales[view] = scale;
}

void wsGraphicsDevice::setFadeLevel(float level, uint32_t row, uint32_t view, int32_t channel) {
    // Kept as is: channel 1 changes nothing, so only the screen fade's
    // channel 0 (or a call for both) reaches the views.
    if (channel != 0 && channel != 2) return;
    // Only rows 0 and 1 exist per view; any other row or view is dropped.
    if (row > 1 || view >= kViews) return;
    fadeLevels[row][view] = level;
}

void wsGraphicsDevice::resetViewEffectsForUnload() {
    for (uint32_t v = 0; v < kViews; ++v) {
        wsViewEffects& fx = viewEffects[v];
        // Every switch is cleared, including the reset byte. The group values stay in place, so
        // switching a group back on without new values brings the old ones back.
        std::memset(fx.enabled, 0, sizeof fx.enabled);
        // viewSetting is restored from the byte that setViewSetting last sent to the render
        // device. Without a render device it keeps its current value.
        if (m_renderDevice) fx.viewSetting = int32_t(m_renderDevice->perViewSettings[v]);
        viewScales[v] = 1.0f;
    }
    // Colour channels go back to 1 and alpha to 0.
    setColourMultiplier(1.0f, 1.0f, 1.0f, 0.0f);
}
