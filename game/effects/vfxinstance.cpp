/*
 * Script-driven effects placed in a level. load reads a script's Scene table into named particle
 * emitters and models, each with its local transform, and setTransform places them all under one
 * world transform. setActive switches emission and starts or skips a fade of the models. update
 * advances that fade each frame and switches the instance off once every emitter is idle. A
 * level-wide map owns the instances by name, and gaAddLevelVfx builds each one once, in the order
 * load, place, activate, show.
 */
#include "game/effects/vfxinstance.h"

#include <cstring>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/effects/particleemitter.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "game/effects/effectsservices.h"
#include "game/effects/numberlist.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/levelenvironment.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

float frameSeconds()
{
    // Without a frame-time hook, a frame counts as a sixtieth of a second.
    return elParticleEmitter::frameTime ? elParticleEmitter::frameTime() : 1.0f / 60.0f;
}

// Script names stay inside the packs: relative, no parent steps, printable.
bool isPackRelative(const char* name)
{
    // Rejected examples: "/fx", "c:fx", "fx/../x" and any name with a control or non-ASCII byte.
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':') || std::strstr(name, ".."))
        return false;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) < 32 || static_cast<unsigned char>(*p) > 126)
            return false;
    return true;
}

// A field that may hold a string or a number, as text ("" when absent).
const char* fieldText(const elScriptRef& entry, const char* key)
{
    const elScriptRef value = entry.get(key);
    // Numbers come back in their text form, so "Emit" and "Transform" may be written either way.
    if (value.type() != kScriptString && value.type() != kScriptNumber)
        return "";
    const char* text = value.toString();
    return text ? text : "";
}

elMatrix43 readTransform(const char* text)
{
    float v[6] = {0, 0, 0, 0, 0, 0};
    const char* at = text;
    // Six numbers are read in order: x, y and z, then three angles in degrees. Each read moves the
    // cursor by the length readNumberToken returns.
    for (float& value : v)
        at += readNumberToken(at, value);
    elMatrix43 m;
    // The fourth number goes to pitch, the fifth to yaw and the sixth to roll.
    m.setYawPitchRoll(v[4] * kDegToRad, v[3] * kDegToRad, v[5] * kDegToRad);
    m.row[3] = elVec3(v[0], v[1], v[2]);
    return m;
}

void giveTrackShadow(elParticleEmitter& emitter)
{
    elSSP<elVisualParticle> visual = emitter.getVisual();
    if (!visual)
        return;
    // The visual gets the shadow-map flag, the level's shadow map as its second texture set when
    // an environment exists, and the track shadow radius and word.
    visual->flags[gaVFXInstance::kShadowMapFlag] = 1;
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance())
        visual->textureSet2 = environment->shadowMapModel;
    visual->shadowRadius = gaVFXInstance::kTrackShadowRadius;
    visual->word = gaVFXInstance::kTrackShadowWord;
}

}  // namespace

gaVFXInstance::gaVFXInstance() = default;

gaVFXInstance::~gaVFXInstance()
{
    // Views are left while the emitters still hold their visuals. Each emitter then leaves the
    // snapshot registry and releases its visual before the maps are cleared.
    removeFromViews();
    for (auto& [name, emitter] : emitters)
        if (emitter) {
            gaEffectsServices::snapshotUnregister(emitter.get());
            emitter->releaseVisual();
        }
    emitters.clear();
    models.clear();
    localTransforms.clear();
}

