/*
 * Runs the career department's 3D menu: a panel and a title on a display group placed at a node of
 * the display model, two option sprites with texts and new-markers, and the achievements and
 * statistics pages it owns. init makes the pages and loads the assets, build creates the visuals
 * and calls each page's createUi, and release and shutdown tear everything down. update steps a
 * phase machine paced by the controller's tweens. After a delay, the panel shrinks and moves with
 * the title, then the options grow in one at a time, and then the menu idles. Choosing an option
 * tints it, fades everything out and enters its page, which is updated while idle until it calls
 * returnToOptions.
 */
#include "game/hub/career/careerdept.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/core/math/curve.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uispritedef.h"
#include "game/audio/audiomanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/hub/career/careerachievements.h"
#include "game/hub/career/careerhelpers.h"
#include "game/hub/career/careerstats.h"
#include "game/level/factories/levelviews.h"

namespace {

// Tween lengths for the title fades, option scaling and fading, the panel's move, and the chosen
// option's tint.
constexpr float kTitleFadeSeconds = 0.5f;
constexpr float kOptionScaleSeconds = 0.3f;
constexpr float kOptionFadeSeconds = 0.35f;
constexpr float kPanelSeconds = 0.5f;
constexpr float kChoiceSeconds = 0.2f;
const elColour kCareerWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Case-insensitive equality that returns false when either string is null. "Display" and "display"
// match, but "Disp" and "Display" do not, because both strings must end together.
bool isSameNodeName(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The width and height of a row of the UI sprite table (0, 0 without one).
elVec2 careerSpriteRowSize(int32_t row) {
    elUIManager* ui = elUIManager::instance();
    if (!ui || !ui->spriteEntries || row < 0 || row >= ui->spriteEntryCount) return elVec2(0.0f, 0.0f);
    return elVec2(ui->spriteEntries[row].width, ui->spriteEntries[row].height);
}

// Player 0's input device, or null when there is no input manager.
elInputDevice* careerDevice() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

// Plays the menu confirm sound; back presses use it too.
void playCareerConfirm() {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuConfirmSound();
}

}  // namespace

const elColour gaCareerDept::kNormalColour(0.0f, 0.682f, 0.937f, 1.0f);
const elColour gaCareerDept::kHighlightColour(0.969f, 0.580f, 0.114f, 1.0f);

gaCareerDept::gaCareerDept() = default;

// After shutdown the page pointers are empty, so this loop only acts when the department is
// destroyed without a shutdown.
gaCareerDept::~gaCareerDept() {
    for (std::unique_ptr<gaCareerSubMenu>& page : subMenus)
        if (page) page->destroyUi();
}

// Creates both pages before loading anything, then loads each page's resources and the
// department's textures, models and camera path. subMenus is indexed by the same ids as the
// options, which refreshNewMarkers relies on.
int32_t gaCareerDept::init(bool ownCamera) {
    ga3DMenu::init(ownCamera);
    subMenus[kAchievements] = std::make_unique<gaCareerAchievements>(this);
    subMenus[kStatistics] = std::make_unique<gaCareerStats>(this);
    for (std::unique_ptr<gaCareerSubMenu>& page : subMenus) page->loadResources();
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadTextureSet(elTextureResource(gaCareerUi::kArchiveSet), false);
        device->loadTextureSet(elTextureResource(gaCareerUi::kArchiveSet), false);
        device->loadModel(elModelResource(kModel), false);
        device->loadModel(elModelResource(kNodeModel), false);
        // The camera's path is an animation, not a model.
        device->loadAnimation(elAnimationResource(kCameraPath), false);
    }
    return -1;
}

// Each page is destroyed, unloaded and freed, in that order; menuState returns to the option list
// before the base class shuts down.
int32_t gaCareerDept::shutdown() {
    for (std::unique_ptr<gaCareerSubMenu>& page : subMenus) {
        if (!page) continue;
        page->destroyUi();
        page->unloadResources();
        page.reset();
    }
    menuState = kOptionList;
    return ga3DMenu::shutdown();
}

