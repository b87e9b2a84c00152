/*
 * Builds the render context of a glow visual. It loads up to two textures from the texture sets
 * named by the glow's token pairs, and keeps each set alive in `sets` so the raw texture pointers
 * stay valid. Each frame, syncFrame copies the glow's settings into the snapshot for that frame's
 * parity. The destructor hands occlusion queries back to the post-effect manager while one still
 * exists, and installMaker registers the factory on the graphics device.
 */
#include "platform/win/effects/flarecontext.h"

#include <cstdio>

#include "engine/visual/visualkinds.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/visual/resources/textureset.h"

namespace {

// The texture a pair of tokens names: the named one of the set
// "graphics/<set>/batchTextures.brres" (the level's flare table names the set's
// folder, as the device's own set loads do), or its first; the set is dropped
// when it has none.
wsTexture* loadTexture(const elModelResource& setName, const elModelResource& textureName, elSSP<wsTextureSet>& set) {
    // With no valid set token, the function returns null and leaves `set` untouched.
    if (!setName.isValid()) return nullptr;
    char path[320];
    const int n = std::snprintf(path, sizeof path, "graphics/%s/batchTextures.brres", setName.c_str());
    // A failed or truncated format gives null, so a path of 320 or more characters is never
    // loaded.
    if (n < 0 || size_t(n) >= sizeof path) return nullptr;
    set = wsTextureSet::create(elTextureResource(path), false);
    if (!set) return nullptr;
    wsTexture* t = textureName.isValid() ? set->findTexture(textureName.c_str()) : nullptr;
    // Falls back to texture 0. If that also fails, the set is released below so nothing is held
    // for no texture.
    if (!t) t = set->getTexture(0);
    if (!t) set = nullptr;
    return t;
}

}  // namespace

wsPostFxFlareContext::wsPostFxFlareContext(elVisualGlow* visual) : wsVisualContext(kVisualKindGlow), glow(visual) {
    // Both halves are reset, because either can be read before its first sync.
    for (Snapshot& s : snapshots) {
        s.position = s.direction = elVec3(0, 0, 0);
        s.visibility = 0.0f;
    }
    if (!glow) return;
    if (wsTexture* first = loadTexture(glow->names[0], glow->names[1], sets[0])) {
        texture = first->texture;
        // Non-positive sizes become 0, and fractions truncate: a width of 63.7 gives 63.
        textureWidth = first->width > 0.0f ? uint32_t(first->width) : 0u;
        textureHeight = first->height > 0.0f ? uint32_t(first->height) : 0u;
    }
    if (wsTexture* second = loadTexture(glow->names[2], glow->names[3], sets[1])) secondTexture = second->texture;
}

wsPostFxFlareContext::~wsPostFxFlareContext() {
    for (wsPostFxManager::QueryPair*& q : queries) {
        // Without a live manager the query is only forgotten, not released.
        if (q && wsPostFxManager::instance) wsPostFxManager::instance->releaseOcclusionQueries(q);
        q = nullptr;
    }
    texture = secondTexture = nullptr;
    sets[0] = nullptr;
    sets[1] = nullptr;
}

void wsPostFxFlareContext::snapshotGlow(uint32_t frame, const elVisualGlow& g) {
    // Frame parity picks the half: frame 7 writes snapshots[1].
    Snapshot& s = snapshots[frame & 1];
    s.position = g.position;
    s.direction = g.direction;
    s.type = g.word1;
    s.occlusionTest = g.flags[1];
    s.size[0] = g.size1;
    s.size[1] = g.size2;
    s.offset[0] = g.zeros1[0];
    s.offset[1] = g.zeros1[1];
    for (int i = 0; i < 4; ++i) s.colour[i] = g.colour[i];
    s.extent[0] = g.ones1[0];
    s.extent[1] = g.ones1[1];
    // The fade's first three come from ones2 and its last three from tail.
    for (int i = 0; i < 3; ++i) {
        s.fade[i] = g.ones2[i];
        s.fade[3 + i] = g.tail[i];
    }
}

bool wsPostFxFlareContext::syncFrame(uint32_t frame, elViewport&, wsRenderView&, vectorfast<wsDrawItem>&) {
    // Without a glow, the snapshots keep their constructor values. The sync always reports
    // success.
    if (glow) snapshotGlow(frame, *glow);
    return true;
}

namespace {
wsVisualContext* makeFlare(elVisual& visual) {
    // Kind is checked before the static_cast. Other kinds get null.
    if (visual.kind != kVisualKindGlow) return nullptr;
    return new wsPostFxFlareContext(static_cast<elVisualGlow*>(&visual));
}
}  // namespace

void wsPostFxFlareContext::installMaker(wsGraphicsDevice& device) {
    // Copied, changed and written back, so the other makers are kept.
    wsVisualContextMakers makers = device.contextMakers();
    makers.makeFlare = &makeFlare;
    device.setContextMakers(makers);
}
