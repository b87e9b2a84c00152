// The vehicle select as a state: its life cycle, the frame's update, the
// decoding of the player's input, the carousel's rules and the hand-over of
// the chosen vehicle to the hub.
#include "game/vehicleselect/selectshared.h"
#include "game/vehicleselect/vehicleselect.h"

#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/viewports/viewport.h"
#include "game/audio/audiomanager.h"
#include "game/camera/camerasplined.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/online/achievementmanager.h"
#include "game/online/presence.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/savegame.h"
#include "game/ui/uispritetable.h"
#include "game/ui/visualcontroller.h"
#include "game/vehicle/car.h"

using namespace gaVehicleSelectShared;

namespace {

// Indexed by driver colour to build the paint shop texture path; for example, colour 2 gives
// "BE/3DMenus/Paintshop/driverYellow".
constexpr const char* kColourNames[4] = {"driverGreen", "driverBlue", "driverYellow", "driverRed"};

// A settings write that marks the chunk dirty only when the value changes.
void writeSetting(gaSaveGameChunkSettings& chunk, int32_t& field, int32_t value) {
    // Leaving the chunk clean when nothing changed means the later kSaveWhenDirty switch saves
    // only on a real change.
    if (field == value) return;
    field = value;
    chunk.dirty = 1;
}

void playConfirm() {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuConfirmSound();
}

void playCycle() {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuCycleSound();
}

// Fades view 0 toward level over kFadeSeconds. enter uses 0.0, and goBack and commitSelection use
// -1.0 on the way out.
void fadeView0(float level) {
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, level, gaVehicleSelect::kFadeSeconds, 1);
}


}  // namespace

gaVehicleSelect::gaVehicleSelect() : gaState(kStateVehicleSelect, gaState::kFrontEnd) {
    // Starts with colour 0's green name colour until enter picks the driver's colour. The visual
    // controller is owned here and deleted in the destructor.
    nameTextColour = nameColourOf(0);
    visualController = new gaVisualController();
}

gaVehicleSelect::~gaVehicleSelect() {
    // release runs before the controller is deleted.
    release();
    delete visualController;
    visualController = nullptr;
}

// --- helpers ---------------------------------------------------------------------

int32_t gaVehicleSelect::driverColour() {
    gaEventSetup* setup = gaEventSetup::instance();
    // Gives -1 when there is no event setup, which usableColour rejects.
    return setup ? setup->driverColour : -1;
}

gaSaveGameChunkSettings* gaVehicleSelect::settings() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? &save->settings : nullptr;
}

const char* gaVehicleSelect::vehicleId(int32_t slot) const {
    const int32_t c = driverColour();
    // Gives an empty id for an unusable colour or an out-of-range slot; callers pass it on to
    // setTextKey and elName as is.
    if (!usableColour(c) || slot < 0 || slot >= kBays) return "";
    return vehicleIdsByColour[c][slot];
}

const float* gaVehicleSelect::paintEntry(int32_t colour, int32_t slot, int32_t swatch) {
    // The car's own table: the paint shop shows what the hub's car wears.
    if (!usableColour(colour)) colour = 0;
    // Out-of-range inputs fall back to 0. The car table row is colour * 6 + slot, so colour 2 and
    // slot 3 give row 15.
    if (slot < 0 || slot >= kBays) slot = 0;
    if (swatch < 0 || swatch >= kSwatches) swatch = 0;
    return gaCar::paintColours(colour * 6 + slot, swatch);
}

elColour gaVehicleSelect::nameColourOf(int32_t colour) {
    switch (colour) {
    case 1: return elColour(0.0f, 174.0f / 255.0f, 239.0f / 255.0f, 1.0f);
    case 2: return elColour(1.0f, 231.0f / 255.0f, 22.0f / 255.0f, 1.0f);
    case 3: return elColour(239.0f / 255.0f, 58.0f / 255.0f, 68.0f / 255.0f, 1.0f);
    // Colour 0 and any value outside 1 to 3 get green.
    default: return elColour(159.0f / 255.0f, 207.0f / 255.0f, 104.0f / 255.0f, 1.0f);
    }
}

