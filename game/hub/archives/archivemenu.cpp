/*
 * Runs the archives menu: init makes the three pages, build creates the header plate, the title,
 * the option sprites with their labels and badges, the model and the display group, and then
 * builds each page. setActive restarts the opening, and each update runs the base menu, the
 * transition machine in updateState, the controller's tweens and either the option list or the
 * open page. The machine goes kOpenDelay, kHeaderIn, kOptionsIn, kIdle on opening; choosing an
 * option goes kChosen, kSubMenuOpening, kIdle with the page open; returnToList goes kReturning,
 * kIdle. handleInput sends confirm and back to the list or to the open page, and shutdown, init
 * and the destructor delete the pages.
 */
#include "game/hub/archives/archivemenu.h"

#include <cmath>
#include <cstdio>

#include "engine/camera/camera.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/camera/camerasplined.h"
#include "game/base/event/eventsetup.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/hub/archives/archivecredits.h"
#include "game/hub/archives/archivegallery.h"
#include "game/hub/archives/archiveshared.h"
#include "game/hub/archives/archivesubmenu.h"
#include "game/hub/archives/archivetutorials.h"

using namespace gaArchiveShared;

namespace {

constexpr const char* kHeaderSheet = "Sheet1_Add";
constexpr const char* kTitleKey = "archivesOption";
constexpr int32_t kTitleFont = 3;
constexpr float kTitleWidth = 608.0f;
constexpr int32_t kHeaderOrder = 200;
// Label font for an option the player is not on; update swaps it for the kFocusedFont label when
// the option is focused or pressed.
constexpr int32_t kUnfocusedFont = 9;
// The focused label is the unfocused one's size, in the focused face the
// tutorials' tiles use too: the very small face would shrink the option the
// player is on below the others.
constexpr int32_t kFocusedFont = 3;
const elColour kTitleColour(0.97f, 0.58f, 0.11f, 1.0f);
const elColour kUnfocusedColour(0.0f, 0.682f, 0.937f, 1.0f);
const elColour kFocusedColour(0.969f, 0.580f, 0.114f, 1.0f);
// The header's pixel rectangle on the sheet, against 1024 x 512.
constexpr float kHeaderX = 544.0f, kHeaderY = 416.0f, kHeaderW = 216.0f, kHeaderH = 96.0f;
constexpr float kSheetW = 1024.0f, kSheetH = 512.0f;
constexpr float kHeaderEndScale = 0.4f;
constexpr float kPanelW = 880.0f, kPanelH = 435.0f;
// The near-zero scale the options start from and shrink to; the reveal and return tweens grow them
// from it to 1.
constexpr float kTiny = 0.001f;
// Indexed by the event setup's driver colour in driverCutupScale; a colour outside 0..3 falls back
// to the first set.
constexpr const char* kDriverSets[4] = {"BE/HUD/driverGreen", "BE/HUD/driverBlue", "BE/HUD/driverYellow",
                                        "BE/HUD/driverRed"};

// A missing item counts as fully transparent, so fades that start from it begin at 0.
float alphaOf(const elUIItem* item) { return item ? item->colour.a : 0.0f; }

}  // namespace

// Entry i names option i and page subMenus[i]; the same key becomes the title text while that page
// is open.
const char* const gaArchiveMenu::kOptionKeys[kOptions] = {"AM_GalleryBtn", "AM_TutorialsBtn", "CreditsTitle"};

gaArchiveMenu::gaArchiveMenu() = default;

// The UI handles are dropped before the pages are deleted.
gaArchiveMenu::~gaArchiveMenu() {
    displayGroup.reset();
    title.reset();
    header.reset();
    for (int32_t i = 0; i < kOptions; ++i) {
        badges[i].reset();
        labels[i][0].reset();
        labels[i][1].reset();
        options[i].reset();
    }
    listScreen.reset();
    // A menu torn down without its shutdown still frees its pages.
    for (gaArchiveSubMenu*& page : subMenus) {
        delete page;
        page = nullptr;
    }
}

