/*
 * Shared behaviour for the 3D front-end menus: a spline camera that the menu either creates and
 * owns or borrows from camera controller 0, two button prompts (confirm and back) built as UI
 * items, an optional bottom-screen overlay visual, and a state change that waits for any screen
 * fade to end. Each frame, update polls the prompt screens into promptResult and altPromptResult,
 * which isPromptPressed reads, and then drives the camera. init and shutdown set and clear camera
 * ownership, and the destructor deletes the camera only when the menu owns it. Prompts and the
 * bottom screen are made and dropped through the create and release pairs.
 */
#include "game/hub/3dmenu.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraflow.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/ui/keyprompts.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

constexpr const char* kButtonSet = "fe/common/buttons/xbox_buttons";
constexpr const char* kArchiveSet = "BE/3DMenus/Archives";
// Used for both reference sides when a caller passes 0 for both width and height.
constexpr float kReferenceSize = 1024.0f;

// Falls back to a single space when there is no string manager, so callers always get a string to
// show.
const char* menuText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// The prompts are screen items: they draw in the UI view over the game's
// views, and on view 0 where there is no UI view.
elViewport* menuView() {
    if (elUIManager* ui = elUIManager::instance(); ui && ui->getUIView()) return ui->getUIView();
    gaGame* game = gaGame::instance();
    // With no game or no view 0 there is no view, and nullptr is returned.
    elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>();
    return view ? view->engineView() : nullptr;
}

}  // namespace

ga3DMenu::ga3DMenu() = default;

// Only a camera the menu created is deleted; a borrowed one is just forgotten.
ga3DMenu::~ga3DMenu() {
    bottomScreen.reset();
    altPromptScreen.reset();
    promptScreen.reset();
    if (ownsCamera) delete camera;
    camera = nullptr;
    rootVisual.reset();
}

// Either creates a spline camera the menu owns, or borrows controller 0's camera with
// kSplinedCameraId when it is a gaCameraSplined (dynamic_cast gives nullptr otherwise, and so does
// a missing camera set or controller). Both prompt results start at -1, meaning no press. Always
// returns -1.
int32_t ga3DMenu::init(bool ownCamera) {
    if (ownCamera) {
        camera = new gaCameraSplined();
        ownsCamera = 1;
    } else {
        gaCameraSet* cameras = gaCameraSet::instance();
        gaCameraController* controller = cameras ? cameras->controllers[0] : nullptr;
        camera = controller ? dynamic_cast<gaCameraSplined*>(controller->getCamera(kSplinedCameraId)) : nullptr;
    }
    promptResult = altPromptResult = -1;
    return -1;
}

// Clears ownership after deleting, so the destructor cannot delete the same camera again. Always
// returns -1.
int32_t ga3DMenu::shutdown() {
    if (ownsCamera) delete camera;
    ownsCamera = 0;
    camera = nullptr;
    promptResult = altPromptResult = -1;
    return -1;
}

// The prompts follow the same flag, which also sets their first icon's playerMask (see
// showPrompt).
void ga3DMenu::setVisible(bool on) {
    visible = on ? 1 : 0;
    if (rootVisual) {
        rootVisual->shown = visible;
        rootVisual->setVisible(on);
    }
    setConfirmPromptVisible(on);
    setBackPromptVisible(on);
    if (bottomScreen) {
        bottomScreen->shown = visible;
        bottomScreen->setVisible(on);
    }
}

// With no player list or no first local player, only the active flag changes. Turning on also
// zeroes the vehicle's speed scale; turning off leaves it as it is.
void ga3DMenu::setActive(bool on) {
    active = on ? 1 : 0;
    gaPlayerList* players = gaPlayerList::instance();
    if (!players || players->localPlayers.empty() || !players->localPlayers[0]) return;
    gaPlayerLocal* first = players->localPlayers[0];
    if (gaVehiclePhys* vehicle = first->getVehicle()) {
        if (on) vehicle->setSpeedScale(0.0f, 0.0f);
        vehicle->menuHold = active;
    }
    first->menuHold = active;
}