// --- life cycle ------------------------------------------------------------------

int32_t gaVehicleSelect::init(bool ownCamera) {
    // Loads the carousel and garage models and the camera path; deactivate unloads the same three.
    if (visualController) visualController->reset();
    ga3DMenu::init(ownCamera);
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadModel(elModelResource(kCarouselModel), false);
        device->loadModel(elModelResource(kGarageModel), false);
        device->loadAnimation(elAnimationResource(kCameraPath), false);
    }
    return -1;
}

void gaVehicleSelect::activate(int32_t value) {
    gaState::activate(value);
    init(true);
    // Resources are preloaded only when a colour row can be shown.
    if (usableColour(driverColour())) preloadResources();
}

void gaVehicleSelect::deactivate(int32_t value) {
    release();
    shutdown();
    if (visualController) visualController->clear();
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->unloadModel(elModelResource(kCarouselModel), false);
        device->unloadModel(elModelResource(kGarageModel), false);
        device->unloadAnimation(elAnimationResource(kCameraPath));
    }
    gaState::deactivate(value);
}

void gaVehicleSelect::enter(int32_t previousId) {
    // busy makes handleInput ignore input until enter has finished.
    busy = 1;
    gaOnline::setRichPresence(kPresenceVehicleSelect);
    setWidescreenMode(true);
    const int32_t c = driverColour();
    nameTextColour = nameColourOf(c);
    liveryTextColour = elColour(0.0f, 0.0f, 0.0f, 1.0f);
    std::snprintf(paintShopTexture, sizeof paintShopTexture, "%s/%s", kPaintShopSet,
                  kColourNames[usableColour(c) ? c : 0]);
    // Coming back from the confirm pop-up, the kept screen is not rebuilt; only the purchase
    // answer is handled.
    if (previousId == kStateConfirm) {
        completePurchase();
        busy = 0;
        return;
    }
    if (!usableColour(c)) {
        // No colour row to show: nothing is built or written; back to the
        // driver select as back would go.
        builtNothing = 1;
        goBack();
        busy = 0;
        return;
    }
    builtNothing = 0;
    build();
    // The screen centre is taken after build and before the first menuUpdate.
    centre = getUIScreenSize() * 0.5f;
    menuUpdate();
    placeGarageScreen();
    fadeView0(0.0f);
    setActive(true);
    setVisible(true);
    startCamera();
    if (camera) camera->setActive(true);
    // The vehicle lock is checked after build, once the carousel is in place.
    refreshVehicleLock();
    busy = 0;
}

void gaVehicleSelect::exit(int32_t nextId) {
    // The confirm pop-up draws over the screen and comes back to it.
    if (nextId == kStateConfirm) return;
    release();
    if (camera) camera->setActive(false);
    gaOnline::setRichPresence(kPresenceDefault);
    setWidescreenMode(false);
}

void gaVehicleSelect::update() { menuUpdate(); }

// Returns to carousel mode on the first bay and livery, with spin, garage and lock flags cleared,
// hidden and inactive.
void gaVehicleSelect::reset() {
    inputDelay = 0.0f;
    mode = kCarousel;
    closing = 0;
    vehicleIndex = 0;
    previousVehicleIndex = -1;
    turning = 0;
    if (gaUISpriteTable* table = gaUISpriteTable::instance()) table->resetSwipe();
    if (visualController) visualController->reset();
    liveryIndex = 0;
    if (rootVisual) rootVisual->setAnimFrame(20.0f);
    carouselTargetFrame = 0.0f;
    spinAngle = savedSpinAngle = 0.0f;
    inGarage = liveryLocked = vehicleLocked = 0;
    setActive(false);
    setVisible(false);
}

