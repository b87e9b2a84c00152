// The sound logic of one loaded level: the first player's car audio, the level's
// positional emitters, four pools of pre-made voices for frequent short sounds,
// one-shots from the sound table and car impacts at a position, the listeners at the
// player views' cameras and, in the push challenge, pushing loops at the nearest
// pushed object per surface category and material. Its frame work runs as an update
// hook of the game audio manager.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "game/audio/caraudio.h"

class elAudioManager;
class gaAudioManager;
class gaSoundEmitter;

struct gaSoundPoolDef {
    const char* name;
    int32_t voices;
    int32_t positional;
};

class gaSoundManager {
public:
    struct NearestSource {
        elVec3 position;
        float distanceSq = kNone;
        elSSP<elAudio> sound;
    };

    static constexpr float kNone = 3.4028235e38f;
    static constexpr int32_t kPools = 4;
    static constexpr int32_t kCategories = 3;
    static constexpr int32_t kPushSlots = 5;
    static constexpr int32_t kPushChallenge = 27;
    // Beyond 200 units of every listener a shot is dropped.
    static constexpr float kAudibleDistanceSq = 40000.0f;
    static const gaSoundPoolDef kPoolTable[kPools];
    static const char* const kPushKeys[kPushSlots][kCategories];

    static gaSoundManager* instance() { return s_self; }
    static gaSoundManager* create();
    static void destroy();

    gaSoundManager();
    ~gaSoundManager();
    gaSoundManager(const gaSoundManager&) = delete;
    gaSoundManager& operator=(const gaSoundManager&) = delete;

    void createCarAudio();
    void update();
    static void updateCallback(void* self);
    void reset();
    void release();

    // The manager owns the emitter from then on.
    void addEmitter(gaSoundEmitter* emitter);
    void playPooledSound(int32_t player, const elVec3& position, int32_t pool, uint32_t groupMask, float volume);
    void playPooledSound2d(int32_t pool, uint32_t groupMask, float volume);
    void playOneShotAt(const elAudioName& name, const elVec3* position, bool randomPitch);
    void playImpactSound(int32_t kind, const elVec3* position, float speed);
    void recordNearestSource(int32_t slot, const elVec3& position);
    void updateNearestSources();

    elSSP<gaCarAudio> carAudio;
    gaAudioManager* gameAudio = nullptr;
    elAudioManager* audio = nullptr;
    uint32_t randomState = 0;
    std::vector<gaSoundEmitter*> emitters;
    std::vector<elSSP<elAudio>> pools[kPools];
    std::vector<NearestSource> nearest[kCategories];

private:
    static inline gaSoundManager* s_self = nullptr;
    bool m_released = false;
};
