/*
 * Builds a single model-viewing scene from the command line and drives it each frame. create()
 * makes the one instance. Its constructor turns backslashes into slashes and picks the model and
 * animation names with parseCommandLine. setup() then reserves resource tables and sets the clear
 * colour, fade, viewport, camera and light, and loadScene() adds the sky and the model, a skeleton
 * with one looping blend layer, and aims the camera at the model's bounds. Each update() moves the
 * fly camera, draws status text, applies at most one pad toggle, and draws bone names or crosses
 * from the world matrices SkeletalCallback gathered during blending.
 */
#include "engine/link/modelviewer.h"

#include <cmath>
#include <cstring>

#include "engine/camera/camera.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/script.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/visual/animation/skeletal.h"
#include "engine/visual/drawprim.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/viewports/viewport.h"

namespace {

bool partOk(const std::string& part) {
    // Empty parts reject "a//b" and a leading or trailing slash; "." and ".." are refused as whole
    // parts.
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    // ".." inside a longer part is refused too, as in "a..b".
    return part.find("..") == std::string::npos;
}

float lengthOf(const elVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

bool elModelViewer::isResourceName(const std::string& name) {
    // The 200-character cap is checked before splitting.
    if (name.empty() || name.size() > 200) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        // Each part between slashes must pass partOk; once no slash is left, the last part runs to
        // the end. Example: "a/b" checks "a", then "b", then returns true.
        if (!partOk(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start))) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

void elModelViewer::parseCommandLine(const std::string& line, std::string& model, std::string& animation) {
    model.clear();
    animation.clear();
    static const char kMarker[] = "/graphics/";
    size_t from = 0;
    while (true) {
        const size_t hit = line.find(kMarker, from);
        if (hit == std::string::npos) break;
        // sizeof counts the terminator, hence the minus one, so taken starts right after the
        // marker.
        std::string taken = line.substr(hit + sizeof kMarker - 1);
        // The next search starts one past this hit, so every occurrence is visited and a later
        // name replaces an earlier one of the same kind.
        from = hit + 1;
        // Everything from ".bdae" on is cut before looking for the end of the argument.
        const size_t bdae = taken.find(".bdae");
        if (bdae != std::string::npos) taken.resize(bdae);
        // A resource name ends at the first blank: the rest is the next argument.
        const size_t blank = taken.find_first_of(" \t\r\n\"");
        if (blank != std::string::npos) taken.resize(blank);
        // ".anim" marks an animation; the name ends just before it.
        const size_t anim = taken.find(".anim");
        const bool isAnimation = anim != std::string::npos;
        if (isAnimation) taken.resize(anim);
        // Only plain pack resource names load; anything else is left out.
        if (!isResourceName(taken)) continue;
        (isAnimation ? animation : model) = taken;
    }
    // With only one name given, the other copies it, so "/graphics/a/b.bdae" alone sets both the
    // model and the animation to "a/b".
    if (!model.empty() && animation.empty()) animation = model;
    if (model.empty() && !animation.empty()) model = animation;
}

void elModelViewer::boneNameCell(int32_t k, int32_t& column, int32_t& row) {
    // With 69 names a column, k 70 gives column 30*1+2 = 32 and row 70-69+5 = 6; k 0 gives column
    // 2, row 5.
    column = kColumnCells * (k / kNamesPerColumn) + 2;
    row = k - kNamesPerColumn * (k / kNamesPerColumn) + 5;
}

bool elModelViewer::SkeletalCallback::adjustWorldBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) {
    for (Bone& b : bones)
        if (b.boneIndex == boneIndex) {
            b.worldMatrix = matrix;
            return false;
        }
    Bone b;
    b.boneIndex = boneIndex;
    // The name is cut to 31 characters; a missing record or name leaves it empty.
    std::snprintf(b.name, sizeof b.name, "%s", bone && bone->name ? bone->name : "");
    b.worldMatrix = matrix;
    bones.push_back(b);
    return false;
}

elModelViewer* elModelViewer::create(const char* commandLine) {
    // Later calls return the existing viewer and ignore their command line.
    if (!s_instance) {
        s_instance = new elModelViewer(commandLine);
        // The viewer draws its own frames from now on.
        if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->stopLoadingRenderer();
    }
    return s_instance;
}

void elModelViewer::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

elModelViewer::elModelViewer(const char* line) {
    if (line) {
        commandLine = line;
        // Backslashes become slashes so backslash paths still match the "/graphics/" marker.
        for (char& c : commandLine)
            if (c == '\\') c = '/';
        parseCommandLine(commandLine, modelName, animationName);
    }
    setup();
}

elModelViewer::~elModelViewer() {
    // The model's node callback and its skeleton's callback point into this object, so both are
    // unhooked before the visuals are released.
    if (visuals[1].get()) {
        visuals[1]->nodeCb = nullptr;
        if (elSkeletal* skeleton = visuals[1]->getSkeletal().get()) skeleton->callback = nullptr;
    }
    // The model is taken out of the view before the visuals and the view are reset.
    if (view.get()) view->removeVisual(visuals[1].get());
    for (auto& v : visuals) v.reset();
    view.reset();
}

void elModelViewer::setup() {
    // 1. Room in the token tables before anything loads.
    elTextureResource::table().reserve(1024);
    elName::table().reserve(512);
    elToken::table().reserve(512);
    elResource::table().reserve(32);
    elInstance::table().reserve(32);
    elXmlName::table().reserve(32);
    elAudioName::table().reserve(320);
    elModelResource::table().reserve(1024);
    elAnimationResource::table().reserve(40);
    elLinkName::table().reserve(512);
    // The compiled scripts' registry, with the room the game gives it.
    elScriptRegistry::instance().reserve(32);
    // 2. Clear colour and the fade in.
    // Asked for as the frame's clear colour: the device keeps its colour for the
    // second value 1, so the viewer passes 0.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->setClearColour(elColour(0.1f, 0.2f, 0.3f, 1.0f), 0);
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);
    // 3-5. The view with its camera and one light.
    elVec3 light(-0.5f, -0.7f, -0.8f);
    const float length = lengthOf(light);
    // (-0.5, -0.7, -0.8) has length about 1.175, giving roughly (-0.43, -0.60, -0.68); a zero
    // vector would fall back to (0, 0, 1).
    light = length > 0.0f ? elVec3(light.x / length, light.y / length, light.z / length) : elVec3(0, 0, 1);
    view = elSSP<elViewport>(new elViewport("mainview", 0, 256, 0, 0));
    view->camera = elSSP<elCamera>(new elCamera());
    view->camera->setFov(60.0f);
    view->setLight(0, light, elVec4(0.3f, 0.3f, 0.3f, 1.0f), elVec4(0.6f, 0.6f, 0.7f, 1.0f), elVec4(1.0f, 1.0f, 1.0f, 1.0f));
    // 6. The far plane, the scene, and the fly camera where the camera is.
    view->camera->farDistance = 3000.0f;
    loadScene();
    // The fly camera starts from the transform loadScene may have aimed, so the first update does
    // not snap the view back.
    flyCam.transform = view->camera->transform;
}