// Divides the size of the driver set's UI_Cutup texture by 1024, so a 512 x 1024 texture gives
// (0.5, 1). No event setup means colour 0; no device, no texture or a size of zero or less gives
// (1, 1).
elVec2 gaArchiveMenu::driverCutupScale() {
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t colour = setup ? setup->driverColour : 0;
    const char* set = kDriverSets[colour >= 0 && colour < 4 ? colour : 0];
    float w = 0.0f, h = 0.0f;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device || !device->findTexture(elTextureResource(set), "UI_Cutup", w, h) || w <= 0.0f || h <= 0.0f)
        return elVec2(1.0f, 1.0f);
    return elVec2(w / 1024.0f, h / 1024.0f);
}

int32_t gaArchiveMenu::init(bool ownCamera) {
    // The controller is reset after the base init, and the pages are rebuilt fresh in the order of
    // kOptionKeys, since build and showBadges index subMenus by option.
    const int32_t result = ga3DMenu::init(ownCamera);
    controller.reset();
    // Pages left from an earlier start are let go as shutdown would.
    for (gaArchiveSubMenu*& page : subMenus) {
        if (!page) continue;
        page->release();
        page->shutdown();
        delete page;
        page = nullptr;
    }
    // Page order has to match the options: index 0 is the gallery, 1 the tutorials, 2 the credits.
    subMenus[0] = new gaArchiveGallery(this);
    subMenus[1] = new gaArchiveTutorials(this);
    subMenus[2] = new gaArchiveCredits(this);
    for (gaArchiveSubMenu* page : subMenus) page->init();
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadTextureSet(elTextureResource(kTextureSet), false);
        device->loadModel(elModelResource(kModel), false);
        device->loadModel(elModelResource(kNodeModel), false);
        device->loadAnimation(elAnimationResource(kCameraPath), false);
    }
    return result;
}

int32_t gaArchiveMenu::shutdown() {
    for (gaArchiveSubMenu*& page : subMenus) {
        if (!page) continue;
        page->release();
        page->shutdown();
        delete page;
        page = nullptr;
    }
    // After shutdown isSubMenuOpen reports false.
    subMenu = kNone;
    return ga3DMenu::shutdown();
}

void gaArchiveMenu::showBadges(bool menuShown) {
    for (int32_t i = 0; i < kOptions; ++i)
        showItem(badges[i].get(), menuShown && subMenus[i] && subMenus[i]->hasNewContent());
}

void gaArchiveMenu::setVisible(bool on) {
    ga3DMenu::setVisible(on);
    setConfirmPromptVisible(on);
    setBackPromptVisible(on);
    showVisual(header.get(), on);
    showItem(title.get(), on);
    for (const elSSP<elUIItem>& option : options) showItem(option.get(), on);
    showBadges(on);
}

// Switching off only passes through to the base menu; switching on restarts the whole opening with
// the options tiny and transparent and the machine at kOpenDelay.
void gaArchiveMenu::setActive(bool on) {
    ga3DMenu::setActive(on);
    if (!on) return;
    pulse = elVec2(0.85f, 0.85f);
    pulseTarget = elVec2(0.9f, 0.9f);
    closing = 0;
    subMenu = kNone;
    openDelay = kOpenDelaySeconds;
    revealIndex = 0;
    transition = kOpenDelay;
    // -2 matches no option id, so no badge pulses until the list reports a selection.
    selected = -2;
    layout();
    for (const elSSP<elUIItem>& option : options) {
        if (!option) continue;
        option->setScaleRecursive(elVec2(kTiny, kTiny));
        option->setAlphaRecursive(0.0f);
    }
    if (header) header->setScale(1.0f, 1.0f);
    controller.stopTweens();
    // Option 0 is picked only when the screen has no selection, so an earlier selection survives a
    // restart.
    if (listScreen && !listScreen->getSelectedItem() && options[0]) {
        listScreen->selectItem(options[0].get());
        selected = options[0]->id;
    }
}

