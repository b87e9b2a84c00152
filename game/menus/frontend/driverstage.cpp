// The driver select's 3-D stage: the four driver models with their animations,
// placed at the nodes of the positions animation, the background, the camera of
// the camera path, the light, the fog and the per-view effects of view 0.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/math/rounding.h"
#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "game/camera/cameraanimpath.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/menus/frontend/driverselect.h"

namespace {

// Converts animation lengths from seconds to frames; for example, a 1.5 s animation gives 45
// frames in animLengths, and positionsLength is worked out the same way.
constexpr float kStageFramesPerSecond = 30.0f;
constexpr float kCameraRoll = -0.13089969f;  // -7.5 degrees
// The blend time that playDriverAnim passes to playLayer whenever a driver changes layer.
constexpr float kAnimFadeSeconds = 0.3f;
// Passed as the last argument of setEffectGroupH in applyViewSettings.
constexpr int32_t kPostEffectMode = 12;

// Joins kModelFolder and the name with a slash, so every driver model and animation is loaded from
// inside that folder.
std::string modelPath(const char* name) { return std::string(gaDriverSelect::kModelFolder) + "/" + name; }

}  // namespace

bool gaDriverSelect::playDriverAnim(int32_t driver, int32_t anim) {
    // The anim must be one of kIdle to kAccept (0 to 3), because it indexes animLayers.
    if (driver < 0 || driver >= kDrivers || anim < kIdle || anim > kAccept) return false;
    gaDriverSlot& slot = drivers[driver];
    elAnimController* animator = slot.animator.get();
    if (!animator) {
        // Without a model the choice is still recorded, so that the accept ends the visit.
        if (slot.currentAnim == anim) return false;
        slot.currentAnim = anim;
        return true;
    }
    const elAnimLayer* layer = animator->layer(slot.animLayers[anim]);
    // A repeat is refused only while the same layer still reports playing; once it no longer
    // plays, the same anim can be started again.
    if (slot.currentAnim == anim && layer && layer->playing) return false;
    animator->playLayer(1, slot.animLayers[anim], kAnimFadeSeconds, true);
    // Recorded after the start, so the next call sees this anim as the current one.
    slot.currentAnim = anim;
    return true;
}

// Registers the four layers in Anim order, so animLayers[a] holds the layer of anim a. Needs
// positionsAnim and cameraAnim set beforehand, and sceneView present for anything to be shown.
void gaDriverSelect::buildDrivers() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    for (int32_t d = 0; d < kDrivers; ++d) {
        const gaDriverDef& def = kDrivers_[d];
        gaDriverSlot& slot = drivers[d];
        slot.model = new elVisual3d();
        slot.model->model = elModelResource(modelPath(def.model).c_str());
        slot.model->markDirty();
        slot.animator = new elAnimController(slot.model.get());
        slot.animator->layers.reserve(4);
        for (int32_t a = 0; a < 4; ++a) {
            const elAnimationResource anim(modelPath(def.anims[a]).c_str());
            // The idle loops; the moves and the accept play once and stay on their last frame.
            const int32_t mode = a == kIdle ? elAnimLayer::kLoop : elAnimLayer::kOnce;
            slot.animLayers[a] = slot.animator->addAnimation(anim, mode);
            int32_t frames = 0;
            float seconds = 0.0f;
            const bool known = graphics && graphics->getAnimationInfo(anim, frames, seconds, nullptr, true);
            // The length is 0 frames when there is no device or no info; startIdles then starts
            // that idle at time 0. The blender's copy below is truncated and clamped to at least
            // 0, so 45.9 frames becomes 45.
            slot.animLengths[a] = known ? seconds * kStageFramesPerSecond : 0.0f;
            // The renderer's blender fills the length in again when it loads the animation.
            if (elAnimLayer* layer = slot.animator->layer(slot.animLayers[a]); layer && layer->blendLayer)
                layer->blendLayer->length = uint32_t(std::max(0, truncToInt(slot.animLengths[a])));
        }
        // Without sceneView the model is still built but never shown.
        if (sceneView) sceneView->addVisual(slot.model.get());
    }

    // Cleared first so that a driver whose node name is not found keeps -1, which
    // placeDriversAndCamera skips.
    for (int32_t& node : driverNodes) node = -1;
    positionsLength = 0.0f;
    vectorfast<elName> nodes;
    int32_t frames = 0;
    float seconds = 0.0f;
    if (graphics && positionsAnim.isValid() &&
        graphics->getAnimationInfo(positionsAnim, frames, seconds, &nodes, true)) {
        positionsLength = seconds * kStageFramesPerSecond;
        // Driver d matches kNodeNames[d] (green, blue, yellow, red for 0 to 3); when a name occurs
        // more than once, the last node with it wins.
        for (uint32_t n = 0; n < nodes.size(); ++n)
            for (int32_t d = 0; d < kDrivers; ++d)
                if (nodes[n] == elName(kNodeNames[d])) driverNodes[d] = int32_t(n);
    }

    // A camera animation that does not exist leaves the camera where it is.
    char cameraName[128];
    // Gives the camera path's name inside the driver select folder.
    std::snprintf(cameraName, sizeof cameraName, kAnimFormat, "leftViewCamera");
    cameraPath = std::make_unique<gaCameraAnimPath>();
    // The load is tried only when cameraAnim is valid.
    if (!cameraAnim.isValid() || !cameraPath->load(cameraName, false)) cameraPath.reset();

    background = new elVisual3d();
    background->model = elModelResource(kBackgroundModel);
    background->markDirty();
    background->setVisible(true);
    if (sceneView) sceneView->addVisual(background.get());
}