void elModelViewer::loadScene() {
    // 1. The sky and the model.
    visuals[0] = elSSP<elVisual3d>(new elVisual3d());
    visuals[0]->model = kSkyModel;
    visuals[1] = elSSP<elVisual3d>(new elVisual3d());
    // With no model name the default model is shown.
    visuals[1]->model = modelName.empty() ? kDefaultModel : modelName.c_str();
    visuals[1]->nodeCb = &m_nodeCallback;
    view->addVisual(visuals[1].get());
    // 2-3. The animation, on a skeleton of its own.
    const elAnimationResource animation(animationName.empty() ? kDefaultAnimation : animationName.c_str());
    // True when an animation name is set or no model is set. A model named without an animation
    // gets no skeleton; with no model, the default model plays the named or default animation.
    if ((!modelName.empty() && !animationName.empty()) || modelName.empty()) {
        elSSP<elSkeletal> skeleton(new elSkeletal());
        visuals[1]->setSkeletal(skeleton.get());
        elSSP<elSkeletalBlendLayer> layer = skeleton->createBlendLayer();
        if (layer.get()) {
            layer->enabled = 1;
            layer->weight = 1.0f;
            layer->animation = animation;
            layer->loop = 1;
            layer->selfAdvancing = 1;
        }
        // From here the blender reports world bone matrices to skeletalCallback, which fills the
        // bone list.
        skeleton->callback = &skeletalCallback;
    }
    // 4. The camera looks at the model from above one corner of its bounds.
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    elVec3 extent, centre;
    if (graphics && graphics->getModelBounds(visuals[1]->model, extent, centre, true)) {
        // b is half the length of the extent's diagonal, and the eye sits b along each axis from
        // the centre. Example: extent (2, 2, 2) gives b about 1.73.
        const float b = lengthOf(extent) / 2.0f;
        const elVec3 eye(centre.x + b, centre.y + b, centre.z + b);
        elCamera& camera = *view->camera;
        camera.transform.setLookDirection(elVec3(centre.x - eye.x, centre.y - eye.y, centre.z - eye.z), elVec3(0, 1, 0));
        camera.transform.setTranslation(eye);
        camera.previousTransform = camera.transform;
        visuals[0]->transform.setTranslation(centre);
        // The eye-to-centre distance plus one more corner offset, at least 1000. With b about 1.73
        // that is about 3 + 3 = 6, so 1000 is used.
        const float far = lengthOf(elVec3(centre.x - eye.x, centre.y - eye.y, centre.z - eye.z)) + lengthOf(elVec3(b, b, b));
        camera.farDistance = far > 1000.0f ? far : 1000.0f;
    }
}