void gaVehicleSelect::setWidescreenMode(bool on) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    elGraphicsDevicePC* pc = device ? device->getPCInterface() : nullptr;
    // Only the PC device interface has a letterbox. After the switch, the views are laid out again
    // to the full screen size.
    if (!pc) return;
    pc->setLetterbox(on);
    const elVec2 size = device->getScreenSize(false);
    if (gaGame* game = gaGame::instance())
        game->layoutViews(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y));
}

// --- the frame ---------------------------------------------------------------------

void gaVehicleSelect::menuUpdate() {
    ga3DMenu::update();
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->updatePopup();
    // A pending state change takes the whole frame: the camera copy, mode update and input are
    // skipped until runPendingChange has run.
    if (changeRequested) {
        runPendingChange();
        return;
    }
    // The vehicle view's camera follows the main camera's transform and field of view each frame.
    if (vehicleView && vehicleView->camera && camera) {
        vehicleView->camera->transform = camera->transform;
        vehicleView->camera->setFov(camera->fov);
    }
    updateState();
    if (visualController && !visualController->tweens.empty()) visualController->update();
    // kPaintShop has no update here; its input is handled in handleInput.
    switch (mode) {
    case kCarousel: updateCarousel(); break;
    case kToPaintShop: updateToPaintShop(); break;
    case kToCarousel: updateToCarousel(); break;
    default: break;
    }
    handleInput();
}

// --- input ---------------------------------------------------------------------------

int32_t gaVehicleSelect::handleInput() {
    // Input is cleared first, so while busy, delayed or turning, every flag reads false.
    input = Input();
    if (busy) return 0;
    gaUISpriteTable* table = gaUISpriteTable::instance();
    const int32_t swipe = table ? table->getSwipeDirection() : gaUISpriteTable::kNoSwipe;
    elInputManager* manager = elInputManager::instance();
    elInputDevice* device = manager ? manager->getDevice(0) : nullptr;
    if (inputDelay > 0.0f) {
        // The delay counts down in unscaled step time.
        inputDelay -= stepTimeUnscaled;
        return 0;
    }
    if (turning) return 0;
    // The alternate prompt result wins unless it is -1.
    const int32_t prompt = altPromptResult != -1 ? altPromptResult : promptResult;
    const elVec2 stick = device ? device->getStick(0) : elVec2(0.0f, 0.0f);
    auto pressed = [device](uint32_t mask) { return device && device->wasPressed(mask); };
    auto held = [device](uint32_t mask) { return device && device->isDown(mask); };
    input.confirm = pressed(kConfirmButton) || prompt == kConfirmId;
    input.back = pressed(kBackButton) || prompt == kBackId;
    input.purchaseKey = pressed(kButtonPurchase);
    input.paintShopPrompt = prompt == kPaintShopPromptId;
    input.purchasePrompt = prompt == kPurchasePromptId;
    // A tab prompt gives its offset from kFirstTabId, so kFirstTabId + 2 gives tab 2; any other
    // prompt gives -1. Swatches work the same way.
    input.tab = prompt >= kFirstTabId && prompt < kFirstTabId + kLiveries ? prompt - kFirstTabId : -1;
    input.swatch = prompt >= kFirstSwatchId && prompt < kFirstSwatchId + kSwatches ? prompt - kFirstSwatchId : -1;
    // Each direction takes a held button, the stick past kStickThreshold, or a swipe.
    input.down = held(kButtonDown) || stick.y <= -kStickThreshold || swipe == 4;
    input.up = held(kButtonUp) || stick.y >= kStickThreshold || swipe == 0;
    input.left = held(kButtonLeft) || stick.x <= -kStickThreshold || swipe == 6;
    input.right = held(kButtonRight) || stick.x >= kStickThreshold || swipe == 2;
    // Confirm or any direction restarts the delay; back and the purchase key do not.
    if (input.confirm || input.down || input.up || input.left || input.right) inputDelay = kInputDelay;

    if (mode == kPaintShop) {
        handlePaintShopInput();
        return 0;
    }
    if (mode != kCarousel) return 0;
    gaSaveGameChunkSettings* chunk = settings();
    const int32_t c = driverColour();
    if (input.confirm) {
        // A locked livery or vehicle cannot be chosen; confirm then does nothing.
        if (liveryLocked || vehicleLocked) return 0;
        if (!usableColour(c) || !chunk) {
            goBack();
            return 0;
        }
        // Saves the livery and vehicle here; commitSelection then saves the paint colour and hands
        // over to the hub.
        writeSetting(*chunk, chunk->livery[c][vehicleIndex], liveryIndex);
        writeSetting(*chunk, chunk->chosenVehicle[c], vehicleIndex);
        playConfirm();
        closing = 1;
        commitSelection();
    } else if (input.back) {
        goBack();
    } else if ((input.purchaseKey || input.paintShopPrompt) && !vehicleLocked) {
        mode = kToPaintShop;
        phase = kCameraIn;
        if (camera) {
            camera->finished = false;
            camera->targetFrame = camera->endFrame;
        }
        setPromptGroupVisible(confirmPrompt, false);
        if (paintShopButton) paintShopButton->setVisible(false);
        if (paintShopText) {
            paintShopText->setVisible(false);
            paintShopText->setTextKey("paintShop_EditColorLabel");
        }
        // The livery shown in the paint shop starts from the one saved for this vehicle.
        if (chunk && usableColour(c)) liveryIndex = chunk->livery[c][vehicleIndex];
        if (vehicleNameText) vehicleNameText->setTextKey(vehicleId(vehicleIndex));
        if (garageNameText) garageNameText->setTextKey(vehicleId(vehicleIndex));
        applyLivery();
        playConfirm();
    } else if ((input.down || input.up) && !turning) {
        // Down wins when up and down come together.
        turnCarousel(input.down);
        playCycle();
    }
    return 0;
}

