/*
 * Plays a car's engine, induction, tyre and skid loops from the car's state each frame. load reads
 * the vehicle's audio config into two layer sets sorted by source rpm, each layer with its own
 * looping sound. updateEngine picks one of two models. Range layers are weighted by rpm bands and
 * by an engine load that follows the throttle. Sample layers crossfade around their recorded rpm.
 * updateSurface finds the surface most wheels share; updateTyres and updateSkids read it to keep
 * one loop, or one light/heavy pair, per surface and fade out the rest. updateFade's masterLevel
 * scales the sample-model and skid volumes.
 */
#include "game/audio/caraudio.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/drivingsounds.h"
#include "game/audio/levelsoundlink.h"
#include "game/audio/vehicleaudioconfig.h"
#include "game/vehicle/car.h"

namespace {

// The mixer's frequency ratio range, as octaves.
const float kMinPitch = -10.0f;
// The limits as octaves: log2(11) ≈ 3.46 is the largest ratio, 11, and −10 is a ratio of 1/1024.
const float kMaxPitch = std::log2(11.0f);

// Guards each car value read here: NaN or infinity becomes the fallback.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

float moveToward(float value, float target, float rise, float fall) {
    // The value steps toward the target by at most rise or fall and never overshoots. 0.2 toward 1
    // with rise 0.1 gives 0.3; 0.95 gives 1.
    if (value < target) return std::min(target, value + rise);
    if (value > target) return std::max(target, value - fall);
    return value;
}

void setVolumes(elAudio& sound, float v) {
    for (float& x : sound.volume) x = v;
}

// A non-finite frame time becomes 0, which freezes every rate-based move for that frame.
float frameSeconds() { return finiteOr(gaLevelSoundLinkGet().frameSeconds(), 0.0f); }

}  // namespace

// Loops are stopped before their handles go.
gaCarAudio::~gaCarAudio() { stopAll(); }

elSSP<elAudio> gaCarAudio::makeLoop(const elAudioName& name) {
    elSSP<elAudio> sound;
    // The sound is positional (mode 1), placed in the car group and looped. A missing engine or a
    // failed create returns an empty handle.
    if (elAudioManager* engine = elAudioManager::instance()) engine->createSound(sound, name, 1, 0);
    if (sound) {
        sound->groupMask = kCarGroupMask;
        sound->looped = true;
    }
    return sound;
}

void gaCarAudio::readSet(const std::vector<gaVehicleAudioLayerDesc>& in, std::vector<Layer>& out) {
    out.reserve(in.size());
    for (const gaVehicleAudioLayerDesc& d : in) {
        Layer layer;
        char name[300];
        // Samples live under vehicles/. A name longer than the 300-byte buffer is cut short by
        // snprintf.
        std::snprintf(name, sizeof name, "vehicles/%s", d.sample.c_str());
        layer.name = elAudioName(name);
        layer.isRange = d.isRange;
        // A range layer carries no rpm: 0, so that the sort puts range layers first in
        // their table order.
        layer.sourceRpm = d.isRange ? 0.0f : d.sourceRpm;
        layer.volume = d.volume;
        layer.startRpm = d.startRpm;
        layer.endRpm = d.endRpm;
        layer.pitchRef = d.pitchRef;
        layer.autoPitchMin = d.autoPitchMin;
        out.push_back(std::move(layer));
    }
    // stable_sort keeps table order among equal rpms, so range layers (all at 0) stay in their
    // listed order. rangeSet pairs layer j with engine layers j−1 and j+1 by index.
    std::stable_sort(out.begin(), out.end(), [](const Layer& a, const Layer& b) { return a.sourceRpm < b.sourceRpm; });
    elAudioManager* engine = elAudioManager::instance();
    for (Layer& layer : out) {
        // If creation fails here, sound stays empty, and sampleModel tries makeLoop again when the
        // layer is needed.
        layer.sound = makeLoop(layer.name);
        if (engine) engine->preloadSound(layer.name);
    }
}

