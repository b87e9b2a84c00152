// The vehicle select's 3D side: the view the garage is drawn in, the garage and
// carousel models, the six vehicles in the carousel's bays, turning from one
// vehicle to the next, the move of the current vehicle into the garage's paint
// bay and back, and the node callback that places the vehicles.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "game/camera/camerasplined.h"
#include "game/base/event/eventsetup.h"
#include "game/base/steptime.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "game/ui/visualcontroller.h"
#include "game/vehicleselect/selectshared.h"
#include "game/vehicleselect/vehicleselect.h"

using namespace gaVehicleSelectShared;

namespace {

// One full garage spin takes about 10.3 s (360 / 35).
constexpr float kSpinRate = 0.6108652f;  // 35 degrees per second
// Applied to all three axes of the garage screen's transform at the menu node.
constexpr float kScreenScale = 0.006f;

// May return null; each caller here checks before use.
elGraphicsDevice* device() { return elGraphicsDevice::instance(); }


// Clamps before narrowing to 8 bits, so −5 gives 0 and 300 gives 255. A null visual is ignored.
void setAlpha(elVisual3d* visual, int32_t alpha) {
    if (visual) visual->alpha = static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}


// The yellow row's second vehicle stands turned further, and smaller and
// further back in the garage.
bool isSpecial(int32_t colour, int32_t slot) { return colour == kDriverYellow && slot == 1; }

// Builds "BE/VehicleSelect/<id>/<kind>", cut to 127 characters by snprintf. The model starts
// hidden, gets a device context when a device exists, and joins the view.
elSSP<elVisual3d> makeCarModel(const char* id, const char* kind, elViewport* view) {
    char path[128];
    std::snprintf(path, sizeof path, "BE/VehicleSelect/%s/%s", id, kind);
    elSSP<elVisual3d> model(new elVisual3d());
    model->model = elModelResource(path);
    show(model.get(), false);
    if (device()) device()->createVisualContext(model.get(), 0);
    if (view) view->addVisual(model.get());
    return model;
}

// Detaches first, then drops this holder's reference. A null holder is skipped, so release can
// repeat.
void removeFromView(elViewport* view, elSSP<elVisual3d>& visual) {
    if (!visual) return;
    if (view) view->removeVisual(visual.get());
    visual.reset();
}

}  // namespace

// --- the bay node callback ------------------------------------------------------------

gaVehicleSelect::CarBayNodeCallback::CarBayNodeCallback(gaVehicleSelect* owner) : owner(owner) {
    // Every row of every bay matrix starts as the zero vector, so a bay never copied from the
    // model collapses to a point.
    for (elMatrix43& m : bayMatrices) m = elMatrix43(elVec3(), elVec3(), elVec3(), elVec3());
}

// Binds bay k to a node named "carNode_<k+1>"; a null node name counts as empty. The scan stops
// after kBays matches. A repeated name takes the later index and counts again. Bays that are not
// found keep whatever index they already held.
void gaVehicleSelect::CarBayNodeCallback::bindNodes(const elModelNodeRecord* nodes, const int32_t*,
                                                    const elMatrix43*, uint32_t count, void*) {
    if (!nodes || count == 0) return;
    char names[kBays][16];
    for (int32_t k = 0; k < kBays; ++k) std::snprintf(names[k], sizeof names[k], "%s%d", "carNode_", k + 1);
    int32_t matches = 0;
    for (uint32_t i = 0; i < count && matches < kBays; ++i) {
        const char* name = nodes[i].name ? nodes[i].name : "";
        for (int32_t k = 0; k < kBays; ++k) {
            if (std::strcmp(name, names[k]) != 0) continue;
            bayNodeIndex[k] = static_cast<int32_t>(i);
            ++matches;
            break;
        }
    }
}

// Runs on each node update of the carousel model. It copies the bound nodes' current matrices and
// then re-places every car, so the cars follow the animated bays.
void gaVehicleSelect::CarBayNodeCallback::updateNodes(int32_t, elMatrix43* nodeMatrices, uint8_t*, uint32_t count) {
    for (int32_t i = 0; i < kBays; ++i) {
        const int32_t at = bayNodeIndex[i];
        // An unbound bay (or one beyond the model) keeps its matrix; placeCars
        // leaves its car hidden.
        if (!nodeMatrices || at < 0 || static_cast<uint32_t>(at) >= count) continue;
        bayMatrices[i] = nodeMatrices[at];
    }
    if (owner) owner->placeCars();
}

