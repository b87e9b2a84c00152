/*
 * Draws one 3D model visual, either as a single model or, when a set file lists objects, as one
 * render record per object model shown according to the set's visibility. The constructor and
 * setupRecord load each record's model and size its buffers. On each sync, refreshShaderCopy and
 * updateClocks run first. Node matrices are then rebuilt once per device frame counter for each
 * half, and submitRecord appends keyed draw items for each mesh part and pass. Every per-frame
 * buffer has two halves selected by frame & 1, and shader hooks are told of creation, destruction
 * and flagged mesh shaders.
 */
#include "platform/win/visual/contexts/visual3dcontext.h"

#include <algorithm>
#include <string>

#include "engine/camera/camera.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/drawitemkey.h"
#include "platform/win/visual/files/visualfile.h"

namespace {

// The device's frame values the contexts read; defaults without a device.
struct FrameValues {
    uint32_t counter = 0;
    bool paused = false;
    uint32_t steps = 1;
    float rate = 60.0f;
    float timeScale = 1.0f;
    float seconds = 1.0f / 60.0f;
};

// Reads the graphics device's frame values, replacing zero steps with 1 and a non-positive rate
// with 60. Seconds is steps over rate, so 2 steps at 60 give 1/30.
FrameValues frameValues() {
    FrameValues v;
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        v.counter = device->frameCounter;
        v.paused = device->timeFrozen != 0;
        v.steps = device->stepCount ? device->stepCount : 1;
        v.rate = device->stepRate > 0 ? device->stepRate : 60.0f;
        v.timeScale = device->timeScale;
        v.seconds = float(v.steps) / v.rate;
    }
    return v;
}

// A stamp of 0 never matches: the half is filled again.
bool stale(uint32_t stamp, uint32_t counter) { return stamp == 0 || stamp != counter; }

// Row-vector transform: the first three rows are weighted by x, y and z, and the fourth row adds
// the translation.
elVec3 transformPoint(const elMatrix43& m, const elVec3& p) {
    return m.row[0] * p.x + m.row[1] * p.y + m.row[2] * p.z + m.row[3];
}

// Largest axis scale of the matrix. It grows a bounding sphere's radius so the sphere still covers
// a node that is scaled unevenly.
float largestAxis(const elMatrix43& m) {
    const elVec3 lengths = m.getAxisLengths();
    return std::max(lengths.x, std::max(lengths.y, lengths.z));
}

// Exactly n copies of value.
template <class T>
void refill(vectorfast<T>& v, uint32_t n, const T& value) {
    // Clearing first makes every element equal value, not just the elements added beyond the old
    // size.
    v.clear();
    v.resize(n, value);
}

}  // namespace

// The three flags are stored as 0 or 1 bytes. A token that has a set file with objects gets one
// record per listed object model; any other token gets one record for itself.
wsVisual3dContext::wsVisual3dContext(const elModelResource& token, elVisual3d* visual3d, bool alt, bool caster,
                                     bool altShadow)
    : wsVisualShadowContext(kVisualKind3d),
      visual(visual3d),
      modelToken(token),
      altNodes(alt ? 1 : 0),
      casterOnly(caster ? 1 : 0),
      altShadowShaders(altShadow ? 1 : 0) {
    // Only models split into objects have a set file; others are not looked up.
    wsPVSHandle set;
    // An invalid token or an absent file leaves set empty, which falls through to the
    // single-record branch.
    if (token.isValid() && wsVisualFileExists(std::string("graphics/") + token.c_str() + ".p"))
        set = elResourceRegistry<wsPVS>::instance().acquire(token, false);
    if (set && set.isLoaded() && set->objectCount() > 0) {
        visibilitySet = set;
        hasVisibilitySet = 1;
        records.reserve(set->objectCount());
        // All records are pushed before any setupRecord call, and setupRecord addresses records by
        // index.
        for (uint32_t i = 0; i < set->objectCount(); ++i) records.push_back(wsModelRenderRecord(set->objectModel(i)));
        for (uint32_t i = 0; i < records.size(); ++i) setupRecord(i);
    } else {
        records.push_back(wsModelRenderRecord(token));
        setupRecord(0);
    }
    // The hook runs last, so it sees records that are already set up.
    if (auto made = wsContextShaderHooks::installed().contextMade) made(*this, visual);
}

