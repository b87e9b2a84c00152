/*
 * Runs the title screen state and the developer start switches. The first enter only hands off to
 * the load/save state for a save check that comes back here. Later enters either follow an
 * environment switch (a test start state, a career event or a hub) or build the language's title
 * picture and a blinking press-button prompt with a drop shadow. update waits out fades, performs
 * a queued gaPendingChange, queues the driver select when any of four pads presses A, and drives
 * the blink. exit releases the visuals, turns the fixed layout off and, when leaving for the
 * driver select, applies the profile's menu keys.
 */
#include "game/menus/frontend/startmenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/gameview.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/base/menumessage.h"
#include "game/menus/common/menutext.h"
#include "game/online/achievementmanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"

namespace {

constexpr const char* kButtonSheet = "fe/common/buttons/xbox_buttons";
constexpr const char* kAmbience = "Env/MENU/AMB_Menu";
constexpr uint32_t kAmbienceGroup = 64;
// Every prompt visual joins this one target mask, so a single fade blinks the text, icon and
// shadow together.
constexpr uint32_t kBlinkMask = 1;
// Loader mode of the load/save state that loads nothing.
constexpr int32_t kNoLoader = 3;
// Wrap width given to the font for every prompt text.
constexpr float kTextWrap = 632.0f;
// Player 0's keyboard menu actions and the profile's control options behind them.
constexpr uint32_t kMenuActions[5] = {1, 2, 4, 8, 16};
// Bound when no save game exists, and again on every title visit.
constexpr int32_t kDefaultMenuKeys[5] = {13, 27, 71, 72, 27};
// Indices into the profile's keyBindings, one per menu action and in the same order as
// kMenuActions.
constexpr int32_t kMenuKeyOptions[5] = {7, 15, 16, 17, 18};
// States no screen opens, reached for tests through the start switch, and the two
// developer states.
constexpr int32_t kStartSwitchStates[] = {kStateInternetPopup, kStateDebugLaunch, kStateSimpleMenu,
                                          kStateOptions,       kStateControlOptions, kStateDisplayOptions,
                                          kStateControllerMap, kStateCredits,      kStateMessageBox,
                                          kStateVehicleTest};

// Prints only while the state manager traces changes; the format must take a string and then an
// int.
void trace(const char* format, const char* text, int32_t value) {
    if (gaStateManager::traceChanges) std::fprintf(stderr, format, text, int(value));
}

elGraphicsDevicePC* titlePcDevice() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    return graphics ? graphics->getPCInterface() : nullptr;
}

// Lays a text into a new visual; its width goes to `width`.
elSSP<elVisual2d> textVisual(const char* text, const elColour& colour, float& width) {
    elSSP<elVisual2d> v(new elVisual2d());
    // The width stays 0 when there is no UI manager or prompt font, and the visual then comes back
    // empty but coloured.
    width = 0.0f;
    elUIManager* ui = elUIManager::instance();
    if (elSSP<elUIFont> font = ui ? ui->getFont(gaStartMenu::kPromptFont) : elSSP<elUIFont>())
        width = font->buildText(text, v.get(), elVec2(0, 0), 1, 1, kTextWrap, -1.0f).x;
    v->setColour(colour.r, colour.g, colour.b, colour.a);
    return v;
}

}  // namespace

// Goes through the load/save state when viaLoadSave is set and straight to the state manager
// otherwise; pending is cleared either way, even when neither could be reached, so a change is
// attempted only once.
void gaPendingChange::perform() {
    gaStateManager* states = gaStateManager::instance();
    if (viaLoadSave) {
        auto* loadSave = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
        if (loadSave) loadSave->request(loadSaveParameter, loadSaveMode, nextStateId, loadSaveFlag != 0, makeNext != 0);
    } else if (states) {
        states->requestState(nextStateId);
    }
    pending = 0;
}

gaStartMenu::gaStartMenu() : gaState(kStateTitle, gaState::kFrontEnd) { screenSize = getUIScreenSize(false); }

// The ambience is stopped before its release, and releaseVisuals runs while view is still held,
// because it removes visuals from the view only when there is one.
gaStartMenu::~gaStartMenu() {
    if (ambience) ambience->stop();
    ambience.reset();
    blink.clear();
    releaseVisuals();
    view.reset();
    screen.reset();
}

