/*
 * Runs the vehicle test state. Enter sets a white clear colour, fades in, and builds a full-screen
 * viewport and camera, a fly camera and a UI screen with seven texts. It also builds the car with
 * its shader and node callback, the sky and a busy icon. Each update reads the pad, draws axes and
 * a ground square when enabled, copies the fly camera into the view camera, prints its position,
 * spins the icon and turns the held-Action charge into wheel blur. Switching cars is two-step:
 * nextVehicle starts a load while the fade-out runs, and readControls swaps the model only once it
 * is loaded and the fade has ended.
 */
#include "game/dev/testvehicledamage.h"

#include <cmath>
#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/link/debugtext.h"
#include "engine/visual/drawprim.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshader.h"
#include "game/camera/camerafly.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"

namespace {

// kFullTurn is 2π radians; the busy icon turns kQuarterPi (π/4) radians per second, so one turn
// takes 8 seconds.
constexpr float kFullTurn = 6.2831855f;
constexpr float kQuarterPi = 0.7853982f;
// The charge rises and falls by 5 per second, so it takes 3 seconds of holding to reach this cap.
constexpr float kMaxWheelBlurCharge = 15.0f;
const elColour kHelpColour(0.25f, 0.25f, 0.25f, 1.0f);

struct Preset {
    float angle;
    elVec3 axis;
    elVec3 position;
};
// Four presets sit 7 away from the origin at height 2, turned about Y by 0, π, 3π/2 and π/2; the
// last two sit at ±10 on Y, turned about X.
const Preset kPresets[6] = {
    {0.0f, elVec3(0, 1, 0), elVec3(0, 2, -7)},         {3.1415927f, elVec3(0, 1, 0), elVec3(0, 2, 7)},
    {4.712389f, elVec3(0, 1, 0), elVec3(7, 2, 0)},     {1.5707964f, elVec3(0, 1, 0), elVec3(-7, 2, 0)},
    {1.5707964f, elVec3(1, 0, 0), elVec3(0, 10, 0)},   {4.712389f, elVec3(1, 0, 0), elVec3(0, -10, 0)},
};

elInputDevice* playerDevice() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

}  // namespace

// carNode is declared after carVisual, so it is destroyed first; clearing nodeCb here keeps the
// visual from holding a pointer to a freed callback.
gaTestVehicleDamage::~gaTestVehicleDamage() {
    if (carVisual) carVisual->nodeCb = nullptr;
}

void gaTestVehicleDamage::enter(int32_t) {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (graphics) graphics->setClearColour(elColour(1.0f, 1.0f, 1.0f, 1.0f), 1);
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);

    // Without a device, or when a reported size is not positive, 1280 by 720 is used.
    const elVec2 size = graphics ? graphics->getScreenSize(false) : elVec2(1280.0f, 720.0f);
    screenWidth = size.x > 0.0f ? size.x : 1280.0f;
    screenHeight = size.y > 0.0f ? size.y : 720.0f;
    wheelBlurCharge = 0.0f;
    drawScene = true;
    livery = 0;
    cameraPreset = 0;

    view = new elViewport("CarViewTest", 10, 256, 0, 0);
    view->setRect(0, 0, static_cast<int32_t>(screenWidth), static_cast<int32_t>(screenHeight));
    elSSP<elCamera> camera(new elCamera());
    camera->farDistance = 3000.0f;
    // At 1280 by 720 the aspect is about 1.78.
    camera->aspect = screenWidth / screenHeight;
    camera->transform.setIdentity();
    camera->transform.row[3] = elVec3(0.0f, 2.0f, -7.0f);
    camera->setFov(50.0f);
    view->camera = camera;

    flyCamera = std::make_unique<gaCameraFly>();
    // The fly camera starts from the camera's transform, at (0, 2, -7).
    if (view->camera) flyCamera->setTransform(view->camera->transform);

    screen = new elUIScreen(view.get(), kScreenLayer, nullptr);

    buildHelpTexts();
    buildVehicleList();
    buildCar();
    buildSky();

    busyIcon = new elVisual2d(elTextureResource("Common/GameIcons"), elTextureResource("inner_circle"));
    busyIcon->anchor = 4;
    // At 1280 by 720 the icon sits at (1152, 72).
    busyIcon->setPosition(0.9f * screenWidth, 0.1f * screenHeight);
    busyIcon->setColour(0.0f, 0.0f, 1.0f, 1.0f);
    view->addVisual(busyIcon.get());
}