wsVisual3dContext::~wsVisual3dContext() {
    // The destroyed hook runs first, while the sub-contexts, records and shader copies still
    // exist.
    if (auto destroyed = wsContextShaderHooks::installed().contextDestroyed) destroyed(*this, visual);
    for (elSSP<wsVisualContext>& sub : subContexts) sub.reset();
    records.clear();
    visibilitySet.reset();
    shaderCopies[0].reset();
    shaderCopies[1].reset();
}

elVec3 wsVisual3dContext::shadowCentre() const { return visual ? visual->transform.translation() : elVec3(0, 0, 0); }

// Hands out up to three extra meshes from the visual's shadow, selected by i from 0 to 2. Any
// other i, a missing shadow or a caster-only context answers false. Otherwise the answer is
// whether the chosen token is valid, and only the third mesh's switch follows a shadow flag.
bool wsVisual3dContext::extraMesh(uint32_t i, elModelResource& mesh, bool& switchOn) {
    const elVisualShadow* shadow = visual ? visual->shadow.get() : nullptr;
    if (!shadow || casterOnly) return false;
    switch (i) {
    case 0:
        mesh = shadow->tokenPair[1];
        switchOn = true;
        break;
    case 1:
        mesh = shadow->shadowModel;
        switchOn = true;
        break;
    case 2:
        mesh = shadow->thirdModel;
        switchOn = shadow->flags3[2] != 0;
        break;
    default:
        return false;
    }
    return mesh.isValid();
}

// Loads the model of record index and sizes its buffers. Answers false only for an out-of-range
// index or an invalid token. A missing handle marks the record failed. A model still loading
// leaves the record neither ready nor failed unless the model is not busy, so syncFrame and
// isCulledIn call this again while pending() holds.
bool wsVisual3dContext::setupRecord(uint32_t index) {
    if (index >= records.size()) return false;
    wsModelRenderRecord& record = records[index];
    if (!record.token.isValid()) {
        record.failed = 1;
        return false;
    }
    wsModelHandle handle = elResourceRegistry<wsModel>::instance().acquire(record.token, false);
    if (!handle) {
        record.failed = 1;
        return true;
    }
    if (!handle.isLoaded()) {
        if (!handle->isBusy()) record.failed = 1;
        return true;
    }
    record.model = handle;
    record.ready = 1;
    record.failed = 0;
    wsModel& model = *handle;
    const uint32_t n = model.nodeCount();

    // Node callbacks receive each node's index and bind-pose local matrix, through the alternative
    // binding when altNodes is set. Caster-only contexts skip this step.
    if (!casterOnly && visual && visual->nodeCb && visual->nodeCb->isActive()) {
        vectorfast<int32_t> indices(n);
        vectorfast<elMatrix43> binds(n);
        for (uint32_t i = 0; i < n; ++i) {
            indices[i] = int32_t(i);
            binds[i] = model.node(i).local;
        }
        if (altNodes)
            visual->nodeCb->bindAltNodes(model.nodeRecords(), indices.data(), binds.data(), n, nullptr);
        else
            visual->nodeCb->bindNodes(model.nodeRecords(), indices.data(), binds.data(), n, nullptr);
    }
    // Reserves room in both shadow snapshots for one receiver and for one item per mesh part of
    // every node.
    if (casterOnly || (visual && visual->skeleton)) {
        uint32_t parts = 0;
        for (uint32_t i = 0; i < n; ++i) parts += uint32_t(model.node(i).meshes.size());
        for (wsShadowSnapshot& s : snapshots) {
            s.receivers.reserve(1);
            s.receiverTransforms.reserve(1);
            s.receiverFlags.reserve(1);
            s.items.reserve(parts);
        }
    }
    // Both halves are sized to the node count before any frame computes them: matrices start at
    // their default value and alpha at 255, fully opaque.
    for (uint32_t h = 0; h < 2; ++h) {
        refill(record.nodeMatrices[h], n, elMatrix43());
        refill(record.nodeAlpha[h], n, uint8_t(255));
    }
    const uint32_t skins = uint32_t(model.file().skins.size());
    // Skin palettes are packed back to back. Bone counts 3 and 5 give offsets 0 and 3, sizes 3 and
    // 5, and 8 identity matrices per half.
    if (skins > 0) {
        uint32_t offset = 0;
        record.paletteOffsets.clear();
        record.paletteSizes.clear();
        for (uint32_t s = 0; s < skins; ++s) {
            const uint32_t count = model.getSkinBoneCount(s);
            record.paletteOffsets.push_back(offset);
            record.paletteSizes.push_back(count);
            offset += count;
        }
        for (uint32_t h = 0; h < 2; ++h) refill(record.skinMatrices[h], offset, hostgpu::Matrix::identity());
    }
    // Skinned models, and rigid ones with a skeleton (a car's damage bones bend its
    // node meshes), pose their nodes through the blender and the skeleton's hooks.
    if (skins > 0 || (visual && visual->skeleton)) {
        // The blender is posed once at setup, with no animation and clock 0, before any clock
        // update.
        record.blender = new wsAnimationBlender(&model);
        record.blender->blend(visual, nullptr, 0);
        if (visual && visual->skeleton && visual->skeleton->callback && visual->skeleton->callback->wantsBind()) {
            vectorfast<elMatrix43> binds(n);
            for (uint32_t i = 0; i < n; ++i) binds[i] = model.node(i).local;
            visual->skeleton->callback->bindBoneNames(model.nodeRecords(), binds.data(), model.parentIndices(), n);
        }
    }
    // With an animation, each node gets a slot for its sampled local matrix, a sampled flag and a
    // bone pose. Nodes that have a channel prime their pose cache from the animation.
    if (wsAnimation* animation = model.animation()) {
        refill(record.sampledLocals, n, elMatrix43());
        refill(record.sampledBits, n, uint8_t(0));
        refill(record.bonePoses, n, wsBonePose());
        for (uint32_t i = 0; i < n; ++i)
            if (model.nodeChannel(i) >= 0) animation->initNodeCache(model.nodeChannel(i), record.bonePoses[i]);
    }
    // These fields are shared by all records, so with several records the record set up last
    // decides their values.
    halfExtent = model.boundingHalfExtent();
    boundingRadius = model.boundingRadius();
    record.boxCentre = model.file().boundsCentre;
    return true;
}

