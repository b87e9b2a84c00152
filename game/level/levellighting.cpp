// The lights, fog and sky scale pushed into the views, the lens flare read
// from its configuration, and the haze layers and sky that follow the camera.
#include <cfloat>
#include <cstdio>

#include "engine/core/scripts/script.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "engine/visual/visualshader.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"

using namespace gaLevelServices;

namespace {

constexpr int32_t kHazeElementType = 6;

elColour toColour(const elVec4& v) { return elColour(v.x, v.y, v.z, v.w); }

elVec4 scaled(const elVec4& v, float s) { return elVec4(v.x * s, v.y * s, v.z * s, v.w * s); }

// Copies the direction before normalising it, so callers can pass unnormalised vectors such as the
// default sunDir (1, -1.35, 0) and the stored member stays as it is.
void setViewLight(gaView* v, int32_t index, const elVec3& direction, const elVec4& a, const elVec4& d,
                  const elVec4& s)
{
    gaViewLight& light = v->lights[index];
    light.ambient = toColour(a);
    light.diffuse = toColour(d);
    light.specular = toColour(s);
    light.direction = direction;
    light.direction.normalise();
}

// Keeps the shown byte and the visual's own visibility in step; the flare post-effect reads shown
// from the first flare element to decide whether it is enabled.
void setShown(elVisual& visual, bool shown)
{
    visual.shown = shown ? 1 : 0;
    visual.setVisible(shown);
}

}  // namespace

int32_t& glowElementType(elVisualGlow& g) { return g.word1; }

float& glowMeasuredVisibility(elVisualGlow& g) { return g.ones2[0]; }

// Walks the "hd" table with firstKey/nextKey and makes one description per entry, so element order
// follows the script's key order. A nil table gives an empty list, and the caller then builds no
// flare.
std::vector<gaFlareElementDesc> gaLevelEnvironment::readFlareTable(const elScriptRef& hd)
{
    std::vector<gaFlareElementDesc> out;
    if (hd.isNil())
        return out;
    for (elScriptRef key = hd.firstKey(); !key.isNil(); key = hd.nextKey(key)) {
        const elScriptRef e = hd.get(key);
        gaFlareElementDesc d;
        const int32_t type = gaSaturateToInt(e.getFloat("type"));
        // Maps the script type to a glow element type: 0 gives 4, 2 gives 5, and any other value
        // gives 1, including NaN because gaSaturateToInt turns it into 0 first (so it becomes 4).
        d.elementType = type == 0 ? 4 : type == 2 ? 5 : 1;
        if (const char* t = e.getString("dir"))
            d.dir = t;
        if (const char* t = e.getString("tex"))
            d.tex = t;
        d.scale = e.getFloat("scale");
        d.offset = e.getFloat("offset");
        const elScriptRef colour = e.get("colour");
        if (!colour.isNil()) {
            const elColour c = colour.toColour();
            d.colour = elVec4(c.r, c.g, c.b, c.a);
        }
        // Types 5 and 1 always end with alpha 0.2, even when the entry has a colour of its own;
        // only type 4 keeps the alpha it read.
        if (d.elementType == 5 || d.elementType == 1)
            d.colour.w = 0.2f;
        // Only type 5 reads the second pair of names, which matches the two extra resource names
        // the builder sets for type 5.
        if (d.elementType == 5) {
            if (const char* t = e.getString("sdir"))
                d.sdir = t;
            if (const char* t = e.getString("stex"))
                d.stex = t;
        }
        out.push_back(std::move(d));
    }
    return out;
}

