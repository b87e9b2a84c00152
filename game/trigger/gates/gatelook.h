// The look of a gate model as the gate kinds drive it: shown flag, opacity
// (0..255), the model bound and its matrix, and the model's 3D visual that
// shows them. The gate logic writes the record; `sync` hands it to the visual.
//
// Also the node records of the slalom and elimination models with the node
// callback that hands them the model's nodes, the looks chosen by driver
// colour, the ground placement shared by the slalom gates, and the challenge
// sound they play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcallbacks.h"

struct gaGateLook {
    gaGateLook() = default;
    ~gaGateLook();
    gaGateLook(const gaGateLook&) = delete;
    gaGateLook& operator=(const gaGateLook&) = delete;

    // Makes the 3D visual of `model` at `matrix`: shown as the record says,
    // with `nodes` as its node callback (may be null), in every player view
    // and the second view, with a rendering context; a gate look also takes
    // the level's shadow settings, culling-sphere scale 3.3 and its render
    // priority.
    void createVisual(elVisual3dNodeCallback* nodes, bool gateLook = true);
    // Hands shown, alpha, model and matrix to the visual (nothing without one).
    void sync();
    // Takes the visual out of the views and lets it go.
    void releaseVisual();

    bool shown = false;
    uint8_t alpha = 255;
    std::string model;
    elMatrix43 matrix;
    elSSP<elVisual3d> visual;
};

// A gate's node record as the model's node callback: binding by the model's
// node names, then one edit of the node matrices and visibility bytes per draw.
template <class Nodes>
class gaGateNodeCallback : public elVisual3dNodeCallback {
public:
    explicit gaGateNodeCallback(Nodes& nodes) : m_nodes(nodes) {}
    void updateNodes(int32_t pass, elMatrix43* matrices, uint8_t* visible, uint32_t count) override {
        if (pass == 0 && matrices && visible) m_nodes.updateNodes(matrices, visible, static_cast<int32_t>(count));
    }
    void updateAltNodes(int32_t pass, elMatrix43* matrices, uint8_t* visible, uint32_t count) override {
        updateNodes(pass, matrices, visible, count);
    }
    void bindNodes(const elModelNodeRecord* records, const int32_t*, const elMatrix43*, uint32_t count,
                   void*) override {
        if (!records) return;
        std::vector<std::string> names(count);
        for (uint32_t i = 0; i < count; ++i) names[i] = records[i].name ? records[i].name : "";
        m_nodes.bindNodes(names);
    }

private:
    Nodes& m_nodes;
};

// Stretch of the green slalom model to the gate's width (scale of the body
// node, sideways offset of the edge and arrow nodes).
struct gaSlalomNodes {
    enum Slot { kBody, kEdgeRight, kEdgeLeft, kArrowsRight, kArrowsLeft, kSlotCount };
    static const char* const kNodeNames[kSlotCount];

    bool present = false;
    elVec3 offset;
    float bodyScale = 1.0f;
    int32_t node[kSlotCount] = {-1, -1, -1, -1, -1};
    // Sizes the nodes from the model's body and edge widths and the gate's width.
    void fitToWidth(const elMatrix43& transform, float bodyWidth, float edgeWidth);
    // The same, with the widths of the model's "gate_body" and
    // "gate_edge_left" nodes as the graphics device measures them.
    void fitToModel(const elMatrix43& transform, const std::string& model);
    // Each slot takes the first node of its name, ignoring case.
    void bindNodes(const std::vector<std::string>& names);
    // One draw: the body's first axis scaled, the right-hand nodes pushed out
    // by the offset and the left-hand ones pulled in by it.
    void updateNodes(elMatrix43* matrices, uint8_t* visible, int32_t count) const;
};

// Models of the slalom looks by driver colour.
void slalomModels(int32_t driverColour, std::string& active, std::string& inactive);

// The gate's transform with its up row along the ground under it and its
// position on the ground (unchanged without ground).
elMatrix43 placeOnGround(const elMatrix43& transform);

// A sound played by name without position at the profile's volume.
void playChallengeSound(const char* name);