// Keeps the copy of the visual's material override for half frame & 1. Without an override, that
// half's copy is dropped.
void wsVisual3dContext::refreshShaderCopy(uint32_t frame, bool fillSkins) {
    elSSP<elVisualShader>& copy = shaderCopies[frame & 1];
    elVisualShader* source = visual ? visual->materialOverride.get() : nullptr;
    if (!source) {
        copy.reset();
        return;
    }
    // Fills the override's skin joint lists only while they are empty, from the first record's
    // model: for each skin, the node index of each of its bones.
    if (fillSkins && source->skinJoints.empty() && !records.empty() && records[0].blender && records[0].model) {
        const wsModel& model = *records[0].model;
        for (uint32_t s = 0; s < model.file().skins.size(); ++s) {
            vectorfast<int32_t> joints;
            for (uint32_t j = 0; j < model.getSkinBoneCount(s); ++j) joints.push_back(model.getSkinBoneNode(s, j));
            source->skinJoints.push_back(joints);
        }
    }
    // The first copy is built whole; later refreshes assign into the existing copy.
    if (!copy) {
        copy = new elVisualShader(*source);
        return;
    }
    // The word after the fade factor belongs to the context: it keeps the
    // copy's value on both sides.
    source->syncedWord = copy->syncedWord;
    *copy = *source;
}

// Notifies the shader hook of every mesh whose shader word has its top bit set, passing the word's
// low byte. It then builds the half-0 copy and clones it, so both halves start equal.
void wsVisual3dContext::prepareShaderOverride() {
    if (records.size() == 1 && records[0].ready) {
        const wsModel& model = *records[0].model;
        if (void (*notify)(uint32_t, elVisual*) = wsContextShaderHooks::installed().notifyVisual)
            for (uint32_t m = 0; m < model.meshCount(); ++m)
                if (int32_t(model.meshShader(m)) < 0) notify(model.meshShader(m) & 0xFF, visual);
    }
    refreshShaderCopy(0, true);
    if (shaderCopies[0]) shaderCopies[1] = new elVisualShader(*shaderCopies[0]);
}