// Confirm sits at 0.825 of the width and 0.9 of the height, and back sits at 0.2 of the width on
// the same line. At 1280 x 720 these are (1056, 648) and (256, 648).
void gaCareerDept::createPrompts() {
    ga3DMenu::createPrompts();
    const elVec2 size = getUIScreenSize();
    const float w = size.x, h = size.y;
    const elVec2 confirm(w / 2 + 0.65f * w / 2, h / 2 + 0.8f * h / 2);
    const elVec2 back(w / 2 - 0.6f * w / 2, confirm.y);
    promptPositions[0] = confirm;
    // Each label sits kPromptTextGap from its icon: the confirm label to the icon's left, the back
    // label to its right.
    promptPositions[1] = elVec2(confirm.x - kPromptTextGap, confirm.y);
    promptPositions[2] = back;
    promptPositions[3] = elVec2(back.x + kPromptTextGap, back.y);
}

void gaCareerDept::releasePrompts() { ga3DMenu::releasePrompts(); }

void gaCareerDept::savePromptPositions() {
    ga3DMenu::savePromptPositions();
    // The order matches promptPositions: confirm icon, confirm label, back icon, back label.
    elUIItem* items[4] = {confirmPrompt.icon1.get(), confirmPrompt.label.get(), backPrompt.icon1.get(),
                          backPrompt.label.get()};
    for (int i = 0; i < 4; ++i)
        if (items[i]) items[i]->setPosition(promptPositions[i]);
}

// Reads kNodeModel's nodes and builds every visual. The pages' createUi runs last, after the
// display group exists, because the achievements page puts some of its pieces into that group.
void gaCareerDept::build() {
    // The display node, case ignored, moved to where the menu stands.
    positionOffset = worldPosition;
    // Identity when no node matches, so the display then sits at the menu's own position.
    displayNode = elMatrix43();
    readNodes(kNodeModel);
    for (const Node& node : nodes)
        if (isSameNodeName(node.name.c_str(), kDisplayNode)) {
            displayNode = node.transform;
            break;
        }
    displayNode.setTranslation(displayNode.translation() + positionOffset);
    // Orthonormalised here; kGroupScale is applied later, to the group's copy of this transform.
    displayNode.orthonormalise();

    controller.reset();
    createPrompts();
    createBottomScreen();

    elSSP<gaView> view = gaCareerUi::mainView();
    // The panel and the title.
    panel = new elVisual2d(elTextureResource(gaCareerUi::kArchiveSet), elTextureResource(gaCareerUi::kArchiveSheet));
    const ga3DMenuRect rect = getArchiveSheetRect(762.0f, 253.0f, 262.0f, 259.0f, 1024.0f, 512.0f);
    panel->setFrameRegion(elVec2(rect.left, rect.top), elVec2(rect.right, rect.bottom));
    panel->setFrameGrid(1, 1);
    panel->setFrame(0, true);
    panel->anchor = 4;
    panel->renderOrder = kLayer;
    // The panel starts hidden and is moved and scaled through kPanelTarget.
    gaCareerUi::show(panel.get(), false);
    if (view) view->addVisual(panel.get());
    controller.addTarget(kPanelTarget, panel.get());

    title = elUIItemText::createFromKey(kTitleKey, 0.0f, 0.0f, 3, kTextAlignLeft, kTextVAlignTop, 608.0f, -1.0f);
    if (title) {
        title->layer = kLayer;
        title->setColour(kCareerWhite);
        title->setVisible(false);
        if (promptScreen) promptScreen->addItem(title);
        controller.addTarget(kTitleTarget, title.get());
    }

    // The options with their texts and new markers.
    elUIManager* ui = elUIManager::instance();
    for (int32_t i = 0; i < kOptions; ++i) {
        // Options come from the UI sprite table's kOptionRow. A failed creation leaves the slot
        // empty and skips that option's text and marker.
        options[i] = ui ? ui->createSprite(elVec2(0.0f, 0.0f), kOptionRow, 4, i) : elSSP<elUIItem>();
        if (!options[i]) continue;
        elUIItem& option = *options[i];
        option.layer = kLayer;
        option.flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        optionTexts[i] =
            elUIItemText::createFromKey(kOptionKeys[i], 0.0f, 0.0f, 4, kTextAlignCentre, kTextVAlignMiddle, 608.0f, -1.0f);
        if (optionTexts[i]) {
            optionTexts[i]->layer = kLayer;
            optionTexts[i]->setColour(kNormalColour);
            option.addChild(optionTexts[i]);
        }
        const elVec2 size = careerSpriteRowSize(kOptionRow);
        // The marker starts near a corner of the option plate; update re-places it at
        // markerPosition or markerHighlightPosition on each frame with no tweens running.
        newMarkers[i] = ui->createSprite(elVec2(0.45f * size.x, -0.45f * size.y), kMarkerRow, 4, -1);
        if (newMarkers[i]) {
            newMarkers[i]->layer = kLayer;
            newMarkers[i]->setScale(elVec2(0.5f, 0.5f));
            option.addChild(newMarkers[i]);
            controller.addTarget(kMarkerTarget, newMarkers[i].get());
        }
        option.setVisible(false);
        if (promptScreen) promptScreen->addItem(options[i]);
        // Each option has its own target, so it can be scaled and faded alone.
        controller.addTarget(optionTarget(i), options[i].get());
    }

    // The display model, and the group the display's items hang on.
    rootVisual = new elVisual3d();
    rootVisual->model = elModelResource(kModel);
    rootVisual->transform = elMatrix43();
    rootVisual->transform.setTranslation(positionOffset);
    gaLevelViews::setShown(rootVisual.get(), false);
    gaLevelViews::showInMainView(rootVisual.get());
    displayGroup = new elVisual2d::group();
    displayGroup->transform = displayNode;
    // The group takes the display node's transform with kGroupScale on each axis.
    displayGroup->transform.setAxisScale(kGroupScale, kGroupScale, kGroupScale);
    // The group uses the main view's camera when there is one.
    if (view && view->engineView()) displayGroup->camera = view->engineView()->camera;

    layout();
    attachToDisplay();
    for (std::unique_ptr<gaCareerSubMenu>& page : subMenus)
        if (page) page->createUi();
}

