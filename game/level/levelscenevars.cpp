// Scene variables of the track, the "_alt" lighting, lighting zones and the
// blend between the two lightings.
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/scripts/script.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "engine/visual/visualshadow.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"

using namespace gaLevelServices;

namespace {

// Event types that, with event mode 1, switch velocity blur off in readSceneVarsExtension.
constexpr int32_t kEventTypeCrashCourse = 7;
constexpr int32_t kEventTypeJuggernaut = 28;

// A colour or vector key keeps its default when the table lacks it.
void readColour(const elScriptRef& t, const char* key, elVec4& out)
{
    const elScriptRef v = t.get(key);
    if (!v.isNil()) {
        const elColour c = v.toColour();
        out = elVec4(c.r, c.g, c.b, c.a);
    }
}

void readVec3(const elScriptRef& t, const char* key, elVec3& out)
{
    const elScriptRef v = t.get(key);
    if (!v.isNil())
        out = v.toVec3();
}

void readPair(const elScriptRef& t, const char* key, elVec2& out)
{
    const elScriptRef v = t.get(key);
    if (!v.isNil())
        out = elVec2(v.getFloatAt(0), v.getFloatAt(1));
}

// Goes through gaSaturateToInt, so an out-of-range or NaN float becomes a bounded integer rather
// than an undefined conversion.
int32_t readInt(const elScriptRef& t, const char* key) { return gaSaturateToInt(t.getFloat(key)); }

// Per-component blend: w 0 gives a, w 1 gives b, and w 0.25 between x values 0 and 8 gives 2.
elVec4 lerp4(const elVec4& a, const elVec4& b, float w)
{
    return elVec4(a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w, a.w + (b.w - a.w) * w);
}

// Builds "graphics/tracks/<track id>/<track name>"; without an event setup the empty string tells
// loadSceneVariables there is no script.
std::string sceneVarScriptName()
{
    gaEventSetup* s = gaEventSetup::instance();
    if (!s)
        return {};
    return "graphics/tracks/" + s->getTrackId() + "/" + s->trackName.c_str();
}

}  // namespace

// Float-to-int conversion out of range is undefined, so the bounds are tested before the cast.
// 2147483647.0f rounds to 2^31, so anything from 2^31 up gives the maximum; 3e9 gives the maximum,
// -3.7 truncates toward zero to -3, and NaN gives 0.
int32_t gaSaturateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Both tables come from the main script, and the alternative script is read only afterwards,
// because readAltSceneVars copies the values just read as the base lighting. With no main script
// nothing changes and the alternative is not looked at either. The pool is initialised before the
// first context is created.
void gaLevelEnvironment::loadSceneVariables()
{
    const std::string name = sceneVarScriptName();
    if (name.empty() || !elScript::exists(name.c_str()))
        return;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource(name.c_str()));
    if (!context)
        return;
    readSceneVars(context->getGlobal("sceneVars"));
    readSceneVarsExtension(context->getGlobal("sceneVarsExtension"));

    const std::string alt = name + "_alt";
    if (!elScript::exists(alt.c_str()))
        return;
    elSSP<elScriptContext> altContext = elScriptContext::create(elResource(alt.c_str()));
    if (altContext)
        readAltSceneVars(altContext->getGlobal("sceneVars"), altContext->getGlobal("sceneVarsExtension"));
}

// Keys read through readVec3 and readColour keep their previous value when absent; fogNear and
// fogFar are taken from getFloat unconditionally, while fogThin and fogThick change only when
// present.
void gaLevelEnvironment::readSceneVars(const elScriptRef& t)
{
    if (t.isNil())
        return;
    readVec3(t, "sunDir", sunDir);
    sunFlare = t.getBool("sunFlare") ? 1 : 0;
    readVec3(t, "sunFlarePos", sunFlarePos);
    readColour(t, "ambient", ambient);
    readColour(t, "diffuse", diffuse);
    readColour(t, "specular", specular);
    readColour(t, "fog", fogColour);
    fogNear = t.getFloat("fogNear");
    fogFar = t.getFloat("fogFar");
    if (t.hasField("fogThin"))
        fogThin = t.getFloat("fogThin");
    if (t.hasField("fogThick"))
        fogThick = t.getFloat("fogThick");
}

