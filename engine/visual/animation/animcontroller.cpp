/*
 * Drives skeletal animation layers, each owning a blend layer created on the visual's skeleton.
 * update advances every playing layer's time in frames (30 per second times speed, backward when
 * direction is set). It then fires that layer's markers, wraps or clamps the time to the blend
 * layer's length, and steps any weight fade. The play, fade, stop and set calls only change a
 * layer's fade rate, target, weight, time or playing flag; update copies the layer time into the
 * blend layer. Markers keep a fired flag, which each wrap clears.
 */
#include "engine/visual/animation/animcontroller.h"

#include <cmath>

namespace {
constexpr float kFramesPerSecond = 30.0f;
}

void elAnimLayer::clearFired() {
    for (elAnimMarker& m : markers) m.fired = 0;
}

// Forward play fires kind 0 and 2 markers once time reaches them. Backward play fires kind 1 and 2
// markers once time falls to them, passing 0 or 1 to the target.
void elAnimLayer::fireMarkers() {
    const bool forward = movingForward();
    for (elAnimMarker& m : markers) {
        if (!m.target || !m.target->enabled || m.fired) continue;
        if (forward) {
            if ((m.kind == 0 || m.kind == 2) && m.time <= time) {
                m.fired = 1;
                m.target->onMarker(0);
            }
        } else if ((m.kind == 1 || m.kind == 2) && m.time >= time) {
            m.fired = 1;
            m.target->onMarker(1);
        }
    }
}

// Marks markers already behind the time as fired without calling them, so a restart does not fire
// everything it skips.
void elAnimLayer::rearmMarkers() {
    const bool forward = movingForward();
    for (elAnimMarker& m : markers) {
        if (!m.target || !m.target->enabled) continue;
        if (forward) {
            if (m.kind == 0 || m.kind == 2) m.fired = m.time <= time ? 1 : 0;
        } else if (m.kind == 1 || m.kind == 2) {
            m.fired = m.time >= time ? 1 : 0;
        }
    }
}

void elAnimLayer::wrapTime() {
    // Only kind-0 layers with a blend layer and a positive length are wrapped.
    if (kind != 0 || !blendLayer) return;
    const float L = static_cast<float>(blendLayer->length);
    if (L <= 0) return;
    // A step longer than the layer wraps as often as needed (remainder for
    // loops, repeated reflection for ping-pong) so the time ends inside 0..L.
    for (int guard = 0; guard < 64 && (time > L || time < 0); ++guard) {
        // With L=30, a loop at time 65 becomes 5; ping-pong at 35 reflects to 25 and turns the
        // layer backward.
        if (time - L > 0) {
            if (mode == kLoop) {
                time = std::fmod(time, L);
                clearFired();
            } else if (mode == kPingPong) {
                direction = 1;
                time = L - (time - L);
                clearFired();
            } else {
                playing = 0;
                time = L;
            }
        }
        if (time < 0) {
            if (mode == kLoop) {
                // A loop at -5 becomes 25; at -30 the sum is exactly L, hence the reset to 0.
                time = L + std::fmod(time, L);
                if (time >= L) time = 0;
                clearFired();
            } else if (mode == kPingPong) {
                direction = 0;
                time = -time;
                clearFired();
            } else {
                playing = 0;
                time = 0;
            }
        }
    }
    // Covers a time still outside after the 64-step guard.
    if (time > L) time = L;
    if (time < 0) time = 0;
}

elAnimController::elAnimController(elVisual3d* v) : visual(v) {
    if (visual) visual->setSkeletal(new elSkeletal());
}

elAnimController::~elAnimController() {
    if (ownedCallback) {
        // The skeleton's callback is cleared only if it still points at the owned one, before that
        // is deleted.
        if (elSkeletal* s = skeleton(); s && s->callback == ownedCallback) s->callback = nullptr;
        delete ownedCallback;
        ownedCallback = nullptr;
    }
    layers.clear();
    visual.reset();
}

