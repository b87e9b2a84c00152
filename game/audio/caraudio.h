// The continuous sounds of the first player's car: the engine as rpm-keyed looping
// layers cross-faded by engine speed, an induction set mixed in by the car's induction
// share (sample layers) or by engine load (range layers), a tyre-roll loop and a
// light/heavy skid pair for the surface under the car. Every sound is a looping
// positional object in the car group, placed at the car every frame.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class gaCar;
struct gaVehicleAudioConfig;

class gaCarAudio : public elSSPBase {
public:
    struct Layer {
        elAudioName name;
        elSSP<elAudio> sound;
        float sourceRpm = 0.0f;  // sample layers; range layers keep 0
        bool isRange = false;
        float volume = 0.0f;
        float startRpm = 0.0f;
        float endRpm = 0.0f;
        float pitchRef = 0.0f;
        float autoPitchMin = 0.0f;
        // The last sample pitch and the rpm and source rpm (as bits) it was
        // worked out for: a steady engine asks the same every frame.
        uint64_t pitchKey = ~uint64_t(0);
        float pitchMemo = 0.0f;
    };
    struct TyreSound {
        elAudioName name;
        elSSP<elAudio> sound;
        int32_t surface = -1;
    };
    struct SkidPair {
        elAudioName lightName;
        elSSP<elAudio> light;
        int32_t lightSurface = -1;
        elAudioName heavyName;
        elSSP<elAudio> heavy;
        int32_t heavySurface = -1;
    };

    static constexpr uint32_t kCarGroupMask = 16;
    // Speed (units per second) at which the tyre roll is full.
    static constexpr float kFullTyreSpeed = 89.408f;

    gaCarAudio() = default;
    ~gaCarAudio() override;

    // Reads the car's table from "config/vehicleaudio".
    void load(gaCar* car);
    // The same from a table already read (tests, fuzzing).
    void loadFrom(gaCar* car, const gaVehicleAudioConfig& config);
    void reset();

    void updateFade();
    void updateEngine();
    void updateSurface();
    void updateTyres();
    void updateSkids();

    gaCar* car = nullptr;
    std::vector<Layer> engineLayers;
    std::vector<Layer> inductionLayers;
    std::vector<TyreSound> tyreSounds;
    std::vector<SkidPair> skidPairs;
    std::vector<elSSP<elAudio>> landingSounds;
    float gearChangeVolume = 0.0f;  // read, drives no sound
    float fadeLevel = 0.0f;
    float masterLevel = 0.0f;
    float skidVolume = 0.0f;
    float skidLevel = 0.0f;
    float engineVolume = 0.0f;
    float inductionVolume = 0.0f;
    float startOnLoad = 0.0f;
    float endOnLoad = 0.0f;
    float engineLoad = 0.0f;
    float loadRiseRate = 1.0f;
    float loadFallRate = 1.0f;
    float maxRpm = 8000.0f;
    bool enabled = false;
    int32_t wheelsOnSurface = 0;
    int32_t surface = 0;

    // Pitch of a sample layer at rpm R (octaves): log2(max(R, 1) / r), held to the
    // mixer's ratio range.
    static float samplePitch(float rpm, float sourceRpm);
    // Weight of sample layer i of a sorted set of sample rpms at rpm R.
    static float sampleWeight(const std::vector<float>& rpms, size_t i, float rpm);
    // The engine and induction weights of the range model at a load.
    void loadWeights(float load, float& engineWeight, float& inductionWeight) const;

private:
    void sampleModel(std::vector<Layer>& set, float gain, float rpm);
    void rangeModel(const elVec3& position, bool throttle, float rpm);
    void rangeSet(std::vector<Layer>& set, float weight, float rpm, const elVec3& position);
    void readSet(const std::vector<struct gaVehicleAudioLayerDesc>& in, std::vector<Layer>& out);
    elSSP<elAudio> makeLoop(const elAudioName& name);
    void stopAll();
    int32_t wheelSurface(int32_t wheel) const;
    float skidTarget(float& s) const;

    // The sample model's working lists, kept so a frame allocates nothing.
    std::vector<Layer*> m_sampleLayers;
    std::vector<float> m_sampleRpms;
    // The skid share's cosine and sine and the share (as bits) they are for.
    uint32_t m_skidShareKey = ~uint32_t(0);
    float m_skidCos = 1.0f;
    float m_skidSin = 0.0f;
};