// Advances the animation time and each record's clocks, at most once per device frame counter for
// each half.
void wsVisual3dContext::updateClocks(uint32_t frame) {
    const uint32_t half = frame & 1;
    const FrameValues device = frameValues();
    if (!stale(clockStamps[half], device.counter)) return;
    clockStamps[half] = device.counter;
    // t holds the time from before this step, so running clocks use the value before the advance.
    const float t = animationTime;
    // Time counts in thirtieths of a second: one step at 60 per second with time scale 1 adds 0.5,
    // and the clocks divide by 30 to get seconds.
    if (!device.paused) animationTime += float(device.steps) * (30.0f / device.rate) * device.timeScale;
    if (!visual) return;
    const uint8_t flags = visual->flags;
    for (wsModelRenderRecord& record : records) {
        if (!record.ready) continue;
        // Without the three-clock flag, both clocks and the skeleton clock take clocks[0].
        // Otherwise each of the three follows t when its running flag is set, and its own stored
        // clock from clocks 1 to 3 when it is not.
        if (!(flags & elVisual3d::kFlagThreeClocks)) {
            record.clockA[half] = record.clockB[half] = record.skeletonClock = visual->clocks[0] / 30.0f;
        } else {
            record.clockA[half] = ((flags & elVisual3d::kFlagClock1Running) ? t : visual->clocks[1]) / 30.0f;
            record.clockB[half] = ((flags & elVisual3d::kFlagClock2Running) ? t : visual->clocks[2]) / 30.0f;
            record.skeletonClock = ((flags & elVisual3d::kFlagClock3Running) ? t : visual->clocks[3]) / 30.0f;
        }
        // The blender poses the skeleton at skeletonClock with the device's step values. It then
        // fills each skin's slice of this half's palette.
        if (record.blender) {
            wsBlendClock clock;
            clock.paused = device.paused;
            clock.steps = device.steps;
            clock.frameRate = device.rate;
            clock.frameSeconds = device.seconds;
            record.blender->blend(visual, record.model->animation(), record.skeletonClock, clock);
        }
        vectorfast<hostgpu::Matrix>& palette = record.skinMatrices[half];
        if (palette.empty() || record.paletteOffsets.empty()) continue;
        for (uint32_t s = 0; s < record.paletteOffsets.size(); ++s) {
            const uint32_t first = record.paletteOffsets[s], count = record.paletteSizes[s];
            // A skin whose slice would run past the palette stops the remaining skins.
            if (first + count > palette.size()) break;
            if (record.blender) {
                record.blender->buildSkinPalette(s, &palette[first].m[0][0]);
            } else {
                // Without a blender, the skin's slice is reset to identity.
                for (uint32_t j = 0; j < count; ++j) palette[first + j] = hostgpu::Matrix::identity();
            }
        }
    }
}

// Builds each node's matrix from its local matrix followed by every ancestor's local matrix, then
// the visual transform unless the context is caster-only. Local matrices come from the blender
// when its node count matches; otherwise from the animation sampled at skeletonClock for nodes
// with a channel; otherwise from the bind pose. Only min(nodeCount, out.size()) nodes are written.
void wsVisual3dContext::computeNodeMatrices(wsModel& model, const elMatrix43& transform, wsModelRenderRecord& record,
                                            vectorfast<elMatrix43>& out) {
    const uint32_t n = std::min(model.nodeCount(), out.size());
    // Clearing the sampled flags means each channel node is sampled at most once per call, even
    // though many children reach the same ancestors.
    std::fill(record.sampledBits.begin(), record.sampledBits.end(), 0);
    const elMatrix43* blended = record.blender && record.blender->nodeCount() == model.nodeCount()
                                    ? record.blender->localMatrices()
                                    : nullptr;
    wsAnimation* animation = model.animation();
    const bool sampling = animation && record.sampledBits.size() == model.nodeCount();
    auto local = [&](uint32_t i) -> const elMatrix43& {
        if (blended) return blended[i];
        if (sampling) {
            const int32_t channel = model.nodeChannel(i);
            if (channel >= 0) {
                if (!record.sampledBits[i]) {
                    record.sampledLocals[i] = model.node(i).local;
                    animation->sampleNode(channel, record.skeletonClock, true, &record.bonePoses[i],
                                          record.sampledLocals[i]);
                    record.sampledBits[i] = 1;
                }
                return record.sampledLocals[i];
            }
        }
        return model.node(i).local;
    };
    const int32_t* parents = model.parentIndices();
    const uint32_t count = model.nodeCount();
    // Each node walks its whole ancestor chain, so the cost grows with node count times depth.
    for (uint32_t i = 0; i < n; ++i) {
        elMatrix43 m = local(i);
        // A parent walk never takes more steps than there are nodes.
        int32_t p = parents[i];
        for (uint32_t steps = 0; p >= 0 && uint32_t(p) < count && steps < count; ++steps) {
            local(uint32_t(p)).applyTo(m);
            p = parents[p];
        }
        // Caster-only records keep their node matrices in model space.
        if (!casterOnly) transform.applyTo(m);
        out[i] = m;
    }
}