// --- resources and build -------------------------------------------------------------

void gaVehicleSelect::preloadResources() {
    // Does nothing without a device or a usable driver colour. For each bay it loads the livery
    // and paint models, the three livery texture sets (livery0 to livery2) and the shadow model.
    elGraphicsDevice* graphics = device();
    const int32_t c = driverColour();
    if (!graphics || !usableColour(c)) return;
    graphics->loadTextureSet(elTextureResource(kPaintShopSet), false);
    for (int32_t i = 0; i < kBays; ++i) {
        const char* id = vehicleIdsByColour[c][i];
        char path[128];
        for (const char* kind : {"lod1_livery", "lod1_paint"}) {
            std::snprintf(path, sizeof path, "BE/VehicleSelect/%s/%s", id, kind);
            graphics->loadModel(elModelResource(path), false);
        }
        for (int32_t l = 0; l < 3; ++l) {
            std::snprintf(path, sizeof path, "BE/VehicleSelect/%s/textures/livery%d", id, l);
            graphics->loadTextureSet(elTextureResource(path), false);
        }
        std::snprintf(path, sizeof path, "BE/VehicleSelect/%s/shadow", id);
        graphics->loadModel(elModelResource(path), false);
    }
}

void gaVehicleSelect::build() {
    // Gives up before making anything when the driver colour is not usable; release copes with the
    // members left empty.
    const int32_t c = driverColour();
    gaSaveGameChunkSettings* chunk = settings();
    if (!usableColour(c)) return;
    const elVec2 size = getUIScreenSize();
    vehicleView = new elViewport("vehicleView", 1, 256, 0, 0);
    elSSP<elCamera> viewCamera(new elCamera());
    viewCamera->farDistance = 150.0f;
    viewCamera->setFov(camera ? camera->fov : 55.0f);
    // Falls back to 16:9 when the screen height is zero. The rect below uses inclusive ends, hence
    // the −1.
    viewCamera->aspect = size.y > 0.0f ? size.x / size.y : 16.0f / 9.0f;
    vehicleView->camera = viewCamera;
    vehicleView->setRect(0, 0, static_cast<int32_t>(size.x) - 1, static_cast<int32_t>(size.y) - 1);

    preloadResources();
    // Settings values were checked on read; they are checked again before
    // they index anything here.
    auto slotOf = [](int32_t v) { return v >= 0 && v < kBays ? v : 0; };
    auto liveryOf = [](int32_t l) { return l >= 0 && l < kLiveries ? l : 0; };
    auto paintOf = [](int32_t p) { return p >= 0 && p < kSwatches ? p : 0; };
    // The chosen vehicle is clamped first because it indexes the paint lookup that follows.
    vehicleIndex = slotOf(chunk ? chunk->chosenVehicle[c] : 0);
    paintIndex = paintOf(chunk ? chunk->paintColour[c][vehicleIndex] : 0);

    garageScreen = new elVisual2d::group();
    garageScreen->camera = viewCamera;
    garageScreen->transform = elMatrix43();

    // The carousel's node callback places the cars. Its three animation clocks are stopped, so the
    // frame changes only when this code sets it. Frame 20 matches the +20 offset setActive adds to
    // slot 0's target.
    rootVisual = new elVisual3d();
    rootVisual->model = elModelResource(kCarouselModel);
    carBayCallback = new CarBayNodeCallback(this);
    rootVisual->nodeCb = carBayCallback;
    rootVisual->renderOrder = rootVisual->renderOrder - 1;
    if (device()) device()->createVisualContext(rootVisual.get(), 0);
    rootVisual->flags = static_cast<uint8_t>(rootVisual->flags & ~(elVisual3d::kFlagClock1Running |
                                                                   elVisual3d::kFlagClock2Running |
                                                                   elVisual3d::kFlagClock3Running));
    rootVisual->setAnimFrame(20.0f);
    carouselTargetFrame = 0.0f;
    show(rootVisual.get(), false);
    vehicleView->addVisual(rootVisual.get());

    garageModel = new elVisual3d();
    garageModel->model = elModelResource(kGarageModel);
    if (device()) device()->createVisualContext(garageModel.get(), 0);
    show(garageModel.get(), false);
    vehicleView->addVisual(garageModel.get());

    // Copies the garage model's nodes and remembers the one named "menuNode"; placeGarageScreen
    // needs it. Without a device the list stays empty.
    nodes.clear();
    nodes.reserve(1);
    menuNodeIndex = -1;
    if (elGraphicsDevice* graphics = device()) {
        vectorfast<elModelNodeEntry> entries;
        graphics->getModelNodes(elModelResource(kGarageModel), entries);
        for (size_t i = 0; i < entries.size(); ++i) {
            Node node;
            node.name = entries[i].name ? entries[i].name : "";
            node.transform = entries[i].transform;
            if (node.name == "menuNode") menuNodeIndex = static_cast<int32_t>(nodes.size());
            nodes.push_back(node);
        }
    }

    // Each bay gets three models sharing one transform. The livery model has a livery shader. The
    // paint model has a paint shader carrying 12 floats of the saved swatch. The shadow model has
    // none.
    for (int32_t i = 0; i < kBays; ++i) {
        const char* id = vehicleIdsByColour[c][i];
        liveryModels[i] = makeCarModel(id, "lod1_livery", vehicleView.get());
        elVisualShader* livery = new elVisualShader();
        livery->paintKind = liveryOf(chunk ? chunk->livery[c][i] : 0);
        livery->liveryFlag = 1;
        liveryModels[i]->setShader(livery);
        paintModels[i] = makeCarModel(id, "lod1_paint", vehicleView.get());
        elVisualShader* paint = new elVisualShader();
        const float* colours = paintEntry(c, i, paintOf(chunk ? chunk->paintColour[c][i] : 0));
        for (int32_t k = 0; k < 12; ++k) paint->floats6[k] = colours[k];
        paint->floats4[0] = paint->floats4[1] = 1.0f;
        paint->paintFlag = 1;
        paintModels[i]->setShader(paint);
        shadowModels[i] = makeCarModel(id, "shadow", vehicleView.get());
    }

    liveryIndex = liveryOf(chunk ? chunk->livery[c][vehicleIndex] : 0);
    // The paint shop is built last. It groups the garage name text under garageScreen and adds its
    // sprites to vehicleView, both created above.
    createPrompts();
    createBottomScreen();
    buildPaintShop();
}