void gaVFXInstance::load(const elResource& script)
{
    const char* path = script.isValid() ? script.c_str() : "";
    // A missing or out-of-pack path leaves the instance empty.
    if (!isPackRelative(path))
        return;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(script);
    if (!context)
        return;
    // Effects whose path contains smoke or g1_finish get no track shadow. The flag must be set
    // here, before the emitters are made below.
    if (std::strstr(path, "smoke") || std::strstr(path, "g1_finish"))
        trackShadow = false;
    const elScriptRef scene = context->getGlobal("Scene");
    if (scene.type() != kScriptTable)
        return;
    // The array part in order; a table holding only keyed entries counts its pairs.
    int32_t count = scene.getLength();
    if (count == 0)
        for (elScriptRef key = scene.firstKey(); !key.isNil() && count < 4096; key = scene.nextKey(key))
            ++count;
    for (int32_t i = 0; i < count; ++i) {
        const elScriptRef entry = scene.getAt(i);
        if (entry.type() != kScriptTable)
            continue;
        const elLinkName name(fieldText(entry, "Name"));
        // Every table entry records its transform by name, even an entry of neither link type.
        localTransforms[name] = readTransform(fieldText(entry, "Transform"));
        const char* linkType = fieldText(entry, "Link_Type");
        if (std::strcmp(linkType, "PARTICLE") == 0) {
            elSSP<elParticleEmitter> emitter(new elParticleEmitter());
            if (trackShadow)
                giveTrackShadow(*emitter);
            emitter->readParameters(entry);
            // "Emit" is read below as the start switch: the emitter starts
            // from rest so that switching it on arms its emission.
            emitter->params.emit = false;
            auto found = emitters.find(name);
            // A later entry that reuses a name replaces the earlier emitter, which first leaves
            // the snapshot registry and releases its visual.
            if (found != emitters.end() && found->second && found->second != emitter) {
                gaEffectsServices::snapshotUnregister(found->second.get());
                found->second->releaseVisual();
            }
            emitters[name] = emitter;
            float emit = 0.0f;
            readNumberToken(fieldText(entry, "Emit"), emit);
            // Any Emit value above zero starts the emitter; emit stays 0, leaving it stopped,
            // unless a number is read.
            emitter->setEmitting(emit > 0.0f);
            gaEffectsServices::snapshotRegister(emitter.get());
        } else if (std::strcmp(linkType, "MODEL") == 0) {
            const char* file = fieldText(entry, "Model_File");
            elSSP<elVisual3d> model(new elVisual3d());
            // A file name outside the packs still stores the model, but without a model resource.
            if (isPackRelative(file))
                model->model = elModelResource(file);
            model->markDirty();
            models[name] = model;
        }
    }
}

void gaVFXInstance::setTransform(const elMatrix43& world)
{
    worldTransform = world;
    for (auto& [name, emitter] : emitters) {
        auto local = localTransforms.find(name);
        // An emitter with no recorded transform uses a default matrix before the world transform
        // is applied.
        elMatrix43 m = local != localTransforms.end() ? local->second : elMatrix43();
        world.applyTo(m);
        emitter->setTransform(m);
    }
    for (auto& [name, model] : models) {
        auto local = localTransforms.find(name);
        elMatrix43 m = local != localTransforms.end() ? local->second : elMatrix43();
        world.applyTo(m);
        model->transform = m;
        // Without the change mark the new place would not reach the drawn frame.
        model->markDirty();
    }
}

void gaVFXInstance::showModels(bool on)
{
    for (auto& [name, model] : models) {
        model->shown = on ? 1 : 0;
        model->setVisible(on);
        model->markDirty();
    }
}

void gaVFXInstance::setModelsAlpha(uint8_t alpha)
{
    for (auto& [name, model] : models) {
        model->alpha = alpha;
        model->markDirty();
    }
}

void gaVFXInstance::setActive(bool on, float fade)
{
    for (auto& [name, emitter] : emitters)
        emitter->setEmitting(on);
    // Fade 0 shows or hides the models at once. A positive fade starts a timed fade, first showing
    // the models at alpha 0 when switching on. A negative fade leaves the models as they are.
    if (fade == 0.0f) {
        showModels(on);
        fadeTime = fadeLeft = -1.0f;
    } else if (fade > 0.0f) {
        fadeTime = fade;
        if (on) {
            showModels(true);
            setModelsAlpha(0);
        }
        fadeLeft = fadeTime;
    } else {
        fadeTime = fadeLeft = -1.0f;
    }
    active = on;
}