void gaLevelEnvironment::applyViewLighting()
{
    // 1-3: the lights, with the specular alpha at 1 during the push.
    elVec4 spec = specular;
    spec.w = 1.0f;
    const elVec4 black(0, 0, 0, 0);
    const int32_t views = playerViewCount();
    for (int32_t i = 0; i < views; ++i) {
        gaView* v = view(i);
        if (!v)
            continue;
        setViewLight(v, 0, sunDir, ambient, diffuse, spec);
        // The two fill lights carry 15% of the sun's colours. Their directions mirror the sun in x
        // and z, or swap x and z. With sunDir (1, -1.35, 0) they point along (-1, -1.35, 0) and
        // (0, -1.35, 1) before normalising. Light 3 is black.
        setViewLight(v, 1, elVec3(-sunDir.x, sunDir.y, -sunDir.z), scaled(ambient, 0.15f), scaled(diffuse, 0.15f),
                     scaled(spec, 0.15f));
        setViewLight(v, 2, elVec3(sunDir.z, sunDir.y, sunDir.x), scaled(ambient, 0.15f), scaled(diffuse, 0.15f),
                     scaled(spec, 0.15f));
        setViewLight(v, 3, sunDir, black, black, black);
    }

    // 4: fog.
    forLitViews([&](gaView* v, int32_t) {
        v->fog.enabled = fogEnabled != 0;
        v->fog.colour = toColour(fogColour);
        v->fog.start = fogNear;
        v->fog.end = fogFar;
        v->fog.third = 100.0f;
        v->fog.lowerLimit = FLT_MAX;
        v->fog.upperLimit = FLT_MAX;
        v->fogSwitch = 0;
        if (fogEnabled)
            v->flags |= gaView::kFlagFog;
        else
            v->flags &= ~gaView::kFlagFog;
    });

    // 5-6: far plane and sky scale.
    if (gaView* v = view(0))
        v->camera.farPlane = farClip;
    // skyVisuals holds kMaxViews entries, so the view count is capped to stay inside the array.
    for (int32_t i = 0; i < views && i < kMaxViews; ++i)
        if (skyVisuals[i]) {
            skyVisuals[i]->flags |= elVisual3d::kFlagScale;
            skyVisuals[i]->scale = elVec3(skyScale, skyScale, skyScale);
        }

    // 7: the flare, once per level.
    if (flareElements.empty() && sunFlare) {
        const char* script = lensFlareScript.empty() ? "config/sunflare" : lensFlareScript.c_str();
        // A script named by the level data must stay inside the script folder.
        if (isSafeDataName(script) && elScript::exists(script)) {
            elScriptContext::initPool();
            elSSP<elScriptContext> context = elScriptContext::create(elResource(script));
            const std::vector<gaFlareElementDesc> descs =
                context ? readFlareTable(context->getGlobal("hd")) : std::vector<gaFlareElementDesc>();
            for (size_t i = 0; i < descs.size(); ++i) {
                const gaFlareElementDesc& d = descs[i];
                elSSP<elVisualGlow> g(new elVisualGlow());
                glowElementType(*g) = d.elementType;
                glowMeasuredVisibility(*g) = 0.0f;
                g->names[0] = elModelResource(d.dir.c_str());
                g->names[1] = elModelResource(d.tex.c_str());
                if (d.elementType == 5) {
                    g->names[2] = elModelResource(d.sdir.c_str());
                    g->names[3] = elModelResource(d.stex.c_str());
                }
                g->markDirty();
                setShown(*g, true);
                g->size1 = g->size2 = d.scale;
                g->zeros1[0] = g->zeros1[1] = d.offset;
                g->colour[0] = d.colour.x;
                g->colour[1] = d.colour.y;
                g->colour[2] = d.colour.z;
                g->colour[3] = d.colour.w;
                g->flags[0] = 0;
                // Only the first element gets flags[1] set to 1. It is also the element whose
                // colour and size are overwritten with preColour and preScale below.
                g->flags[1] = i == 0 ? 1 : 0;
                g->flags[2] = 0;
                if (gaView* v = view(0))
                    v->addVisual(g.get());
                if (elGraphicsDevice* gd = graphics())
                    gd->loadTextureSet(elTextureResource(d.dir.c_str()), false);
                flareElements.push_back(g);
            }
        }
    }

    // 8: haze layers, once per level.
    if (hazeMode == 1 && hazeLayers.empty()) {
        for (int i = 0; i < 4; ++i) {
            elSSP<elVisualGlow> g(new elVisualGlow());
            glowElementType(*g) = kHazeElementType;
            g->names[0] = elModelResource("Misc/haze");
            g->flags[1] = 0;
            setShown(*g, true);
            if (gaView* v = view(0))
                v->addVisual(g.get());
            hazeLayers.push_back(g);
        }
    }

    // 9-11: the flare post-effect and the flare line.
    if (!flareElements.empty()) {
        // Records the post-effect before the flare can be released. When sunFlare is clear,
        // enabled is false and the flare visuals are then removed from view 0.
        flarePostEffect.enabled = sunFlare && flareElements.front()->shown;
        flarePostEffect.colour = postColour;
        flarePostEffect.decayScale = decayScale;
        flarePostEffect.decayDecay = decayDecay;
        flarePostEffect.blurVelocity = blurVelocity;
        elVisualGlow& first = *flareElements.front();
        first.colour[0] = preColour.x;
        first.colour[1] = preColour.y;
        first.colour[2] = preColour.z;
        first.colour[3] = preColour.w;
        first.size1 = first.size2 = preScale;
        if (!sunFlare)
            releaseFlareVisuals();
    }
    // Sets the raw offset here. updateSkyTransforms, called below, then adds each view's
    // ground-level eye position, so the flare stays at a fixed offset from the camera.
    for (auto& g : flareElements)
        g->position = sunFlarePos;

    // 12: the track's shader record would take the track-shader bytes and
    // text here; nothing in the level sets them (zero bytes, empty text), so
    // the record keeps its defaults.

    updateHaze();
    updateSkyTransforms();
}