void gaTestVehicleDamage::buildHelpTexts() {
    const float w = screenWidth, h = screenHeight;
    const struct {
        const char* text;
        float x, y;
        int32_t font, alignment;
        elColour colour;
    } table[kTexts] = {
        {"Action+Back to exit", 0.5f * w, 0.95f * h, 3, 1, kHelpColour},
        {"Aux1 Switches cars", 0.95f * w, 0.95f * h, 3, 2, kHelpColour},
        {"", 0.5f * w, 0.1f * h, 2, 1, elColour(1.0f, 1.0f, 0.0f, 1.0f)},
        {"Aux2 toggles scene draw", 0.05f * w, 0.95f * h, 3, 0, kHelpColour},
        {"Back Switches Liveries", 0.95f * w, 0.9f * h, 3, 2, kHelpColour},
        {"Select Switches Camera(Uses Fly Cam)", 0.05f * w, 0.1f * h, 3, 0, kHelpColour},
        {"Hold Action for Wheel Blur", 0.95f * w, 0.85f * h, 3, 2, kHelpColour},
    };
    for (int i = 0; i < kTexts; ++i) {
        // Items from an earlier call are taken off the screen first, so rebuilding leaves no
        // duplicates.
        if (screen && texts[i]) screen->removeItem(texts[i]);
        texts[i] = elUIItemText::create(table[i].text, table[i].x, table[i].y, table[i].font, table[i].alignment,
                                        kTextVAlign, kTextWidth, -1.0f);
        texts[i]->setColour(table[i].colour);
        if (screen) screen->addItem(texts[i]);
    }
}

void gaTestVehicleDamage::showVehicleText(const std::string& text) {
    // Before buildHelpTexts has run, the slot is empty and nothing is shown.
    if (texts[kVehicleName]) texts[kVehicleName]->setText(text.c_str());
}

void gaTestVehicleDamage::buildVehicleList() {
    // Swapping with an empty vector also frees the old capacity.
    std::vector<std::string>().swap(vehicleNames);
    vehicleNames.reserve(4);
    for (const char* name : kVehicles) vehicleNames.emplace_back(name);
    currentVehicle = 0;
    showVehicleText(vehicleNames[currentVehicle]);
}

void gaTestVehicleDamage::buildCar() {
    carVisual = new elVisual3d();
    carVisual->model = elModelResource(vehicleNames[currentVehicle].c_str());
    carVisual->flags = static_cast<uint8_t>(carVisual->flags & ~elVisual3d::kFlagCull);
    carVisual->transform.setIdentity();
    carVisual->setVisible(true);
    elVisualShader* shader = new elVisualShader();
    shader->paintKind = livery;
    shader->liveryFlag = 1;
    carVisual->setShader(shader);
    view->addVisual(carVisual.get());
    // carNode owns the callback; the visual keeps only a raw pointer to it.
    carNode = std::make_unique<gaViewerCarNode>(carVisual.get());
    carVisual->nodeCb = carNode.get();
}

void gaTestVehicleDamage::buildSky() {
    skyVisual = new elVisual3d();
    skyVisual->model = elModelResource(kSky);
    skyVisual->flags = static_cast<uint8_t>(skyVisual->flags & ~elVisual3d::kFlagCull);
    skyVisual->setVisible(true);
    view->addVisual(skyVisual.get());
}

void gaTestVehicleDamage::update() {
    const float seconds = stepTimeUnscaled;
    // Controls come first, so a press takes effect on the camera, icon and blur in the same
    // update.
    readControls(seconds);
    if (drawScene) drawSceneHelpers();
    updateCamera();
    spinBusyIcon(seconds);
    applyWheelBlur();
}

void gaTestVehicleDamage::readControls(float seconds) {
    if (elInputDevice* device = playerDevice()) {
        if (device->wasPressed(kAux1)) {
            // The fade-out starts at once, while nextVehicle starts the load of the next model.
            if (carNode) carNode->fadeState = gaViewerCarNode::kFadingOut;
            nextVehicle();
        }
        if (device->wasPressed(kAux2)) drawScene = !drawScene;
        if (device->wasPressed(kBack)) cycleLivery();
        if (device->wasPressed(kSelect)) nextCameraPreset();
        // Holding Action raises the charge; releasing lets it fall back to zero at the same rate.
        if (device->isDown(kAction)) {
            wheelBlurCharge += 5.0f * seconds;
            if (wheelBlurCharge > kMaxWheelBlurCharge) wheelBlurCharge = kMaxWheelBlurCharge;
        } else {
            wheelBlurCharge -= 5.0f * seconds;
            if (wheelBlurCharge < 0.0f) wheelBlurCharge = 0.0f;
        }
    }
    // The asked model replaces the shown one once it is loaded and the fade-out ended.
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // The model is swapped only when a load was asked for, it differs from the shown one, the
    // fade-out has finished and the device reports it loaded.
    if (carVisual && carNode && pendingModel.isValid() && carVisual->model != pendingModel &&
        carNode->fadeState == gaViewerCarNode::kStill && graphics && graphics->isModelLoaded(pendingModel)) {
        carVisual->model = pendingModel;
        carVisual->markDirty();
        // A new car starts on livery 0, so the shader's paint is reset with it.
        livery = 0;
        if (elVisualShader* shader = carVisual->getShader().get()) {
            shader->paintKind = 0;
            shader->liveryFlag = 1;
        }
        carNode->fadeState = gaViewerCarNode::kFadingIn;
        showVehicleText(vehicleNames[currentVehicle].substr(0, 255));
        // Traced with the frames: the frame a loaded model is shown on is what
        // a scripted run's pictures depend on.
        if (gaStateManager::traceChanges)
            std::fprintf(stderr, "pelmar: vehicle test shows %s\n", vehicleNames[currentVehicle].c_str());
    }
}