void elModelViewer::updateCamera() {
    flyCam.update(elapsed, true, nullptr, false);
    elCamera& camera = *view->camera;
    // The previous transform is kept before the fly camera's new one is copied in.
    camera.previousTransform = camera.transform;
    camera.transform = flyCam.transform;
    // The camera text is hidden while the bone list fills the screen.
    if (listBoneNames) return;
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        const elVec3& p = camera.transform.row[3];
        const elVec3& d = camera.transform.row[2];
        graphics->drawText(2, 9, 10, "Cam Pos: %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
        graphics->drawText(2, 10, 10, "Cam Dir: %.2f %.2f %.2f", double(d.x), double(d.y), double(d.z));
    }
}

void elModelViewer::update(int32_t steps, float frameTime) {
    // 1. The time of this update and the camera.
    elapsed = float(steps) * frameTime;
    updateCamera();
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    elVisual3d* model = visuals[1].get();
    if (!model) return;
    // 2. The status texts.
    if (!listBoneNames && graphics) {
        graphics->drawText(2, 2, 10, "Model Viewer");
        elVec3 extent, centre;
        if (graphics->getModelBounds(model->model, extent, centre, true)) {
            graphics->drawText(2, 4, 13, "Model : %s", model->model.c_str());
            graphics->drawText(2, 5, 14, "Bounds: %f %f %f", double(extent.x), double(extent.y), double(extent.z));
            graphics->drawText(2, 13, 13, "Press AUX1(X) to show bone names");
            graphics->drawText(2, 14, 13, "Press AUX2(Y) to show bones");
            graphics->drawText(2, 15, 13, "Press START(Enter) to show render stats");
        } else {
            graphics->drawText(2, 4, 12, "Model not loaded");
        }
    }
    // 3-7. Only with a skeleton that has a layer.
    elSkeletal* skeleton = model->getSkeletal().get();
    // Everything below needs a skeleton whose first layer exists; an unanimated model stops after
    // the status text.
    if (!skeleton || skeleton->layers.empty() || !skeleton->layers[0].get()) return;
    elSkeletalBlendLayer& layer = *skeleton->layers[0];
    const int32_t frames = int32_t(layer.length);
    // The whole part of the layer time wraps by the length: time 130.7 with length 100 gives frame
    // 30. A length below 1 gives frame 0 and avoids a modulo by zero.
    const int32_t frame = frames < 1 ? 0 : int32_t(std::trunc(layer.time)) % frames;
    if (!listBoneNames && graphics) {
        graphics->drawText(2, 7, 14, "Frames: %04d / %04d", frame, frames);
        graphics->drawText(2, 8, 14, "Bones : %04d", int32_t(skeletalCallback.bones.size()));
    }
    // 4. One control per frame, the first that applies.
    elInputManager* input = elInputManager::instance();
    elInputDevice* pad = input ? input->getDevice(0) : nullptr;
    if (pad) {
        // An else-if chain, so only the first pressed control in this order acts in a frame.
        if (pad->wasPressed(controlAction)) {
            layer.selfAdvancing = layer.selfAdvancing ? 0 : 1;
        } else if (pad->wasPressed(controlBack)) {
            // Steps the animation one unit of layer time forward, whether or not it advances by
            // itself.
            layer.time += 1.0f;
        } else if (pad->wasPressed(controlAux1)) {
            listBoneNames = !listBoneNames;
        } else if (pad->wasPressed(controlAux2)) {
            markBones = !markBones;
        } else if (pad->wasPressed(controlStart)) {
            renderStatsOn = !renderStatsOn;
        }
    }
    // 5. The bone list, 69 names a column.
    if (listBoneNames && graphics) {
        // Bones are listed in the order the callback first met them, laid out by boneNameCell.
        for (size_t k = 0; k < skeletalCallback.bones.size(); ++k) {
            graphics->drawText(2, 2, 10, "BONE NAMES");
            int32_t column = 0, row = 0;
            boneNameCell(int32_t(k), column, row);
            graphics->drawText(column, row, 14, "%s", skeletalCallback.bones[k].name);
        }
    }
    // 6. A red cross at every bone.
    if (markBones)
        if (elDrawPrim* prim = elDrawPrim::instance()) {
            prim->setColour(1.0f, 0.0f, 0.0f, 1.0f);
            for (const SkeletalCallback::Bone& b : skeletalCallback.bones) {
                const elVec3& p = b.worldMatrix.row[3];
                // Three 0.2-unit lines along x, y and z centred on the bone's translation row.
                prim->drawLine(elVec3(p.x - 0.1f, p.y, p.z), elVec3(p.x + 0.1f, p.y, p.z));
                prim->drawLine(elVec3(p.x, p.y - 0.1f, p.z), elVec3(p.x, p.y + 0.1f, p.z));
                prim->drawLine(elVec3(p.x, p.y, p.z - 0.1f), elVec3(p.x, p.y, p.z + 0.1f));
            }
        }
    // 7. The renderer's statistics.
    if (graphics) graphics->debugFlags = renderStatsOn ? 0xFFFFu : 0u;
}