void ga3DMenu::update() {
    // Reset before polling, so a missing prompt screen reports no press this frame; the prompts
    // are still polled when there is no camera.
    promptResult = altPromptResult = -1;
    if (promptScreen) promptResult = promptScreen->update(stepTimeUnscaled);
    if (altPromptScreen) altPromptResult = altPromptScreen->update(stepTimeUnscaled);
    if (!camera) return;
    if (ownsCamera) {
        // A menu's own camera also plays in the front end, where no race step
        // hands the cameras the frame's times: it takes them here (in a level
        // they are the same values the race step gave).
        gaCameraFlow& flow = gaCameraFlow::get();
        flow.scaledFrameTime = stepTimeScaled;
        flow.unscaledFrameTime = stepTimeUnscaled;
    }
    // In vehicle select the camera updates with no camera player; elsewhere it gets controller 0's
    // player, if there is one.
    gaCameraPlayer* player = nullptr;
    if (getMenuId() != kVehicleSelect) {
        gaCameraSet* cameras = gaCameraSet::instance();
        gaCameraController* controller = cameras ? cameras->controllers[0] : nullptr;
        player = controller ? controller->player : nullptr;
    }
    camera->update(player, false);
}

// Re-places both prompts at anchors from the current UI screen size: confirm text ends left of its
// icon, back text starts right of its icon.
void ga3DMenu::layout() {
    const elVec2 size = getUIScreenSize();
    placePrompt(confirmPrompt, confirmAnchor(size.x, size.y), true);
    placePrompt(backPrompt, backAnchor(size.x, size.y), false);
}

// Slots are fixed: 0 confirm icon, 1 confirm label, 2 back icon, 3 back label. A missing item
// leaves its slot's old value, and restorePromptPositions reads the same slots.
void ga3DMenu::savePromptPositions() {
    elUIItem* items[4] = {confirmPrompt.icon1.get(), confirmPrompt.label.get(), backPrompt.icon1.get(),
                          backPrompt.label.get()};
    for (int i = 0; i < 4; ++i)
        if (items[i]) savedPromptPositions[i] = items[i]->position;
}

void ga3DMenu::restorePromptPositions() {
    elUIItem* items[4] = {confirmPrompt.icon1.get(), confirmPrompt.label.get(), backPrompt.icon1.get(),
                          backPrompt.label.get()};
    for (int i = 0; i < 4; ++i)
        if (items[i]) items[i]->setPosition(savedPromptPositions[i]);
}

// A null key leaves that prompt's text as it is. In keyboard prompt mode the text goes through
// formatKeyPrompt with the prompt's button.
void ga3DMenu::setPromptTexts(const char* confirmKey, const char* backKey) {
    const bool keyboard = isKeyboardPromptMode();
    if (confirmKey && confirmPrompt.label) {
        const char* text = menuText(confirmKey);
        confirmPrompt.label->setText(keyboard ? formatKeyPrompt(text, kConfirmButton) : text);
    }
    if (backKey && backPrompt.label) {
        const char* text = menuText(backKey);
        backPrompt.label->setText(keyboard ? formatKeyPrompt(text, kBackButton) : text);
    }
}

// Anchors are mirrored about the screen centre, with kPromptX and kPromptY in half-screen units.
// If kPromptX were 0.5 and w were 1280, the confirm anchor x would be 640 + 320 = 960 and the back
// anchor x 640 - 320 = 320.
elVec2 ga3DMenu::confirmAnchor(float w, float h) {
    return elVec2(0.5f * w + kPromptX * 0.5f * w, 0.5f * h + kPromptY * 0.5f * h);
}

elVec2 ga3DMenu::backAnchor(float w, float h) {
    return elVec2(0.5f * w - kPromptX * 0.5f * w, 0.5f * h + kPromptY * 0.5f * h);
}

