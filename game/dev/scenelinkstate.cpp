/*
 * Runs the scene-link state. Enter sets a blue-grey clear colour, fades in, and builds a viewport
 * with a camera and a normalised light. It also starts a fly camera from that camera's transform
 * and makes the link factories. Each update advances particles and UI screens, lets the fly camera
 * drive the view camera while still picking up transforms written by others, then draws the camera
 * position and the link tree as text rows over half-transparent bars. Exit only stops the fly
 * camera; the view lives until destruction.
 */
#include "game/dev/scenelinkstate.h"

#include <cmath>
#include <cstdio>

#include "engine/effects/particleemitterlink.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/link/debugtext.h"
#include "engine/link/linkmanager.h"
#include "engine/link/scenelink.h"
#include "engine/link/visuallink.h"
#include "engine/ui/uiitemtextlink.h"
#include "engine/ui/uiscreenlink.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "game/camera/camerafly.h"
#include "game/base/steptime.h"

namespace {
// The view sorts before the game's own views, so that it is the default view
// the editor's model links and camera commands reach.
constexpr int32_t kViewPriority = -100;
constexpr uint32_t kViewCapacity = 4096;
// Tree levels shown; deeper links are listed at this indent.
constexpr int kMaxIndent = 32;
}  // namespace

gaSceneLink::gaSceneLink() : gaState(kId, 0) {}

gaSceneLink::~gaSceneLink() {
    view.reset();
    second.reset();
}

void gaSceneLink::makeLinkFactories() {
    elParticleManager::create();
    elUIScreenManager::create();
    elUIItemTextManager::create();
    elVisualLinkManager::create();
}

void gaSceneLink::enter(int32_t) {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        graphics->setClearColour(elColour(0.1f, 0.2f, 0.3f, 1.0f), 1);
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);

    // The fixed direction has length sqrt(0.25 + 0.49 + 0.64) = sqrt(1.38) ≈ 1.175, so the light
    // points along about (-0.43, -0.60, -0.68); the +Z fallback only covers a zero vector.
    elVec3 d(-0.5f, -0.7f, -0.8f);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    lightDirection = length > 0.0f ? elVec3(d.x / length, d.y / length, d.z / length) : elVec3(0.0f, 0.0f, 1.0f);

    view = new elViewport("mainview", kViewPriority, kViewCapacity, 0, 0);
    elSSP<elCamera> camera(new elCamera());
    camera->transform.setPositionAndLookDirection(elVec3(0.0f, 0.0f, 5.0f), elVec3(0.0f, 0.0f, -1.0f),
                                                 elVec3(0.0f, 1.0f, 0.0f));
    camera->setFov(60.0f);
    camera->nearDistance = 0.01f;
    camera->farDistance = 10000.0f;
    view->camera = camera;
    view->setLight(0, lightDirection, elVec4(0.3f, 0.3f, 0.3f, 1.0f), elVec4(0.4f, 0.5f, 0.9f, 1.0f),
                   elVec4(1.0f, 0.5f, 0.3f, 1.0f));

    flyCamera = std::make_unique<gaCameraFly>();
    flyCamera->setTransform(camera->transform);
    flyCamera->setActive(true);
    // Recorded so that update can tell a transform written by someone else from the one the fly
    // camera wrote.
    cameraWritten = camera->transform;

    if (elSceneLink* link = elSceneLink::instance()) (void)link->isActive();
    makeLinkFactories();
}

void gaSceneLink::update() {
    // Particles and screens advance by the unscaled step.
    elParticleManager::instance().update(stepTimeUnscaled);
    if (elUIScreenManager* screens = elUIScreenManager::instance()) screens->update(stepTimeUnscaled);

    if (flyCamera && view && view->camera) {
        // The editor may have placed the camera ("SETCAMTRANSFORM"): the fly
        // camera flies on from there.
        if (!(view->camera->transform == cameraWritten)) flyCamera->setTransform(view->camera->transform);
        // Runs after any pick-up of an outside transform, so the fly camera moves on from wherever
        // the camera was placed.
        flyCamera->update(nullptr, false);
        view->camera->transform = flyCamera->flyCam.transform;
        // Remembered after writing, so the next update's comparison only fires on changes made
        // elsewhere.
        cameraWritten = view->camera->transform;
    }
    // Rebuilt every update, so links added or removed over the link show on the next frame.
    buildDebugLines(debugLines);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        for (size_t i = 0; i < debugLines.size(); ++i) {
            // Empty lines, such as the one after the camera line, draw nothing but still use up
            // their row, so the list keeps its spacing.
            if (debugLines[i].empty()) continue;
            const int32_t row = static_cast<int32_t>(i);
            graphics->drawText(0, row, 0, "%s", debugLines[i].c_str());
            // The bar is as many cells wide as the line has characters and one row high, black at
            // alpha 0.5.
            graphics->drawDebugPrimitive(0, row, static_cast<int32_t>(debugLines[i].size()), 1, 0.0f, 0.0f, 0.0f, 0.5f);
        }
    }
}

void gaSceneLink::exit(int32_t) {
    if (flyCamera) flyCamera->setActive(false);
    flyCamera.reset();
}

void gaSceneLink::buildDebugLines(std::vector<std::string>& out) const {
    out.clear();
    elVec3 position;
    // Row 3 of the transform holds its translation; without a view or camera the position stays
    // default-constructed.
    if (view && view->camera) position = view->camera->transform.row[3];
    out.push_back("Cam Pos: " + vec3ToText(position));
    out.emplace_back();
    out.push_back("Links:");
    // Only links without a parent start a tree; addTree reaches every child from there.
    if (elLinkManager* manager = elLinkManager::instance())
        for (const elSSP<elLink>& l : manager->links)
            if (l && !l->parent) addTree(out, l.get(), 0);
}

void gaSceneLink::addTree(std::vector<std::string>& out, elLink* link, int depth) {
    std::string type;
    link->getTypeName(type);
    // Indent is one tab per level, capped: a link at depth 40 gets 32 tabs.
    out.push_back(std::string(static_cast<size_t>(depth < kMaxIndent ? depth : kMaxIndent), '\t') + "link: " +
                  link->name + " (" + type + ")");
    for (elLink* child : link->children) addTree(out, child, depth + 1);
}