void gaCareerDept::release() {
    // reset stops the tweens and hides everything first; the pages then drop their UI before the
    // department's own items go.
    reset();
    controller.clear();
    for (std::unique_ptr<gaCareerSubMenu>& page : subMenus)
        if (page) page->destroyUi();
    // The items leave the prompt screen before it goes.
    if (promptScreen) {
        if (title) promptScreen->removeItem(title);
        for (elSSP<elUIItem>& option : options)
            if (option) promptScreen->removeItem(option);
    }
    releasePrompts();
    releaseBottomScreen();
    if (elSSP<gaView> view = gaCareerUi::mainView(); view && panel) view->removeVisual(panel.get());
    panel.reset();
    title.reset();
    if (rootVisual) gaLevelViews::hideFromMainView(rootVisual.get());
    rootVisual.reset();
    for (int32_t i = 0; i < kOptions; ++i) {
        // Children (the text and the marker) are removed before the option itself is released.
        if (options[i]) options[i]->removeAllChildren();
        options[i].reset();
        optionTexts[i].reset();
        newMarkers[i].reset();
    }
    displayGroup.reset();
    nodes.clear();
    // shrink_to_fit also releases the node list's storage, not only its contents.
    nodes.shrink_to_fit();
}

void gaCareerDept::layoutItems() {
    const elVec2 cut = getUICutupScale(0.0f, 0.0f);
    panelStart = elVec2(0.0f, 0.0f);
    // The panel ends -120, -110 cut-up units from its start. The title starts -110, -160 from the
    // panel, and its end is measured from panelEnd.
    panelEnd = elVec2(-120.0f * cut.x, -110.0f * cut.y);
    titleStartOffset = elVec2(-110.0f * cut.x, -160.0f * cut.y);
    // The title ends a row's gap above the pages' first row (the statistics'
    // first row stands at 0.38 of the screen height).
    titleEndOffset = elVec2(40.0f * cut.x, -24.0f * cut.y);
}

void gaCareerDept::layout() {
    ga3DMenu::layout();
    layoutItems();
    if (panel) panel->setPosition(panelStart.x, panelStart.y);
    if (title) title->setPosition(panelStart + titleStartOffset);
    const elVec2 plate = careerSpriteRowSize(kOptionRow);
    // The gap between options is the plate height plus 2% of the screen height at cut-up scale. An
    // 80 px plate on a 720 px screen at scale 1 gives 94.4, so the options stand at -47.2 and
    // +47.2.
    const float step = plate.y + 0.02f * getUIScreenSize().y * getUICutupScale(0.0f, 0.0f).y;
    for (int32_t i = 0; i < kOptions; ++i)
        if (options[i]) options[i]->setPosition(elVec2(0.0f, i == 0 ? -step / 2 : step / 2));
    markerPosition = elVec2(0.42f * plate.x, -0.41f * plate.y);
    markerHighlightPosition = elVec2(0.55f * plate.x, -0.53f * plate.y);
    optionScale = elVec2(1.0f, 1.0f);
}

