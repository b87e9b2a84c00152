// gaViewerCarNode: the vehicle test's node callback. It fades the car's nodes
// in and out and hides one of each pair of alternative body parts.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/visual/visual3d.h"

class gaViewerCarNode : public elVisual3d::nodeCallback {
public:
    enum Fade : int32_t { kStill = 0, kFadingOut = 1, kFadingIn = 2 };

    struct HiddenNode {
        uint8_t hide = 0;
        int32_t nodeIndex = 0;
    };

    explicit gaViewerCarNode(elVisual3d* visual) : visual(visual) {}

    void setNodeMask(uint8_t*, uint32_t) override {}
    // One fade step of 5 per call, then the node bytes; the hidden nodes 0.
    void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
    void updateAltNodes(int32_t, elMatrix43*, uint8_t*, uint32_t) override {}
    // Every node fully shown; chooses the nodes to hide by name.
    void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                   uint32_t count, void* extra) override;
    void bindAltNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}
    bool isActive() override { return true; }

    int32_t fadeState = kStill;
    std::vector<int32_t> nodeAlpha;
    elVisual3d* visual = nullptr;  // not counted
    std::vector<HiddenNode> hiddenNodes;
    int32_t hoodNode = -1;
    int32_t spoilerNode = -1;
    int32_t hatNode = -1;
    int32_t pipesNode = -1;
    bool altHood = true;
    bool altSpoiler = true;
    bool showHat = true;
    bool showPipes = true;
};