void gaLevelEnvironment::readSceneVarsExtension(const elScriptRef& t)
{
    if (t.isNil())
        return;
    // Sized for the generated keys, the longest being "hazeUvScale3" and "hazeDistance3".
    char key[32];
    farClip = t.getFloat("farClip");
    skyScale = t.getFloat("skyScale");
    skyRotation = t.getFloat("skyRotation");
    readColour(t, "mud", mudColour);
    mudTuner = t.getFloat("mudTuner");
    readColour(t, "preColour", preColour);
    readColour(t, "postColour", postColour);
    decayScale = t.getFloat("decayScale");
    decayDecay = t.getFloat("decayDecay");
    blurVelocity = t.getFloat("blurVelocity");
    preScale = t.getFloat("preScale");
    flareMode = readInt(t, "flareMode");
    // The post settings are built in a local and copied into postSettings in one step at the end,
    // after the event check below has had its say; written marks that an extension table was read.
    gaScenePostSettings post;
    post.written = true;
    post.velocityBlur = t.getBool("velocityBlur");
    post.velocityScale = t.getFloat("velocityScale");
    post.velocityPower = t.getFloat("velocityPower");
    post.velocityAlpha = t.getFloat("velocityAlpha");
    post.ssao = t.getBool("SSAO");
    post.ssaoValues[0] = t.getFloat("SSAOLocalOcc");
    post.ssaoValues[1] = t.getFloat("SSAOLocalFalloff");
    post.ssaoValues[2] = t.getFloat("SSAOGlobalOcc");
    post.ssaoValues[3] = t.getFloat("SSAOGlobalFalloff");
    user = readInt(t, "user");
    readColour(t, "shadowColour", shadowColour);
    readColour(t, "shadowAmbientColour", shadowAmbientColour);
    shadowHelper = readInt(t, "shadowHelper");
    hazeMode = readInt(t, "hazeMode");
    for (int i = 0; i < 4; ++i) {
        std::snprintf(key, sizeof key, "hazeColour%d", i);
        readColour(t, key, hazeColour[i]);
        std::snprintf(key, sizeof key, "hazeScale%d", i);
        readPair(t, key, hazeScale[i]);
        std::snprintf(key, sizeof key, "hazeUvScale%d", i);
        readPair(t, key, hazeUvScale[i]);
        std::snprintf(key, sizeof key, "hazeOffset%d", i);
        readPair(t, key, hazeOffset[i]);
        std::snprintf(key, sizeof key, "hazeDistance%d", i);
        hazeDistance[i] = t.getFloat(key);
    }
    readColour(t, "upperVignette", post.upperVignette);
    readColour(t, "lowerVignette", post.lowerVignette);
    post.godRayBloom = t.getBool("godRayBloomActive");
    readColour(t, "godRayBloomColour", post.godRayBloomColour);
    post.godRayBloomThreshold = t.getFloat("godRayBloomThreshold");
    // An absent dirt key leaves its slot unchanged. The first value has a floor of 0.001 (0
    // becomes 0.001) and a positive second value is inverted (4 becomes 0.25), while zero or
    // negative ones stay as read.
    for (int i = 0; i < 16; ++i) {
        std::snprintf(key, sizeof key, "dirt%d", i);
        elVec2 pair = dirt[i];
        const elScriptRef v = t.get(key);
        if (v.isNil())
            continue;
        pair = elVec2(v.getFloatAt(0), v.getFloatAt(1));
        // Kept as is: the second value is stored inverted, as the car reads it.
        dirt[i] = elVec2(pair.x > 0.001f ? pair.x : 0.001f, pair.y > 0.0f ? 1.0f / pair.y : pair.y);
    }

    // From here on each key overwrites its field only when present, so level defaults survive
    // partial tables.
    if (t.hasField("hasReflection"))
        hasReflection = t.getBool("hasReflection") ? 1 : 0;
    if (t.hasField("reflectionHeight"))
        reflectionHeight = t.getFloat("reflectionHeight");
    if (t.hasField("reflectionMode"))
        reflectionMode = readInt(t, "reflectionMode");
    if (t.hasField("minSpeedEmitKickup"))
        minSpeedEmitKickup = t.getFloat("minSpeedEmitKickup");
    if (t.hasField("maxSpeedEmitKickup"))
        maxSpeedEmitKickup = t.getFloat("maxSpeedEmitKickup");
    if (t.hasField("minSpeedEmitKickupAlpha"))
        minSpeedEmitKickupAlpha = t.getFloat("minSpeedEmitKickupAlpha");
    if (t.hasField("maxSpeedEmitKickupAlpha"))
        maxSpeedEmitKickupAlpha = t.getFloat("maxSpeedEmitKickupAlpha");
    if (t.hasField("dirtDefault"))
        dirtDefault = t.getFloat("dirtDefault");
    if (t.hasField("stencilAlphaThreshold")) {
        // Kept as is: only the low eight bits count.
        stencilAlphaThreshold = uint8_t(uint32_t(readInt(t, "stencilAlphaThreshold")) & 0xFFu);
        rendererAlphaThreshold = stencilAlphaThreshold;
    }
    if (t.hasField("globalParticle"))
        readColour(t, "globalParticle", globalParticleColour);
    if (t.hasField("lensFlareScript"))
        if (const char* text = t.getString("lensFlareScript"))
            lensFlareScript = text;

    // Effects settings; velocity blur stays off in the crash-course and
    // juggernaut events.
    gaEventSetup* s = gaEventSetup::instance();
    if (s && s->mode == 1 && (s->eventType() == kEventTypeCrashCourse || s->eventType() == kEventTypeJuggernaut))
        post.velocityBlur = false;
    // A tone with only three entries gets 1 as its fourth.
    const elScriptRef tone = t.get("finalTone");
    if (!tone.isNil()) {
        post.hasFinalTone = true;
        post.finalTone = elVec4(tone.getFloatAt(0), tone.getFloatAt(1), tone.getFloatAt(2),
                                tone.getLength() >= 4 ? tone.getFloatAt(3) : 1.0f);
    }
    postSettings = post;

    // Reflection.
    if (reflectionViewOn()) {
        if (gaView* v = view(1))
            v->onScreen = hasReflection;
        if (gaGame* g = game())
            g->reflectionHeight = reflectionHeight;
    }
}

