/*
 * Builds, runs and tears down the controller map screen, and holds the helpers other menus use to
 * put 2-D visuals into views. enter turns the fixed UI size on, fades view 0 in, makes a UI screen
 * and loads the picture and button sets. It then adds the title, the pad picture and the back icon
 * with its text, the picture and icon as visuals of the main view. update polls only the followed
 * player's back button. exit removes the items from the screen and the visuals from the view
 * before letting the screen and view go, and turns the fixed UI size off last.
 */
#include "game/menus/frontend/controllermap.h"

#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/statemanager.h"
#include "game/input/inputmanager.h"
#include "game/race/racelevel.h"

elViewport* gaMainView() {
    gaGame* game = gaGame::instance();
    // With no game or no view 0 there is no main view, and callers get null.
    if (!game) return nullptr;
    elSSP<gaView> view = game->getView(0);
    return view ? view->engineView() : nullptr;
}

elViewport* gaScreenView() {
    elUIManager* ui = elUIManager::instance();
    elViewport* view = ui ? ui->getUIView() : nullptr;
    return view ? view : gaMainView();
}

void gaLoadTextureSets(std::initializer_list<const char*> sets) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device) return;
    for (const char* set : sets) device->loadTextureSet(elTextureResource(set), false);
}

namespace {
// The game's view behind an engine view: its visual list is the one handed to the
// engine view every frame, so visuals of the game's views are added there.
gaView* gameViewOf(elViewport* view) {
    // Linear search over the game's views; a null engine view or a missing game matches nothing.
    gaGame* game = gaGame::instance();
    for (int32_t i = 0; game && view && i < gaGame::kViewCount; ++i)
        if (elSSP<gaView> v = game->getView(i))
            if (v->engineView() == view) return v.get();
    return nullptr;
}
}  // namespace

void gaShowVisual(elViewport* view, elVisual2d* visual) {
    if (!visual) return;
    visual->setVisible(true);
    // A visual goes either into the game view's list, which is handed to the engine view each
    // frame, or straight into the engine view. With no view at all it is only made visible.
    if (gaView* game = gameViewOf(view))
        game->addVisual(visual);
    else if (view)
        view->addVisual(visual);
    // The rendering context is made even when no view took the visual.
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) device->createVisualContext(visual, 0);
}

void gaDropVisual(elViewport* view, elSSP<elVisual2d>& visual) {
    if (visual) {
        // Removes the visual from both lists, which covers whichever one gaShowVisual chose.
        if (gaView* game = gameViewOf(view)) game->removeVisual(visual.get());
        if (view) view->removeVisual(visual.get());
    }
    // The caller's handle is emptied even when it held nothing.
    visual.reset();
}

gaControllerMap::gaControllerMap() : gaState(kStateControllerMap, gaState::kAllLoaders) {}

gaControllerMap::~gaControllerMap() = default;

int32_t gaControllerMap::followedPlayer(int32_t previous) {
    // Example: opened from the pause options with pausingPlayer 2 gives 2, with pausingPlayer 5
    // gives 0. Opened from any other state it gives 0.
    if (previous != kStatePauseOptions) return 0;
    const int32_t p = gaLevelInputManager ? gaLevelInputManager->pausingPlayer : 0;
    return p >= 0 && p < 4 ? p : 0;
}

void gaControllerMap::updateBack(int32_t previous) {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(followedPlayer(previous)) : nullptr;
    // Nothing happens when the followed player has no device or back was not newly pressed.
    if (!device || !device->wasPressed(kBackMask)) return;
    if (gaStateManager* states = gaStateManager::instance()) states->requestState(previous);
}