void gaCarAudio::load(gaCar* c) {
    gaVehicleAudioConfig config;
    // With no car or no vehicle id, the config is loaded for an empty name.
    const char* vehicle = c && c->vehicleId.isValid() ? c->vehicleId.c_str() : "";
    gaLoadVehicleAudio(vehicle, config);
    loadFrom(c, config);
}

void gaCarAudio::loadFrom(gaCar* c, const gaVehicleAudioConfig& config) {
    car = c;
    enabled = true;
    // The layer and landing lists are appended to, not replaced.
    readSet(config.engine, engineLayers);
    readSet(config.induction, inductionLayers);
    landingSounds.reserve(config.landing.size());
    gaAudioManager* game = gaAudioManager::instance();
    for (const std::string& key : config.landing)
        landingSounds.push_back(game ? game->createSound(elAudioName(key.c_str()), true) : elSSP<elAudio>());
    // Only settings the config marks present override the member defaults.
    if (config.hasSkidVol) skidVolume = config.skidVol;
    if (config.hasEngineVol) engineVolume = config.engineVol;
    if (config.hasInductionVol) inductionVolume = config.inductionVol;
    if (config.hasGearChangeVol) gearChangeVolume = config.gearChangeVol;
    if (config.hasStartOnLoad) startOnLoad = config.startOnLoad;
    if (config.hasEndOnLoad) endOnLoad = config.endOnLoad;
    if (config.hasMaxRpm) maxRpm = config.maxRpm;
    tyreSounds.reserve(3);
    skidPairs.reserve(3);
}

void gaCarAudio::stopAll() {
    for (std::vector<Layer>* set : {&engineLayers, &inductionLayers})
        for (Layer& l : *set)
            if (l.sound) l.sound->stop();
    for (TyreSound& t : tyreSounds)
        if (t.sound) t.sound->stop();
    for (SkidPair& p : skidPairs) {
        if (p.light) p.light->stop();
        if (p.heavy) p.heavy->stop();
    }
}

// Unlike stopAll, this leaves the engine and induction layers untouched. Surface and landing
// sounds are dropped and the levels and load are zeroed.
void gaCarAudio::reset() {
    for (TyreSound& t : tyreSounds)
        if (t.sound) t.sound->stop();
    for (SkidPair& p : skidPairs) {
        if (p.light) p.light->stop();
        if (p.heavy) p.heavy->stop();
    }
    tyreSounds.clear();
    skidPairs.clear();
    landingSounds.clear();
    skidLevel = fadeLevel = masterLevel = engineLoad = 0.0f;
    enabled = true;
}

void gaCarAudio::updateFade() {
    masterLevel = 1.0f;
    if (fadeLevel > 0.0f) {
        // fadeLevel counts down at 2 per second: from 1 it reaches 0 in half a second, with
        // masterLevel following it. At 0 every loop stops.
        fadeLevel -= 2.0f * frameSeconds();
        if (fadeLevel <= 0.0f) {
            fadeLevel = 0.0f;
            stopAll();
            masterLevel = 0.0f;
        } else {
            masterLevel = fadeLevel;
        }
    }
    // When no fade is running, masterLevel is 1 unless the audio is disabled; then it takes
    // fadeLevel.
    if (fadeLevel <= 0.0f && !enabled) masterLevel = fadeLevel;
}

// ---- engine ----

float gaCarAudio::samplePitch(float rpm, float sourceRpm) {
    // Both rpms are held to at least 1. Example: 6000 rpm on a 3000 rpm sample gives log2(2) = 1,
    // one octave up, then held to the mixer range.
    const float r = std::max(finiteOr(rpm, 1.0f), 1.0f);
    const float s = std::max(finiteOr(sourceRpm, 1.0f), 1.0f);
    return std::clamp(std::log2(r / s), kMinPitch, kMaxPitch);
}

