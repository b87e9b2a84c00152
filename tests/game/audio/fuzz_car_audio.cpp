// Random car states and vehicle tables through the car audio's load and its updates:
// extreme and non-finite numbers, surfaces from -5 to 40, layer sets of any mix. No
// crash, no read outside a set or table, and every volume and pitch finite.
//
// Byte language: the first byte picks how many layers each set gets (low and high
// nibble, up to 6), each layer takes a kind byte and five numbers; then the volumes;
// then frames of car state until the bytes run out.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "game/audio/caraudio.h"
#include "game/audio/drivingsounds.h"
#include "game/audio/levelsoundlink.h"
#include "game/audio/vehicleaudioconfig.h"
#include "game/vehicle/car.h"
#include "engine/core/singleton.h"

namespace {

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Past the end, byte returns 0, so reads never leave the buffer and a short input reads every
    // further number as NaN (kind 0).
    uint8_t byte() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
    float number() {
        const uint8_t kind = byte();
        // The kinds are NaN, infinity, a huge negative value, zero, a raw four-byte float pattern
        // and, for kinds 5 to 7, a signed byte times 100. For example, kind 5 followed by 0xFF
        // gives -100.
        switch (kind % 8) {
        case 0: return NAN;
        case 1: return INFINITY;
        case 2: return -1e30f;
        case 3: return 0.0f;
        case 4: {
            float f = 0.0f;
            uint8_t b[4] = {byte(), byte(), byte(), byte()};
            std::memcpy(&f, b, 4);
            return f;
        }
        default: return static_cast<float>(static_cast<int8_t>(byte())) * 100.0f;
        }
    }
};

// It only records whether it was played, so sounds created by the car audio need no real mixer.
class quietSound : public elAudio {
public:
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    bool isPaused() override { return false; }
    uint32_t markerCount() override { return 0; }
    bool playing = false;
};

// Sounds that only hold their fields.
class quietEngine : public elAudioManager, public elSingleton<elAudioManager> {
public:
    // Registers itself as the elAudioManager singleton, so the car audio's sound creation and
    // preloads reach this object.
    quietEngine() : elSingleton<elAudioManager>(this) {}
    // Each sound is a new quietSound that keeps its name and group mask; every other manager call
    // does nothing.
    void createSound(elSSP<elAudio>& out, const elAudioName& name, int32_t, uint32_t mask) override {
        quietSound* s = new quietSound();
        s->name = name;
        s->groupMask = mask;
        out = s;
    }
    void createSound2(elSSP<elAudio>& out, const elAudioName& n, int32_t p, uint32_t m) override { createSound(out, n, p, m); }
    void createMusic(elSSP<elMusic>&, const elAudioName&, bool, int32_t, uint32_t) override {}
    void playSound(elSSP<elAudio>&, const elAudioName&, int32_t, float, float, const elVec3*, uint32_t,
                   const float*) override {}
    void playLoadingSound(elSSP<elAudio>&, const elAudioName&, int32_t, float, float, const elVec3*, uint32_t) override {}
    void setListenerCount(uint32_t) override {}
    uint32_t getListenerCount() override { return 1; }
    void setListener(uint32_t, const elMatrix43&) override {}
    float nearestListener(const elVec3&, uint32_t*) override { return 0.0f; }
    void prepareAll() override {}
    void preloadSound(const elAudioName&) override {}
    void loadBank(const char*) override {}
    void flush() override {}
    void unloadBank(const elAudioName&) override {}
    void setGroupVolume(uint32_t, float) override {}
    void setGroupVolumes(uint32_t, float) override {}
    float getGroupVolume(uint32_t) override { return 1.0f; }
    void setGroupPitch(uint32_t, float) override {}
    void fadeGroups(uint32_t, float, float) override {}
    void resumeGroups(uint32_t) override {}
    void pauseGroups(uint32_t) override {}
    void stopGroups(uint32_t) override {}
    void setReverb(bool, float, uint32_t, float) override {}
    void setLowPass(int32_t, uint32_t, float) override {}
    void resetVelocities() override {}
    void setReverbEnabled(bool) override {}
    void updateLoadingSounds(float) override {}
};

class fuzzLink : public gaLevelSoundLink {
public:
    // Skid-out comes from bit 1 of each frame's flags, and frame time is fixed at 1/60 second.
    bool isSkiddingOut(const gaCar&) override { return skid; }
    float frameSeconds() override { return dt; }
    bool skid = false;
    float dt = 1.0f / 60.0f;
};