void gaArchiveMenu::update() {
    ga3DMenu::update();
    updateState();
    if (!controller.tweens.empty()) controller.update();
    // The list runs only while no page is open, and a page runs only once the machine is idle, so
    // it gets no updates during the opening fades.
    if (subMenu == kNone) {
        if (listScreen) {
            listScreen->update(stepTimeUnscaled);
            selected = listScreen->getSelectedItemId();
        }
        for (int32_t i = 0; i < kOptions; ++i) {
            if (!options[i]) continue;
            const int32_t s = options[i]->selectState;
            const bool focused = s == kSelectFocused || s == kSelectPressed;
            // Exactly one of the two labels shows: index 1 in the focused face when focused or
            // pressed, index 0 otherwise.
            showItem(labels[i][0].get(), !focused);
            showItem(labels[i][1].get(), focused);
        }
    } else if (transition == kIdle) {
        if (gaArchiveSubMenu* page = subMenu >= 1 && subMenu <= kOptions ? subMenus[subMenu - 1] : nullptr)
            page->update();
    }
    // Runs every frame, page or not, so the option badges keep their offsets and scale.
    updateBadges(options, badges, kOptions, selected, badgeOffset, badgeOffsetFocused);
}

// Badges on tiles other than selectedId sit at half the tile's scale on the unfocused offset; the
// selected tile's badge takes the shared pulse times its scale on the focused offset. Each badge
// is laid out again every call.
void gaArchiveMenu::updateBadges(elSSP<elUIItem>* tiles, elSSP<elUIItem>* tileBadges, int32_t count,
                                 int32_t selectedId, const elVec2& unfocused, const elVec2& focused) {
    bool pulseMoved = false;
    for (int32_t i = 0; i < count; ++i) {
        elUIItem* tile = tiles[i].get();
        elUIItem* badge = tileBadges[i].get();
        if (!tile || !badge) continue;
        if (tile->id != selectedId) {
            badge->setScale(elVec2(0.5f * tile->scale.x, 0.5f * tile->scale.y));
            badge->setPosition(unfocused);
        } else {
            // The shared pulse moves once a frame, whichever page asks.
            if (!pulseMoved && moveToward(pulse, pulseTarget, 0.2f * stepTimeScaled)) {
                // Exact comparison works because pulseTarget is only ever assigned these two
                // literal values.
                const bool wasHigh = pulseTarget.x == 0.9f && pulseTarget.y == 0.9f;
                pulseTarget = wasHigh ? elVec2(0.85f, 0.85f) : elVec2(0.9f, 0.9f);
            }
            // Set even when the pulse did not move, so any later tile with the same id in this
            // call gets no second step.
            pulseMoved = true;
            badge->setScale(elVec2(pulse.x * tile->scale.x, pulse.y * tile->scale.y));
            badge->setPosition(focused);
        }
        badge->layout();
    }
}

int32_t gaArchiveMenu::handleInput() {
    // No input is taken while a page opens, while the list returns, or once closing is set.
    if (transition == kSubMenuOpening || transition == kReturning || closing) return transition;
    elInputDevice* device = device0();
    const bool confirm = (device && device->wasPressed(kConfirmButton)) || isPromptPressed(kConfirmId);
    const bool back = (device && device->wasPressed(kBackButton)) || isPromptPressed(kBackId);
    if (subMenu == kNone) {
        // On the list, back outranks confirm: it sets closing and the option is not chosen.
        if (!back) {
            chooseOption(confirm);
        } else {
            playConfirm();
            closing = 1;
        }
        return transition;
    }
    gaArchiveSubMenu* page = subMenu >= 1 && subMenu <= kOptions ? subMenus[subMenu - 1] : nullptr;
    if (!page) return transition;
    // With a page open, confirm outranks back when both arrive in the same frame, and only back
    // plays the confirm sound here.
    if (confirm) {
        page->onConfirm();
    } else if (back) {
        playConfirm();
        page->onBack();
    }
    return transition;
}