// Sample i is full within 250 rpm of its own rpm. It ramps in from a third of the gap below the
// previous sample and out to a third of the gap above the next. Example: rpms {2000, 4000, 6000},
// i = 1: full from 3750 to 4250, zero below 1340 and above 6660. At 3000 it is 1 − 750/2410 ≈
// 0.69.
float gaCarAudio::sampleWeight(const std::vector<float>& rpms, size_t i, float rpm) {
    const float r = rpms[i];
    float fullStart = r - 250.0f;
    float fullEnd = r + 250.0f;
    float fadeInStart = 0.0f;
    float fadeOutEnd = FLT_MAX;
    // The first sample is full from 0 and the last is full to the top, so outside the sampled
    // range the end sample sounds at full weight.
    if (i == 0) {
        fullStart = 0.0f;
    } else {
        fadeInStart = rpms[i - 1] - 0.33f * (r - rpms[i - 1]);
    }
    if (i + 1 == rpms.size()) {
        fullEnd = FLT_MAX;
    } else {
        fadeOutEnd = rpms[i + 1] + 0.33f * (rpms[i + 1] - r);
    }
    if (rpm < fadeInStart || rpm > fadeOutEnd) return 0.0f;
    if (rpm < fullStart) {
        const float span = fullStart - fadeInStart;
        // A ramp of no width, or a negative one when samples are close, gives 1 instead of a
        // division by zero.
        return span <= 1e-6f ? 1.0f : 1.0f - (fullStart - rpm) / span;
    }
    if (rpm <= fullEnd) return 1.0f;
    const float span = fadeOutEnd - fullEnd;
    return span <= 1e-6f ? 1.0f : (fadeOutEnd - rpm) / span;
}

void gaCarAudio::sampleModel(std::vector<Layer>& set, float gain, float rpm) {
    // Range layers of a mixed set take no part: the neighbours are the sample layers.
    std::vector<Layer*>& layers = m_sampleLayers;
    std::vector<float>& rpms = m_sampleRpms;
    // The member buffers are cleared and refilled on each call, so their storage is reused.
    layers.clear();
    rpms.clear();
    for (Layer& l : set)
        if (!l.isRange) {
            layers.push_back(&l);
            rpms.push_back(finiteOr(l.sourceRpm, 0.0f));
        }
    for (size_t i = 0; i < layers.size(); ++i) {
        Layer& l = *layers[i];
        const float w = sampleWeight(rpms, i, rpm);
        // f is master level × crossfade weight × set gain. Above 0 it starts the loop, creating it
        // if needed; exactly 0 stops a playing loop.
        const float f = masterLevel * w * gain;
        if (f > 0.0f) {
            if (!l.sound) l.sound = makeLoop(l.name);
            if (l.sound && !l.sound->isPlaying()) l.sound->play();
        } else if (f == 0.0f && l.sound && l.sound->isPlaying()) {
            l.sound->stop();
        }
        if (!l.sound) continue;
        setVolumes(*l.sound, 0.75f * f);
        if (f > 0.0f) {
            uint32_t rpmBits, sourceBits;
            std::memcpy(&rpmBits, &rpm, sizeof rpmBits);
            std::memcpy(&sourceBits, &rpms[i], sizeof sourceBits);
            // The pitch is recomputed only when rpm or the sample rpm changes. Their float bit
            // patterns are packed into one 64-bit key and compared with the last key.
            const uint64_t key = (uint64_t(rpmBits) << 32) | sourceBits;
            if (key != l.pitchKey) {
                l.pitchKey = key;
                l.pitchMemo = samplePitch(rpm, rpms[i]);
            }
            l.sound->pitch = l.pitchMemo;
        }
        // The position follows the car even while the loop is silent.
        l.sound->position = car->position;
    }
}

void gaCarAudio::loadWeights(float load, float& engineWeight, float& inductionWeight) const {
    // Equal or reversed bounds: a step at the start bound.
    if (load < startOnLoad) {
        engineWeight = 1.0f;
        inductionWeight = 0.0f;
    } else if (load > endOnLoad || !(endOnLoad > startOnLoad)) {
        engineWeight = 0.0f;
        inductionWeight = 1.0f;
    } else {
        // Both curves are eased. At t = 0.5, induction is 1 − 0.25 = 0.75 and engine is 1 − 0.25 =
        // 0.75, so together they exceed 1 mid-way.
        const float t = (load - startOnLoad) / (endOnLoad - startOnLoad);
        inductionWeight = 1.0f - (1.0f - t) * (1.0f - t);
        engineWeight = 1.0f - t * t;
    }
}