void elAnimController::setOwnedCallback(elSkeletalCallback* callback) {
    // Passing the current callback must not delete it and then install it again.
    if (ownedCallback == callback) return;
    if (ownedCallback) {
        if (elSkeletal* s = skeleton(); s && s->callback == ownedCallback) s->callback = nullptr;
        delete ownedCallback;
    }
    ownedCallback = callback;
    if (elSkeletal* s = skeleton()) s->callback = callback;
}

int32_t elAnimController::addAnimation(const elAnimationResource& animation, int32_t mode) {
    elSkeletal* s = skeleton();
    if (!s) return -1;
    elAnimLayer layer;
    layer.blendLayer = s->createBlendLayer();
    if (!layer.blendLayer) return -1;
    layer.blendLayer->animation = animation;
    // Any mode other than kOnce loops; the returned index is what every other call takes.
    layer.blendLayer->loop = mode != elAnimLayer::kOnce ? 1 : 0;
    layer.mode = mode;
    layers.push_back(layer);
    return static_cast<int32_t>(layers.size() - 1);
}

elAnimLayer* elAnimController::animLayer(int32_t index) {
    elAnimLayer* l = layer(index);
    return (l && l->kind == 0 && l->blendLayer) ? l : nullptr;
}

void elAnimController::update(float f) {
    for (elAnimLayer& l : layers) {
        elSkeletalBlendLayer* b = l.blendLayer.get();
        if (l.kind == 0 && b && l.fadeRate != 0) {
            // Weight moves by fadeRate per second: 0.2 at rate 2 over dt 0.25 gives 0.7. Reaching
            // fadeTarget (-1 means none) stops there. Otherwise the fade stops at 1 or 0, and at 0
            // a stopAtZero layer is also disabled and stopped.
            const float w = b->weight + l.fadeRate * f;
            if (l.fadeTarget != -1 && ((l.fadeRate < 0 && l.fadeTarget > w) || (l.fadeRate > 0 && l.fadeTarget < w))) {
                b->weight = l.fadeTarget;
                l.fadeRate = 0;
                l.fadeTarget = -1;
            } else if (w > 1) {
                b->weight = 1;
                l.fadeRate = 0;
            } else if (w < 0) {
                b->weight = 0;
                l.fadeRate = 0;
                if (l.stopAtZero) {
                    b->enabled = 0;
                    l.playing = 0;
                }
            } else {
                b->weight = w;
            }
        }
        if (l.playing) {
            // Time is in frames: dt 0.5 at speed 2 moves it 30 frames.
            const float step = kFramesPerSecond * f * l.speed;
            l.time += l.direction ? -step : step;
            // Markers fire before wrapping, so those passed at the end of a loop fire before
            // clearFired resets them.
            l.fireMarkers();
            l.wrapTime();
        }
        // Stopped layers push their time too, so setLayerTime and stopLayer take effect on the
        // next update.
        if (l.kind == 0 && b) b->time = l.time;
    }
}

void elAnimController::resetLayers() {
    for (elAnimLayer& l : layers) {
        l.time = 0;
        l.playing = 0;
        l.direction = 0;
        l.speed = 1.0f;
        l.clearFired();
    }
}

void elAnimController::fadeLayerTo(int32_t index, float target, float seconds) {
    elAnimLayer* l = animLayer(index);
    // A target equal to the current weight starts no fade and leaves enabled unchanged.
    if (!l || target == l->blendLayer->weight) return;
    // Kept as is: a zero time gives no fade at all, not an immediate jump.
    l->fadeRate = seconds != 0 ? (target - l->blendLayer->weight) / seconds : 0;
    l->fadeTarget = target;
    l->blendLayer->enabled = 1;
}