// Refreshes this half's shader copy and clocks, rebuilds stale node matrices and appends draw
// items. With a visibility set, it answers whether any visible object submitted; otherwise it
// answers true once the single record is ready.
bool wsVisual3dContext::syncFrame(uint32_t frame, elViewport& view, wsRenderView&, vectorfast<wsDrawItem>& items) {
    const uint32_t half = frame & 1;
    refreshShaderCopy(half, true);
    updateClocks(half);
    if (!visual) return false;
    const uint32_t counter = frameValues().counter;

    if (hasVisibilitySet && visibilitySet) {
        wsPVS& set = *visibilitySet;
        // Visibility is found for this view first. Records that are visible to the view's player
        // and still pending are then set up before any submitting.
        set.findVisible(&view);
        bool submitted = false;
        const uint32_t objects = std::min(set.objectCount(), records.size());
        for (uint32_t i = 0; i < objects; ++i)
            if (set.isVisible(view.playerIndex, i) && records[i].pending()) setupRecord(i);
        for (uint32_t i = 0; i < objects; ++i) {
            wsModelRenderRecord& record = records[i];
            if (!record.ready || !set.isVisible(view.playerIndex, i)) continue;
            wsModel& model = *record.model;
            if (stale(record.frameStamps[half], counter)) {
                record.frameStamps[half] = counter;
                // The matrices are resized before each compute. Visible objects submit with the
                // frustum test unless cullingDisabled is set.
                refill(record.nodeMatrices[half], model.nodeCount(), elMatrix43());
                computeNodeMatrices(model, visual->transform, record, record.nodeMatrices[half]);
                if (visual->nodeCb)
                    visual->nodeCb->updateNodes(0, record.nodeMatrices[half].data(), record.nodeAlpha[half].data(),
                                                record.nodeMatrices[half].size());
            }
            submitted |= submitRecord(i, half, view, items, !cullingDisabled);
        }
        return submitted;
    }

    wsModelRenderRecord& record = records[0];
    if (record.pending()) setupRecord(0);
    if (!record.ready) return false;
    // Node matrices and alpha are rebuilt once per device counter for each half; later syncs in
    // the same frame only submit again.
    if (stale(record.frameStamps[half], counter)) {
        record.frameStamps[half] = counter;
        elMatrix43 transform = visual->transform;
        // Scale multiplies each axis row, leaving the translation row alone: a scale.x of 2
        // doubles row 0.
        if (visual->flags & elVisual3d::kFlagScale) {
            transform.row[0] = transform.row[0] * visual->scale.x;
            transform.row[1] = transform.row[1] * visual->scale.y;
            transform.row[2] = transform.row[2] * visual->scale.z;
        }
        computeNodeMatrices(*record.model, transform, record, record.nodeMatrices[half]);
        vectorfast<uint8_t>& alpha = record.nodeAlpha[half];
        // A faded visual sets every node's alpha. alphaApplied makes the return to 255 happen once
        // after fading ends, rather than on every frame.
        if (visual->alpha != 255) {
            std::fill(alpha.begin(), alpha.end(), visual->alpha);
            record.alphaApplied[half] = 1;
        } else if (record.alphaApplied[half]) {
            std::fill(alpha.begin(), alpha.end(), uint8_t(255));
            record.alphaApplied[half] = 0;
        }
        if (!casterOnly && visual->nodeCb)
            visual->nodeCb->updateNodes(0, record.nodeMatrices[half].data(), alpha.data(),
                                        record.nodeMatrices[half].size());
    }
    // The single record is not frustum tested here; isCulledIn runs its sphere test instead.
    submitRecord(0, half, view, items, false);
    return true;
}