// The current lighting is saved as the base before the alternative is read, so updateLightingBlend
// can move between the two. Alternative colour and vector keys that are absent keep the alt
// fields' previous values, and altAvailable lets the blend run.
void gaLevelEnvironment::readAltSceneVars(const elScriptRef& t, const elScriptRef& extension)
{
    if (t.isNil())
        return;
    baseSunDir = sunDir;
    baseAmbient = ambient;
    baseDiffuse = diffuse;
    baseSpecular = specular;
    baseShadowColour = shadowColour;
    baseShadowAmbientColour = shadowAmbientColour;
    baseFogColour = fogColour;
    baseFogNear = fogNear;
    baseFogFar = fogFar;
    readVec3(t, "sunDir", altSunDir);
    readColour(t, "ambient", altAmbient);
    readColour(t, "diffuse", altDiffuse);
    readColour(t, "specular", altSpecular);
    readColour(t, "fog", altFogColour);
    altFogNear = t.getFloat("fogNear");
    altFogFar = t.getFloat("fogFar");
    altAvailable = 1;
    // Kept as is: without an extension table the alternative shadows stay
    // white.
    if (!extension.isNil()) {
        readColour(extension, "shadowColour", altShadowColour);
        readColour(extension, "shadowAmbientColour", altShadowAmbientColour);
    }
}