void gaTestVehicleDamage::nextVehicle() {
    if (vehicleNames.empty()) return;
    // With three names the index wraps from 2 back to 0.
    currentVehicle = (currentVehicle + 1) % vehicleNames.size();
    pendingModel = elModelResource(vehicleNames[currentVehicle].c_str());
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->loadModel(pendingModel, true);
    char text[256];
    // Long names are cut short to fit the 256-byte buffer.
    std::snprintf(text, sizeof text, "Async loading %s...", vehicleNames[currentVehicle].c_str());
    showVehicleText(text);
}

void gaTestVehicleDamage::cycleLivery() {
    // Only the livery vehicle cycles; it goes 0, 10, 14 and back to 0.
    if (vehicleNames.empty() || vehicleNames[currentVehicle] != kLiveryVehicle) return;
    livery = livery == 0 ? 10 : livery == 10 ? 14 : 0;
    if (carVisual)
        if (elVisualShader* shader = carVisual->getShader().get()) {
            shader->paintKind = livery;
            shader->liveryFlag = 1;
        }
}

void gaTestVehicleDamage::nextCameraPreset() {
    if (!flyCamera) return;
    // Presets run 0 to 5 and wrap; the first press after enter picks preset 1.
    cameraPreset = cameraPreset + 1 >= 6 ? 0 : cameraPreset + 1;
    const Preset& p = kPresets[cameraPreset];
    elMatrix43 m;
    // An angle of 0 leaves the matrix's default-constructed rotation.
    if (p.angle != 0.0f) m.setRotationAxisAngle(p.axis, p.angle);
    m.row[3] = p.position;
    flyCamera->setTransform(m);
}

void gaTestVehicleDamage::drawSceneHelpers() {
    elDrawPrim* draw = elDrawPrim::instance();
    if (!draw) return;
    draw->drawAxes(elMatrix43());
    draw->setColour(0.5f, 0.5f, 0.5f, 1.0f);
    draw->drawSquare(elVec3(0.0f, 1.0f, 0.0f), elVec3(0.0f, 0.0f, 0.0f), 100.0f);
}

void gaTestVehicleDamage::updateCamera() {
    if (!flyCamera || !view) return;
    flyCamera->update(nullptr, false);
    if (view->camera) {
        // The view camera follows the fly camera each update, field of view included.
        view->camera->transform = flyCamera->transform;
        view->camera->setFov(flyCamera->fov);
    }
    // The camera line is cut at 63 characters.
    char text[64];
    const elVec3 position = view->camera ? view->camera->transform.row[3] : elVec3();
    std::snprintf(text, sizeof text, "Cam Pos: %s", vec3ToText(position).c_str());
    cameraText = text;
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        // The bar is opaque black, one row high and as wide as the text.
        graphics->drawDebugPrimitive(1, 1, static_cast<int32_t>(cameraText.size()), 1, 0.0f, 0.0f, 0.0f, 1.0f);
        graphics->drawText(1, 1, 0, "%s", text);
    }
}

void gaTestVehicleDamage::spinBusyIcon(float seconds) {
    if (!busyIcon) return;
    busyIcon->rotation += seconds * kQuarterPi;
    // Wrapping to 0 once past 2π keeps the angle small.
    if (busyIcon->rotation > kFullTurn) busyIcon->rotation = 0.0f;
    busyIcon->markDirty();
}

void gaTestVehicleDamage::applyWheelBlur() {
    if (!carVisual) return;
    elVisualShader* shader = carVisual->getShader().get();
    if (!shader) return;
    // Blur starts once the charge passes 6 and is full at 11; a charge of 8.5 gives 2.5, which
    // maps to 2.5 / 5 × 255 = 127.
    float blur = std::fabs(wheelBlurCharge) - 6.0f;
    blur = blur < 0.0f ? 0.0f : blur > 5.0f ? 5.0f : blur;
    const uint8_t value = static_cast<uint8_t>(blur / 5.0f * 255.0f);
    // Both wheel-blur entries get the same value.
    shader->wheelBlur[0] = value;
    shader->wheelBlur[1] = value;
}

void gaTestVehicleDamage::exit(int32_t) {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        graphics->setClearColour(elColour(0.0f, 0.0f, 0.0f, 1.0f), 1);
    // Each text is taken off the screen before its reference is dropped.
    for (elSSP<elUIItemText>& t : texts) {
        if (screen && t) screen->removeItem(t);
        t.reset();
    }
    if (view) {
        if (carVisual) view->removeVisual(carVisual.get());
        if (skyVisual) view->removeVisual(skyVisual.get());
        if (busyIcon) view->removeVisual(busyIcon.get());
    }
    // The visual points at the node callback: it lets go of it first.
    if (carVisual) carVisual->nodeCb = nullptr;
    carVisual.reset();
    skyVisual.reset();
    carNode.reset();
    flyCamera.reset();
    busyIcon.reset();
    // Swapping with an empty vector frees the names' storage.
    std::vector<std::string>().swap(vehicleNames);
    currentVehicle = 0;
    // The screen, which was built on the view, is released before the view.
    screen.reset();
    view.reset();
}
