/*
 * Each gaAnimObject loads a model and an animation named by its descriptor, builds a visual shown
 * in the level views, and may add a shadow and a sound. play and update move the frame, and
 * setFrame samples the animation, applies the pose through the object's base transform to the
 * visual and moves the sound with it. The static hooks may be null, and each use checks them
 * first. gaEntityAnimObjManager owns the objects added to it, updates them in list order, finds
 * them by exact name and deletes them when it is destroyed.
 */
#include "game/level/obstacles/animobject.h"

#include <cstring>

#include "engine/graphics/graphicsdevice.h"
#include "game/level/obstacles/levelanimations.h"
#include "game/level/factories/levelviews.h"
#include "game/level/factories/scenepath.h"

namespace {

// Converts speed into frames per second in update, and frame counts into seconds for the sound
// check.
constexpr float kFramesPerSecond = 30.0f;

}  // namespace

bool gaAnimObject::modelCastsNoShadow(const char* modelName) {
    // A case-sensitive substring match anywhere in the name; a null name never matches.
    return modelName && (std::strstr(modelName, "JetAnim") || std::strstr(modelName, "hawkanim"));
}

gaAnimObject::gaAnimObject(const gaAnimObjectDesc& desc)
    : transform(desc.transform), soundName(desc.soundName), name(desc.name), frameOffset(desc.frameOffset),
      speed(desc.speed), startOnLoad(desc.startOnLoad), noShadows(desc.noShadows), loop(desc.loop),
      visibleWhenNotAnimating(desc.visibleWhenNotAnimating) {
    if (modelCastsNoShadow(desc.modelName)) noShadows = 1;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    // Names that could leave the data folders load nothing.
    if (desc.modelName && gaSceneNameIsSafe(desc.modelName, "animated object model")) {
        model = elModelResource(desc.modelName);
        if (device && model.isValid()) device->loadModel(model, false);
    }
    if (desc.animationName && gaSceneNameIsSafe(desc.animationName, "animated object animation")) {
        animation = elAnimationResource(desc.animationName);
        if (device && animation.isValid()) device->loadAnimation(animation, false);
    }

    visual = elSSP<elVisual3d>(new elVisual3d());
    if (visual) {
        visual->model = model;
        visual->markDirty();
        gaLevelViews::setShown(visual.get(), visibleWhenNotAnimating != 0);
        if (!transform.translation().isZero()) visual->transform = transform;
        gaLevelViews::showInViews(visual.get());
        if (!noShadows && gaLevelViews::addShadow) gaLevelViews::addShadow(visual.get(), 1);
    }
    // Only the sound uses seconds: with no frames it is 0, so no sound is made; a single frame is
    // already 1/30 s, above 0.01.
    const int32_t frames = animation.isValid() ? gaLevelAnimations::frameCount(animation) : 0;
    const float seconds = static_cast<float>(frames) / kFramesPerSecond;
    length = static_cast<float>(frames > 0 ? frames : 0);
    if (!soundName.empty() && seconds > 0.01f && makeSound) sound = makeSound(soundName.c_str());
    if (startOnLoad) play();
}

gaAnimObject::~gaAnimObject() {
    if (sound) sound->stop();
    sound.reset();
    if (visual) {
        gaLevelViews::hideFromViews(visual.get());
        visual = elSSP<elVisual3d>();
    }
}

void gaAnimObject::play() {
    gaLevelViews::setShown(visual.get(), true);
    stopped = 0;
    // Resumes from the frame the visual's first clock holds (currentFrame when there is no
    // visual), and starts at frameOffset when that value is 0.
    const float shown = visual ? visual->clocks[0] : currentFrame;
    setFrame(shown != 0.0f ? shown : frameOffset);
    if (sound) {
        if (visual) sound->moveTo(visual->transform.translation());
        sound->start();
    }
}

void gaAnimObject::setFrame(float frame) {
    const elMatrix43 pose = gaLevelAnimations::sampleTrack(animation, frame, loop != 0);
    if (visual) {
        // The sampled pose goes through the base transform each frame, so the visual's transform
        // is rebuilt from the pose every time.
        visual->transform = transform.applyToCopy(pose);
        visual->setAnimFrame(frame);
    }
    currentFrame = frame;
    if (sound && visual) sound->moveTo(visual->transform.translation());
}

void gaAnimObject::stop() {
    stopped = 1;
    stopMarker = 0.0f;
    if (sound) sound->stop();
}

void gaAnimObject::update(float seconds) {
    if (!visual) return;
    if (snapshotShown && snapshotShown()) return;
    float f = currentFrame;
    if (!stopped) {
        // Example: speed 1 and seconds 0.5 advance 15 frames.
        const float next = f + speed * kFramesPerSecond * seconds;
        // A frame exactly at length is kept. Past it, with length 60, frame 55 and step 15: a
        // looping object goes to 10, and any other object stops and stays posed at 55.
        if (!(next > length)) {
            f = next;
        } else if (loop) {
            f = next - length;
        } else {
            stop();
        }
    }
    // This runs even when stopped, so a stopped object is still posed at its current frame each
    // update.
    setFrame(f);
}

gaEntityAnimObjManager::~gaEntityAnimObjManager() {
    for (gaAnimObject* o : objects) delete o;
    objects.clear();
}

// With no hook the step is 0 seconds, so objects are posed again but do not advance.
void gaEntityAnimObjManager::update() { update(gaAnimObject::frameSecondsHook ? gaAnimObject::frameSecondsHook() : 0.0f); }

void gaEntityAnimObjManager::update(float seconds) {
    for (gaAnimObject* o : objects) o->update(seconds);
}

// A null name or no exact match gives -1; with duplicate names the earliest added object wins.
int32_t gaEntityAnimObjManager::findEntry(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

gaAnimObject* gaEntityAnimObjManager::find(const char* name) const {
    const int32_t i = findEntry(name);
    return i < 0 ? nullptr : objects[static_cast<size_t>(i)];
}