void gaVFXInstance::update(const elVec3& vector)
{
    if (fadeLeft > 0.0f) {
        fadeLeft -= frameSeconds();
        if (active) {
            if (fadeLeft <= 0.0f) {
                setModelsAlpha(255);
                fadeLeft = -1.0f;
            } else {
                // Fading in: with fadeTime 2 and 0.5 seconds left, alpha is 0.75 * 255, truncated
                // to 191.
                setModelsAlpha(uint8_t((1.0f - fadeLeft / fadeTime) * 255.0f));
            }
        } else if (fadeLeft <= 0.0f) {
            setModelsAlpha(0);
            showModels(false);
            fadeLeft = -1.0f;
        } else {
            // Fading out runs the same ratio the other way, and the models are hidden when it
            // ends.
            setModelsAlpha(uint8_t(fadeLeft / fadeTime * 255.0f));
        }
    }
    bool allIdle = true;
    for (auto& [name, emitter] : emitters) {
        emitter->updateInWind(vector);
        // A stopped emitter keeps what is left of its emission clock, so the
        // clock alone would hold a finished effect on for ever (and a pooled
        // one out of its pool): an emitter is busy while it runs or has
        // particles alive.
        if (emitter->aliveCount > 0 || emitter->state != elParticleEmitter::Stopped)
            allIdle = false;
    }
    // The automatic switch-off passes a negative fade, so emission stops while the models stay as
    // they are.
    if (active && allIdle)
        setActive(false, -1.0f);
}

void gaVFXInstance::addToViews()
{
    for (auto& [name, emitter] : emitters)
        if (elSSP<elVisualParticle> visual = emitter->getVisual())
            gaEffectsServices::addToViews(visual.get());
    for (auto& [name, model] : models)
        gaEffectsServices::addToViews(model.get());
}

void gaVFXInstance::removeFromViews()
{
    for (auto& [name, emitter] : emitters)
        if (elSSP<elVisualParticle> visual = emitter->getVisual())
            gaEffectsServices::removeFromViews(visual.get());
    for (auto& [name, model] : models)
        gaEffectsServices::removeFromViews(model.get());
}

void gaVFXInstance::killAllParticles(bool resetState)
{
    for (auto& [name, emitter] : emitters)
        emitter->killAllParticles(resetState);
}

gaVFXInstance* gaVFXInstanceMap::find(const elLinkName& name) const
{
    auto found = entries.find(name);
    // An unknown name gives a null pointer.
    return found != entries.end() ? found->second : nullptr;
}

void gaVFXInstanceMap::updateAll()
{
    for (auto& [name, instance] : entries)
        if (instance)
            instance->update(elVec3(0.0f, 0.0f, 0.0f));
}

void gaVFXInstanceMap::killAllParticles()
{
    for (auto& [name, instance] : entries)
        if (instance)
            instance->killAllParticles(false);
}

void gaVFXInstanceMap::deleteAll()
{
    // Each instance's destructor takes its visuals out of the views.
    for (auto& [name, instance] : entries)
        delete instance;
    entries.clear();
}

gaVFXInstanceMap* gaVFXInstanceMap::createLevel()
{
    // The map is created on first use; later calls return the same map until destroyLevel.
    if (!s_level)
        s_level = new gaVFXInstanceMap();
    return s_level;
}

void gaVFXInstanceMap::destroyLevel()
{
    if (!s_level)
        return;
    s_level->deleteAll();
    delete s_level;
    s_level = nullptr;
}

void gaAddLevelVfx(const gaVfxDesc& desc)
{
    gaVFXInstanceMap* map = gaVFXInstanceMap::createLevel();
    // The lookup creates an empty slot for a new name, which is filled at the end.
    gaVFXInstance*& slot = (*map)[desc.name];
    // A second entity of the same name keeps the first effect.
    if (slot)
        return;
    auto* instance = new gaVFXInstance();
    instance->cullDistance = desc.cullDistance;
    // Loading comes first so that the emitters and models exist to be placed, activated and shown.
    instance->load(elResource(desc.scriptPath));
    instance->setTransform(desc.transform);
    instance->setActive(desc.active, 0.0f);
    instance->addToViews();
    slot = instance;
}