// Languages without their own sheet, such as 1 or 3, fall to the us sheet, while 6 and 7 share the
// es sheet.
const char* gaStartMenu::titleSheet(int32_t language) {
    switch (language) {
        case 0: return "Common/StartScreen/uk";
        case 2: return "Common/StartScreen/fr";
        case 4: return "Common/StartScreen/it";
        case 5: return "Common/StartScreen/de";
        case 6:
        case 7: return "Common/StartScreen/es";
        case 8: return "Common/StartScreen/nl";
        case 11: return "Common/StartScreen/br";
        default: return "Common/StartScreen/us";
    }
}

const char* gaStartMenu::developerEvent() {
    // An unset variable and an empty one both mean there is no developer event.
    const char* name = std::getenv("PELMAR_EVENT");
    return name && *name ? name : nullptr;
}

int32_t gaStartMenu::hubColour(const char* name) {
    // The index is the colour number: green 0, blue 1, yellow 2, red 3; a null or any other name
    // gives -1.
    static const char* const kColours[4] = {"green", "blue", "yellow", "red"};
    for (int32_t i = 0; name && i < 4; ++i)
        if (std::strcmp(name, kColours[i]) == 0) return i;
    return -1;
}

void gaStartMenu::startHub(const char* colourName) {
    const int32_t colour = hubColour(colourName);
    if (colour < 0) {
        std::fprintf(stderr, "pelmar: PELMAR_EVENT hub colour \"%s\" is not green, blue, yellow or red\n", colourName);
        return;
    }
    trace("pelmar: hub %s (colour %d)\n", colourName, colour);
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup) return;
    // As the vehicle select's confirm: the colour, the hub set up for it, and
    // the load/save state saving what changed and loading the hub.
    setup->driverColour = colour;
    setup->setupHub(colour);
    // The driver select's confirm remembers the driver it chose; so does this
    // way in, so that the hub's way back to the driver select starts on it.
    if (gaPlayerSetup* players = gaPlayerSetup::instance()) players->driverIndex = colour;
    gaStateManager* states = gaStateManager::instance();
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    if (screen) screen->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kInGame, kStateHub, true, true);
}

bool gaStartMenu::isStartSwitchState(int32_t id) {
    for (int32_t s : kStartSwitchStates)
        if (s == id) return true;
    return false;
}

int32_t gaStartMenu::chosenStartState() {
    const char* text = std::getenv("PELMAR_START_STATE");
    if (!text || !*text) return kStateNone;
    char* end = nullptr;
    const long id = std::strtol(text, &end, 10);
    // Accepts only decimal digits from the first character to the end, below 100: "9" and "009"
    // pass, while " 9", "-9" and "9x" fail, as does a number too large for long, which strtol
    // clamps far above 100.
    const bool digitsOnly = text[0] >= '0' && text[0] <= '9' && *end == '\0' && id < 100;
    if (digitsOnly && isStartSwitchState(static_cast<int32_t>(id))) return static_cast<int32_t>(id);
    // A rejected value is reported and the normal title follows.
    std::fprintf(stderr, "pelmar: PELMAR_START_STATE \"%s\" is not a start state; ignored\n", text);
    return kStateNone;
}

void gaStartMenu::applyProfileKeysAndAchievements() {
    gaSaveGame* save = gaSaveGame::instance();
    if (save) save->profileActive = 1;
    gaGameHost& host = gaGameHost::current();
    for (int i = 0; i < 5; ++i) {
        // Without a save game the default keys are bound instead.
        const int32_t key = save ? save->settings.keyBindings[kMenuKeyOptions[i]] : kDefaultMenuKeys[i];
        // A stored code outside the keys and mouse buttons is not bound.
        if (key >= 0 && key <= 260) host.bindMenuKey(kMenuActions[i], key);
    }
    gaAchievementManager* achievements = gaAchievementManager::instance();
    // Achievements are synced only when a save game holds stats.
    if (achievements && save) achievements->syncFromService(save->stats);
}

