// Skeletal animation playback on one 3D visual: one blend layer on the
// visual's skeleton per animation, and beside each the playback state (mode,
// speed, direction, time in frames, weight fade and time markers).
#pragma once

#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/core/names/token.h"
#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual3d.h"

// The target of a time marker: an object with an enabled byte, told the
// direction in which its marker was passed (0 forward, 1 backward).
class elAnimMarkerTarget {
public:
    virtual ~elAnimMarkerTarget() = default;
    virtual void onMarker(int32_t direction) = 0;
    uint8_t enabled = 1;
};

struct elAnimMarker {
    int32_t kind = 0;  // 0 fires passed forward, 1 passed backward, 2 both
    elAnimMarkerTarget* target = nullptr;
    float time = 0;    // frames
    uint8_t fired = 0;
};

class elAnimLayer {
public:
    enum playMode : int32_t { kOnce = 0, kLoop = 1, kPingPong = 2 };

    bool movingForward() const { return direction == 0 && speed > 0; }
    void fireMarkers();
    void rearmMarkers();
    void clearFired();
    // Applies the play mode to a time outside 0..L, L the blend layer's length.
    void wrapTime();

    int32_t kind = 0;  // 0 an animation layer
    elSSP<elSkeletalBlendLayer> blendLayer;
    int32_t playing = 0;
    float speed = 1.0f;
    float time = 0;  // frames
    int32_t group = 0;
    int32_t mode = kOnce;
    int32_t words[3] = {0, 0, -1};
    uint8_t direction = 0;  // 0 forward, 1 backward
    float fadeRate = 0;     // weight per second
    float fadeTarget = -1;  // -1 none
    uint8_t stopAtZero = 0;
    vectorfast<elAnimMarker> markers;
};

class elAnimController : public virtual elSSPBase {
public:
    explicit elAnimController(elVisual3d* visual);
    ~elAnimController() override;

    // A new layer on the skeleton playing the animation; its index.
    int32_t addAnimation(const elAnimationResource& animation, int32_t mode);
    // Advances fades, times and markers by one frame of `frameSeconds`.
    void update(float frameSeconds);
    void resetLayers();

    // Every operation taking a layer index does nothing for an index outside
    // the layer array.
    void fadeLayerTo(int32_t index, float target, float seconds);
    void playLayer(int32_t crossFadeMode, int32_t index, float seconds, bool restart);
    void fadeOutLayer(int32_t index, float seconds);
    void playLayerNow(int32_t index, bool restart);
    void stopLayer(int32_t index, bool keep);
    void setLayerTime(int32_t index, float frames);
    void setBlendWeight(int32_t index, float weight);
    void setLayerWeight(int32_t index, bool enabled, float weight);
    uint32_t getLayerLength(int32_t index) const;
    float getLengthSeconds() const;

    // Takes ownership: deleted with the controller after it leaves the skeleton.
    void setOwnedCallback(elSkeletalCallback* callback);

    elAnimLayer* layer(int32_t index) { return valid(index) ? &layers[static_cast<uint32_t>(index)] : nullptr; }
    elSkeletal* skeleton() const { return visual ? visual->skeleton.get() : nullptr; }

    elSSP<elVisual3d> visual;
    elSkeletalCallback* ownedCallback = nullptr;
    vectorfast<elAnimLayer> layers;
    int32_t currentLayer = -1;

private:
    bool valid(int32_t index) const { return index >= 0 && static_cast<uint32_t>(index) < layers.size(); }
    elAnimLayer* animLayer(int32_t index);  // kind-0 layers only
};