void gaCareerDept::attachToDisplay() {
    elVisual2d::group* g = displayGroup.get();
    if (panel) panel->setGroup(g);
    if (title) title->setGroup(g);
    for (elSSP<elUIItem>& option : options)
        if (option) option->setGroup(g);
}

void gaCareerDept::showOptions(bool on) {
    for (elSSP<elUIItem>& option : options)
        if (option) option->setVisible(on);
}

void gaCareerDept::setVisible(bool on) {
    ga3DMenu::setVisible(on);
    gaCareerUi::show(panel.get(), on);
    if (title) title->setVisible(on);
    showOptions(on);
    // Markers follow visibility, but each appears only when its option's page has news.
    refreshNewMarkers(on);
}

// Activating restarts the opening sequence. The pulse resets, the phase becomes kAppearing with
// kOpenDelay to wait, the options shrink to kSmallScale at alpha 0, and focus goes to the last
// chosen option.
void gaCareerDept::setActive(bool on) {
    ga3DMenu::setActive(on);
    if (!on) return;
    markerPulse = elVec2(0.85f, 0.85f);
    markerPulseTarget = elVec2(0.9f, 0.9f);
    closing = 0;
    openDelay = kOpenDelay;
    phase = kAppearing;
    // -2 matches no option, so the first idle update recolours the selected one.
    highlighted = -2;
    layout();
    for (elSSP<elUIItem>& option : options) {
        if (!option) continue;
        option->setScaleRecursive(elVec2(kSmallScale, kSmallScale));
        option->setAlphaRecursive(0.0f);
    }
    if (panel) panel->setScale(1.0f, 1.0f);
    controller.stopTweens();
    // Falls back to option 0 when lastSelected is out of range.
    const int32_t selected = lastSelected >= 0 && lastSelected < kOptions ? lastSelected : 0;
    if (promptScreen && options[selected]) {
        promptScreen->selectItem(options[selected].get());
        options[selected]->setSelectState(kSelectFocused);
    }
}

// Clears the department's run state and leaves it inactive and hidden.
void gaCareerDept::reset() {
    closing = 0;
    controller.stopTweens();
    inputDelay = 0.0f;
    menuState = kOptionList;
    optionCounter = 0;
    highlighted = -2;
    setActive(false);
    setVisible(false);
}

void gaCareerDept::update() {
    ga3DMenu::update();
    updateState();
    // While any tween runs, only the controller advances: that frame has no recolouring, no page
    // update and no marker pulse.
    if (!controller.tweens.empty()) {
        controller.update();
        return;
    }
    if (menuState == kOptionList) {
        const int32_t selected = promptScreen ? promptScreen->getSelectedItemId() : -1;
        // Recolours when the selection changes, and also on every frame until the phase is idle.
        if (selected >= 0 && selected < kOptions && (selected != highlighted || phase != kIdle)) {
            if (highlighted >= 0 && highlighted < kOptions && optionTexts[highlighted])
                optionTexts[highlighted]->setColour(kNormalColour);
            if (optionTexts[selected]) optionTexts[selected]->setColour(kHighlightColour);
            highlighted = selected;
        }
    } else if (phase == kIdle) {
        // A page is updated only when the menu is idle and a page is open.
        if (gaCareerSubMenu* page = openSubMenu()) page->update();
    }
    // The highlighted option's marker pulses; the other's rests.
    for (int32_t i = 0; i < kOptions; ++i) {
        if (!newMarkers[i] || !options[i]) continue;
        const elVec2 scale = options[i]->scale;
        if (i == highlighted) {
            // The pulse walks toward its target at kPulseStep per unit of scaled time. When
            // moveTowards2d returns true, the target flips between 0.85 and 0.9, with 0.875 as
            // their midpoint.
            if (moveTowards2d(markerPulse, markerPulseTarget, kPulseStep * stepTimeScaled))
                markerPulseTarget = markerPulseTarget.x > 0.875f ? elVec2(0.85f, 0.85f) : elVec2(0.9f, 0.9f);
            // The marker's scale multiplies the option's own scale, so the marker shrinks and
            // grows with the option.
            newMarkers[i]->setScale(elVec2(markerPulse.x * scale.x, markerPulse.y * scale.y));
            newMarkers[i]->setPosition(markerHighlightPosition);
        } else {
            newMarkers[i]->setScale(elVec2(0.5f * scale.x, 0.5f * scale.y));
            newMarkers[i]->setPosition(markerPosition);
        }
    }
}