void gaCarAudio::rangeSet(std::vector<Layer>& set, float weight, float rpm, const elVec3& position) {
    const size_t engineCount = engineLayers.size();
    const size_t last = engineCount > 0 ? engineCount - 1 : 0;
    // Layer j's band is its own startRpm to endRpm, with crossfade edges taken from engine layer
    // j−1's end and j+1's start, even for the induction set.
    for (size_t j = 0; j < set.size(); ++j) {
        Layer& l = set[j];
        float m = 0.0f;
        float p = 0.0f;
        // At weight 0.001 or less, volume and pitch stay 0 and the loop is stopped.
        if (weight > 0.001f) {
            // Neighbour bands come from the engine set, the index held to it.
            const bool isLast = engineCount == 0 || j >= last;
            const float previousEnd = j == 0 || engineCount == 0 ? l.startRpm : engineLayers[std::min(j - 1, last)].endRpm;
            const float nextStart = isLast ? l.endRpm : engineLayers[std::min(j + 1, last)].startRpm;
            float band = 0.0f;
            // The last index, or an empty engine set, uses its own bounds and stays full above its
            // end.
            if (isLast && rpm >= l.endRpm) {
                band = 1.0f;
            } else if (rpm >= l.startRpm && rpm <= l.endRpm) {
                float f = 1.0f;
                if (rpm < previousEnd) {
                    f = 1.0f - (previousEnd - rpm) / (previousEnd - l.startRpm);
                } else if (rpm > nextStart) {
                    f = (l.endRpm - rpm) / (l.endRpm - nextStart);
                }
                // Example: band 1000–4000 with previous end 1500 at rpm 1250 gives f = 1 − 250/500
                // = 0.5, eased to 1 − 0.25 = 0.75.
                band = 1.0f - (1.0f - f) * (1.0f - f);
            }
            m = finiteOr(l.volume * band * weight, 0.0f);
            if (m > 0.0f) {
                // The ratio d is 1 at pitchRef. It rises linearly to 2 at maxRpm and falls to
                // autoPitchMin at 0 rpm. Example: pitchRef 3000, maxRpm 7000, rpm 5000 gives 1.5,
                // about 0.585 octave.
                float d = 1.0f;
                if (rpm > l.pitchRef) {
                    d = maxRpm > l.pitchRef ? 1.0f + (rpm - l.pitchRef) / (maxRpm - l.pitchRef) : 1.0f;
                } else if (rpm < l.pitchRef) {
                    d = l.pitchRef > 0.0f ? l.autoPitchMin + (1.0f - l.autoPitchMin) * rpm / l.pitchRef : l.autoPitchMin;
                }
                // Clamping the ratio to 1/1024..11 before log2 turns a zero or negative d into −10
                // octaves instead of −inf or NaN.
                p = std::clamp(std::log2(std::clamp(finiteOr(d, 1.0f), 1.0f / 1024.0f, 11.0f)), kMinPitch, kMaxPitch);
            }
        }
        if (!l.sound) continue;
        setVolumes(*l.sound, m);
        l.sound->pitch = p;
        l.sound->position = position;
        if (m > 0.0f && !l.sound->isPlaying()) {
            l.sound->play();
        } else if (m == 0.0f && l.sound->isPlaying()) {
            l.sound->stop();
        }
    }
}