void gaStartMenu::activate(int32_t value) {
    gaState::activate(value);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->loadTextureSet(elTextureResource("Common/StartScreen"), false);
        graphics->loadTextureSet(elTextureResource(kButtonSheet), false);
    }
    if (elAudioManager* audio = elAudioManager::instance()) {
        audio->preloadSound(elAudioName(kAmbience));
        // Created once per activation and looped; enter plays it, and deactivate and the
        // destructor stop it.
        audio->createSound(ambience, elAudioName(kAmbience), 0, kAmbienceGroup);
        if (ambience) ambience->looped = 1;
    }
}

void gaStartMenu::deactivate(int32_t value) {
    gaState::deactivate(value);
    if (ambience) ambience->stop();
    ambience.reset();
}

void gaStartMenu::setFixedLayout(bool on) {
    // 1280x720 is kept when no graphics device reports a size.
    float w = 1280.0f, h = 720.0f;
    if (elGraphicsDevicePC* pc = titlePcDevice()) {
        // On PC the fixed UI size and the letterbox go on or off together; the game's views are
        // then laid out again for the resulting screen size.
        pc->setFixedUiSize(on);
        pc->setLetterbox(on);
    }
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->getScreenSize(0, w, h);
    if (gaGame* game = gaGame::instance()) game->layoutViews(int32_t(w), int32_t(h));
}

void gaStartMenu::prepareStartState(int32_t id) {
    gaStateManager* states = gaStateManager::instance();
    // The switch skips the driver select: the simple menu shows the green
    // driver's event buttons, the colour the event switch takes too.
    if (id == kStateSimpleMenu)
        if (gaEventSetup* setup = gaEventSetup::instance()) setup->driverColour = 0;
    // The message box shows what its caller writes into it: here a save
    // failure, as the game would report one.
    if (id == kStateMessageBox)
        if (auto* box = dynamic_cast<gaMenuMessage*>(states ? states->getState(kStateMessageBox) : nullptr)) {
            // The three texts are localised keys written into the box before the state is
            // requested.
            box->setTitle(localisedText("GameDataTitle"));
            box->setLine1(localisedText("NAND_08"));
            box->setLine2(localisedText("NAND_11"));
        }
}

bool gaStartMenu::runDeveloperSwitches() {
    gaStateManager* states = gaStateManager::instance();
    // The start state switch is read only on the first pass after the save check, so returning to
    // the title later does not jump to that state again.
    if (!startSwitchTaken) {
        startSwitchTaken = true;
        const int32_t startState = chosenStartState();
        if (startState != kStateNone && states) {
            trace("pelmar: start state%s %d\n", "", startState);
            prepareStartState(startState);
            // The title is not built on this visit whether or not the request succeeds.
            if (!states->requestState(startState)) trace("pelmar: start state%s %d has no screen\n", "", startState);
            return true;
        }
    }
    // Unlike the start state, the event switch is read on every visit to the title.
    const char* name = developerEvent();
    if (!name) return false;
    // Profile keys and achievements are applied here because this path never goes through exit to
    // the driver select, where they are otherwise applied.
    applyProfileKeysAndAchievements();
    // A name starting with kHubPrefix starts the hub whose colour name follows the prefix; any
    // other name is looked up as a career event.
    if (std::strncmp(name, kHubPrefix, std::strlen(kHubPrefix)) == 0) {
        startHub(name + std::strlen(kHubPrefix));
        return true;
    }
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: event %s\n", name);
    // The switch skips the vehicle select, which picks the driver: the green
    // driver sits in the car, the colour the HUD and the effects show for none.
    if (gaEventSetup* setup = gaEventSetup::instance()) setup->driverColour = 0;
    gaProgression* progression = gaProgression::instance();
    if (!progression || !progression->selectEvent(elName(name), true, true))
        std::fprintf(stderr, "pelmar: no event named \"%s\" in the career\n", name);
    return true;
}