// Always returns 0. It waits out inputDelay in unscaled time, and acts only while the phase is
// idle and the menu is not closing.
int32_t gaCareerDept::handleInput() {
    if (inputDelay > 0.0f) {
        inputDelay -= stepTimeUnscaled;
        return 0;
    }
    if (phase != kIdle || closing) return 0;
    elInputDevice* device = careerDevice();
    bool confirm = (device && device->wasPressed(kConfirmButton)) || isPromptPressed(kConfirmId);
    const bool back = (device && device->wasPressed(kBackButton)) || isPromptPressed(kBackId);
    // Either press starts the delay, so one press is not read on following frames.
    if (confirm || back) inputDelay = kInputDelay;
    if (menuState == kOptionList) {
        if (back) {
            playCareerConfirm();
            closing = 1;
            return 0;
        }
        // An alternate prompt other than back counts as a confirm.
        if (altPromptResult >= 0 && altPromptResult != kBackId) confirm = true;
        // Called with or without a confirm; openOption still opens an option when promptResult
        // names one.
        openOption(confirm);
        return 0;
    }
    gaCareerSubMenu* page = openSubMenu();
    if (!page) return 0;
    if (confirm) {
        page->onSelect();
    } else if (back) {
        playCareerConfirm();
        page->close();
        // The page fades itself out and later calls returnToOptions. The markers refresh now, so
        // the achievements marker is gone once enter has cleared the unseen count.
        refreshNewMarkers(true);
    }
    return 0;
}

void gaCareerDept::openOption(bool fromConfirm) {
    // promptResult wins when it names an option; otherwise only a confirm uses the selected item's
    // id.
    int32_t id = promptResult >= 0 && promptResult < kOptions ? promptResult : -1;
    elUIItem* selected = promptScreen ? promptScreen->getSelectedItem().get() : nullptr;
    if (id < 0 && fromConfirm && selected) id = selected->id;
    if (id < 0 || id >= kOptions) return;
    if (fromConfirm) {
        if (selected) selected->setSelectState(kSelectPressed);
        playCareerConfirm();
    }
    // Any id other than kAchievements opens the statistics page.
    menuState = id == kAchievements ? kAchievementsOpen : kStatisticsOpen;
    chosenOption = id;
    lastSelected = id;
    phase = kOptionChosen;
    setConfirmPromptVisible(false);
    // The chosen option tints from white to the highlight colour over 0.2 s, and kOptionChosen
    // waits for this tween to end.
    controller.addColour(optionTarget(id), kChoiceSeconds, kCareerWhite, kHighlightColour);
}

// The chosen option only fades, while the others also shrink back to kSmallScale. Each fade starts
// from the current alpha.
void gaCareerDept::fadeOutForOption(int32_t option) {
    phase = kOptionFading;
    controller.stopTweens();
    controller.addFade(kTitleTarget, title ? title->colour.a : 1.0f, 0.0f, kTitleFadeSeconds);
    for (int32_t i = 0; i < kOptions; ++i) {
        if (!options[i]) continue;
        const elVec2 s = options[i]->scale;
        if (i != option) controller.addScale(optionTarget(i), kOptionScaleSeconds, s.x, s.y, kSmallScale, kSmallScale);
        controller.addFade(optionTarget(i), options[i]->colour.a, 0.0f, kOptionFadeSeconds);
    }
}