void gaVehicleSelect::release() {
    // Tear-down runs in reverse of build.
    reset();
    if (visualController) visualController->clear();
    releasePaintShop();
    releasePrompts();
    releaseBottomScreen();
    nodes.clear();
    nodes.shrink_to_fit();
    elViewport* view = vehicleView.get();
    for (int32_t i = 0; i < kBays; ++i) {
        removeFromView(view, shadowModels[i]);
        removeFromView(view, paintModels[i]);
        removeFromView(view, liveryModels[i]);
    }
    // The callback is unhooked from the carousel model before it is deleted, so no node update can
    // reach it after deletion.
    if (rootVisual) rootVisual->nodeCb = nullptr;
    delete carBayCallback;
    carBayCallback = nullptr;
    removeFromView(view, garageModel);
    removeFromView(view, rootVisual);
    garageScreen.reset();
    vehicleView.reset();
    menuNodeIndex = -1;
}

// --- showing and opening ----------------------------------------------------------------

void gaVehicleSelect::setVisible(bool shown) {
    // Shadows follow the visibility. Of the livery and paint models both are hidden first, then
    // only the one matching the saved livery is shown. The panel pieces are touched only in paint
    // shop mode.
    ga3DMenu::setVisible(shown);
    show(garageModel.get(), shown);
    if (paintShopButton) paintShopButton->setVisible(shown);
    if (paintShopText) paintShopText->setVisible(shown);
    const int32_t c = driverColour();
    const gaSaveGameChunkSettings* chunk = settings();
    for (int32_t i = 0; i < kBays; ++i) {
        show(shadowModels[i].get(), shown);
        show(liveryModels[i].get(), false);
        show(paintModels[i].get(), false);
        if (!shown) continue;
        const bool painted = chunk && usableColour(c) && chunk->livery[c][i] == kCustomPaint;
        show(painted ? paintModels[i].get() : liveryModels[i].get(), true);
    }
    if (garageNameText) garageNameText->setVisible(shown);
    if (mode == kPaintShop) {
        for (elVisual2d* s : {panelBorder.get(), lockCorner.get(), lockIcon.get()}) show(s, shown);
    }
}

