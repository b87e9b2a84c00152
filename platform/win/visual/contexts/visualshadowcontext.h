// wsVisualShadowContext: a rendering context that also answers the shadow
// manager. It carries the shadow-map settings the manager gives it and two
// shadow snapshots, one per frame half: the game thread fills one half while
// the shadow maps are drawn from the other.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "platform/win/graphics/device/visualcontext.h"

struct wsShadowItem {
    static constexpr uint32_t blendedBit = 0x80000000u;
    uint32_t node = 0;     // node index, bit 31 set for a blended mesh part
    uint32_t ordinal = 0;  // mesh part within the node's list
};

struct wsShadowSnapshot {
    vectorfast<wsShadowItem> items;
    float lightDirections[3][3] = {};
    float centre[3] = {0, 0, 0};
    float colours[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float fadeFactor = 0;
    float shadowSize = 1;
    float shadowDiameter = 0;
    float casterRange = 1;
    float casterWeight = 1;
    float baseHeight = 0;
    float params[2] = {4.5f, 4.5f};
    float offset[3] = {0, 0, 0};
    int32_t shadowTag = -1;
    int32_t shadowGroup = -1;
    int32_t casterGroup = -1;
    int32_t lightCount = 1;
    uint8_t shadowFlag = 0;
    vectorfast<elSSP<elSSPBase>> receivers;  // counted collision instances
    vectorfast<elMatrix43> receiverTransforms;
    vectorfast<uint8_t> receiverFlags;

    // Empties the item and receiver lists (keeping their room).
    void clearLists() {
        items.clear();
        receivers.clear();
        receiverTransforms.clear();
        receiverFlags.clear();
    }
};

class wsVisualShadowContext : public wsVisualContext {
public:
    explicit wsVisualShadowContext(int32_t visualKind) : wsVisualContext(visualKind) {}
    ~wsVisualShadowContext() override;

    virtual bool isModelContext() const = 0;
    virtual bool isCasterOnly() const = 0;
    virtual bool usesAltShadowShaders() const { return false; }
    virtual void setOwner(wsVisualContext* context) { owner = context; }
    virtual float shadowRadius() const { return 1.0f; }
    virtual elVec3 shadowCentre() const { return elVec3(0, 0, 0); }
    // Fills snapshot `frame` completely; true when there is something to draw.
    virtual bool fillShadowSnapshot(uint32_t /*frame*/, elViewport& /*view*/, int32_t /*defaultGroup*/,
                                    int32_t /*defaultCasterGroup*/) {
        return false;
    }
    // Render thread: draws snapshot `frame` into the shadow manager's target.
    virtual void drawShadow(wsRenderView& /*view*/, uint32_t /*frame*/) {}

    // Shadow-map settings, written and read by the shadow manager.
    void setShadowMapIndex(int32_t i) { m_mapIndex = i; }
    int32_t shadowMapIndex() const { return m_mapIndex; }
    void setShadowMapCentre(float x, float y, float z) {
        m_mapCentre[0] = x;
        m_mapCentre[1] = y;
        m_mapCentre[2] = z;
    }
    const float* shadowMapCentre() const { return m_mapCentre; }
    void setShadowMapExtent(float e) { m_mapExtent = e; }
    float shadowMapExtent() const { return m_mapExtent; }
    void setShadowMapStamp(int32_t s) { m_mapStamp = s; }
    int32_t shadowMapStamp() const { return m_mapStamp; }

    // Snapshot accessors; `frame` is 0 or 1 (taken modulo 2).
    const wsShadowSnapshot& snapshot(uint32_t frame) const { return snapshots[frame & 1]; }
    const float* lightDirection(uint32_t frame, uint32_t i) const { return snapshot(frame).lightDirections[i % 3]; }
    const float* snapshotCentre(uint32_t frame) const { return snapshot(frame).centre; }
    const vectorfast<elSSP<elSSPBase>>& receivers(uint32_t frame) const { return snapshot(frame).receivers; }
    const vectorfast<elMatrix43>& receiverTransforms(uint32_t frame) const {
        return snapshot(frame).receiverTransforms;
    }
    const vectorfast<uint8_t>& receiverFlags(uint32_t frame) const { return snapshot(frame).receiverFlags; }
    float fadeFactor(uint32_t frame) const { return snapshot(frame).fadeFactor; }
    float shadowSize(uint32_t frame) const { return snapshot(frame).shadowSize; }
    float shadowDiameter(uint32_t frame) const { return snapshot(frame).shadowDiameter; }
    int32_t lightCount(uint32_t frame) const { return snapshot(frame).lightCount; }
    int32_t shadowGroup(uint32_t frame) const { return snapshot(frame).shadowGroup; }
    int32_t casterGroup(uint32_t frame) const { return snapshot(frame).casterGroup; }
    int32_t shadowTag(uint32_t frame) const { return snapshot(frame).shadowTag; }
    uint8_t shadowFlag(uint32_t frame) const { return snapshot(frame).shadowFlag; }
    const float* shadowColour(uint32_t frame, uint32_t i) const { return snapshot(frame).colours[i & 3]; }
    const float* lastShadowColour(uint32_t frame) const { return snapshot(frame).colours[3]; }
    float casterRange(uint32_t frame) const { return snapshot(frame).casterRange; }
    float casterWeight(uint32_t frame) const { return snapshot(frame).casterWeight; }
    float baseHeight(uint32_t frame) const { return snapshot(frame).baseHeight; }
    float shadowParamA(uint32_t frame) const { return snapshot(frame).params[0]; }
    float shadowParamB(uint32_t frame) const { return snapshot(frame).params[1]; }
    const float* shadowOffset(uint32_t frame) const { return snapshot(frame).offset; }

    wsVisualContext* owner = nullptr;
    wsShadowSnapshot snapshots[2];

private:
    float m_mapCentre[3] = {0, 0, 0};
    int32_t m_mapIndex = -1;
    float m_mapExtent = 1.0f;
    int32_t m_mapStamp = 2147483647;
};