// Each of the first three rows is a box axis whose length is the full edge. For each axis two
// planes are stored as (normal, d), one facing inward from each face: an axis (4,0,0) centred at x
// 10 gives (1,0,0,-8) and (-1,0,0,12), so x - 8 and 12 - x are both non-negative exactly for x
// between 8 and 12.
void gaLevelEnvironment::addLightingZone(const elMatrix43& transform)
{
    gaLightingZone zone;
    zone.transform = transform;
    const elVec3 c = transform.row[3];
    for (int a = 0; a < 3; ++a) {
        const elVec3 full = transform.row[a];
        elVec3 u = full;
        u.normalise();
        const elVec3 half = full * 0.5f;
        zone.planes[2 * a] = elVec4(u.x, u.y, u.z, -elVec3::dot(u, c - half));
        zone.planes[2 * a + 1] = elVec4(-u.x, -u.y, -u.z, elVec3::dot(u, c + half));
    }
    lightingZones.push_back(zone);
}

// The target is 1 while view 0's camera is inside any zone and 0 otherwise (also with no view 0).
// The blend moves toward it by stepTimeScaled * 0.33 per call, or jumps with snap, and is clamped
// so it never overshoots: 0.9 with a step of 0.2 and target 1 gives 1. The lighting fields are
// recomputed every call, but the views are walked only when the blend differs from the last
// applied value.
void gaLevelEnvironment::updateLightingBlend(bool snap)
{
    if (lightingZones.empty() || !altAvailable)
        return;
    float target = 0.0f;
    if (gaView* v = view(0)) {
        const elVec3 eye = v->camera.transform.row[3];
        for (const gaLightingZone& z : lightingZones)
            if (z.contains(eye)) {
                target = 1.0f;
                break;
            }
    }
    const float step = snap ? 1.0f : stepTimeScaled * 0.33f;
    if (zoneBlend < target)
        zoneBlend = zoneBlend + step >= target ? target : zoneBlend + step;
    else if (zoneBlend > target)
        zoneBlend = zoneBlend - step <= target ? target : zoneBlend - step;

    const float w = zoneBlend;
    sunDir = elVec3::lerp(baseSunDir, altSunDir, w);
    fogNear = baseFogNear + (altFogNear - baseFogNear) * w;
    fogFar = baseFogFar + (altFogFar - baseFogFar) * w;
    ambient = lerp4(baseAmbient, altAmbient, w);
    diffuse = lerp4(baseDiffuse, altDiffuse, w);
    specular = lerp4(baseSpecular, altSpecular, w);
    shadowColour = lerp4(baseShadowColour, altShadowColour, w);
    shadowAmbientColour = lerp4(baseShadowAmbientColour, altShadowAmbientColour, w);
    fogColour = lerp4(baseFogColour, altFogColour, w);
    if (zoneBlend != zoneBlendApplied) {
        applyShadowColours();
        applyViewLighting();
        zoneBlendApplied = zoneBlend;
    }
}

// Only 3d visuals that have a shadow are touched; slot 0 takes the shadow colour and slot 1 the
// ambient one, and the renderer copies are refreshed afterwards.
void gaLevelEnvironment::applyShadowColours()
{
    forLitViews([&](gaView* v, int32_t) {
        for (elVisual* visual : v->visuals) {
            if (!visual || visual->kind != kVisualKind3d)
                continue;
            elSSP<elVisualShadow> shadow = static_cast<elVisual3d*>(visual)->getShadow();
            if (!shadow)
                continue;
            shadow->colours[1] = shadowAmbientColour;
            shadow->colours[0] = shadowColour;
        }
    });
    rendererShadowColour = shadowColour;
    rendererAlphaThreshold = stencilAlphaThreshold;
}

// Particle and custom visuals are both treated as elVisualCustomBase; those with the own-colour
// switch, such as the aerial and ball visuals made by loadParticleSets, keep their colour.
void gaLevelEnvironment::applyGlobalParticleColour()
{
    forLitViews([&](gaView* v, int32_t) {
        for (elVisual* visual : v->visuals) {
            if (!visual || (visual->kind != kVisualKindParticle && visual->kind != kVisualKindCustom))
                continue;
            auto* custom = static_cast<elVisualCustomBase*>(visual);
            if (custom->flags[kOwnColourSwitch])
                continue;
            custom->colour[0] = globalParticleColour.x;
            custom->colour[1] = globalParticleColour.y;
            custom->colour[2] = globalParticleColour.z;
            custom->colour[3] = globalParticleColour.w;
        }
    });
}
