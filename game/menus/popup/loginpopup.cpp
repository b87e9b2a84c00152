/*
 * Runs the connect pop-up as a game state. Enter builds a UI screen with a grid box holding a
 * title, a message and a button prompt, and puts yes and no buttons below it. Each update advances
 * the screen, tracks the focused item and turns a confirm press into a chosen id. It then moves a
 * step machine from asking through connecting and checking to an error or closing step. Closing
 * waits for the box's animation and then requests the return state chosen on entry, and exit drops
 * every item.
 */
#include "game/menus/popup/loginpopup.h"

#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/online/network.h"
#include "engine/online/online.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/voeventmanager.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/menus/common/menumakers.h"
#include "game/online/onlinerequests.h"
#include "game/race/racemanager.h"

namespace {
const elColour kLoginTitleColour(1.0f, 0.36f, 0.055f, 1.0f);

// The UI manager's view, else the main game view.
elViewport* loginMainView() {
    elUIManager* ui = elUIManager::instance();
    if (elViewport* view = ui ? ui->getUIView() : nullptr) return view;
    gaGame* game = gaGame::instance();
    elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>();
    return view ? view->engineView() : nullptr;
}
}  // namespace

gaWiiULoginPopup::gaWiiULoginPopup() : gaState(kStateInternetPopup, gaState::kFrontEnd) {}

gaWiiULoginPopup::~gaWiiULoginPopup() = default;

elNetworkOnline* gaWiiULoginPopup::online() {
    elNetwork* network = elNetwork::instance();
    return network ? network->getOnline() : nullptr;
}

// Null for a null item or for one without children; used to reach the label inside the prompt
// button.
elUIItem* gaWiiULoginPopup::firstChild(elUIItem* item) {
    return item && !item->children.empty() ? item->children.front().get() : nullptr;
}

// Builds a sprite button with the UI manager's confirm sound, or a bare plain item when there is
// no UI manager, and gives it a centred text child; the label is made unfocusable so focus and
// selection stay on the button itself.
elSSP<elUIItem> gaWiiULoginPopup::createButton(const elVec2& position, int32_t id, const char* key) {
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIItem> button;
    if (ui) {
        button = ui->createSprite(position, kButtonSpriteEntry, 4, id);
        button->setConfirmSound(ui->confirmSound);
    } else {
        button = new elUIItem(id, kUIItemPlain, position.x, position.y, 0.0f, 0.0f);
    }
    button->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    elSSP<elUIItemText> label =
        elUIItemText::createFromKey(key, 0.0f, 0.0f, 5, kTextAlignCentre, kTextVAlignMiddle, 608.0f, -1.0f);
    label->flags &= static_cast<uint8_t>(~(elUIItem::kFocusable | elUIItem::kSelectable));
    button->addChild(label);
    return button;
}

// Changes the prompt's text only when its first child is a text item; a childless plain prompt is
// left as it is.
void gaWiiULoginPopup::setPromptLabel(const char* key) {
    elUIItem* label = firstChild(prompt.get());
    if (label && label->kind == kUIItemText) static_cast<elUIItemText*>(label)->setTextKey(key);
}