void gaLevelEnvironment::releaseFlareVisuals()
{
    for (auto& g : flareElements)
        if (gaView* v = view(0))
            v->removeVisual(g.get());
    flareElements.clear();
}

// Places each haze layer on the ground plane ahead of view 0's camera, along its forward vector
// with y removed. For example, a camera at (100, 50, 200) looking along (0, -0.5, 0.866) flattens
// to (0, 0, 1), and layer 0 at 2000 lands at (100, 0, 2200). Without a view the layers use the
// origin and +z.
void gaLevelEnvironment::updateHaze()
{
    if (hazeLayers.empty())
        return;
    gaView* v = view(0);
    elVec3 p, f(0, 0, 1);
    if (v) {
        p = v->camera.transform.row[3];
        f = v->camera.transform.row[2];
    }
    f.y = 0.0f;
    f.normalise();
    // A missing hook counts as effects on, so haze still shows when the effects side has not set
    // it.
    const bool effectsOn = !screenEffectsEnabled || screenEffectsEnabled();
    for (size_t i = 0; i < hazeLayers.size() && i < 4; ++i) {
        elVisualGlow& g = *hazeLayers[i];
        // zeros2 accumulates the offset scaled by the step time each frame; with the default y
        // offset of 8 it grows by 8 per unit of scaled step time.
        g.zeros2[0] += stepTimeScaled * hazeOffset[i].x;
        g.zeros2[1] += stepTimeScaled * hazeOffset[i].y;
        g.position = elVec3(p.x + f.x * hazeDistance[i], 0.0f, p.z + f.z * hazeDistance[i]);
        g.size1 = hazeScale[i].x;
        g.size2 = hazeScale[i].y;
        g.ones1[0] = hazeUvScale[i].x;
        g.ones1[1] = hazeUvScale[i].y;
        g.colour[0] = hazeColour[i].x;
        g.colour[1] = hazeColour[i].y;
        g.colour[2] = hazeColour[i].z;
        g.colour[3] = hazeColour[i].w;
        setShown(g, hazeColour[i].w > 0.0f && effectsOn);
    }
}

// Each sky is rotated about the vertical axis by skyRotation and centred under its view's eye at y
// 0. Flare positions are rewritten for every view in turn, so they end at the last view's offset.
void gaLevelEnvironment::updateSkyTransforms()
{
    const float c = std::cos(skyRotation), s = std::sin(skyRotation);
    const int32_t views = playerViewCount();
    for (int32_t i = 0; i < views && i < kMaxViews; ++i) {
        gaView* v = view(i);
        if (!v)
            continue;
        const elVec3 eye = v->camera.transform.row[3];
        const elVec3 skyPosition(eye.x, 0.0f, eye.z);
        if (skyVisuals[i])
            skyVisuals[i]->transform =
                elMatrix43(elVec3(c, 0, -s), elVec3(0, 1, 0), elVec3(s, 0, c), skyPosition);
        for (auto& g : flareElements)
            g->position = skyPosition + sunFlarePos;
    }
}