void gaCareerDept::updateState() {
    switch (phase) {
    case kAppearing:
        openDelay -= stepTimeScaled;
        // openDelay counts down in scaled time before the panel moves.
        if (openDelay > 0.0f) break;
        phase = kPanelShrinking;
        // The panel shrinks to a quarter of its size while moving from panelStart to panelEnd, and
        // the title makes the matching move.
        controller.addScale(kPanelTarget, kPanelSeconds, 1.0f, 1.0f, 0.25f, 0.25f);
        controller.addMove(kPanelTarget, kPanelSeconds, panelStart.x, panelStart.y, panelEnd.x, panelEnd.y);
        controller.addMove(kTitleTarget, kPanelSeconds, panelStart.x + titleStartOffset.x,
                           panelStart.y + titleStartOffset.y, panelEnd.x + titleEndOffset.x,
                           panelEnd.y + titleEndOffset.y);
        break;
    case kPanelShrinking:
        // Waits for both the panel and the title, with their targets combined into one mask.
        if (controller.isTargetAnimating(kPanelTarget | kTitleTarget)) break;
        phase = kOptionsAppearing;
        optionCounter = 0;
        break;
    case kOptionsAppearing: {
        // Options appear one at a time. A pass starts the current option's grow and fade, later
        // passes wait while it animates, and once it stands at full scale the counter moves on.
        if (optionCounter >= kOptions) {
            phase = kIdle;
            break;
        }
        const uint32_t mask = optionTarget(optionCounter);
        if (controller.isTargetAnimating(mask)) break;
        elUIItem* option = options[optionCounter].get();
        if (!option || (option->scale.x >= 1.0f && option->scale.y >= 1.0f)) {
            ++optionCounter;
            if (optionCounter >= kOptions) phase = kIdle;
            break;
        }
        controller.addScale(mask, kOptionScaleSeconds, kSmallScale, kSmallScale, 1.0f, 1.0f);
        controller.addFade(mask, 0.0f, 1.0f, kOptionFadeSeconds);
        break;
    }
    case kOptionChosen:
        if (!controller.tweens.empty()) break;
        fadeOutForOption(chosenOption);
        break;
    case kOptionFading: {
        if (!controller.tweens.empty()) break;
        phase = kIdle;
        // The page is entered only after every fade has ended; the title then switches to the
        // page's name and fades back in.
        if (gaCareerSubMenu* page = openSubMenu()) {
            page->enter();
            if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: career page %d open\n", int(page->optionIndex));
        }
        if (title) {
            title->setTextKey(kOptionKeys[menuState == kAchievementsOpen ? kAchievements : kStatistics]);
            controller.addFade(kTitleTarget, title->colour.a, 1.0f, kTitleFadeSeconds);
        }
        break;
    }
    case kReturning:
        // Waits for the tweens that returnToOptions started.
        if (!controller.tweens.empty()) break;
        phase = kIdle;
        // The confirm prompt comes back with the list it serves.
        setConfirmPromptVisible(visible != 0);
        setPromptTexts("selectButtonText", "AM_ExitBtn");
        break;
    default: break;
    }
}

// A page calls this once it has faded out. The options fade in from 0 and scale back to
// optionScale, the title returns to the department's name, and focus goes to the option of the
// page just left.
void gaCareerDept::returnToOptions(int32_t option) {
    if (gaStateManager::traceChanges && menuState != kOptionList)
        std::fprintf(stderr, "pelmar: career page %d closed\n", int(option));
    menuState = kOptionList;
    phase = kReturning;
    controller.stopTweens();
    if (panel) {
        panel->setScale(panel->scale.x, panel->scale.y);
        gaCareerUi::show(panel.get(), visible != 0);
    }
    if (title) {
        controller.addFade(kTitleTarget, title->colour.a, 1.0f, kTitleFadeSeconds);
        title->setTextKey(kTitleKey);
    }
    for (int32_t i = 0; i < kOptions; ++i) {
        if (!options[i]) continue;
        const elVec2 s = options[i]->scale;
        controller.addFade(optionTarget(i), 0.0f, 1.0f, kOptionFadeSeconds);
        controller.addScale(optionTarget(i), kOptionScaleSeconds, s.x, s.y, optionScale.x, optionScale.y);
    }
    if (option >= 0 && option < kOptions && options[option] && promptScreen) {
        if (elUIItem* previous = promptScreen->getSelectedItem().get()) previous->setSelectState(kSelectNormal);
        promptScreen->selectItem(options[option].get());
        options[option]->setSelectState(kSelectFocused);
    }
    // The sentinel -2 makes the next idle update recolour the focused option.
    highlighted = -2;
}

// A page's close calls this, fading the title from its current alpha.
void gaCareerDept::fadeTitleOut() {
    if (title) controller.addFade(kTitleTarget, title->colour.a, 0.0f, kTitleFadeSeconds);
}

void gaCareerDept::refreshNewMarkers(bool on) {
    for (int32_t i = 0; i < kOptions; ++i) {
        if (!newMarkers[i]) continue;
        // Option i's marker asks page i, so options and subMenus must share indices.
        newMarkers[i]->setVisible(on && subMenus[i] && subMenus[i]->hasNews());
    }
}

void gaCareerDept::startCamera() {
    if (!camera) return;
    camera->setPath(kCameraPath);
    // The path's last frame is the end. An unloaded path gives 0, so the start frame and the
    // target frame are the same.
    camera->endFrame = camera->path.isLoaded() ? static_cast<float>(camera->path.frameCount - 1) : 0.0f;
    camera->offset = positionOffset;
    camera->frame = 0.0f;
    camera->targetFrame = camera->endFrame;
    camera->finished = false;
}