// Appends draw items for the mesh parts of each enabled, non-transparent node of one record,
// culling nodes by their bounding spheres when frustumTest is set. Answers whether any item was
// added. Each item carries the squared eye distance as depth, and the record, node and part
// indices in words 4 to 6.
bool wsVisual3dContext::submitRecord(uint32_t index, uint32_t frame, elViewport& view, vectorfast<wsDrawItem>& items,
                                     bool frustumTest) {
    using namespace wsDrawItemKey;
    if (index >= records.size() || !records[index].ready) return false;
    const uint32_t half = frame & 1;
    wsModelRenderRecord& record = records[index];
    const wsModel& model = *record.model;
    const wsModelFileData& file = model.file();
    const vectorfast<elMatrix43>& matrices = record.nodeMatrices[half];
    const vectorfast<uint8_t>& alphas = record.nodeAlpha[half];
    const elCamera* camera = view.camera.get();
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    const uint32_t before = items.size();
    const uint32_t n = std::min(model.nodeCount(), matrices.size());

    for (uint32_t node = 0; node < n; ++node) {
        if (!model.nodeBit(node)) continue;
        // Missing alpha entries count as 255.
        const uint8_t alpha = alphas.empty() || node >= alphas.size() ? 255 : alphas[node];
        if (alpha == 0) continue;
        const wsModelNode& info = model.node(node);
        const elMatrix43& world = matrices[node];
        if (frustumTest && info.sphereRadius > 0 && camera) {
            const elVec3 centre = transformPoint(world, info.sphereCentre);
            if (sphereCulled(*camera, centre, info.sphereRadius * largestAxis(world), view.width)) continue;
        }
        // Squared distance from the eye to the node's origin, or 0 without a camera.
        const float distance = camera ? elVec3::distanceSquared(camera->eye, world.translation()) : 0.0f;
        for (uint32_t k = 0; k < info.meshes.size(); ++k) {
            const uint32_t meshIndex = info.meshes[k];
            if (meshIndex >= file.meshes.size()) continue;
            const wsModelMesh& mesh = file.meshes[meshIndex];
            const uint32_t m = mesh.material();
            if (m >= file.materials.size()) continue;
            const wsModelMaterial& material = file.materials[m];
            const wsTexture* texture = model.materialTexture(m, 0);
            // The pass follows the draw class; the material type only chose the shader.
            uint32_t pass;
            // Draw class 0 picks the pass from the mesh and texture. It is blended when the mesh
            // word's top bit or the texture's blend flag is set, alpha-tested when the texture
            // asks for it, and opaque otherwise.
            switch (material.drawClass) {
            case 0:
                if ((mesh.word & 0x80000000u) || (texture && texture->blend))
                    pass = blendedPass;
                else if (texture && texture->alphaTest)
                    pass = alphaTestPass;
                else
                    pass = opaquePass;
                break;
            case 1: pass = opaquePass; break;
            case 2: pass = alphaTestPass; break;
            case 3:
            case 5: pass = blendedPass; break;
            case 4: pass = kind4Pass; break;
            default: continue;  // no pass for other kinds
            }
            Parts parts;
            parts.ordinal = k;
            parts.textureByte = texture ? uint32_t(texture->slot) & 0xFF : 0;
            const uint32_t shaderWord = model.meshShader(meshIndex);
            parts.shaderKind = shaderWord & 0xFF;
            parts.renderOrder = uint32_t(visual ? visual->renderOrder : 0);
            parts.priority = material.priority;
            // The item key is built from these parts; the hook may supply an extra byte for each
            // shader kind.
            parts.sortByte = hooks.sortByte ? hooks.sortByte(parts.shaderKind) : 0;
            const bool wasBlended = pass == blendedPass;
            const bool faded = alpha != 255 && pass != kind4Pass;
            // A node alpha below 255 moves every pass except kind 4 into the blended pass. The two
            // flags record whether the part was already blended.
            if (faded) {
                pass = blendedPass;
                parts.fadedOnly = !wasBlended;
                parts.fadedBlended = wasBlended;
            }
            parts.pass = pass;
            if (int32_t(shaderWord) < 0 && hooks.notifyVisual) hooks.notifyVisual(parts.shaderKind, visual);

            // View flag bit 1 admits the opaque pass and bit 2 admits every other pass; kind 4 is
            // always admitted.
            const bool accepted = pass == kind4Pass || (pass == opaquePass ? (view.flags & 1) : (view.flags & 2));
            if (!accepted) continue;
            // Written in place: an item built aside and copied in is read back
            // before its parts' stores have landed, which stalls each copy.
            const uint32_t at = items.size();
            uint64_t key = make(parts);
            {
                wsDrawItem& item = items.emplace_back();
                store(item, key);
                item.setDepth(distance);
                item.word[4] = index;
                item.word[5] = node;
                item.word[6] = k;
            }
            // Further passes of the same mesh part, each from the key before it.
            auto copy = [&](uint64_t next) {
                key = next;
                wsDrawItem& item = items.emplace_back(items[at]);
                store(item, key);
            };
            // Each copy derives from the key before it. A faded part that was not blended also
            // gets a depth pre-pass item, with the blended bit cleared. Opaque parts whose shader
            // writes depth separately, and draw class 5, get a depth-write item with a z-write
            // shader. Kind 4 gets a second-pass item. Clearing earlier bits stops a copy from
            // carrying the previous copy's pass.
            if (faded && !wasBlended) copy((key & ~bit(blendedPass)) | bit(depthPrePass));
            if (pass == opaquePass && hooks.writesDepthSeparately && hooks.writesDepthSeparately(parts.shaderKind))
                copy(withShaderKind((key & ~bit(depthPrePass) & ~bit(opaquePass)) | bit(depthWritePass), shaderZWrite));
            if (material.drawClass == 5)
                copy(withShaderKind(
                    (key & ~bit(depthPrePass) & ~bit(blendedPass) & ~bit(opaquePass)) | bit(depthWritePass),
                    shaderZWriteTexture));
            if (pass == kind4Pass) copy((key & ~bit(depthPrePass) & ~bit(kind4Pass)) | bit(kind4SecondPass));
        }
    }
    return items.size() != before;
}

