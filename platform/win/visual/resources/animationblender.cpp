/*
 * Turns a model instance's animation state into per-node local and world matrices and a skinning
 * palette. The constructor sizes every per-node array once from the model. `blend` then either
 * plays the model's own animation or samples each active skeleton layer into its slot, normalises
 * the layer weights per node, sums and re-orthonormalises, lets the skeleton's callback adjust the
 * result and chains it to world matrices. `buildSkinPalette` reads those world matrices, so it
 * must run after `blend`. Slots are created lazily, one per skeleton layer, and are kept across
 * calls.
 */
#include "platform/win/visual/resources/animationblender.h"

wsAnimationBlender::wsAnimationBlender(wsModel* model) : m_model(model) {
    // A null model gives zero nodes, so every array below stays empty and the copy loop never
    // dereferences the model.
    const uint32_t n = model ? model->nodeCount() : 0;
    m_world.assign(n, elMatrix43());
    m_local.assign(n, elMatrix43());
    m_chain.assign(n, elMatrix43());
    m_totalWeight.assign(n, 0.0f);
    m_worldDone.assign(n, 0);
    m_parents.assign(n, -1);
    for (uint32_t i = 0; i < n; ++i) m_parents[i] = model->parentIndices()[i];
    if (model) {
        // Each skin's joint list is copied once, so the palette is built without asking the model
        // per bone on every frame.
        m_skinJoints.resize(model->file().skins.size());
        for (uint32_t s = 0; s < m_skinJoints.size(); ++s)
            for (uint32_t b = 0; b < model->getSkinBoneCount(s); ++b)
                m_skinJoints[s].push_back(model->getSkinBoneNode(s, b));
    }
}

wsAnimationBlender::~wsAnimationBlender() {
    // Slots hold animation handles; they are released before the model reference is dropped.
    m_slots.clear();
    m_model.reset();
}

// Sizes the slot's per-node arrays and resolves each model node to the animation channel of the
// same name. The animation is acquired synchronously. If it is not loaded, the handle is dropped
// and `slot.animation` stays null, so the layer never becomes active.
void wsAnimationBlender::prepareSlot(wsBlendLayerSlot& slot, elSkeletalBlendLayer& layer) {
    const uint32_t n = nodeCount();
    slot.channels.assign(n, -1);
    slot.matrices.assign(n, elMatrix43());
    slot.done.assign(n, 0);
    slot.weights.assign(n, 0.0f);
    slot.poses.assign(n, wsBonePose());
    slot.handle = elResourceRegistry<wsAnimation>::instance().acquire(layer.animation, false);
    if (!slot.handle.isLoaded()) {
        slot.handle.reset();
        return;
    }
    slot.animation = slot.handle.get();
    for (uint32_t t = 0; t < n; ++t) {
        slot.channels[t] = slot.animation->findChannel(m_model->node(t).name.c_str());
        slot.animation->initNodeCache(slot.channels[t], slot.poses[t]);
    }
    // Writes the clip length in whole frames back into the layer.
    layer.length = slot.animation->lengthFrames();
}

// Every node starts from its own local matrix and is multiplied by its ancestors' locals until it
// reaches an ancestor whose world matrix is already done. Nodes are visited in index order, so a
// parent with a lower index is always finished first. For example, node 2 with parent 1 gets
// world[1] * local[2] in a single step. A parent with a higher index forces the walk further up
// the chain.
void wsAnimationBlender::chainWorld() {
    const uint32_t n = nodeCount();
    std::fill(m_worldDone.begin(), m_worldDone.end(), 0);
    for (uint32_t j = 0; j < n; ++j) {
        elMatrix43 m = m_local[j];
        int32_t a = m_parents[j];
        // Parents were checked acyclic at load; the walk is bounded anyway.
        for (uint32_t steps = 0; a >= 0 && uint32_t(a) < n && steps < n; ++steps) {
            // Reusing a finished world matrix ends the walk, because that matrix already includes
            // everything above it.
            if (m_worldDone[size_t(a)]) {
                m = m_world[size_t(a)] * m;
                break;
            }
            m = m_local[size_t(a)] * m;
            a = m_parents[size_t(a)];
        }
        m_world[j] = m;
        m_worldDone[j] = 1;
    }
}