void gaArchiveMenu::chooseOption(bool confirm) {
    if (!listScreen) return;
    int32_t activated = listScreen->activatedId;
    // Taken once: a pointer activation left in the screen while a page is
    // open would otherwise open that page again on return.
    listScreen->activatedId = -1;
    elUIItem* current = listScreen->getSelectedItem().get();
    // A confirm button press stands in for an activation only when the screen reported none and
    // the machine is idle; the selected item's id then becomes the chosen option.
    if (confirm && current && activated == -1 && transition == kIdle) {
        current->setSelectState(kSelectPressed);
        activated = current->id;
        playConfirm();
    }
    // Ids outside 0..2 open nothing, so the option ids have to equal their indices.
    if (activated < 0 || activated >= kOptions) return;
    // Option index 0 maps to kGallery, 1 to kTutorials, 2 to kCredits.
    subMenu = activated + 1;
    transition = kChosen;
    // A brief flash from grey to white on the chosen option; kChosen waits for the tweens to end
    // before opening the page.
    controller.addColour(optionMask(activated), 0.01f, elColour(0.5f, 0.5f, 0.5f, 1.0f), elColour(1, 1, 1, 1));
}

void gaArchiveMenu::reset() {
    closing = 0;
    controller.stopTweens();
    subMenu = kNone;
    revealIndex = 0;
    selected = -2;
    // setActive(false) does not restart the opening, so the menu stays idle until it is switched
    // on again.
    setActive(false);
    setVisible(false);
}

void gaArchiveMenu::updateState() {
    switch (transition) {
    case kOpenDelay:
        // Counts down in scaled step time; the header moves once the 0.75 seconds run out.
        if (openDelay > 0.0f) openDelay -= stepTimeScaled;
        if (openDelay <= 0.0f) {
            transition = kHeaderIn;
            // Over half a second the header shrinks from full size to 0.4 and slides from
            // headerStart to headerEnd, with the title following on its own offsets.
            controller.addScale(kHeaderMask, 0.5f, 1.0f, 1.0f, kHeaderEndScale, kHeaderEndScale);
            controller.addMove(kHeaderMask, 0.5f, headerStart.x, headerStart.y, headerEnd.x, headerEnd.y);
            const elVec2 from = headerStart + titleStartOffset, to = headerEnd + titleEndOffset;
            controller.addMove(kTitleMask, 0.5f, from.x, from.y, to.x, to.y);
        }
        break;
    case kHeaderIn:
        if (!controller.isTargetAnimating(kHeaderMask) && !controller.isTargetAnimating(kTitleMask)) {
            transition = kOptionsIn;
            revealIndex = 0;
        }
        break;
    case kOptionsIn:
        if (revealIndex >= kOptions) {
            transition = kIdle;
            break;
        }
        // One option at a time: the next pops in only after the current one's tween ends and its
        // scale reads 1 within 1e-6. A missing option is skipped.
        if (!controller.isTargetAnimating(optionMask(revealIndex))) {
            elUIItem* option = options[revealIndex].get();
            if (!option || (std::fabs(option->scale.x - 1.0f) <= 1e-6f && std::fabs(option->scale.y - 1.0f) <= 1e-6f)) {
                ++revealIndex;
            } else {
                controller.addScale(optionMask(revealIndex), 0.3f, kTiny, kTiny, 1.0f, 1.0f);
                controller.addFade(optionMask(revealIndex), 0.0f, 1.0f, 0.35f);
            }
        }
        break;
    case kChosen:
        // Waits for the choice flash, then starts the fades out.
        if (controller.tweens.empty()) openSubMenu(subMenu - 1);
        break;
    case kSubMenuOpening:
        if (controller.tweens.empty()) {
            transition = kIdle;
            const int32_t option = subMenu - 1;
            // The page opens only after every fade out ends; its title key then replaces the
            // archives title, which fades back in.
            if (option >= 0 && option < kOptions && subMenus[option]) subMenus[option]->open();
            if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: archives page %d open\n", int(subMenu));
            if (title && option >= 0 && option < kOptions) title->setTextKey(kOptionKeys[option]);
            controller.addFade(kTitleMask, alphaOf(title.get()), 1.0f, 0.5f);
        }
        break;
    case kReturning:
        if (controller.tweens.empty()) {
            transition = kIdle;
            // Restores the list's prompts once the options have grown back.
            setPromptTexts("selectButtonText", "AM_ExitBtn");
        }
        break;
    default: break;
    }
}

