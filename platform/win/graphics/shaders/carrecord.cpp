/*
 * Copies the engine's override record into the shaders' wsShaderOverrides and keeps one such
 * record per visual in a process-wide registry. wsReadShaderOverrides maps fields one by one,
 * copying fixed float groups with memcpy and reading stored 32-bit words back as floats.
 * wsCarRecords guards its records and per-visual context counts with one mutex. prepare fills a
 * record and exposes it through recordOf, copyTextures hands its textures to the render thread,
 * and contextGone frees it once the last counted context ends.
 */
#include "platform/win/graphics/shaders/carrecord.h"

#include "platform/win/graphics/shaders/shadercar.h"

#include <cstring>

namespace {

template <size_t N>
void copyFloats(float (&to)[N], const float* from) {
    // Exactly N floats are copied, N being the size of the destination, so the source needs at
    // least N floats from that point.
    std::memcpy(to, from, sizeof to);
}

// Fields kept as 32-bit words in the engine's record whose readers take them
// as floats.
float wordAsFloat(int32_t word) {
    // The bits are copied unchanged, not converted numerically; memcpy avoids reading the int
    // through a float pointer.
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

}  // namespace

void wsReadShaderOverrides(const elVisualShader& s, wsShaderOverrides& out) {
    for (int i = 0; i < 4; ++i) out.paintTextureNames[i] = s.texts[i];
    out.liveryNumber = s.paintKind;
    out.liveryChanged = s.liveryFlag != 0;
    out.mudLevels.assign(s.nodeDirt.begin(), s.nodeDirt.end());
    out.scratchLevels.assign(s.nodeDamage.begin(), s.nodeDamage.end());
    out.lampColours[0] = s.brakeLampColour;
    // Slot 0 takes the brake lamp, and slots 1 to 3 take the record's three lamp colours.
    for (int i = 0; i < 3; ++i) out.lampColours[i + 1] = s.lampColours[i];
    out.wheelBlur[0] = s.wheelBlur[0];
    out.wheelBlur[1] = s.wheelBlur[1];
    out.wheelScroll[0] = s.textureScroll;
    out.wheelScroll[1] = s.float2;
    out.lightIntensity = s.float3;
    out.occlusionPixels = uint32_t(s.syncedWord);
    // The three paint colours start at floats6 offsets 0, 4 and 8, and the specular colour starts
    // at 12.
    for (int i = 0; i < 3; ++i) copyFloats(out.paintColours[i], &s.floats6[4 * i]);
    copyFloats(out.specularColour, &s.floats6[12]);
    out.reflectionAmbient = wordAsFloat(s.words9[0]);
    out.reflectionFalloff = wordAsFloat(s.words9[1]);
    out.reflectionStrength = wordAsFloat(s.words9[2]);
    out.reflectionHDR[0] = s.floats7[0];
    out.reflectionHDR[1] = s.floats7[1];
    out.specularPower = wordAsFloat(s.words10[0]);
    out.specularScale = wordAsFloat(s.words10[1]);
    out.tightness = s.floats8[0];
    out.tightness2 = s.floats8[1];
    out.paintOverride = s.paintFlag != 0;
    out.reflectionOverride = s.byte7 != 0;
    out.decalFolder = s.words11[0];
    out.decalVariant = s.words11[1];
    // Only the low byte of this word counts as the flag; prepare writes back just that byte.
    out.decalChanged = (s.words11[2] & 0xFF) != 0;
    out.reflectionView = s.words11[4];
    copyFloats(out.metalColours[0], &s.floats9[0]);
    copyFloats(out.metalColours[1], &s.floats9[4]);
    out.metalBlend = s.float10;
    out.metalOverride = (s.word12 & 0xFF) != 0;
    out.dirtColour[0] = s.floats11[0];
    out.dirtColour[1] = s.floats11[1];
    out.dirtColour[2] = s.floats11[2];
    // The dirt colour's fourth value comes from floats12[0]; the dynamic colour then starts at [1]
    // and the attenuation sits at [5].
    out.dirtColour[3] = s.floats12[0];
    copyFloats(out.dynamicColour, &s.floats12[1]);
    out.pointLightAttenuation = s.floats12[5];
    copyFloats(out.pointLightFalloff, &s.floats13[0]);
    // Diffuse colours use stride 4 from 0, specular colours the block from 16, and positions
    // stride 3 in floats15.
    for (int i = 0; i < 4; ++i) {
        copyFloats(out.pointLightDiffuse[i], &s.floats14[4 * i]);
        copyFloats(out.pointLightSpecular[i], &s.floats14[16 + 4 * i]);
        copyFloats(out.pointLightPositions[i], &s.floats15[3 * i]);
    }
    // Sizing first gives one joint list per source entry, each then refilled from its source.
    out.pieceJoints.resize(s.skinJoints.size());
    for (size_t i = 0; i < s.skinJoints.size(); ++i) out.pieceJoints[i].assign(s.skinJoints[i].begin(), s.skinJoints[i].end());
    copyFloats(out.projectionTransform, &s.floats16[0]);
    out.projectionOffset[0] = s.floats16[4];
    out.projectionOffset[1] = s.floats16[5];
    out.lightOverrideMask = s.lightOverrideBits;
    // The three light slots read directions at stride 3, diffuse at 4*k and specular from offset
    // 12.
    for (int k = 0; k < 3; ++k) {
        copyFloats(out.lightDirectionOverrides[k], &s.lightDirections[3 * k]);
        copyFloats(out.lightDiffuseOverrides[k], &s.floats18[4 * k]);
        copyFloats(out.lightSpecularOverrides[k], &s.floats18[12 + 4 * k]);
    }
}

wsCarRecords& wsCarRecords::instance() {
    // Never destroyed: the held sets outlive the graphics device otherwise.
    static wsCarRecords* records = new wsCarRecords();
    return *records;
}

wsShaderOverrides* wsCarRecords::recordOf(const void* visual) {
    // Called from inside `prepare`, which holds the lock.
    if (!visual || visual != preparing) return nullptr;
    auto it = records.find(visual);
    return it == records.end() ? nullptr : &it->second;
}

void wsCarRecords::copyTextures(const void* visual, wsShaderOverrides& out) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = records.find(visual);
    // Without a record, all three textures are reset so that `out` keeps no textures from an
    // earlier visual.
    if (it == records.end()) {
        out.liveryTexture = out.effectsTexture = out.decalTexture = wsHeldTexture();
        return;
    }
    out.liveryTexture = it->second.liveryTexture;
    out.effectsTexture = it->second.effectsTexture;
    out.decalTexture = it->second.decalTexture;
}

void wsCarRecords::contextMade(const void* visual) {
    if (!visual) return;
    std::lock_guard<std::mutex> hold(lock);
    // The first context creates the entry at zero and then makes it 1.
    ++contexts[visual];
}

void wsCarRecords::contextGone(const void* visual) {
    if (!visual) return;
    std::lock_guard<std::mutex> hold(lock);
    auto count = contexts.find(visual);
    // A context made before the hooks were installed was never counted.
    if (count == contexts.end()) return;
    // The record stays until the count drops to zero.
    if (--count->second > 0) return;
    contexts.erase(count);
    auto it = records.find(visual);
    if (it == records.end()) return;
    // The sets are retired before erase, which destroys the held textures along with the record.
    for (wsHeldTexture* held : {&it->second.liveryTexture, &it->second.effectsTexture, &it->second.decalTexture})
        wsCarTextureSource::retire(held->set);
    records.erase(it);
}

size_t wsCarRecords::recordCount() {
    std::lock_guard<std::mutex> hold(lock);
    return records.size();
}