// In keyboard prompt mode no icon sprite is made, and the button goes into the label text instead.
// Right-aligned text ends kPromptTextGap left of the anchor; left-aligned text starts that far to
// its right. Every item starts hidden until showPrompt shows it, and items join promptTarget only
// when it exists.
void ga3DMenu::createPrompt(gaButtonPromptBar& prompt, const char* sheet, const elVec2& anchor, int32_t id,
                            const char* key, uint32_t action, bool rightAligned) {
    elUIScreen* target = promptTarget();
    const bool keyboard = isKeyboardPromptMode();
    if (!keyboard) {
        static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        prompt.iconDef1.setFromCorners(kButtonSet, sheet, kPromptSize, kPromptSize, kWhole, kWhole, kWhole, kWhole);
        if (elUIManager* ui = elUIManager::instance()) {
            prompt.icon1 = ui->createSpriteFromEntry(anchor, &prompt.iconDef1, 4, id);
            if (prompt.icon1) {
                prompt.icon1->groupMask = kPromptGroup;
                if (target) target->addItem(prompt.icon1);
            }
        }
    }
    const char* label = menuText(key);
    const float x = rightAligned ? anchor.x - kPromptTextGap : anchor.x + kPromptTextGap;
    prompt.label = elUIItemText::create(keyboard ? formatKeyPrompt(label, action) : label, x, anchor.y, kPromptFont,
                                       rightAligned ? kTextAlignRight : kTextAlignLeft, kTextVAlignMiddle,
                                       kPromptTextWidth, -1.0f);
    if (prompt.label) {
        prompt.label->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
        prompt.label->id = id;
        prompt.label->playerMask = 0xFFFFFFFFu;
        prompt.label->groupMask = kPromptGroup;
        prompt.label->setVisible(false);
        if (target) target->addItem(prompt.label);
    }
    for (elUIItem* icon : {prompt.icon1.get(), prompt.icon2.get(), prompt.icon3.get()})
        if (icon) icon->setVisible(false);
}

// The prompt screen is made on menuView before the prompts are built, so the prompts draw over the
// game views.
void ga3DMenu::createPrompts() {
    promptScreen = new elUIScreen(menuView(), 100);
    const elVec2 size = getUIScreenSize();
    createPrompt(confirmPrompt, "confirm_button", confirmAnchor(size.x, size.y), kConfirmId, "selectButtonText",
                 kConfirmButton, true);
    createPrompt(backPrompt, "back_button", backAnchor(size.x, size.y), kBackId, "BackButtonText", kBackButton,
                 false);
}

// Each prompt's items are detached from the screens that may hold them before the references are
// dropped, and the prompt screens are released last.
void ga3DMenu::releasePrompts() {
    for (gaButtonPromptBar* prompt : {&confirmPrompt, &backPrompt}) {
        elUIScreen* first = promptTarget();
        if (prompt->label && first) first->removeItem(prompt->label);
        if (prompt->icon1 && first) first->removeItem(prompt->icon1);
        for (elSSP<elUIItem>* icon : {&prompt->icon2, &prompt->icon3})
            if (*icon && promptScreen) promptScreen->removeItem(*icon);
        prompt->label.reset();
        for (elSSP<elUIItem>* icon : {&prompt->icon1, &prompt->icon2, &prompt->icon3}) icon->reset();
    }
    promptScreen.reset();
    altPromptScreen.reset();
}

// Starts hidden at the origin and joins the overlay view when there is one; releaseBottomScreen
// detaches it from the same overlay view.
void ga3DMenu::createBottomScreen() {
    bottomScreen = new elVisual2d(elTextureResource("be/3dmenus/archives"), elTextureResource("bttm_screen"));
    bottomScreen->shown = 0;
    bottomScreen->setVisible(false);
    bottomScreen->setPosition(0.0f, 0.0f);
    bottomScreen->renderOrder = 1;
    gaGame* game = gaGame::instance();
    if (elSSP<gaView> overlay = game ? game->getOverlayView() : elSSP<gaView>()) overlay->addVisual(bottomScreen.get());
}

void ga3DMenu::releaseBottomScreen() {
    if (!bottomScreen) return;
    gaGame* game = gaGame::instance();
    if (elSSP<gaView> overlay = game ? game->getOverlayView() : elSSP<gaView>())
        overlay->removeVisual(bottomScreen.get());
    bottomScreen.reset();
}

// The alternate screen takes precedence, and promptResult counts only while altPromptResult is -1.
// With promptResult 3 and altPromptResult -1, id 3 reads as pressed; with altPromptResult 5, only
// id 5 does.
bool ga3DMenu::isPromptPressed(int32_t id) const {
    return altPromptResult == -1 ? id == promptResult : id == altPromptResult;
}

// With setMask, the first icon is also given every player's bit when shown and none when hidden;
// setPromptGroupVisible leaves masks alone.
void ga3DMenu::showPrompt(gaButtonPromptBar& prompt, bool on, bool setMask) {
    if (prompt.label) prompt.label->setVisible(on);
    elUIItem* icons[3] = {prompt.icon1.get(), prompt.icon2.get(), prompt.icon3.get()};
    for (int i = 0; i < 3; ++i) {
        if (!icons[i]) continue;
        icons[i]->setVisible(on);
        if (setMask && i == 0) icons[i]->playerMask = on ? 0xFFFFFFFFu : 0u;
    }
}