void readSet(reader& in, int count, std::vector<gaVehicleAudioLayerDesc>& out) {
    for (int i = 0; i < count; ++i) {
        gaVehicleAudioLayerDesc d;
        d.sample = "s";
        // The kind byte's low bit picks the range model; then come six numbers per layer, so a
        // layer uses at least seven bytes.
        d.isRange = in.byte() & 1;
        d.sourceRpm = in.number();
        d.volume = in.number();
        d.startRpm = in.number();
        d.endRpm = in.number();
        d.pitchRef = in.number();
        d.autoPitchMin = in.number();
        out.push_back(d);
    }
}

// A missing sound is skipped; any non-finite volume channel or pitch traps, so the fuzzer records
// it as a crash.
void check(const elSSP<elAudio>& s) {
    if (!s) return;
    for (float v : s->volume)
        if (!std::isfinite(v)) __builtin_trap();
    if (!std::isfinite(s->pitch)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine and link are created once and kept for every run.
    static quietEngine* engine = new quietEngine();
    static fuzzLink link;
    (void)engine;
    gaSetLevelSoundLink(&link);
    reader in{data, size};
    const uint8_t counts = in.byte();
    gaVehicleAudioConfig config;
    // Each nibble mod 7 gives 0 to 6 layers. For example, 0x9F gives 15 % 7 = 1 engine layer and 9
    // % 7 = 2 induction layers.
    readSet(in, (counts & 15) % 7, config.engine);
    readSet(in, (counts >> 4) % 7, config.induction);
    // Every optional value is marked present, so the fuzzed numbers are always used instead of
    // defaults.
    config.hasEngineVol = config.hasInductionVol = config.hasSkidVol = true;
    config.engineVol = in.number();
    config.inductionVol = in.number();
    config.skidVol = in.number();
    config.hasStartOnLoad = config.hasEndOnLoad = config.hasMaxRpm = true;
    config.startOnLoad = in.number();
    config.endOnLoad = in.number();
    config.maxRpm = in.number();
    // Numbers the reader would refuse stay out, as the reader keeps them out.
    for (float* f : {&config.engineVol, &config.inductionVol, &config.skidVol, &config.startOnLoad, &config.endOnLoad,
                     &config.maxRpm})
        if (!std::isfinite(*f)) *f = 0.0f;
    // Layer numbers are cleaned the same way, so non-finite values reach the audio only through
    // the car state of each frame.
    for (std::vector<gaVehicleAudioLayerDesc>* set : {&config.engine, &config.induction})
        for (gaVehicleAudioLayerDesc& d : *set)
            for (float* f : {&d.sourceRpm, &d.volume, &d.startRpm, &d.endRpm, &d.pitchRef, &d.autoPitchMin})
                if (!std::isfinite(*f)) *f = 0.0f;
    {
        // The scope ends the car audio and car before the driving sounds are destroyed.
        gaCar car;
        elSSP<gaCarAudio> audio(new gaCarAudio());
        // loadFrom takes the built config directly, so no script is read.
        audio->loadFrom(&car, config);
        for (int frame = 0; frame < 64 && in.more(); ++frame) {
            car.engineRpm = in.number();
            car.inductionShare = in.number();
            car.skidAmount = in.number();
            car.velocity = elVec3(in.number(), in.number(), in.number());
            car.position = elVec3(in.number(), 0, 0);
            car.throttleOn = in.byte() & 1;
            for (int w = 0; w < 4; ++w)
                if (car.wheel[w]) car.wheel[w]->state = static_cast<int32_t>(in.byte() % 46) - 5;
            // Flag bits: 1 skid-out, 2 restart the fade, 4 toggle enabled, 8 reset.
            const uint8_t flags = in.byte();
            link.skid = flags & 1;
            if (flags & 2) audio->fadeLevel = 1.0f;
            if (flags & 4) audio->enabled = !audio->enabled;
            if (flags & 8) audio->reset();
            audio->updateFade();
            if (audio->enabled) audio->updateEngine();
            if (audio->enabled) {
                audio->updateSurface();
                audio->updateTyres();
                audio->updateSkids();
            }
            // Traps if either list grows past 17 entries across frames.
            if (audio->tyreSounds.size() > 17 || audio->skidPairs.size() > 17) __builtin_trap();
            for (const gaCarAudio::Layer& l : audio->engineLayers) check(l.sound);
            for (const gaCarAudio::Layer& l : audio->inductionLayers) check(l.sound);
            for (const gaCarAudio::TyreSound& t : audio->tyreSounds) check(t.sound);
        }
    }
    gaDrivingSounds::destroy();
    gaSetLevelSoundLink(nullptr);
    return 0;
}