void gaWiiULoginPopup::enter(int32_t previousId) {
    fixedUi.begin();
    // A first entry from a state that sets no return state would never leave: it
    // returns to the state it came from.
    if (previousId == kStateTitle)
        returnStateId = kStateDriverSelect;
    else if (previousId == kStateResults || previousId == kStateHub)
        returnStateId = previousId;
    else if (returnStateId == kStateNone)
        returnStateId = previousId;

    // When a retry is pending and the network holds no connection error, the pop-up opens straight
    // onto the communication error title with a continue prompt.
    elNetworkOnline* net = online();
    const char* titleKey = "ConnectToInternetWiiUTitle";
    const char* promptKey = "selectButtonText";
    if (retryFlag && !(net && net->getConnectionError())) {
        titleKey = "CommunicationErrorWiiU";
        promptKey = "ContinueButtonText";
    }

    screen = new elUIScreen(loginMainView(), kScreenLayer, nullptr);
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadTextureSet(elTextureResource("FE/Common/StandardUI/BlankButton"), false);
        device->loadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"), false);
    }
    const elVec2 ui = getUIScreenSize();
    const float w = ui.x, h = ui.y;
    box = new gaUIPopUpGrid(0.5f * w, 0.5f * h, kBoxWidth, kBoxHeight);
    screen->addItem(elSSP<elUIItem>(box.get()));

    titleText = elUIItemText::createFromKey(titleKey, -270.0f, -148.5f, 5, kTextAlignLeft, kTextVAlignTop, 480.0f,
                                            -1.0f);
    titleText->setColour(kLoginTitleColour);
    box->addChild(elSSP<elUIItem>(titleText.get()));

    prompt = createPromptButton(kPromptSpriteEntry, promptKey, kPromptFont);
    // Falls back to a childless plain item so the later calls on prompt always have an object.
    if (!prompt) prompt = new elUIItem(-1, kUIItemPlain, 0.0f, 0.0f, 0.0f, 0.0f);
    prompt->setPosition(elVec2(270.0f, 133.5f));
    prompt->setScale(elVec2(0.9f, 0.9f));
    prompt->layer = 128;
    // The prompt only shows the button to press; it never takes the focus from the
    // yes and no buttons.
    prompt->flags &= static_cast<uint8_t>(~(elUIItem::kFocusable | elUIItem::kSelectable));
    box->addChild(prompt);

    messageText = elUIItemText::createFromKey("ConnectToInternetWiiU", -270.0f, -95.0f, 6, kTextAlignLeft,
                                              kTextVAlignTop, 570.0f, -1.0f);
    box->addChild(elSSP<elUIItem>(messageText.get()));

    // The buttons sit 60 apart below the screen centre: for a 720-high UI screen the yes button is
    // at y = (720 + 330) / 2 - 130 = 395 and the no button at 455.
    yesButton = createButton(elVec2(0.5f * w, (h + kBoxHeight) * 0.5f - 40.0f - 90.0f), kYesButton, "yesButtonText");
    noButton = createButton(elVec2(0.5f * w, (h + kBoxHeight) * 0.5f - 40.0f - 30.0f), kNoButton, "noButtonText");
    screen->addItem(yesButton);
    screen->addItem(noButton);
    // Yes starts focused; clearing selectedItem makes the first update see a change and enlarge
    // it.
    screen->selectItemById(kYesButton);
    selectedItem.reset();

    // Every entry waits kOpeningWait before asking, even when the box is already open.
    timer = kOpeningWait;
    step = kStepOpening;

    bool skipOpening = false;
    // On a retry the question parts are hidden. If the network reports a connection error, the
    // network layer shows it, the prompt is hidden too, and the box's opening animation and the
    // fade are skipped.
    if (retryFlag) {
        yesButton->setVisible(false);
        noButton->setVisible(false);
        messageText->setVisible(false);
        if (void* error = net ? net->getConnectionError() : nullptr) {
            net->showConnectionError(error);
            prompt->setVisible(false);
            skipOpening = true;
        }
    }
    if (!skipOpening) {
        if (box->animState != gaUIPopUpGrid::kOpen) box->animState = gaUIPopUpGrid::kOpening;
        if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);
    }
    if (gaVoEventManager* voice = gaVoEventManager::instance()) voice->stopAll();
}

// Creates the online request holder if needed and stores the answer in it as 1 or 0; if creation
// fails the answer is dropped.
void gaWiiULoginPopup::setOnlineAllowed(bool on) {
    gaOnline::Requests* requests = gaOnline::Requests::instance();
    if (!requests) requests = gaOnline::Requests::create();
    if (requests) requests->online = on ? 1 : 0;
}

// Hides the answer buttons and starts the box's closing animation; the closing step in update
// waits for it before leaving the state.
void gaWiiULoginPopup::close() {
    if (yesButton) yesButton->setVisible(false);
    if (noButton) noButton->setVisible(false);
    if (box) box->animState = gaUIPopUpGrid::kClosing;
    step = kStepClosing;
}

// Clears the flag first so the rebuilt pop-up asks again normally; entering with the pop-up's own
// state id keeps the stored return state unless none was set.
void gaWiiULoginPopup::retry() {
    retryFlag = 0;
    exit(kStateInternetPopup);
    enter(kStateInternetPopup);
}

// Counts down and, on each expiry, shows the next connecting text, cycling
// ConnectingToInternetWiiU0, 1, 2, 0 every kDotSeconds; with the timer at -1 after the yes answer,
// the first call switches text at once.
void gaWiiULoginPopup::animateConnecting() {
    timer -= stepTimeScaled;
    if (timer > 0.0f) return;
    char key[64];
    std::snprintf(key, sizeof key, "ConnectingToInternetWiiU%d", int(dotCounter));
    dotCounter = dotCounter >= 2 ? 0 : dotCounter + 1;
    timer = kDotSeconds;
    if (messageText) messageText->setTextKey(key);
}