void gaVehicleSelect::goBack() {
    fadeView0(-1.0f);
    // Clears the driver colour, then loads the driver select through the load-save screen,
    // unloading this state and not saving.
    if (gaEventSetup* setup = gaEventSetup::instance()) setup->driverColour = kDriverNone;
    changeViaLoadSave = 1;
    changeLoaderMode = gaLoader::kFrontEnd;
    changeTarget = kStateDriverSelect;
    changeUnloadPrevious = 1;
    changeMakeCurrent = 1;
    changeAction = gaLoadSaveScreen::kNothing;
    changeRequested = 1;
    playConfirm();
}

void gaVehicleSelect::commitSelection() {
    const int32_t c = driverColour();
    gaSaveGameChunkSettings* chunk = settings();
    // Checked again because it can be reached with bad state, in which case it goes back instead.
    if (!usableColour(c) || !chunk || vehicleIndex < 0 || vehicleIndex >= kBays) {
        goBack();
        return;
    }
    writeSetting(*chunk, chunk->paintColour[c][vehicleIndex], paintIndex);
    if (gaEventSetup* setup = gaEventSetup::instance()) {
        setup->setupHub(c);
        // Exactly one local player, with the chosen vehicle.
        const elName vehicle(vehicleId(vehicleIndex));
        setup->players.clear();
        setup->event.vehicle = vehicle;
        setup->event.vehicleParam = vehicle;
        setup->addLocalPlayer(gaVehicleChoice{vehicle, 0, 0});
    }
    if (gaPlayerSetup* players = gaPlayerSetup::instance()) players->setVehicle(elName(vehicleId(vehicleIndex)));
    fadeView0(-1.0f);
    changeViaLoadSave = 1;
    changeLoaderMode = gaLoader::kInGame;
    changeTarget = kStateHub;
    changeUnloadPrevious = 1;
    changeMakeCurrent = 1;
    // The hub loads in-game and the save is written only if a chunk is dirty.
    changeAction = gaLoadSaveScreen::kSaveWhenDirty;
    changeRequested = 1;
}

void gaInstallVehicleSelect() {
    // Registers a new instance in place of the current vehicle select state.
    if (gaStateManager* states = gaStateManager::instance()) states->replaceState(new gaVehicleSelect());
}