void gaArchiveMenu::openSubMenu(int32_t option) {
    transition = kSubMenuOpening;
    // Stops the choice flash. The chosen option keeps its scale and only fades, while the other
    // options both shrink and fade.
    controller.stopTweens();
    controller.addFade(kTitleMask, alphaOf(title.get()), 0.0f, 0.5f);
    for (int32_t i = 0; i < kOptions; ++i) {
        elUIItem* item = options[i].get();
        if (!item) continue;
        if (i != option) controller.addScale(optionMask(i), 0.3f, item->scale.x, item->scale.y, kTiny, kTiny);
        controller.addFade(optionMask(i), alphaOf(item), 0.0f, 0.35f);
    }
}

// option is the page's index, reselected so focus returns to the option that was opened.
void gaArchiveMenu::returnToList(int32_t option) {
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: archives page %d closed\n", int(subMenu));
    subMenu = kNone;
    transition = kReturning;
    controller.stopTweens();
    if (title) {
        controller.addFade(kTitleMask, alphaOf(title.get()), 1.0f, 0.5f);
        controller.addFade(kHeaderMask, header ? header->colour.w : 0.0f, 1.0f, 0.5f);
        title->setTextKey(kTitleKey);
    }
    for (int32_t i = 0; i < kOptions; ++i) {
        // The tweens start from 0 alpha and kTiny scale whatever the items show, so the options
        // pop back from nothing.
        controller.addFade(optionMask(i), 0.0f, 1.0f, 0.35f);
        controller.addScale(optionMask(i), 0.3f, kTiny, kTiny, 1.0f, 1.0f);
    }
    if (listScreen && option >= 0 && option < kOptions && options[option]) listScreen->selectItem(options[option].get());
    showBadges(true);
}

void gaArchiveMenu::tweenTitleOut() { controller.addFade(kTitleMask, alphaOf(title.get()), 0.0f, 0.5f); }