void gaStartMenu::enter(int32_t) {
    // No driver colour while on the title; the driver select or a switch sets one.
    if (gaEventSetup* setup = gaEventSetup::instance()) setup->driverColour = -1;
    setFixedLayout(true);
    // The first entry only queues the save check, which returns to the title state; the title
    // itself is built on that second entry.
    if (!saveChecked) {
        // Once a run: the save check, then back here.
        gaStateManager* states = gaStateManager::instance();
        auto* loadSave = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
        if (loadSave) loadSave->request(gaLoadSaveScreen::kCheckAndLoad, kNoLoader, kStateTitle, false, true);
        saveChecked = 1;
        return;
    }
    if (runDeveloperSwitches()) return;

    view.reset();
    if (gaGame* game = gaGame::instance()) view = game->getView(0);
    elUIManager* ui = elUIManager::instance();
    // Layer 100 on the UI manager's view, or on no view when there is no UI manager.
    screen = new elUIScreen(ui ? ui->getUIView() : nullptr, 100, nullptr);
    screenSize = getUIScreenSize(false);

    elStringManager* strings = elStringManager::instance();
    // Without a string manager the language is 1, which maps to the us sheet.
    const int32_t language = strings ? strings->getCurrentLanguage() : 1;
    // Kept so that releaseVisuals can unload the same sheet.
    loadedSheet = titleSheet(language);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        graphics->loadTextureSet(elTextureResource(loadedSheet), false);
    // Kept as is: the Spanish image names no texture inside its set.
    const bool named = language != 6 && language != 7;
    titleImage = new elVisual2d(elTextureResource(titleSheet(language)),
                                named ? elTextureResource("StartScreen") : elTextureResource());
    titleImage->anchor = 4;
    titleImage->renderOrder = 1;
    titleImage->setPosition(screenSize.x * 0.5f, screenSize.y * 0.5f);
    if (view) view->addVisual(titleImage.get());

    blink.clear();
    // 0 lets the first fade-out start as soon as the prompt is fully shown.
    blinkHold = 0.0f;
    buildPrompt(prompt, elColour(1, 1, 1, 1), true);
    // The shadow is built second, without a pad sprite, and its visuals are put at render order 2.
    buildPrompt(promptShadow, elColour(0, 0, 0, 1), false);

    // 0 asks update for no further fade; it is only cleared there.
    pendingFade = 0;
    gaGameHost::current().startFade(0, 0.0f, kFadeSeconds);
    if (ambience) ambience->play();
    // Kept as is: the default menu keys on every visit, whatever the profile holds.
    for (int i = 0; i < 5; ++i) gaGameHost::current().bindMenuKey(kMenuActions[i], kDefaultMenuKeys[i]);
}

void gaStartMenu::buildPrompt(gaPressButtonPrompt& record, const elColour& colour, bool withSprite) {
    const float W = screenSize.x, H = screenSize.y;
    // kPromptRow is a fraction of the screen height, so the prompt row scales with the screen.
    const float cx = 0.5f * W, y = kPromptRow * H;
    const bool shadow = !withSprite;
    float iconW = kPadIconWidth;
    // In keyboard prompt mode the icon is the confirm key's name laid out as text, so the shadow
    // gets one too; with a pad only the non-shadow prompt gets the confirm sprite.
    if (isKeyboardPromptMode()) {
        char name[kKeyPromptBytes];
        getKeyDisplayName(getKeyForAction(1), name, sizeof name);
        float width = 0.0f;
        record.icon = textVisual(name, colour, width);
        // The icon slot becomes the key name's width plus a margin instead of the fixed pad icon
        // width.
        iconW = width + kKeyIconMargin;
    } else if (withSprite) {
        record.icon = new elVisual2d(elTextureResource(kButtonSheet), elTextureResource("confirm_button"));
        record.icon->anchor = 4;
        record.icon->renderOrder = 11;
    }
    char lead[kPromptTextBytes], trail[kPromptTextBytes];
    copyMenuText(lead, sizeof lead, localisedText("TitleScreenPress"));
    copyMenuText(trail, sizeof trail, localisedText("TitleScreenToContinue"));
    float leadW = 0.0f, trailW = 0.0f;
    record.leadingText = textVisual(lead, colour, leadW);
    record.trailingText = textVisual(trail, colour, trailW);

    const float offset = shadow ? 2.0f : 0.0f;
    // The row is centred on cx: with cx 640, leadW 200, iconW 40 and trailW 300, the leading text
    // goes to 470, the icon to 590 and the trailing text to 760; the shadow copies sit 2 right and
    // 2 down.
    record.leadingText->setPosition(cx - iconW / 2.0f - trailW / 2.0f + offset, y + offset);
    if (record.icon) record.icon->setPosition(cx + (leadW - trailW) / 2.0f + offset, y + offset);
    record.trailingText->setPosition(cx + leadW / 2.0f + iconW / 2.0f + offset, y + offset);
    for (elVisual2d* v : {record.leadingText.get(), record.icon.get(), record.trailingText.get()}) {
        if (!v) continue;
        if (shadow) v->renderOrder = 2;
        v->setVisible(true);
        if (view) view->addVisual(v);
        // Each visual is added to the view and the blink mask, so shadow and prompt fade together.
        blink.addTarget(kBlinkMask, v);
    }
    record.built = 1;
}