void gaVehicleSelect::setActive(bool open) {
    ga3DMenu::setActive(open);
    // Opening jumps the carousel straight to the saved vehicle: frame kFramesPerVehicle·index +
    // 20, with the target without the offset.
    if (open) {
        const int32_t c = driverColour();
        const gaSaveGameChunkSettings* chunk = settings();
        const int32_t chosen = chunk && usableColour(c) ? chunk->chosenVehicle[c] : 0;
        vehicleIndex = chosen >= 0 && chosen < kBays ? chosen : 0;
        carouselTargetFrame = kFramesPerVehicle * static_cast<float>(vehicleIndex);
        if (rootVisual) rootVisual->setAnimFrame(carouselTargetFrame + 20.0f);
    }
    if (!vehicleView) return;
    // The first call that opens saves the view's fog and sets its own. Any call made while the
    // replacement is in place restores the saved fog and clears the flag.
    if (!fogReplaced && open) {
        vehicleView->getFog(0, savedFog.colour, savedFog.a, savedFog.b, savedFog.c, savedFog.word);
        vehicleView->setFog(elVec4(0.0f, 0.0f, 0.0f, 1.0f), true, 0, 20.0f, 28.0f, 100.0f, 0);
        fogReplaced = 1;
    } else if (fogReplaced) {
        vehicleView->setFog(savedFog.colour, true, 0, savedFog.a, savedFog.b, savedFog.c, savedFog.word);
        fogReplaced = 0;
    }
}

// Marked finished at once, so the camera-in phase of updateState can go ahead without a camera
// move.
void gaVehicleSelect::startCamera() {
    if (!camera) return;
    camera->setPath(kCameraPath);
    camera->attach(nullptr);
    camera->frame = 0.0f;
    camera->finished = true;
}

// The screen takes the menu node's transform, turned a half turn about local y and scaled down.
// placeCars measures the garage car's place from this transform.
void gaVehicleSelect::placeGarageScreen() {
    if (!garageScreen) return;
    // Without the node the screen keeps the identity transform.
    if (menuNodeIndex < 0 || static_cast<size_t>(menuNodeIndex) >= nodes.size()) {
        garageScreen->transform = elMatrix43();
        return;
    }
    elMatrix43 m = nodes[static_cast<size_t>(menuNodeIndex)].transform;
    m.rotateLocalY(kHalfTurnRadians);
    m.setAxisScale(kScreenScale, kScreenScale, kScreenScale);
    garageScreen->transform = m;
}

// An empty id is never locked. The current bay's three models go to half alpha (127) when locked,
// otherwise 255.
void gaVehicleSelect::refreshVehicleLock() {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    const char* id = vehicleId(vehicleIndex);
    vehicleLocked = (unlocks && *id && unlocks->isLocked(elName(id))) ? 1 : 0;
    const int32_t alpha = vehicleLocked ? 127 : 255;
    if (vehicleIndex < 0 || vehicleIndex >= kBays) return;
    setAlpha(liveryModels[vehicleIndex].get(), alpha);
    setAlpha(paintModels[vehicleIndex].get(), alpha);
    setAlpha(shadowModels[vehicleIndex].get(), alpha);
}

// --- the carousel --------------------------------------------------------------------------