void gaArchiveMenu::build() {
    // The display node of the node model.
    displayTransform = elMatrix43();
    readNodes(kNodeModel);
    for (const Node& node : nodes) {
        // Matches the name against "display_node" without regard to case; only 12-character names
        // can match.
        if (node.name.size() != 12) continue;
        bool same = true;
        for (size_t k = 0; k < 12 && same; ++k)
            same = std::tolower(static_cast<unsigned char>(node.name[k])) == "display_node"[k];
        if (same) {
            displayTransform = node.transform;
            break;
        }
    }
    controller.reset();
    createPrompts();
    createBottomScreen();

    // The header plate and the title over it.
    header = new elVisual2d(elTextureResource(kTextureSet), elTextureResource(kHeaderSheet));
    const ga3DMenuRect r = getArchiveSheetRect(kHeaderX, kHeaderY, kHeaderW, kHeaderH, kSheetW, kSheetH);
    // One frame: the region's own cut, not the whole sheet.
    header->setFrameRegion(elVec2(r.left, r.top), elVec2(r.right, r.bottom));
    header->setFrameGrid(1, 1);
    header->setFrame(0, true);
    header->anchor = 4;
    header->renderOrder = kHeaderOrder;
    showVisual(header.get(), false);
    addToView0(header.get());
    controller.addTarget(kHeaderMask, header.get());

    title = elUIItemText::createFromKey(kTitleKey, 0.0f, 0.0f, kTitleFont, kTextAlignLeft, kTextVAlignTop, kTitleWidth,
                                        -1.0f);
    if (title) {
        title->groupMask = 200;
        title->attach(screenView());
        title->setVisible(false);
        title->setColour(kTitleColour);
        controller.addTarget(kTitleMask, static_cast<elUIItem*>(title.get()));
    }

    // The option list.
    if (!listScreen) listScreen = new elUIScreen(screenView(), 100);
    elUIManager* ui = elUIManager::instance();
    // Without a UI manager no options are made, and the loop stops at once.
    for (int32_t i = 0; i < kOptions && ui; ++i) {
        options[i] = ui->createSprite(elVec2(0.0f, 0.0f), kOptionSprite, 4, i);
        elUIItem* option = options[i].get();
        if (!option) continue;
        option->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        const float w = option->size.x, h = option->size.y;
        // Label 0 uses the unfocused face and colour, label 1 the focused ones; update shows one
        // of the two.
        for (int32_t k = 0; k < 2; ++k) {
            labels[i][k] = elUIItemText::createFromKey(kOptionKeys[i], 0.0f, 0.0f, k == 0 ? kUnfocusedFont : kFocusedFont,
                                                       kTextAlignCentre, kTextVAlignMiddle, 0.9f * w, -1.0f);
            if (!labels[i][k]) continue;
            labels[i][k]->setColour(k == 0 ? kUnfocusedColour : kFocusedColour);
            // Centred on the plate by its own alignment: an anchor would shift it
            // by half its size a second time.
            option->addChild(elSSP<elUIItem>(labels[i][k].get()));
            labels[i][k]->setVisible(false);
        }
        // The badge starts near the plate's top-right corner and is hidden until showBadges finds
        // new content.
        badges[i] = ui->createSprite(elVec2(0.45f * w, -0.45f * h), kBadgeSprite, 4, -1);
        if (badges[i]) {
            badges[i]->setScale(elVec2(0.5f, 0.5f));
            badges[i]->setVisible(false);
            option->addChild(badges[i]);
            controller.addTarget(optionMask(0), badges[i].get());
        }
        // Options start tiny, transparent and hidden, the state kOptionsIn grows them from.
        option->setScaleRecursive(elVec2(kTiny, kTiny));
        option->setAlphaRecursive(0.0f);
        option->setVisible(false);
        listScreen->addItem(options[i]);
        controller.addTarget(optionMask(i), option);
    }
    if (options[0]) listScreen->selectItem(options[0].get());

    // The model, in every player view and view 1.
    rootVisual = new elVisual3d();
    rootVisual->model = elModelResource(kModel);
    rootVisual->transform = elMatrix43();
    rootVisual->transform.setTranslation(worldPosition);
    rootVisual->shown = 0;
    rootVisual->setVisible(false);
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) device->createVisualContext(rootVisual.get(), -1);
    addToViews(rootVisual.get(), true);

    // The group that carries the 2D items onto the display node.
    const elVec2 cut = driverCutupScale();
    displayGroup = new elVisual2d::group();
    // Projected through view 0's camera, so that the items stand on the model.
    if (elViewport* view = view0()) displayGroup->camera = view->camera;
    elMatrix43 m = displayTransform;
    m.setTranslation(m.translation() + worldPosition);
    // The group's scale divides by cut.x while x offsets multiply by it, so the world sizes along
    // x stay the same for any cut-up. With cut.x = 1, s is 28 / 1024, about 0.0273.
    const float s = 28.0f / (1024.0f * cut.x);
    m.setAxisScale(s, s, s);
    displayGroup->transform = m;

    // Layout positions.
    const elVec2 half(kPanelW * cut.x * 0.5f, kPanelH * cut.y * 0.5f);
    headerStart = elVec2(0.0f, 0.0f);
    headerEnd = elVec2(-0.9f * half.x + 0.5f * kHeaderEndScale * kHeaderW * cut.x,
                       -0.9f * half.y + 0.5f * kHeaderEndScale * kHeaderH * cut.y);
    const elVec2 titleSize = title ? title->size : elVec2(0.0f, 0.0f);
    // The title starts centred over the header's start and ends to the right of the shrunken
    // header, raised by 0.28 of its own height.
    titleStartOffset = elVec2(-0.5f * titleSize.x, 0.5f * kHeaderH * cut.x);
    titleEndOffset = elVec2(0.5f * kHeaderEndScale * kHeaderW * cut.x, -0.28f * titleSize.y);
    layout();
    // Pages are built last, once the menu's items and layout exist.
    for (gaArchiveSubMenu* page : subMenus)
        if (page) page->build();
}

