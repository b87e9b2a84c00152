// wsTyreTrackManager: the tyre marks on the ground. Each frame the contact
// points game code reported (one per tyre) extend a strip of quads per tyre;
// a strip goes on while its heading, texture column and colour stay the same
// and starts a new quad otherwise. Quads live in a fixed ring whose oldest
// entries are overwritten when it is full; the whole used ring is written
// into the manager's own dynamic buffer once per frame and drawn with one
// call per view. Render thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/geometry/dynamicgeometrybuffer.h"
#include "platform/win/graphics/passes/framepassservices.h"
#include "platform/win/graphics/renderdevice/lostdevicecallback.h"

class wsTextureSet;
struct wsTexture;

class wsTyreTrackManager : public wsLostDeviceCallback, public wsTyreTrackPasses {
public:
    static constexpr uint32_t kSegmentsPerSlot = 1024;
    static constexpr uint32_t kMaxSegments = 16384;
    static constexpr float kMinStep = 0.01f;
    static constexpr float kStraight = 0.9998f;  // cosine of about 1.1 degrees
    static constexpr float kLift = 0.015f;

    struct Slot {
        elVec3 lastNormal{0, 0, 0};
        elVec3 lastPosition{0, 0, 0};
        elVec3 lastDirection{0, 0, 0};
        uint32_t lastColour = 0;
        int32_t segment = 0;  // ring index of the current segment, -1 for none
        uint8_t active = 0;
    };
    // Corners start-left, start-right, end-right, end-left.
    enum Corner { SL = 0, SR = 1, ER = 2, EL = 3 };
    struct Segment {
        elVec3 corner[4];
        elVec2 uv[4];
        uint32_t startColour = 0;  // SL and SR
        uint32_t endColour = 0;    // ER and EL
    };
    // Position, texture pair and packed colour: the 24-byte vertex format 4.
    struct Vertex {
        float x, y, z;
        float u, v;
        uint32_t colour;
    };

    wsTyreTrackManager();
    ~wsTyreTrackManager() override;

    // Nothing for 0 slots. Ring of min(slots x 1024, 16384) segments; false
    // when the geometry buffer could not be made (the texture is dropped then).
    bool createResources(int32_t slotCount) override;
    void releaseResources() override;
    void onLost() override;
    bool onReset() override;

    // Extends the strips with the frame's points, then writes the used ring
    // into the geometry buffer.
    void update(const std::vector<wsTyreTrackRecord>& points);
    void prepareFrame(wsFrameRecord& frame) override { update(frame.tyreTrackPoints); }
    void draw(wsRenderView& view) override;

    uint32_t allocSegment();
    // Four vertices and six indices per used segment, in ring order; the
    // segment count written.
    uint32_t writeGeometry(Vertex* vertices, uint32_t* indices, uint32_t firstVertex) const;

    uint32_t capacity() const { return uint32_t(segments.size()); }
    uint32_t used() const { return usedCount; }
    uint32_t next() const { return nextIndex; }
    const std::vector<Slot>& slotList() const { return slots; }
    const Segment& segment(uint32_t i) const { return segments[i]; }

    // The tyre-track texture (null until loaded); tests may set their own.
    wsTexture* texture = nullptr;

private:
    void addPoint(const wsTyreTrackRecord& point);
    bool createBuffer();

    std::vector<Slot> slots;
    std::vector<Segment> segments;
    uint32_t nextIndex = 0;
    uint32_t usedCount = 0;
    wsDynamicGeometryBuffer buffer;
    wsGeometryLock lock;
    uint32_t written = 0;
    elSSP<wsTextureSet> textureSet;
};