void gaCarAudio::rangeModel(const elVec3& position, bool throttle, float rpm) {
    const float dt = frameSeconds();
    // Load rises by loadRiseRate per second while the throttle is on and falls by loadFallRate
    // otherwise, held to 0..1.
    engineLoad += throttle ? loadRiseRate * dt : -loadFallRate * dt;
    engineLoad = std::clamp(finiteOr(engineLoad, 0.0f), 0.0f, 1.0f);
    rpm = std::min(rpm, maxRpm);
    float engineWeight = 0.0f;
    float inductionWeight = 0.0f;
    loadWeights(engineLoad, engineWeight, inductionWeight);
    rangeSet(engineLayers, engineWeight, rpm, position);
    rangeSet(inductionLayers, inductionWeight, rpm, position);
}

void gaCarAudio::updateEngine() {
    if (!car) return;
    const float rpm = finiteOr(car->engineRpm, 0.0f);
    // Range layers carry rpm 0 and sort ahead of positive-rpm samples, so a set with range layers
    // goes to rangeModel.
    if (!engineLayers.empty() && engineLayers.front().isRange) {
        rangeModel(car->position, car->throttleOn != 0, rpm);
        return;
    }
    // Example: share 0.3 gives engine 0.7 × engineVolume and induction 0.3 × inductionVolume. A
    // non-finite share counts as 1.
    const float share = std::clamp(finiteOr(car->inductionShare, 1.0f), 0.0f, 1.0f);
    sampleModel(engineLayers, (1.0f - share) * engineVolume, rpm);
    sampleModel(inductionLayers, share * inductionVolume, rpm);
}

// ---- surface, tyres and skids ----

int32_t gaCarAudio::wheelSurface(int32_t i) const {
    const gaCarWheel* w = car ? car->wheel[i] : nullptr;
    // −1 stands for a missing car or wheel.
    return w ? w->state : -1;
}

void gaCarAudio::updateSurface() {
    int32_t ids[4];
    int32_t counts[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < 4; ++i) ids[i] = wheelSurface(i);
    wheelsOnSurface = 0;
    int32_t holder = -1;
    // Each wheel adds to the count of its first earlier match, and the highest count wins, the
    // earlier wheel on ties. A surface is set only for counts above 1, meaning three or more
    // wheels agree. Example: {2,2,5,2} gives a count of 2 and surface 2; {2,2,5,5} gives counts of
    // 1, so surface is −1.
    for (int32_t i = 1; i < 4; ++i)
        for (int32_t e = 0; e < i; ++e)
            if (ids[e] == ids[i]) {
                if (++counts[e] > wheelsOnSurface) {
                    wheelsOnSurface = counts[e];
                    holder = e;
                }
                break;
            }
    surface = wheelsOnSurface > 1 ? ids[holder] : -1;
}

void gaCarAudio::updateTyres() {
    if (!car) return;
    std::erase_if(tyreSounds, [&](const TyreSound& t) {
        // Loops that have gone quiet on another surface are dropped.
        return t.sound && !t.sound->isPlaying() && t.surface != surface;
    });
    // Ids outside 0..15 make no tyre sound; like "none" they let the other loops fade.
    const bool audible = gaIsSurface(surface);
    const float dt = frameSeconds();
    bool found = false;
    for (TyreSound& t : tyreSounds) {
        const bool current = audible && t.surface == surface;
        found = found || current;
        if (!t.sound) continue;
        if (current) {
            const float speed = finiteOr(std::sqrt(car->velocity.x * car->velocity.x + car->velocity.y * car->velocity.y +
                                                   car->velocity.z * car->velocity.z),
                                         0.0f);
            const float target = std::min(speed / kFullTyreSpeed, 1.0f);
            // Kept: the stored volume is the scaled one, so the level settles below the target.
            const float moved = moveToward(t.sound->volume[0], target, 5.0f * dt, 5.0f * dt);
            setVolumes(*t.sound, 0.75f * moved);
        } else {
            // Other loops lose 5 × dt and are scaled by 0.75 again each frame. They stop once they
            // reach 0 or below.
            const float c = t.sound->volume[0] - 5.0f * dt;
            if (c <= 0.0f) {
                setVolumes(*t.sound, 0.0f);
                t.sound->stop();
            } else {
                setVolumes(*t.sound, 0.75f * c);
            }
        }
        t.sound->position = car->position;
    }
    if (!audible || found) return;
    gaDrivingSounds* names = gaDrivingSounds::instance();
    TyreSound t;
    // The new loop starts silent. It is kept even without a sound, which counts as found, so
    // creation is not retried while the surface stays the same.
    t.name = names->tyreRoll(surface);
    t.surface = surface;
    t.sound = makeLoop(t.name);
    if (t.sound) {
        setVolumes(*t.sound, 0.0f);
        t.sound->position = car->position;
        t.sound->play();
    }
    tyreSounds.push_back(std::move(t));
}