// v runs from the sphere's centre to the eye, so d is the eye's offset along forward. The sphere
// is culled when it lies wholly behind the eye, outside any side plane, or, in front, projects
// smaller than minPixelSize. For example, width 1280, factor 1 and radius 1 at depth 640 give 1280
// × 0.5 / 1 × 1 / 640 = 1 pixel, which is culled if minPixelSize is 2.
bool wsVisual3dContext::sphereCulled(const elCamera& camera, const elVec3& centre, float radius, float widthPixels) {
    if (camera.neverCull == 1) return false;
    const elVec3 v = camera.eye - centre;
    const float d = elVec3::dot(camera.forward, v);
    if (d > radius) return true;
    for (const elVec3& n : camera.sidePlanes)
        if (elVec3::dot(n, v) < -radius) return true;
    const float f = camera.projectionFactor;
    if (d < 0 && f > 0 && camera.minPixelSize > widthPixels * 0.5f / f * radius / -d) return true;
    return false;
}

// Answers whether the single record's sphere is out of view. Visibility-set contexts answer false
// and cull in syncFrame instead. No record, or a record that is not ready, answers true. A visual
// without the cull flag, no camera or a never-cull camera answers false.
bool wsVisual3dContext::isCulledIn(elViewport& view) {
    if (hasVisibilitySet) return false;
    if (records.empty()) return true;
    wsModelRenderRecord& record = records[0];
    if (record.pending()) setupRecord(0);
    if (!record.ready) return true;
    if (!visual || !(visual->flags & elVisual3d::kFlagCull)) return false;
    const elCamera* camera = view.camera.get();
    if (!camera || camera->neverCull) return false;
    const elMatrix43& t = visual->transform;
    const elVec3& c = record.boxCentre;
    const elVec3 centre = t.row[0] * c.x + t.row[1] * c.y + t.row[2] * c.z + t.row[3];
    // The radius grows by the largest scale and by radiusFactor: radius 2, scale (1, 3, 1) and
    // factor 1.5 give 9.
    float radius = boundingRadius;
    if (visual->flags & elVisual3d::kFlagScale)
        radius *= std::max(visual->scale.x, std::max(visual->scale.y, visual->scale.z));
    radius *= visual->radiusFactor;
    return sphereCulled(*camera, centre, radius, view.width);
}