void gaVehicleSelect::turnCarousel(bool previous) {
    // Steps one bay with wrap: previous from 0 goes to kBays − 1, next from the last goes to 0.
    // Only the target frame is set here; updateCarousel moves the clock.
    turning = 1;
    previousVehicleIndex = vehicleIndex;
    const int32_t p = vehicleIndex;
    const int32_t n = previous ? (p == 0 ? kBays - 1 : p - 1) : (p == kBays - 1 ? 0 : p + 1);
    vehicleIndex = n;
    // The garage screen's name follows the vehicle in front as the carousel
    // turns (updateCarousel), not the one it turns to.
    if (p == 0 && n == kBays - 1) {
        if (rootVisual) rootVisual->setAnimFrame(kTurnFrames);
        carouselTargetFrame = 200.0f;
    } else if (p == kBays - 1 && n == 0) {
        carouselTargetFrame = kTurnFrames - 1.0f;
    } else if (p == 0 && n == 1) {
        if (rootVisual) rootVisual->setAnimFrame(0.0f);
        carouselTargetFrame = kFramesPerVehicle;
    } else {
        const float from = kFramesPerVehicle * static_cast<float>(p);
        carouselTargetFrame = fmodPositive(n < p ? from - kFramesPerVehicle : from + kFramesPerVehicle, kTurnFrames);
    }
    // Tab icons, swatch colours and lock alpha switch to the new vehicle before its saved paint
    // and livery are read and clamped.
    refreshPaintShopVehicle();
    refreshVehicleLock();
    const int32_t c = driverColour();
    const gaSaveGameChunkSettings* chunk = settings();
    if (chunk && usableColour(c)) {
        const int32_t paint = chunk->paintColour[c][n];
        const int32_t livery = chunk->livery[c][n];
        paintIndex = paint >= 0 && paint < kSwatches ? paint : 0;
        liveryIndex = livery >= 0 && livery < kLiveries ? livery : 0;
    }
    moveSwatchCursor();
}

void gaVehicleSelect::updateCarousel() {
    // The clock moves toward the target by kTurnRate per unscaled second. The turn ends only when
    // the clock equals the target exactly.
    if (rootVisual && previousVehicleIndex != vehicleIndex) {
        if (rootVisual->clocks[0] == carouselTargetFrame) {
            turning = 0;
        } else {
            float clock = rootVisual->clocks[0];
            approachValue(clock, carouselTargetFrame, kTurnRate * stepTimeUnscaled);
            rootVisual->setAnimFrame(clock);
        }
    }
    // While the carousel turns, the name and the prompts are those of the
    // vehicle standing in front, which is the new one only once the turn
    // has brought it there.
    const int32_t shown = turning ? frontSlot() : vehicleIndex;
    // The text key is reset only when it differs, not every step.
    if (garageNameText && garageNameText->key != vehicleId(shown)) garageNameText->setTextKey(vehicleId(shown));
    // The current vehicle uses the lock cached by refreshVehicleLock; any other slot is asked
    // fresh.
    const bool offered = shown == vehicleIndex ? !vehicleLocked : !slotLocked(shown);
    if (paintShopButton) paintShopButton->setVisible(offered);
    refreshPaintShopPromptText();
    if (paintShopText) paintShopText->setVisible(offered);
    setPromptGroupVisible(confirmPrompt, offered);
}

// Rounds the wrapped frame to the nearest bay: 2.6 bays' worth of frames gives slot 3. The final
// double modulo wraps a result of kBays, or a negative one, back into 0 to kBays − 1.
int32_t gaVehicleSelect::frontSlot() const {
    if (!rootVisual) return vehicleIndex;
    const float frame = fmodPositive(rootVisual->clocks[0], kTurnFrames);
    const int32_t slot = static_cast<int32_t>(std::floor(frame / kFramesPerVehicle + 0.5f));
    return ((slot % kBays) + kBays) % kBays;
}

// The same test as refreshVehicleLock, for any slot, without caching.
bool gaVehicleSelect::slotLocked(int32_t slot) const {
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    const char* id = vehicleId(slot);
    return unlocks && *id && unlocks->isLocked(elName(id));
}

// --- moves between the carousel and the garage ----------------------------------------------