void ga3DMenu::setConfirmPromptVisible(bool on) { showPrompt(confirmPrompt, on, true); }
void ga3DMenu::setBackPromptVisible(bool on) { showPrompt(backPrompt, on, true); }
void ga3DMenu::setPromptGroupVisible(gaButtonPromptBar& prompt, bool on) { showPrompt(prompt, on, false); }

void ga3DMenu::placePrompt(gaButtonPromptBar& prompt, const elVec2& anchor, bool rightAligned) {
    if (prompt.icon1) prompt.icon1->setPosition(anchor);
    const float x = rightAligned ? anchor.x - kPromptTextGap : anchor.x + kPromptTextGap;
    if (prompt.label) prompt.label->setPosition(elVec2(x, anchor.y));
}

// Unless absolute, shifts the visual by minus half the UI screen size. On a 1280x720 screen, (700,
// 400) becomes (60, 40). Each call shifts it again.
void ga3DMenu::placeVisualCentred(elVisual2d* visual, bool absolute) const {
    if (!visual || absolute) return;
    const elVec2 half = getUIScreenSize() * 0.5f;
    visual->setPosition(visual->position.x - half.x, visual->position.y - half.y);
}

void ga3DMenu::placeItemCentred(elUIItem* item, bool absolute) const {
    if (!item || absolute) return;
    const elVec2 half = getUIScreenSize() * 0.5f;
    item->setPosition(elVec2(item->position.x - half.x, item->position.y - half.y));
}

// Gives the rect as fractions of the reference size, or an empty rect when the archive sheet entry
// is not found. With both reference sides 0 they become 1024, so x 256, y 0, w 512, h 128 gives
// (0.25, 0, 0.75, 0.125).
ga3DMenuRect ga3DMenu::getArchiveSheetRect(float x, float y, float w, float h, float refW, float refH) {
    float cutW = 0.0f, cutH = 0.0f;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device || !device->findTexture(elTextureResource(kArchiveSet), "Sheet1_Add", cutW, cutH)) return {};
    if (refW == 0.0f && refH == 0.0f) refW = refH = kReferenceSize;
    return {x / refW, y / refH, (x + w) / refW, (y + h) / refH};
}

// Gives (1, 1) when there is no device or no UI_Cutup entry. A 512x256 entry against the default
// 1024 gives (0.5, 0.25).
elVec2 ga3DMenu::getUICutupScale(float refW, float refH) {
    float cutW = 0.0f, cutH = 0.0f;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device || !device->findTexture(elTextureResource("BE/HUD/driverGreen"), "UI_Cutup", cutW, cutH))
        return elVec2(1.0f, 1.0f);
    if (refW == 0.0f && refH == 0.0f) refW = refH = kReferenceSize;
    return elVec2(cutW / refW, cutH / refH);
}

// Returns false only when no change is pending. While a fade runs the change waits, and true is
// returned each frame. Once issued the request is cleared, so it fires once. Through the load-save
// state it carries action, loader mode, target and both flags; otherwise the target state is
// requested directly. With no state manager the change is dropped.
bool ga3DMenu::runPendingChange() {
    if (!changeRequested) return false;
    elScreenFade* fade = elScreenFade::instance();
    if (fade && fade->isFading()) return true;
    gaStateManager* states = gaStateManager::instance();
    if (changeViaLoadSave) {
        auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
        if (screen)
            screen->request(changeAction, changeLoaderMode, changeTarget, changeUnloadPrevious != 0,
                            changeMakeCurrent != 0);
    } else if (states) {
        states->requestState(changeTarget);
    }
    changeRequested = 0;
    return true;
}

// Rebuilds the node list from the model's node entries, copying each transform and name (an empty
// name when null). With no device the list stays empty.
void ga3DMenu::readNodes(const char* nodeModel) {
    nodes.clear();
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device) return;
    vectorfast<elModelNodeEntry> entries;
    device->getModelNodes(elModelResource(nodeModel), entries);
    nodes.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) nodes.push_back({entries[i].name ? entries[i].name : "", entries[i].transform});
}