// Undoes buildDrivers. Visuals leave sceneView before their pointers are released. With the
// animator gone, playDriverAnim only records currentAnim until the next build.
void gaDriverSelect::releaseDrivers() {
    for (gaDriverSlot& slot : drivers) {
        if (slot.model && sceneView) sceneView->removeVisual(slot.model.get());
        if (slot.animator) slot.animator->resetLayers();
        slot.animator.reset();
        slot.model.reset();
        for (int32_t& layer : slot.animLayers) layer = -1;
        for (float& length : slot.animLengths) length = 0.0f;
    }
    if (background && sceneView) sceneView->removeVisual(background.get());
    background.reset();
    cameraPath.reset();
}

void gaDriverSelect::placeDriversAndCamera() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    for (int32_t d = 0; d < kDrivers; ++d) {
        gaDriverSlot& slot = drivers[d];
        // A driver without its node in the positions animation stays where it is.
        const int32_t node = driverNodes[d];
        if (!slot.model || node < 0 || !graphics) continue;
        elMatrix43 at;
        // The transform is replaced only when the sample succeeds.
        if (graphics->sampleAnimationNode(positionsAnim, node, positionsTime, true, at)) slot.model->transform = at;
    }
    if (!cameraPath || !sceneView) return;
    // Always sampled at time 0, so the camera does not move over time. The roll is applied to a
    // fresh copy of cameraTransform on each call, so it never accumulates.
    cameraPath->sample(0.0f, false, false);
    elMatrix43 camera = cameraPath->cameraTransform;
    camera.rotateAboutOwnZAxis(kCameraRoll);
    sceneView->camera.transform = camera;
    sceneView->camera.fov = cameraPath->fov;
}

// effectA, effectB and depthOfField are sent each call whether or not they are enabled. This also
// overwrites whatever switchDepthOfField last sent to group J.
void gaDriverSelect::applyViewSettings() {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->setEffectGroupH(effectA.enabled != 0, effectA.values[0], effectA.values[1], effectA.values[2], 0,
                                  kPostEffectMode);
        graphics->setEffectGroupI(effectB.enabled != 0, effectB.values, 0);
        graphics->setEffectGroupJ(depthOfField.enabled != 0, depthOfField.values, 0);
        // switchDepthOfField(false) sets 1, 1, 1, 0 instead, which lasts until this runs again.
        graphics->setColourMultiplier(1.2f, 1.2f, 1.2f, 0.5f);
    }
    if (!sceneView) return;
    sceneView->flags |= gaView::kFlagFog;
    sceneView->fog.enabled = true;
    sceneView->fog.colour = elColour(0, 0, 0, 1);
    // The fog is black and starts at 1000, reaching full strength at 10000.
    sceneView->fog.start = 1000.0f;
    sceneView->fog.end = 10000.0f;
    sceneView->fog.third = 100.0f;
}

void gaDriverSelect::setUpStage() {
    if (!sceneView) return;
    elVec3 direction(0.429f, -0.229f, -0.874f);
    // Normalised before use; the vector given here has a length of about 1.0002, so it barely
    // changes. A zero vector would fall back to +Z.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    direction = length > 0.0f ? elVec3(direction.x / length, direction.y / length, direction.z / length)
                              : elVec3(0.0f, 0.0f, 1.0f);
    // Only light 0 of view 0 is set up.
    gaViewLight& light = sceneView->lights[0];
    light.direction = direction;
    light.ambient = elColour(0.3f, 0.3f, 0.3f, 1.0f);
    light.diffuse = elColour(0.6f, 0.6f, 0.7f, 1.0f);
    light.specular = elColour(1.0f, 1.0f, 1.0f, 1.0f);
}

void gaDriverSelect::startIdles() {
    gaGame* game = gaGame::instance();
    uint32_t fallback = 0;
    // Works through the game's own random word, so the game's sequence advances; without a game a
    // local word starting at 0 is used.
    uint32_t& random = game ? game->randomWord : fallback;
    for (int32_t d = 0; d < kDrivers; ++d) {
        gaDriverSlot& slot = drivers[d];
        elRandom::advance(random);
        // Cleared so that playDriverAnim never refuses an idle that is already current.
        slot.currentAnim = -1;
        playDriverAnim(d, kIdle);
        // Each driver advances the word twice; the first result is discarded and the second picks
        // the start time.
        const uint32_t word = elRandom::advance(random);
        // Each driver starts its idle somewhere else, so that they do not move as one.
        if (elAnimLayer* layer = slot.animator ? slot.animator->layer(slot.animLayers[kIdle]) : nullptr) {
            // The idle's length in frames is scaled by the value elRandom::unitOf returns for the
            // word; for example, 0.5 of a 60-frame idle starts it at frame 30.
            layer->time = elRandom::unitOf(word) * slot.animLengths[kIdle];
            layer->wrapTime();
        }
    }
}

void gaDriverSelect::switchDepthOfField(bool on) {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (!graphics) return;
    // The first three values are enterFocus; the last three equal the defaults of depthOfField.
    const float values[6] = {enterFocus[0], enterFocus[1], enterFocus[2], 0.8f, 4.0f, 0.3f};
    graphics->setEffectGroupJ(on, values, 0);
    if (!on) graphics->setColourMultiplier(1.0f, 1.0f, 1.0f, 0.0f);
}