void gaVehicleSelect::startGarageFades() {
    // Hides every other bay. The current vehicle's shadow and matching model are shown at alpha 0
    // for updateState to fade up, and the other model is hidden. The carousel spin is saved and
    // restored on the way out.
    for (int32_t i = 0; i < kBays; ++i) {
        if (i == vehicleIndex) continue;
        show(liveryModels[i].get(), false);
        show(paintModels[i].get(), false);
        show(shadowModels[i].get(), false);
    }
    if (vehicleIndex >= 0 && vehicleIndex < kBays) {
        elVisual3d* shown = (liveryIndex == kCustomPaint ? paintModels : liveryModels)[vehicleIndex].get();
        elVisual3d* other = (liveryIndex == kCustomPaint ? liveryModels : paintModels)[vehicleIndex].get();
        show(shadowModels[vehicleIndex].get(), true);
        setAlpha(shadowModels[vehicleIndex].get(), 0);
        show(shown, true);
        setAlpha(shown, 0);
        show(other, false);
    }
    savedSpinAngle = spinAngle;
    spinAngle = 0.0f;
    inGarage = 1;
    if (visualController) {
        // Group bit 0 is the panel; bits 5 and up are the tabs, faded to 1 for the chosen tab and
        // 0.25 for the rest.
        visualController->addFade(1u << 0, 0.0f, 1.0f, kGarageFade);
        for (int32_t t = 0; t < kLiveries; ++t)
            visualController->addFade(1u << (5 + t), 0.0f, t == liveryIndex ? 1.0f : 0.25f, kGarageFade);
    }
    phaseTimer = kGarageFade;
}

void gaVehicleSelect::updateState() {
    const bool bay = vehicleIndex >= 0 && vehicleIndex < kBays;
    // Phases run kCameraIn → kFadingIn → kInPaintShop and kFadingOut → kCameraOut → kIdle.
    // phaseTimer is counted down by updateToPaintShop and updateToCarousel, not here.
    switch (phase) {
    case kCameraIn:
        if (!camera || camera->finished) {
            phase = kFadingIn;
            startGarageFades();
        }
        break;
    case kFadingIn:
        if (phaseTimer > 0.0f) {
            // Alpha rises as the timer falls: with half of kGarageFade left, f is 0.5 and alpha
            // 127.
            const float f = std::fmin(std::fmax(1.0f - phaseTimer / kGarageFade, 0.0f), 1.0f);
            const int32_t alpha = static_cast<int32_t>(255.0f * f);
            if (bay) {
                setAlpha(liveryModels[vehicleIndex].get(), alpha);
                setAlpha(paintModels[vehicleIndex].get(), alpha);
                setAlpha(shadowModels[vehicleIndex].get(), alpha);
            }
        } else {
            phase = kInPaintShop;
        }
        break;
    case kFadingOut:
        if (phaseTimer > 0.0f) {
            const float b = std::fmin(std::fmax(phaseTimer / kGarageFade, 0.0f), 1.0f);
            // A locked livery fades down from 63.75, a quarter of 255, matching the 63 set by
            // refreshLiveryLock. The custom paint fades from full.
            const float a = b * (liveryLocked ? 63.75f : 255.0f);
            if (bay) {
                if (liveryIndex == kCustomPaint)
                    setAlpha(paintModels[vehicleIndex].get(), static_cast<int32_t>(255.0f * b));
                else
                    setAlpha(liveryModels[vehicleIndex].get(), static_cast<int32_t>(a));
                setAlpha(shadowModels[vehicleIndex].get(), static_cast<int32_t>(a));
            }
        } else {
            // When the fade is done the camera is sent back to frame 0, the carousel spin is
            // restored, the bay returns to full alpha and the livery is re-applied.
            if (camera) {
                camera->finished = false;
                camera->targetFrame = 0.0f;
            }
            spinAngle = savedSpinAngle;
            inGarage = 0;
            if (bay) {
                setAlpha(liveryModels[vehicleIndex].get(), 255);
                setAlpha(paintModels[vehicleIndex].get(), 255);
                setAlpha(shadowModels[vehicleIndex].get(), 255);
            }
            applyLivery();
            phase = kCameraOut;
        }
        break;
    case kCameraOut:
        if (!camera || camera->finished) phase = kIdle;
        break;
    default: break;
    }
}