float gaCarAudio::skidTarget(float& s) const {
    // Amounts under 0.1 target silence, others target skidVolume. When the level link reports the
    // car skidding out, s is forced to 1.
    float target = s < 0.1f ? 0.0f : skidVolume;
    if (car && gaLevelSoundLinkGet().isSkiddingOut(*car)) {
        s = 1.0f;
        target = skidVolume;
    }
    return target;
}

void gaCarAudio::updateSkids() {
    if (!car) return;
    std::erase_if(skidPairs, [&](const SkidPair& p) {
        const bool sounding = (p.light && p.light->isPlaying()) || (p.heavy && p.heavy->isPlaying());
        // Pairs without a light sound are dropped, as are silent pairs from another surface.
        return !p.light || (!sounding && p.lightSurface != surface);
    });
    const bool audible = gaIsSurface(surface);
    const float dt = frameSeconds();
    // The skid amount counts only when three or more wheels share a surface.
    float s = wheelsOnSurface > 1 ? std::clamp(finiteOr(car->skidAmount, 0.0f), 0.0f, 1.0f) : 0.0f;
    const float target = skidTarget(s);
    bool found = false;
    for (SkidPair& p : skidPairs) {
        if (audible && p.lightSurface == surface) {
            found = true;
            // Rises at 4/3 per second and falls at 5, so going from 0 to skidVolume 1 takes 0.75
            // s.
            skidLevel = moveToward(skidLevel, target, (4.0f / 3.0f) * dt, 5.0f * dt);
            uint32_t shareBits;
            std::memcpy(&shareBits, &s, sizeof shareBits);
            if (shareBits != m_skidShareKey) {
                // s maps to a quarter turn, with light on cos and heavy on sin, so cos² + sin² =
                // 1. At s = 0.5 both are about 0.707. The cos and sin are cached against the bit
                // pattern of s.
                const float a = s * 1.5707964f;
                m_skidShareKey = shareBits;
                m_skidCos = std::cos(a);
                m_skidSin = std::sin(a);
            }
            const float amplitude = skidLevel * masterLevel;
            if (p.light) setVolumes(*p.light, m_skidCos * amplitude);
            if (p.heavy) setVolumes(*p.heavy, m_skidSin * amplitude);
        } else {
            for (elAudio* sound : {p.light.get(), p.heavy.get()}) {
                if (!sound) continue;
                // Other pairs fade at 5 per second, without the 0.75 factor the tyres use.
                const float c = sound->volume[0] - 5.0f * dt;
                if (c <= 0.0f) {
                    setVolumes(*sound, 0.0f);
                    sound->stop();
                } else {
                    setVolumes(*sound, c);
                }
            }
        }
        if (p.light) p.light->position = car->position;
        if (p.heavy) p.heavy->position = car->position;
    }
    if (!audible || found) return;
    gaDrivingSounds* names = gaDrivingSounds::instance();
    SkidPair p;
    p.lightName = names->lightSkid(surface);
    p.heavyName = names->heavySkid(surface);
    p.lightSurface = p.heavySurface = surface;
    p.light = makeLoop(p.lightName);
    p.heavy = makeLoop(p.heavyName);
    for (elAudio* sound : {p.light.get(), p.heavy.get()}) {
        if (!sound) continue;
        // Both loops start at volume 0; the ramp above brings them up from the next frame.
        setVolumes(*sound, 0.0f);
        sound->position = car->position;
        sound->play();
    }
    skidPairs.push_back(std::move(p));
}
