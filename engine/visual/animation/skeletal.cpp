/*
 * Sets and clears single bits in a blend layer's bone mask, creates layers that are added to the
 * skeleton's list as they are made, and copies playback state between two skeletons layer by
 * layer.
 */
#include "engine/visual/animation/skeletal.h"

elSkeletalBlendLayer::~elSkeletalBlendLayer() { animation.reset(); }

void elSkeletalBlendLayer::setMask(uint32_t node, bool masked) {
    // Four 32-bit words hold the mask, so node 128 and up has no bit; node 37 is word 1, bit 5.
    if (node >= 128) return;
    const uint32_t bit = 1u << (node % 32);
    boneMask[node / 32] = masked ? (boneMask[node / 32] | bit) : (boneMask[node / 32] & ~bit);
}

elSkeletal::~elSkeletal() { layers.clear(); }

elSSP<elSkeletalBlendLayer> elSkeletal::createBlendLayer() {
    elSSP<elSkeletalBlendLayer> layer(new elSkeletalBlendLayer());
    // A null layer is returned without being listed.
    if (layer) layers.push_back(layer);
    return layer;
}

void elSkeletal::copyLayerStates(const elSkeletal* from, elSkeletal* to) {
    if (!from || !to || from->layers.empty() || to->layers.size() < from->layers.size()) return;
    for (uint32_t i = 0; i < from->layers.size(); ++i) {
        const elSkeletalBlendLayer* a = from->layers[i].get();
        elSkeletalBlendLayer* b = to->layers[i].get();
        if (!a || !b) continue;
        b->enabled = a->enabled;
        b->selfAdvancing = a->selfAdvancing;
        b->weight = a->weight;
        // Only the low four mask bits come from the source; the target keeps its own bits 4..127.
        b->boneMask[0] = (b->boneMask[0] & ~0xFu) | (a->boneMask[0] & 0xFu);
        b->time = a->time;
        b->loop = a->loop;
        b->length = a->length;
        b->callback = nullptr;
    }
}
