// One view of the scene: a pixel rectangle, four lights, two fog records, a
// sort priority, the player it belongs to, its camera and the visuals it draws.
#pragma once

#include <cstdint>

#include "engine/camera/camera.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual.h"

// The owned object a view deletes with itself.
class elViewportOwned {
public:
    virtual ~elViewportOwned() = default;
};

class elViewport : public virtual elSSPBase {
public:
    static constexpr uint32_t kFlagOpaque = 0x1;
    static constexpr uint32_t kFlagAlpha = 0x2;
    static constexpr uint32_t kFlag2d = 0x4;
    static constexpr uint32_t kFlagCustom = 0x10;
    static constexpr uint32_t kFlagShadows = 0x40;
    static constexpr uint32_t kFlagFog = 0x100;

    struct light {
        elVec3 direction{0, -1, 0};
        elVec4 colours[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    };
    struct fog {
        elVec4 colour{1, 1, 1, 1};
        float nearDistance = 100.0f;
        float farDistance = 1000.0f;
        float third = 100.0f;
        int32_t mode = 0;
        float limits[2] = {0, 0};
        uint8_t enabled = 0;
    };

    elViewport(const char* name, int32_t priority, uint32_t visualCapacity, int32_t playerIndex, int32_t kind);
    ~elViewport() override;
    elViewport(const elViewport&) = delete;
    elViewport& operator=(const elViewport&) = delete;

    // Stores the pixel rectangle; the float one becomes left, top,
    // right - left + 1, bottom - top + 1.
    void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // n outside 0..3 does nothing. A zero direction becomes (0, 0, 1).
    void setLight(int32_t n, const elVec3& direction, const elVec4& c0, const elVec4& c1, const elVec4& c2);
    const light& getLight(int32_t n) const { return lights[n & 3]; }
    // False for n outside 0..1, changing nothing.
    bool setFog(const elVec4& colour, bool enabled, int32_t n, float nearDistance, float farDistance, float third,
                int32_t mode);
    // The reverse of setFog: copies record n (0..1) and answers its enabled
    // flag; n outside 0..1 copies nothing and answers false.
    bool getFog(int32_t n, elVec4& colour, float& nearDistance, float& farDistance, float& third,
                int32_t& mode) const;

    // Appends with a counted reference unless already listed.
    void addVisual(elVisual* visual);
    void removeVisual(elVisual* visual);
    // Ascending render order; equal orders keep their relative order.
    void sortVisuals();
    // The visual list of the root of the parent-view chain.
    vectorfast<elSSP<elVisual>>& getRootVisualList();
    elInstance getName() const { return name; }

    light lights[4];
    fog fogs[2];
    int32_t playerIndex = 0;
    int32_t word1 = 0;
    int32_t word2 = 12;
    int32_t kind = 0;
    elInstance name;
    float width = 0, height = 0, left = 0, top = 0;
    uint32_t flags = 0x26FF;
    int32_t word3 = 0;
    int32_t priority = 0;
    int32_t rect[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int32_t rectCopy[4] = {0, 0, 0, 0};
    elSSP<elCamera> camera;
    vectorfast<elSSP<elVisual>> visuals;
    elViewportOwned* owned = nullptr;
    elSSP<elViewport> parentView;
    uint8_t viewFlags[3] = {1, 0, 0};  // the first: the view is active
    // The view's own screen fade, copied into each recorded view.
    uint8_t fadeEnabled = 0;
    float fadeValue = 0.0f;
};