void wsAnimationBlender::blend(elVisual3d* visual, wsAnimation* modelAnimation, float seconds,
                               const wsBlendClock& clock) {
    const uint32_t n = nodeCount();
    // Nothing is written when there are no nodes.
    if (!m_model || n == 0) return;
    elSkeletal* skeleton = visual ? visual->skeleton.get() : nullptr;
    // Without a skeleton, each node keeps its bind-pose local unless the model's animation has a
    // channel for it. Sampling always loops and uses no pose cache.
    if (!skeleton) {
        for (uint32_t t = 0; t < n; ++t) {
            m_local[t] = m_model->node(t).local;
            const int32_t channel = m_model->nodeChannel(t);
            if (modelAnimation && channel >= 0) modelAnimation->sampleNode(channel, seconds, true, nullptr, m_local[t]);
        }
        chainWorld();
        return;
    }

    // 1. One slot per blend layer; a slot once prepared keeps its animation.
    const uint32_t layers = skeleton->layers.size();
    // Slots are only added or dropped when the layer count changes. Existing slots keep whatever
    // animation they resolved before, and new slots are prepared only for non-null layers.
    if (m_slots.size() != layers) {
        const size_t old = m_slots.size();
        m_slots.resize(layers);
        for (size_t i = old; i < layers; ++i)
            if (skeleton->layers[uint32_t(i)]) prepareSlot(m_slots[i], *skeleton->layers[uint32_t(i)]);
    }
    // 2. Active layers.
    m_active.assign(layers, 0);
    // Totals are recomputed every call from the layers sampled below.
    std::fill(m_totalWeight.begin(), m_totalWeight.end(), 0.0f);
    for (uint32_t i = 0; i < layers; ++i) {
        elSkeletalBlendLayer* layer = skeleton->layers[i].get();
        wsBlendLayerSlot& slot = m_slots[i];
        // 3. Self-advancing layers move on their own.
        if (layer && layer->enabled && layer->selfAdvancing && !clock.paused && clock.frameRate > 0)
            layer->time += float(clock.steps) * (30.0f / clock.frameRate) * clock.frameSeconds;
        // A layer counts only if it is enabled, has a positive weight and its slot loaded an
        // animation.
        m_active[i] = layer && layer->enabled && layer->weight > 0 && slot.animation;
        if (!m_active[i]) continue;
        std::fill(slot.done.begin(), slot.done.end(), 0);
        std::fill(slot.weights.begin(), slot.weights.end(), 0.0f);
    }
    // 4. Sample every node of every active layer.
    const elModelNodeRecord* records = m_model->nodeRecords();
    for (uint32_t t = 0; t < n; ++t) {
        for (uint32_t i = 0; i < layers; ++i) {
            if (!m_active[i]) continue;
            elSkeletalBlendLayer& layer = *skeleton->layers[i];
            wsBlendLayerSlot& slot = m_slots[i];
            const bool wants = layer.callback && layer.callback->wantsLayerBone();
            // Masked nodes, and nodes the clip has no channel for, are skipped for this layer, so
            // they do not add to the node's total weight.
            if (layer.masks(t) || slot.channels[t] < 0) continue;
            elMatrix43 m = m_model->node(t).local;
            // Layer time is in frames and is sampled at 30 per second, so 45 frames becomes 1.5 s.
            // Sampling starts from the node's bind local, which stays as the result if sampling
            // writes nothing.
            slot.animation->sampleNode(slot.channels[t], layer.time / 30.0f, layer.loop != 0, &slot.poses[t], m);
            if (wants) layer.callback->adjustLayerBone(int32_t(i), &records[t], int32_t(t), m);
            slot.matrices[t] = m;
            slot.done[t] = 1;
            slot.weights[t] = layer.weight;
            m_totalWeight[t] += layer.weight;
        }
    }
    // 5, 6. Weighted sums; a blend of partial weights is re-orthonormalised.
    for (uint32_t t = 0; t < n; ++t) {
        const float total = m_totalWeight[t];
        if (!(total > 0)) {
            m_local[t] = m_model->node(t).local;
            continue;
        }
        elMatrix43 sum(elVec3(0, 0, 0), elVec3(0, 0, 0), elVec3(0, 0, 0), elVec3(0, 0, 0));
        for (uint32_t i = 0; i < layers; ++i) {
            if (!m_active[i] || !m_slots[i].done[t]) continue;
            // Weights are normalised per node. Layers weighted 0.5 and 1.5 give a total of 2, so
            // they contribute 0.25 and 0.75. The normalised weight is stored back into the slot.
            const float w = m_slots[i].weights[t] / total;
            m_slots[i].weights[t] = w;
            const elMatrix43& m = m_slots[i].matrices[t];
            for (int r = 0; r < 4; ++r) sum.row[r] += w == 1.0f ? m.row[r] : m.row[r] * w;
        }
        // Orthonormalising only when the raw total differs from 1 skips it for a single
        // full-weight layer. A single layer at weight 0.5 still gets it, even though its
        // normalised weight is 1.
        if (total != 1.0f) sum.orthonormalise();
        m_local[t] = sum;
    }
    elSkeletalCallback* cb = skeleton->callback;
    // 7. The skeleton's callback adjusts the blended local matrices.
    if (cb && cb->wantsLocal())
        cb->adjustLocalBones(records, m_local.data(), n);
    // 8. World matrices.
    chainWorld();
    // 9, 10. World adjustments and the final pass.
    if (cb && cb->wantsWorld())
        cb->adjustWorldBones(records, m_world.data(), n);
    if (cb && cb->wantsFinal()) cb->finalPass(m_world.data(), m_parents.data(), n);
}

// The caller's buffer must hold 16 floats per joint of the skin. Nothing is written for an unknown
// skin or a skin without inverse bind matrices.
void wsAnimationBlender::buildSkinPalette(uint32_t skin, float* out) const {
    if (skin >= m_skinJoints.size()) return;
    const elMatrix43* inverse = m_model->getSkinInverseBindMatrices(skin);
    if (!inverse) return;
    const std::vector<int32_t>& joints = m_skinJoints[skin];
    for (size_t i = 0; i < joints.size(); ++i) {
        const int32_t node = joints[i];
        // A joint that names no valid node uses a default-constructed matrix.
        const elMatrix43 world = (node >= 0 && uint32_t(node) < nodeCount()) ? m_world[size_t(node)] : elMatrix43();
        const elMatrix43 m = world * inverse[i];  // inverse bind, then world
        float* o = out + i * 16;
        auto component = [](const elVec3& v, int c) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); };
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) o[r * 4 + k] = component(m.row[k], r);
        o[12] = o[13] = o[14] = 0;
        o[15] = 1;
    }
}