void gaVehicleSelect::updateToPaintShop() {
    if (garageNameText) garageNameText->setVisible(false);
    // The mode switch relies on phase values from kFadingIn on being the later phases, and waits
    // for the camera to reach its end.
    if (phaseTimer > 0.0f) phaseTimer -= stepTimeUnscaled;
    if (phaseTimer <= 0.0f && phase >= kFadingIn && (!camera || camera->isAtEnd())) mode = kPaintShop;
}

void gaVehicleSelect::updateToCarousel() {
    const int32_t c = driverColour();
    const gaSaveGameChunkSettings* chunk = settings();
    // Only the call in which the timer crosses zero re-shows every bay with its saved livery or
    // paint model and its shadow.
    if (phaseTimer > 0.0f && rootVisual) {
        phaseTimer -= stepTimeUnscaled;
        if (phaseTimer <= 0.0f) {
            for (int32_t i = 0; i < kBays; ++i) {
                show(liveryModels[i].get(), false);
                show(paintModels[i].get(), false);
                show(shadowModels[i].get(), true);
                const bool painted = chunk && usableColour(c) && chunk->livery[c][i] == kCustomPaint;
                show(painted ? paintModels[i].get() : liveryModels[i].get(), true);
            }
        }
    }
    // Nothing more happens until the timer, the fade-out phase and the camera are all done.
    if (phaseTimer > 0.0f || phase == kFadingOut || (camera && !camera->isAtEnd())) return;
    // A locked livery, the custom paint included, gives way to the saved one:
    // the carousel's vehicle always wears a livery that can be confirmed.
    if (liveryLocked) {
        const int32_t saved = chunk && usableColour(c) ? chunk->livery[c][vehicleIndex] : 0;
        liveryIndex = saved >= 0 && saved < kLiveries ? saved : 0;
        applyLivery();
    }
    mode = kCarousel;
    setPromptGroupVisible(confirmPrompt, true);
    if (garageNameText) garageNameText->setVisible(true);
}

// --- placing the vehicles ----------------------------------------------------------------------

void gaVehicleSelect::placeCars() {
    // Called from the bay node callback. Note that the garage spin advances once per call, so its
    // speed depends on one call per step.
    const int32_t c = driverColour();
    for (int32_t i = 0; i < kBays; ++i) {
        const bool special = isSpecial(c, i);
        elMatrix43 m;
        if (inGarage) {
            if (i != vehicleIndex) continue;
            spinAngle += kSpinRate * stepTimeUnscaled;
            if (spinAngle >= kFullTurnRadians) spinAngle -= kFullTurnRadians;
            const elMatrix43 g = garageScreen ? garageScreen->transform : elMatrix43();
            // Offsets are along the garage screen's axes: +5 on row 0, −d on row 1, −45 on row 2.
            // The special vehicle sits lower (30 against 20) and smaller (0.12 against 0.15).
            const float d = special ? 30.0f : 20.0f;
            const elVec3 at = g.row[3] + g.row[0] * 5.0f - g.row[1] * d - g.row[2] * 45.0f;
            const float scale = special ? 0.12f : 0.15f;
            m.setRotationY(spinAngle);
            m.setAxisScale(scale, scale, scale);
            m.setTranslation(at);
        } else {
            // While moving to the paint shop only the current vehicle is kept on its bay.
            if (mode == kToPaintShop && i != vehicleIndex) continue;
            // A bay the model does not hold stays where it is, hidden.
            if (!carBayCallback || carBayCallback->bayNodeIndex[i] < 0) {
                show(liveryModels[i].get(), false);
                show(paintModels[i].get(), false);
                show(shadowModels[i].get(), false);
                continue;
            }
            // Degrees become radians by kHalfTurnRadians/180. spinAngle is set to the yaw, so the
            // garage spin resumes from the bay's angle.
            const float yaw = (special ? 90.0f : 50.0f) * kHalfTurnRadians / 180.0f;
            spinAngle = yaw;
            m.setRotationY(yaw);
            carBayCallback->bayMatrices[i].applyTo(m);
        }
        // Livery, paint and shadow models share one transform.
        for (elSSP<elVisual3d>* models : {liveryModels, paintModels, shadowModels})
            if (models[i]) models[i]->transform = m;
    }
}
