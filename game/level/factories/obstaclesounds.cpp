// The sounds of the level's moving obstacles and its start rig, made from the game's
// sound table ("config/audio") through the game's audio manager. A name the table
// does not hold, or a game without audio, leaves the object silent.
#include "game/level/factories/obstaclesounds.h"

#include <memory>

#include "engine/audio/audio.h"
#include "game/audio/audiomanager.h"
#include "game/audio/soundtable.h"
#include "game/level/entitylauncher.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/gauntlet.h"

namespace {

// A placed sound from the table: loaded, created, and given the entry's looping flag,
// volume, 3D distances and group (the audio manager copies them).
elSSP<elAudio> tableSound(const char* name, const gaSoundRecord** record) {
    elSSP<elAudio> sound;
    gaAudioManager* audio = gaAudioManager::instance();
    if (!audio || !name || !*name) return sound;
    const elAudioName key(name);
    const gaSoundRecord* r = audio->findSound(key);
    if (!r) return sound;
    sound = audio->createSound(key, true);
    if (record) *record = r;
    return sound;
}

class CueSound final : public gaGauntletObject::CueSound {
public:
    explicit CueSound(elSSP<elAudio> sound) : m_sound(std::move(sound)) {}
    ~CueSound() override {
        if (m_sound) m_sound->stop();
    }
    void moveTo(const elVec3& position) override { m_sound->position = position; }
    void play() override { m_sound->play(); }
    void stop() override { m_sound->stop(); }

private:
    elSSP<elAudio> m_sound;
};

class ObjectSound final : public gaAnimObject::Sound {
public:
    explicit ObjectSound(elSSP<elAudio> sound) : m_sound(std::move(sound)) {}
    ~ObjectSound() override {
        if (m_sound) m_sound->stop();
    }
    void moveTo(const elVec3& position) override { m_sound->position = position; }
    void start() override { m_sound->play(); }
    void stop() override { m_sound->stop(); }

private:
    elSSP<elAudio> m_sound;
};

std::unique_ptr<gaGauntletObject::CueSound> makeCueSound(const char* name, float& frame) {
    const gaSoundRecord* record = nullptr;
    elSSP<elAudio> sound = tableSound(name, &record);
    if (!sound) return nullptr;
    frame = record->frame;
    return std::make_unique<CueSound>(std::move(sound));
}

std::unique_ptr<gaAnimObject::Sound> makeObjectSound(const char* name) {
    elSSP<elAudio> sound = tableSound(name, nullptr);
    if (!sound) return nullptr;
    return std::make_unique<ObjectSound>(std::move(sound));
}

elSSP<elAudio> makeFireSound(const char* name) { return tableSound(name, nullptr); }

}  // namespace

void gaInstallLevelSoundHooks() {
    gaGauntletObject::makeCueSound = &makeCueSound;
    gaAnimObject::makeSound = &makeObjectSound;
    gaEntityLauncher::makeFireSound = &makeFireSound;
}
