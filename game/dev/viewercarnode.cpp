#include "game/dev/viewercarnode.h"

#include <strings.h>

namespace {
bool named(const char* name, const char* what) { return name && strcasecmp(name, what) == 0; }
}  // namespace

void gaViewerCarNode::bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43*,
                                uint32_t count, void*) {
    hiddenNodes.resize(count);
    nodeAlpha.resize(count);
    // Chosen afresh for every model: an index of an earlier model would hide
    // (or write past) nodes of this one.
    hoodNode = spoilerNode = hatNode = pipesNode = -1;
    for (uint32_t n = 0; n < count; ++n) {
        const int32_t i = static_cast<int32_t>(n);
        const char* name = nodes ? nodes[n].name : "";
        nodeAlpha[n] = 255;
        if ((named(name, "spoiler") && altSpoiler) || (named(name, "spoiler2") && !altSpoiler))
            spoilerNode = i;
        else if ((named(name, "hood") && altHood) || (named(name, "hood2") && !altHood))
            hoodNode = i;
        else if (named(name, "hat") && !showHat)
            hatNode = i;
        else if (named(name, "pipes2") && !showPipes)
            pipesNode = i;
        hiddenNodes[n].hide = (i == hoodNode || i == spoilerNode || i == hatNode || i == pipesNode) ? 1 : 0;
        hiddenNodes[n].nodeIndex = indices ? indices[n] : i;
    }
}

void gaViewerCarNode::updateNodes(int32_t, elMatrix43*, uint8_t* bytes, uint32_t count) {
    if (fadeState == kFadingOut) {
        for (int32_t& a : nodeAlpha) a = a - 5 < 0 ? 0 : a - 5;
        // A model without nodes has nothing left to fade.
        if (nodeAlpha.empty() || nodeAlpha.back() <= 0) fadeState = kStill;
    } else if (fadeState == kFadingIn) {
        for (int32_t& a : nodeAlpha) a = a + 5 > 255 ? 255 : a + 5;
        if (nodeAlpha.empty() || nodeAlpha.back() >= 255) fadeState = kStill;
    }
    if (!bytes) return;
    // Bounded by both: the bound model may have fewer nodes than the drawn one.
    for (uint32_t j = 0; j < count && j < nodeAlpha.size(); ++j) bytes[j] = static_cast<uint8_t>(nodeAlpha[j] & 0xFF);
    for (const HiddenNode& h : hiddenNodes)
        if (h.hide && h.nodeIndex >= 0 && static_cast<uint32_t>(h.nodeIndex) < count) bytes[h.nodeIndex] = 0;
}
