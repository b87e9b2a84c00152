/*
 * Copies the state of the scene's visuals into flat records and writes it back when a moment is
 * shown. Capture walks each root visual depth-first: a group gets its own record, followed by the
 * records of its 3D and decal descendants, and other kinds are skipped. Hide walks the same trees
 * and turns off only 3D visuals and decals. Restore then applies each record to its visual, so
 * after a hide only the visuals recorded as shown come back.
 */
#include "game/results/snapshotvisuals.h"

#include <algorithm>
#include <cmath>

#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualgroup.h"
#include "engine/visual/visualkinds.h"

namespace {

// The first copy of an entry makes room for this many blend layers.
constexpr size_t kFirstLayers = 32;

// Rounds to the nearest byte and clamps to 0..255: 0.5 gives floor(128.0) = 128, and 1.2 gives
// 306, clamped to 255. Restore divides by 255, so a decal's alpha comes back to within 1/255.
uint8_t alphaByte(float a) {
    const float v = std::floor(a * 255.0f + 0.5f);
    return uint8_t(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
}

// Every layer slot gets a copy, and a null slot keeps a default copy, so index i here matches
// skeleton->layers[i] when restore writes the copies back by position.
void copyLayers(const elSkeletal& skeleton, std::vector<gaSnapshotLayerCopy>& out) {
    out.reserve(skeleton.layers.size());
    for (const elSSP<elSkeletalBlendLayer>& layer : skeleton.layers) {
        gaSnapshotLayerCopy& c = out.emplace_back();
        if (!layer) continue;
        c.callback = layer->callback;
        c.animation = layer->animation;
        c.weight = layer->weight;
        c.time = layer->time;
        c.length = layer->length;
        for (int i = 0; i < 4; ++i) c.boneMask[i] = layer->boneMask[i];
        c.enabled = layer->enabled;
        c.loop = layer->loop;
        c.selfAdvancing = layer->selfAdvancing;
    }
}

void capture(elVisual* visual, std::vector<gaSnapshotVisualCopy>& out) {
    // A moment holds the scene: 3D visuals, decals and the groups holding
    // them. The 2D layer (the HUD) is not part of it, so that restoring a
    // moment never shows a HUD the race's end has hidden.
    if (!visual || (visual->kind != kVisualKind3d && visual->kind != kVisualKindDecal && visual->kind != kVisualKindGroup))
        return;
    gaSnapshotVisualCopy& c = out.emplace_back();
    if (out.size() == 1) c.layers.reserve(kFirstLayers);
    c.visual = visual;
    c.kind = visual->kind;
    c.shown = visual->shown;
    switch (visual->kind) {
    case kVisualKind3d: {
        auto* v = static_cast<elVisual3d*>(visual);
        c.transform = v->transform;
        c.alpha = v->alpha;
        // With the three-clock flag set no clock is copied. Restore applies a clock only when it
        // is not negative.
        if (!(v->flags & elVisual3d::kFlagThreeClocks)) c.clock = v->clocks[0];
        if (v->skeleton) copyLayers(*v->skeleton, c.layers);
        break;
    }
    case kVisualKindDecal: {
        auto* d = static_cast<elVisualDecal*>(visual);
        c.transform = d->projection;
        c.decalValues[0] = d->factor;
        c.decalValues[1] = d->pair[0];
        c.decalValues[2] = d->pair[1];
        c.alpha = alphaByte(d->colour[3]);
        break;
    }
    case kVisualKindGroup: {
        auto* g = static_cast<elVisualGroup*>(visual);
        // Children are recorded right after their group, and nested groups expand the same way, so
        // restore order follows the tree.
        for (size_t i = 0; i < g->children.size(); ++i) capture(g->children[i].get(), out);
        break;
    }
    default:
        break;
    }
}

// A group's own shown state is left as it is; only its 3D and decal leaves are hidden, through
// both the field and setVisible.
void hide(elVisual* visual) {
    if (!visual) return;
    if (visual->kind == kVisualKindGroup) {
        auto* g = static_cast<elVisualGroup*>(visual);
        for (size_t i = 0; i < g->children.size(); ++i) hide(g->children[i].get());
        return;
    }
    if (visual->kind == kVisualKind3d || visual->kind == kVisualKindDecal) {
        visual->shown = 0;
        visual->setVisible(false);
    }
}

}  // namespace

void gaSnapshotCaptureVisuals(elVisual* const* visuals, size_t count, std::vector<gaSnapshotVisualCopy>& out) {
    for (size_t i = 0; i < count; ++i) capture(visuals[i], out);
}

void gaSnapshotHideVisuals(elVisual* const* visuals, size_t count) {
    for (size_t i = 0; i < count; ++i) hide(visuals[i]);
}

void gaSnapshotRestoreVisuals(const std::vector<gaSnapshotVisualCopy>& copies) {
    for (const gaSnapshotVisualCopy& c : copies) {
        elVisual* visual = c.visual.get();
        // A record is skipped when its visual no longer exists or no longer has the recorded kind,
        // so a stale record never writes into a visual of another type.
        if (!visual || visual->kind != c.kind) continue;
        visual->shown = c.shown;
        visual->setVisible(c.shown != 0);
        switch (c.kind) {
        case kVisualKind3d: {
            auto* v = static_cast<elVisual3d*>(visual);
            v->transform = c.transform;
            v->alpha = c.alpha;
            if (c.clock >= 0.0f) v->setAnimFrame(c.clock);
            if (elSkeletal* skeleton = v->skeleton.get()) {
                // A skeleton's layer count may have changed since the capture. Only the shared
                // prefix is restored; any extra layers keep their live values.
                const size_t n = std::min(size_t(skeleton->layers.size()), c.layers.size());
                for (size_t i = 0; i < n; ++i) {
                    elSkeletalBlendLayer* layer = skeleton->layers[i].get();
                    if (!layer) continue;
                    const gaSnapshotLayerCopy& l = c.layers[i];
                    layer->callback = l.callback;
                    layer->animation = l.animation;
                    layer->weight = l.weight;
                    layer->time = l.time;
                    layer->length = l.length;
                    for (int b = 0; b < 4; ++b) layer->boneMask[b] = l.boneMask[b];
                    layer->enabled = l.enabled;
                    layer->loop = l.loop;
                    layer->selfAdvancing = l.selfAdvancing;
                }
            }
            // Transform, alpha and layers were written directly, so the visual is marked dirty to
            // pick them up.
            v->markDirty();
            break;
        }
        case kVisualKindDecal: {
            auto* d = static_cast<elVisualDecal*>(visual);
            d->projection = c.transform;
            d->factor = c.decalValues[0];
            d->pair[0] = c.decalValues[1];
            d->pair[1] = c.decalValues[2];
            d->colour[3] = float(c.alpha) / 255.0f;
            d->markDirty();
            break;
        }
        default:
            break;
        }
    }
}