void elAnimController::playLayer(int32_t crossFadeMode, int32_t index, float seconds, bool restart) {
    elAnimLayer* l = animLayer(index);
    if (!l) return;
    // Kept as is: a zero time fades in at 0.001 per second.
    l->fadeRate = seconds != 0 ? (1 - l->blendLayer->weight) / seconds : 0.001f;
    l->fadeTarget = -1;
    l->blendLayer->enabled = 1;
    l->playing = 1;
    // Mode 1 fades only the other layers in the same non-negative group; mode 2 fades every other
    // animation layer. Each one goes toward 0 and stops there.
    if (crossFadeMode == 1 || crossFadeMode == 2) {
        for (uint32_t i = 0; i < layers.size(); ++i) {
            elAnimLayer& o = layers[i];
            if (static_cast<int32_t>(i) == index || o.kind != 0 || !o.blendLayer) continue;
            if (crossFadeMode == 1 && (l->group < 0 || o.group != l->group)) continue;
            o.fadeRate = seconds != 0 ? -o.blendLayer->weight / seconds : -0.001f;
            o.stopAtZero = 1;
        }
    }
    // Only a restart re-arms markers and makes this the current layer.
    if (restart) {
        l->time = 0;
        l->blendLayer->time = 0;
        l->rearmMarkers();
        currentLayer = index;
    }
}

void elAnimController::fadeOutLayer(int32_t index, float seconds) {
    elAnimLayer* l = animLayer(index);
    if (!l) return;
    // A zero time stops the layer at once instead of fading.
    l->fadeRate = seconds != 0 ? -l->blendLayer->weight / seconds : 0;
    l->stopAtZero = 1;
    l->fadeTarget = -1;
    if (l->fadeRate == 0) {
        l->playing = 0;
        l->blendLayer->weight = 0;
        l->blendLayer->enabled = 0;
    }
}

// fadeRate is left as it was, so a running fade keeps changing the weight on the next update.
void elAnimController::playLayerNow(int32_t index, bool restart) {
    elAnimLayer* l = layer(index);
    if (!l || !l->blendLayer) return;
    l->playing = 1;
    if (restart) {
        l->time = 0;
        l->blendLayer->time = 0;
    }
    l->blendLayer->weight = 1;
    l->blendLayer->enabled = 1;
    l->rearmMarkers();
    currentLayer = index;
}

void elAnimController::stopLayer(int32_t index, bool keep) {
    elAnimLayer* l = layer(index);
    if (!l || !l->blendLayer) return;
    l->playing = 0;
    // keep freezes the layer, still enabled, at its time and weight; otherwise it is rewound,
    // zeroed and disabled.
    if (!keep) {
        l->time = 0;
        l->blendLayer->weight = 0;
        l->blendLayer->time = 0;
        l->fadeRate = 0;
    }
    l->blendLayer->enabled = keep ? 1 : 0;
}

void elAnimController::setLayerTime(int32_t index, float frames) {
    elAnimLayer* l = animLayer(index);
    if (!l) return;
    l->time = frames;
    // Wraps like playback does but neither fires nor re-arms markers.
    l->wrapTime();
}

void elAnimController::setBlendWeight(int32_t index, float weight) {
    elAnimLayer* l = animLayer(index);
    if (!l) return;
    l->blendLayer->weight = weight < 0 ? 0 : (weight > 1 ? 1 : weight);
}

void elAnimController::setLayerWeight(int32_t index, bool enabled, float weight) {
    elAnimLayer* l = animLayer(index);
    if (!l) return;
    l->blendLayer->enabled = enabled ? 1 : 0;
    // An out-of-range weight is ignored here, whereas setBlendWeight clamps it.
    if (weight >= 0 && weight <= 1) l->blendLayer->weight = weight;
}

uint32_t elAnimController::getLayerLength(int32_t index) const {
    if (!valid(index)) return 0;
    const elAnimLayer& l = layers[static_cast<uint32_t>(index)];
    return (l.kind == 0 && l.blendLayer) ? l.blendLayer->length : 0;
}

float elAnimController::getLengthSeconds() const {
    // The length in seconds comes from the first layer only.
    if (layers.empty() || !layers[0].blendLayer) return 0;
    return static_cast<float>(layers[0].blendLayer->length) / kFramesPerSecond;
}