void gaArchiveMenu::layout() {
    ga3DMenu::layout();
    const elVec2 screen = screenSize();
    const elVec2 cut = driverCutupScale();
    if (header) header->setPosition(headerStart.x, headerStart.y);
    if (title) title->setPosition(headerStart + titleStartOffset);
    const elUIManager* ui = elUIManager::instance();
    const elUISpriteDef* def = ui && ui->spriteEntries && kOptionSprite < ui->spriteEntryCount
                                   ? &ui->spriteEntries[kOptionSprite]
                                   : nullptr;
    const float w = def ? def->width : 0.0f, h = def ? def->height : 0.0f;
    // Spacing is the plate's sprite height plus 2% of the screen height times cut.y; with no
    // sprite table entry, w and h are 0 and only the gap remains.
    const float spacing = h + 0.02f * screen.y * cut.y;
    for (int32_t i = 0; i < kOptions; ++i)
        if (options[i]) options[i]->setPosition(elVec2(0.0f, spacing * static_cast<float>(i - 1)));
    // Offsets read by updateBadges: the focused badge sits further out on the plate's corner.
    badgeOffset = elVec2(0.42f * w, -0.41f * h);
    badgeOffsetFocused = elVec2(0.55f * w, -0.53f * h);
}

void gaArchiveMenu::attachToDisplay() {
    if (!displayGroup) return;
    // Moves the header, title and options into the display group, which projects them onto the
    // model through view 0's camera.
    if (header) header->setGroup(displayGroup.get());
    if (title) title->setGroup(displayGroup.get());
    for (const elSSP<elUIItem>& option : options)
        if (option) option->setGroup(displayGroup.get());
}

void gaArchiveMenu::startCamera() {
    if (!camera) return;
    camera->setPath(kCameraPath);
    camera->attach(nullptr);
    camera->offset = worldPosition;
    camera->frame = 0.0f;
    // endFrame is the last frame index of the path, or 0 when the path failed to load.
    camera->endFrame = camera->path.isLoaded() ? static_cast<float>(camera->path.frameCount - 1) : 0.0f;
    camera->finished = false;
}

void gaArchiveMenu::setPromptTexts(const char* confirmKey, const char* backKey) {
    ga3DMenu::setPromptTexts(confirmKey, backKey);
    // The tutorials page also refreshes its own prompts whenever the texts change.
    if (subMenus[1]) subMenus[1]->refreshPrompts();
}

void gaArchiveMenu::createPrompts() {
    ga3DMenu::createPrompts();
    setPromptTexts("selectButtonText", "AM_ExitBtn");
}

void gaArchiveMenu::releasePrompts() { ga3DMenu::releasePrompts(); }

void gaArchiveMenu::release() {
    // reset stops the tweens and hides the menu, and the controller is cleared before the items it
    // targets are reset below.
    reset();
    controller.clear();
    // Pages are released but kept; only shutdown, init and the destructor delete them.
    for (gaArchiveSubMenu* page : subMenus)
        if (page) page->release();
    releasePrompts();
    releaseBottomScreen();
    if (header) removeFromView0(header.get());
    header.reset();
    if (title) title->detach();
    title.reset();
    for (int32_t i = 0; i < kOptions; ++i) {
        badges[i].reset();
        labels[i][0].reset();
        labels[i][1].reset();
        options[i].reset();
    }
    if (listScreen) listScreen->removeAllItems();
    listScreen.reset();
    if (rootVisual) removeFromViews(rootVisual.get());
    rootVisual.reset();
    displayGroup.reset();
    nodes.clear();
}