const char* gaControllerMap::pictureSet(char* out, size_t size) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    bool narrow = false;
    if (device) {
        const elVec2 s = device->getScreenSize(false);
        // A zero height counts as wide. For example 1024 x 768 (1.33) picks the 4_3 pictures, and
        // 1280 x 720 (1.78) picks HD.
        narrow = s.y > 0.0f && s.x / s.y <= kNarrowAspect;
    }
    // Yields for example "Common/ControllerGraphics/HD/X360"; snprintf cuts the name if it is
    // longer than size.
    std::snprintf(out, size, "%s/%s/%s", kPictureRoot, narrow ? "4_3" : "HD", "X360");
    return out;
}

void gaControllerMap::enter(int32_t previousId) {
    previousState = previousId;
    // Turned on before the UI size is read, so every position below is laid out in the fixed
    // screen.
    fixedUi.begin();
    const elVec2 ui = getUIScreenSize();
    const float W = ui.x, H = ui.y, cx = 0.5f * W, cy = 0.5f * H;
    const int32_t player = followedPlayer(previousId);

    // Entered after the load/save state faded view 0 to black: fade it in again.
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);
    view = gaMainView();
    screen = new elUIScreen(gaScreenView(), kScreenLayer, nullptr);
    char set[64];
    // The picture set name is written into set before the list is built, so the list holds the
    // finished name.
    gaLoadTextureSets({pictureSet(set, sizeof set), kButtonSet});

    // The format comes from the string table: it is filled only when it asks for
    // exactly one number.
    elStringManager* strings = elStringManager::instance();
    char title[kTitleChars];
    // The player is shown one-based, so player 0 reads "1". Without a string table the format is a
    // single space.
    formatLocalised(title, sizeof title, strings ? strings->getText("PlayerControls") : " ", {player + 1});
    titleItem = elUIItemText::create(title, cx, 0.15f * H, 5, kTextAlignCentre, kTextVAlignMiddle, 0.0f, -1.0f);
    titleItem->setColour(elColour(1.0f, 0.2f, 0.2f, 1.0f));
    titleItem->setVisible(true);
    screen->addItem(titleItem);

    buildLayoutPicture();

    char buttons[64];
    std::snprintf(buttons, sizeof buttons, "%s/%s", "FE/Common/Buttons", "Xbox_buttons");
    backIcon = new elVisual2d(elTextureResource(buttons), elTextureResource("back_button"));
    backIcon->anchor = 4;
    // Example: a 1280 x 720 UI with scale 1 gives cx 640 and cy 360, so the icon sits at (96,
    // 630).
    backIcon->setPosition(cx - 0.85f * cx * scale.x, cy + 0.75f * cy * scale.y);
    gaShowVisual(view.get(), backIcon.get());

    // The text sits 35 scaled units right of the icon, on the same y.
    backText = elUIItemText::createFromKey("BackButtonText", backIcon->position.x + 35.0f * scale.x,
                                           backIcon->position.y, 6, kTextAlignLeft, kTextVAlignMiddle, 0.0f, -1.0f);
    backText->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
    backText->setVisible(true);
    screen->addItem(backText);
}

void gaControllerMap::buildLayoutPicture() {
    const elVec2 ui = getUIScreenSize();
    char set[64];
    pictureSet(set, sizeof set);
    layoutPicture = new elVisual2d(elTextureResource(set), elTextureResource(kPicture));
    layoutPicture->anchor = 4;
    layoutPicture->setPosition(0.5f * ui.x, 0.55f * ui.y);
    gaShowVisual(view.get(), layoutPicture.get());
}

void gaControllerMap::exit(int32_t) {
    // Items come off the screen and visuals off the view while both still exist; only then are the
    // screen and view released.
    gaDropItem(screen.get(), titleItem);
    gaDropItem(screen.get(), backText);
    gaDropVisual(view.get(), layoutPicture);
    gaDropVisual(view.get(), backIcon);
    screen.reset();
    view.reset();
    fixedUi.end();
}

// Unlike exit, this releases only the screen and the fixed UI size; the title, picture and icon
// handles stay held.
void gaControllerMap::deactivate(int32_t value) {
    screen.reset();
    fixedUi.end();
    gaState::deactivate(value);
}