void gaStartMenu::update() {
    gaGameHost& host = gaGameHost::current();
    // A pendingFade of 1 or 2 starts a fade once the previous one has ended, 1 with 0.0 and 2 (set
    // by a button press) with -1.0; if a fade is still running the request is dropped, and the
    // value is cleared either way.
    if (pendingFade != -1) {
        if (!host.isFading() && (pendingFade == 1 || pendingFade == 2))
            host.startFade(0, pendingFade == 1 ? 0.0f : -1.0f, kFadeSeconds);
        pendingFade = -1;
    }
    // Nothing else runs during a fade, so a change queued with the button press is performed on
    // the first frame after its fade ends.
    if (host.isFading()) return;
    if (change.pending) change.perform();

    if (screen) screen->update(stepTimeUnscaled);
    elInputManager* input = elInputManager::instance();
    // Any of pads 0 to 3 pressing A queues the driver select once, since pending stops the loop;
    // with viaLoadSave 0 the change goes straight to the state manager.
    for (int player = 0; input && player < 4 && !change.pending; ++player) {
        elInputDevice* device = input->getDevice(player);
        if (!device || !device->wasPressed(elButtonA)) continue;
        change.nextStateId = kStateDriverSelect;
        change.viaLoadSave = 0;
        change.loadSaveMode = 3;
        change.loadSaveParameter = 5;
        change.loadSaveFlag = 0;
        change.makeNext = 1;
        change.pending = 1;
        pendingFade = 2;
    }

    // The blink advances only while no tween runs: a fully shown prompt waits out blinkHold, then
    // fades out over one second with a new one-second hold; a faded prompt fades straight back in.
    if (prompt.leadingText && blink.tweens.empty()) {
        if (prompt.leadingText->colour.w >= 1.0f) {
            if (blinkHold > 0.0f) blinkHold -= stepTimeUnscaled;
            if (blinkHold <= 0.0f) {
                blink.addFade(kBlinkMask, 1.0f, 0.0f, 1.0f);
                blinkHold = 1.0f;
            }
        } else {
            blink.addFade(kBlinkMask, 0.0f, 1.0f, 1.0f);
        }
    }
    blink.update();
}

void gaStartMenu::releaseVisuals() {
    // Each prompt's visuals leave the view and are released, then the title picture, then the
    // language sheet enter loaded is unloaded.
    for (gaPressButtonPrompt* record : {&prompt, &promptShadow}) {
        for (elSSP<elVisual2d>* v : {&record->leadingText, &record->icon, &record->trailingText}) {
            if (view && *v) view->removeVisual(v->get());
            v->reset();
        }
        record->built = 0;
    }
    if (view && titleImage) view->removeVisual(titleImage.get());
    titleImage.reset();
    if (loadedSheet)
        if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
            graphics->unloadTextureSet(elTextureResource(loadedSheet));
    loadedSheet = nullptr;
}

void gaStartMenu::exit(int32_t nextId) {
    blink.clear();
    releaseVisuals();
    setFixedLayout(false);
    if (screen) screen->removeAllItems();
    view.reset();
    screen.reset();
    // Only on the way to the driver select do the profile's own keys replace the defaults enter
    // bound.
    if (nextId == kStateDriverSelect) applyProfileKeysAndAchievements();
}
