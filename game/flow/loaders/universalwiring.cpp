// The universal trigger's targets in the running game: the level's effect map,
// its animated objects and gauntlet obstacles, and sounds of the game's sound
// table.
#include "game/flow/loaders/triggerrace.h"

#include "engine/core/memory/ssp.h"
#include "game/audio/audiomanager.h"
#include "game/effects/vfxinstance.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/trigger/kinds/universalservices.h"

namespace {

using S = gaUniversalServices;

gaVFXInstance* effect(void* e) { return static_cast<gaVFXInstance*>(e); }
gaAnimObject* animObject(void* o) { return static_cast<gaAnimObject*>(o); }
gaGauntletObject* obstacle(void* o) { return static_cast<gaGauntletObject*>(o); }
// A sound handle is a counted reference the trigger releases.
elSSP<elAudio>* sound(void* s) { return static_cast<elSSP<elAudio>*>(s); }

}  // namespace

void gaInstallUniversalServices() {
    S::findEffect = [](const char* name) -> void* {
        gaVFXInstanceMap* map = gaVFXInstanceMap::level();
        return map && name ? map->find(elLinkName(name)) : nullptr;
    };
    S::createEffect = [](const char* name, const char* scriptPath, const elMatrix43& transform) -> void* {
        if (!name || !scriptPath) return nullptr;
        gaVfxDesc desc;
        desc.name = elLinkName(name);
        desc.scriptPath = scriptPath;
        desc.transform = transform;
        desc.cullDistance = 300.0f;
        gaAddLevelVfx(desc);
        gaVFXInstanceMap* map = gaVFXInstanceMap::level();
        return map ? map->find(desc.name) : nullptr;
    };
    S::prepareEffect = [](void* e) {
        if (!e) return;
        effect(e)->cullDistance = 300.0f;
        effect(e)->setActive(false, 0.0f);
    };
    S::setEffectActive = [](void* e, bool on) {
        if (e) effect(e)->setActive(on, 0.0f);
    };
    S::effectPosition = [](void* e, elVec3& out) {
        if (!e) return false;
        out = effect(e)->worldTransform.translation();
        return true;
    };
    S::findAnimObject = [](const char* name) -> void* {
        gaEntityAnimObjManager* m = gaEntityAnimObjManager::instance();
        return m && name ? m->find(name) : nullptr;
    };
    S::playAnimObject = [](void* o) { animObject(o)->play(); };
    S::stopAnimObject = [](void* o) { animObject(o)->stop(); };
    S::rewindAnimObject = [](void* o) {
        animObject(o)->setFrame(0.0f);
        animObject(o)->stop();
    };
    S::findObstacle = [](const char* name) -> void* {
        gaGauntletManager* m = gaGauntletManager::instance();
        return m && name ? m->findObject(name) : nullptr;
    };
    S::playObstacle = [](void* o) { obstacle(o)->play(); };
    S::stopObstacle = [](void* o) { obstacle(o)->stop(); };
    S::rewindObstacle = [](void* o) { obstacle(o)->setFrame(0.0f); };
    S::createSound = [](const char* name) -> void* {
        gaAudioManager* audio = gaAudioManager::instance();
        if (!audio || !name) return nullptr;
        elSSP<elAudio> made = audio->createSound(elAudioName(name), true);
        return made ? new elSSP<elAudio>(made) : nullptr;
    };
    S::placeSound = [](void* s, const elVec3& position) { (*sound(s))->position = position; };
    S::playSound = [](void* s) { (*sound(s))->play(); };
    S::soundPlaying = [](void* s) { return (*sound(s))->isPlaying(); };
    S::stopSound = [](void* s) { (*sound(s))->stop(); };
    S::releaseSound = [](void* s) {
        if (s) (*sound(s))->stop();
        delete sound(s);
    };
}