// Turns the box into the communication error display with a continue prompt; update then waits in
// kStepErrorShown for a confirm press.
void gaWiiULoginPopup::showError() {
    setPromptLabel("ContinueButtonText");
    if (titleText) titleText->setTextKey("CommunicationErrorWiiU");
    if (messageText) messageText->setVisible(false);
    if (prompt) prompt->setVisible(true);
    step = kStepErrorShown;
}

void gaWiiULoginPopup::update() {
    // The result is -1 when there is no screen; the race manager keeps updating while the pop-up
    // covers the results.
    int32_t result = screen ? screen->update(stepTimeScaled) : -1;
    if (returnStateId == kStateResults)
        if (gaRaceManager* race = gaRaceManager::instance()) race->update(true);

    elSSP<elUIItem> focused = screen ? screen->getSelectedItem() : elSSP<elUIItem>();
    // The focused item is drawn at 1.2 times its size and the previous one is put back to 1.
    if (focused.get() != selectedItem.get()) {
        if (selectedItem) selectedItem->setScaleRecursive(elVec2(1.0f, 1.0f));
        if (focused) focused->setScaleRecursive(elVec2(1.2f, 1.2f));
        selectedItem = focused;
    }
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    const bool confirm = device && device->wasPressed(kConfirmMask);
    // A confirm press on device 0 counts as choosing the focused item when the screen itself
    // reported nothing.
    if (result == -1 && confirm && focused) result = focused->id;

    elNetworkOnline* net = online();
    switch (step) {
        case kStepOpening:
            timer -= stepTimeScaled;
            // After the opening wait a normal entry asks. A retry cancels any attempt and goes to
            // the system error step when the network holds an error, else to the error display.
            if (timer <= 0.0f) {
                step = kStepAsking;
                if (retryFlag) {
                    if (net) net->cancelConnecting();
                    step = net && net->getConnectionError() ? kStepSystemError : kStepErrorShown;
                }
            }
            break;
        case kStepAsking:
            if (result == kYesButton) {
                // An attempt already running is watched in the connecting step; otherwise the
                // checking step runs, with the request holder created first. The timer at -1 makes
                // the first connecting text appear at once.
                if (net && net->isConnecting()) {
                    step = kStepConnecting;
                } else {
                    if (!gaOnline::Requests::instance()) gaOnline::Requests::create();
                    step = kStepChecking;
                }
                timer = -1.0f;
                yesButton->setVisible(false);
                noButton->setVisible(false);
                if (prompt) prompt->setVisible(false);
                setOnlineAllowed(true);
            } else if (result == kNoButton) {
                setOnlineAllowed(false);
                close();
            }
            break;
        case kStepConnecting:
            animateConnecting();
            // Once the attempt stops, its result is judged in the checking step.
            if (!(net && net->isConnecting())) {
                if (!gaOnline::Requests::instance()) gaOnline::Requests::create();
                step = kStepChecking;
            }
            break;
        case kStepChecking:
            animateConnecting();
            // Waits out any attempt; success closes the pop-up with online allowed already stored.
            if (net && net->isConnecting()) break;
            if (net && net->hasConnected()) {
                close();
                break;
            }
            {
                // A failed attempt is cancelled. A network error is shown by the network layer
                // with the box hidden; any other failure shows the pop-up's own error.
                void* error = net ? net->getConnectionError() : nullptr;
                if (net) net->cancelConnecting();
                if (error) {
                    net->showConnectionError(error);
                    if (box) box->setVisible(false);
                    step = kStepSystemError;
                } else {
                    showError();
                }
            }
            break;
        case kStepSystemError:
            // No system error display exists here: it is never showing.
            if (retryFlag)
                retry();
            else
                close();
            break;
        case kStepErrorShown:
            if (confirm) {
                if (retryFlag)
                    retry();
                else
                    close();
            }
            break;
        case kStepClosing:
            // Leaves only once the box is neither opening nor closing; without a state manager the
            // request is tried again on each update.
            if (!box || (box->animState != gaUIPopUpGrid::kOpening && box->animState != gaUIPopUpGrid::kClosing))
                if (gaStateManager* states = gaStateManager::instance()) states->requestState(returnStateId);
            break;
        default:
            break;
    }
}

void gaWiiULoginPopup::exit(int32_t) {
    // Items are removed from the screen before the references are dropped, and ending fixedUi
    // pairs with its begin in enter.
    if (screen) screen->removeAllItems();
    screen.reset();
    box.reset();
    yesButton.reset();
    noButton.reset();
    prompt.reset();
    titleText.reset();
    messageText.reset();
    selectedItem.reset();
    fixedUi.end();
}
