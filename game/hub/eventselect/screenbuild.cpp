// The event select's screen: the menu model, its node groups, the page, detail
// and panel items with their fonts, colours, scales and places, and the camera.
#include <cstdio>
#include <cstring>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/level/factories/levelviews.h"
#include "game/ui/keyprompts.h"
#include "game/ui/visualcontroller.h"

namespace {

// The menu and node models, the camera path and the texture set that init loads and build and
// startCamera use; kTextureSet also prefixes the driver set, so "driverBlue" becomes kTextureSet +
// "/driverBlue".
constexpr const char* kMenuModel = "BE/3DMenus/EnvironmentSelect/event_Select";
constexpr const char* kNodeModel = "BE/3DMenus/EnvironmentSelect/nodes";
constexpr const char* kCameraPath = "BE/3DMenus/EnvironmentSelect/eventCam";
constexpr const char* kTextureSet = "BE/3DMenus/EnvironmentSelect";
constexpr const char* kCycleSound = "UI/MenuNav/UI_CycleNav";
// Indexed by the event setup's driverColour; a colour outside 0 to 3, such as the -1 buildColour
// gives with no setup, falls back to the first entry.
constexpr const char* kDriverSets[4] = {"driverGreen", "driverBlue", "driverYellow", "driverRed"};
// Uniform scale that placeNodeGroups gives the groups it hangs on the model's nodes.
constexpr float kNodeScale = 0.006f;
// Half a turn in radians: attachToDisplay turns every hung item by it, and mirrorPositions negates
// each position to match.
constexpr float kTurn = 3.1415927f;
// Render layer of the page's items; panel texts go one above it, on 21.
constexpr int32_t kLayer = 20;

const elColour kOrange(0.96f, 0.54f, 0.2f, 1.0f);
const elColour kBrown(0.616f, 0.263f, 0.157f, 1.0f);
const elColour kMaxPointsGrey(0.6f, 0.6f, 0.6f, 0.9f);
const elColour kGreen(0.6235294f, 0.8117647f, 0.4078431f, 1.0f);
const elColour kPanelBlue(0.0f, 0.7280335f, 0.9843137f, 1.0f);
const elColour kHeaderOrange(0.9686275f, 0.5803922f, 0.1137255f, 1.0f);

// The main view's engine viewport, or null when there is no game or no view 0; build and release
// both fetch it, so the sprites one adds the other removes from the same view.
elViewport* buildView() {
    gaGame* game = gaGame::instance();
    elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>();
    return view ? view->engineView() : nullptr;
}

// Localised text for the key, or a single space when there is no string manager, so callers always
// get a string to show.
const char* buildText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// The chosen driver colour, or -1 with no event setup.
int32_t buildColour() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : -1;
}

// A hidden sprite on one cell of a rows by columns grid in the named texture, at a uniform scale
// and on kLayer; the shown flag and setVisible are both cleared so showSprite can keep them in
// step.
elSSP<elVisual2d> makeSprite(const char* set, const char* name, int32_t rows, int32_t columns, int32_t cell,
                             float scale) {
    elSSP<elVisual2d> sprite(new elVisual2d(elTextureResource(set), elTextureResource(name)));
    sprite->setFrameGrid(rows, columns);
    sprite->setFrame(cell);
    sprite->setScale(scale, scale);
    sprite->anchor = 4;
    sprite->renderOrder = kLayer;
    sprite->shown = 0;
    sprite->setVisible(false);
    return sprite;
}

// The status label: the localised "currentStatusLabel" as a text visual in UI
// font 4, orange, at 0.7, hidden until the page shows.
elSSP<elVisual2d> makeStatusLabel() {
    elUIManager* ui = elUIManager::instance();
    elSSP<elUIFont> font = ui ? ui->getFont(4) : elSSP<elUIFont>();
    elSSP<elVisual2d> label = font ? font->createTextVisual(buildText("currentStatusLabel")) : elSSP<elVisual2d>();
    // With no UI manager, no font 4 or no created text the label stays null; every later user
    // checks for that.
    if (!label) return label;
    label->setColour(kOrange.r, kOrange.g, kOrange.b, kOrange.a);
    label->setScale(0.7f, 0.7f);
    label->renderOrder = kLayer;
    label->shown = 0;
    label->setVisible(false);
    return label;
}

// Sets the flag and the visibility together; a null sprite is skipped.
void showSprite(const elSSP<elVisual2d>& sprite, bool on) {
    if (!sprite) return;
    sprite->shown = on ? 1 : 0;
    sprite->setVisible(on);
}

void showItem(const elSSP<elUIItemText>& item, bool on) {
    if (item) item->setVisible(on);
}

}  // namespace

// Colours 1 to 3 each have their own accent; 0 and any other value, including the -1 of no setup,
// take the default, the same values as kGreen.
elColour gaEnvironmentSelect::accentColourOf(int32_t colour) {
    switch (colour) {
    case 1: return elColour(0.0f, 0.6823530f, 0.9372549f, 1.0f);
    case 2: return elColour(1.0f, 0.9058824f, 0.0862745f, 1.0f);
    case 3: return elColour(0.9372549f, 0.2274510f, 0.2666667f, 1.0f);
    default: return elColour(0.6235294f, 0.8117647f, 0.4078431f, 1.0f);
    }
}

// Starts on colour 0's accent until init reads the setup; the controller is owned here and deleted
// in the destructor.
gaEnvironmentSelect::gaEnvironmentSelect() {
    accentColour = accentColourOf(0);
    controller = new gaVisualController();
}

// Frees the panel's texts and sprites before the controller, and nulls the pointer after deleting
// it.
gaEnvironmentSelect::~gaEnvironmentSelect() {
    panel.releaseTexts();
    panel.removeSprites();
    delete controller;
    controller = nullptr;
}

// Runs the base init, then has the device load the models, camera path and textures the screen
// uses before build runs; the driver colour read here picks the accent and the driver texture set,
// both of which build reads again.
int32_t gaEnvironmentSelect::init(bool ownCamera) {
    ga3DMenu::init(ownCamera);
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->loadModel(elModelResource(kMenuModel), false);
        device->loadModel(elModelResource(kNodeModel), false);
        device->loadAnimation(elAnimationResource(kCameraPath), false);
        device->loadTextureSet(elTextureResource(kTextureSet), false);
        device->loadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"), false);
    }
    const int32_t colour = buildColour();
    accentColour = accentColourOf(colour);
    driverTextureSet = std::string(kTextureSet) + "/" + kDriverSets[colour >= 0 && colour < 4 ? colour : 0];
    if (elGraphicsDevice* device = elGraphicsDevice::instance())
        device->loadTextureSet(elTextureResource(driverTextureSet.c_str()), false);
    (void)kCycleSound;
    return -1;
}

// Makes a leaderboard panel text from a string key when fromKey, else from the literal. A wrap of
// 0 or less means the default width of 608, so the rows, passing 0.0f, wrap at 608 while the
// status text passes 300. The item goes on layer 21, onto the screen and into panelTexts.
elSSP<elUIItemText> gaEnvironmentSelect::createPanelText(const char* text, bool fromKey, int32_t font, int32_t align,
                                                         const elColour& colour, float scale, float wrap,
                                                         const elVec2& at, int32_t vAlign) {
    const float width = wrap > 0.0f ? wrap : 608.0f;
    elSSP<elUIItemText> item = fromKey ? elUIItemText::createFromKey(text, at.x, at.y, font, align, vAlign, width, -1.0f)
                                       : elUIItemText::create(text, at.x, at.y, font, align, vAlign, width, -1.0f);
    if (!item) return item;
    item->setColour(colour);
    item->setScale(elVec2(scale, scale));
    item->setPosition(at);
    item->layer = 21;
    // Shown: the board group's alpha shows and hides the panel with the view.
    if (screen) screen->addItem(item);
    panelTexts.push_back(item);
    return item;
}

// A centred panel text in font 4 and header orange, wrapped at 608.
elSSP<elUIItemText> gaEnvironmentSelect::createHeaderText(const char* text, float scale, const elVec2& at) {
    return createPanelText(text, false, 4, kTextAlignCentre, kHeaderOrange, scale, 608.0f, at);
}

// Builds every item of the screen: prompts and bottom screen first, then the screen the text items
// go on. rebuildMenus calls it after release and buildEventPages, and layoutMenus then lays the
// items out, hangs them on their groups and mirrors them.
void gaEnvironmentSelect::build() {
    createPrompts();
    createBottomScreen();
    screen = new elUIScreen(buildView(), 100);
    // The groups are drawn in 3D through the main view's camera, on the
    // model's display nodes.
    elViewport* mainView = buildView();
    // Each faces one way off the model: seen from behind, through the model,
    // its sprites are not drawn.
    for (elSSP<elVisual2d::group>* g : {&eventGroup, &buttonGroup, &headerGroup, &vehicleGroup, &leaderboardGroup}) {
        *g = new elVisual2d::group();
        if (mainView) (*g)->camera = mainView->camera;
        (*g)->cullCounterClockwise = 1;
    }
    // The leaderboard group starts fully transparent, which hides the whole panel until its alpha
    // is raised.
    leaderboardGroup->colour[3] = 0.0f;

    // The menu model's root stands at the menu's anchor, worldPosition, as set by setMenuAnchor;
    // it is marked hidden and then handed to the main view.
    rootVisual = new elVisual3d();
    rootVisual->model = elModelResource(kMenuModel);
    rootVisual->transform = elMatrix43();
    rootVisual->transform.setTranslation(worldPosition);
    gaLevelViews::setShown(rootVisual.get(), false);
    gaLevelViews::showInMainView(rootVisual.get());

    // The node model's nodes, and the four the groups hang on.
    displayNode = eventNode = leaderboardNode = eventNode1 = -1;
    readNodes(kNodeModel);
    // The first node matching each rule wins. Display and leaderboard nodes match by substring,
    // the two event nodes by exact name, since "event_node1" contains "event_node" and a substring
    // test would let it be taken for the event node.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string& name = nodes[i].name;
        const int32_t at = static_cast<int32_t>(i);
        if (displayNode < 0 && name.find("display_node") != std::string::npos) displayNode = at;
        if (eventNode < 0 && name == "event_node") eventNode = at;
        if (leaderboardNode < 0 && name.find("leaderboard_node") != std::string::npos) leaderboardNode = at;
        if (eventNode1 < 0 && name == "event_node1") eventNode1 = at;
    }

    // The controller's targets are added again below, so the old ones are dropped first.
    if (controller) controller->reset();
    eventButtons.clear();
    elUIManager* ui = elUIManager::instance();
    // One button per slot of a page: button i shows cells 2i and 2i+1 of the 2 by 4 number grid,
    // starts at y = -87 + 57.5i (i = 2 gives 28) until layout moves it, and has id kEventButtonId
    // + i. The buttons go on the prompt screen, not on screen, which is why release removes them
    // from promptScreen itself.
    eventButtons.resize(kEventsPerPage);
    for (int32_t i = 0; i < kEventsPerPage; ++i) {
        EventButton& button = eventButtons[static_cast<size_t>(i)];
        button.spriteDef.setFromGrid(kTextureSet, "Env_Numbers", 2, 4, 64.0f, 64.0f, 2 * i, 2 * i + 1, 2 * i + 1, 2 * i);
        if (ui) button.item = ui->createSpriteFromEntry(elVec2(40.0f, -87.0f + 57.5f * static_cast<float>(i)),
                                                        &button.spriteDef, 4, kEventButtonId + i);
        if (button.item) {
            button.item->layer = kLayer;
            button.item->setScale(elVec2(0.9f, 0.9f));
            button.item->setVisible(false);
            if (promptScreen) promptScreen->addItem(button.item);
            if (controller) controller->addTarget(1, button.item.get());
        }
    }
    // Page 0 takes the "stage_6" text and pages 1 to 5 "stage_1" to "stage_5"; snprintf cuts a
    // long text to the buffer.
    for (int32_t p = 0; p < kPages; ++p) {
        static const char* const kKeys[kPages] = {"stage_6", "stage_1", "stage_2", "stage_3", "stage_4", "stage_5"};
        std::snprintf(stageNames[p], sizeof stageNames[p], "%s", buildText(kKeys[p]));
    }
    // Every page text starts hidden at the origin, top-aligned, on kLayer and on the screen;
    // layout places it and setVisible shows it.
    auto text = [this](const char* literal, int32_t font, int32_t align, float width, const elColour& colour,
                       float scale) {
        elSSP<elUIItemText> item = elUIItemText::create(literal, 0.0f, 0.0f, font, align, kTextVAlignTop, width, -1.0f);
        if (!item) return item;
        item->setColour(colour);
        item->setScale(elVec2(scale, scale));
        item->layer = kLayer;
        item->setVisible(false);
        if (screen) screen->addItem(item);
        return item;
    };
    // The title shows the current page's stage name; the pip of that page's stage starts lit and
    // the others unlit.
    header.title = text(stageNames[wrapPage(page)], 4, kTextAlignLeft, 608.0f, kOrange, 1.0f);
    // The locked message is made with a literal and then emptied, so it starts with no text.
    header.lockedMessage = text("PLACEHOLDER", 9, kTextAlignCentre, 608.0f, elColour(1.0f, 1.0f, 1.0f, 0.5f), 0.75f);
    if (header.lockedMessage) header.lockedMessage->setText("");
    header.leftArrow = makeSprite(kTextureSet, "EventArrows", 1, 2, 0, 0.6f);
    header.rightArrow = makeSprite(kTextureSet, "EventArrows", 1, 2, 1, 0.6f);
    for (int32_t i = 0; i < kPages; ++i)
        header.pips[i] = makeSprite(kTextureSet, "Select_Pips", 1, 2, i == stageIndexOfPage(page) ? kPipLit : kPipUnlit, 0.5f);
    header.trophyIcon = makeSprite(kTextureSet, "Trophies", 4, 1, 2, 0.3f);
    header.points = text("%d", 4, kTextAlignRight, 608.0f, kOrange, 1.2f);
    // The maximum in a grey that reads on the header's black screen beside
    // the orange points (a dark grey there needs a light card behind it,
    // which stands out as a block of its own).
    header.maxPoints = text("/%d", 6, kTextAlignLeft, 608.0f, kMaxPointsGrey, 1.2f);
    // The colour is read again as in init, so the accent and the vehicle sprites follow the setup
    // as it is at build time; a colour outside 0 to 3 uses the first driver set.
    const int32_t colour = buildColour();
    accentColour = accentColourOf(colour);
    driverTextureSet = std::string(kTextureSet) + "/" + kDriverSets[colour >= 0 && colour < 4 ? colour : 0];
    vehicleSprite = makeSprite(driverTextureSet.c_str(), "vehicle_sprites", 3, 2, 0, 0.83f);
    vehicleCell = 0;
    vehicleName = text("VEHICLE NAME", 3, kTextAlignLeft, 370.0f, accentColour, 0.9f);
    eventTitle = text("DEFAULT EVENT", 3, kTextAlignLeft, 310.0f, kOrange, 0.9f);
    // The width passed here is so large that it never limits a line of the description.
    description = text("DEFAULT DESCRIPTION", 9, kTextAlignLeft, 999999.0f, kBrown, 0.75f);
    statusLabel = makeStatusLabel();
    bestValue = text("--:--.--", 8, kTextAlignRight, 608.0f, kBrown, 1.0f);
    for (elSSP<elVisual2d>& trophy : trophySprites) trophy = makeSprite(kTextureSet, "Trophies", 4, 1, 3, 0.7f);
    briefingLabel = text(buildText("eventBriefingLabel"), 3, kTextAlignLeft, 310.0f, kGreen, 0.9f);
    // If the localised briefing label at width 310 comes out 25 or more tall, it is taken off the
    // screen and made again at width 403 and scale 0.7; the first item goes when the pointer is
    // replaced.
    if (briefingLabel && briefingLabel->size.y >= 25.0f) {
        if (screen) screen->removeItem(briefingLabel);
        briefingLabel = text(buildText("eventBriefingLabel"), 3, kTextAlignLeft, 403.0f, kGreen, 0.7f);
    }
    briefingText = text("Briefing", 9, kTextAlignLeft, 300.0f, kGreen, 0.75f);
    scrollBackground = makeSprite(kTextureSet, "Scroll_bg", 1, 1, -1, 0.9f);
    // The sprites are drawn by the main view (through their groups once hung).
    if (mainView)
        for (elVisual2d* sprite : ownSprites()) mainView->addVisual(sprite);
    if (controller) {
        // The event's vehicle stands on the event panel with its title: it
        // gives way to the briefing with the page's other items.
        for (elUIItemText* item : {eventTitle.get(), description.get(), bestValue.get(), vehicleName.get()})
            if (item) controller->addTarget(1, item);
        for (elVisual2d* visual : {trophySprites[0].get(), trophySprites[1].get(), trophySprites[2].get(),
                                   statusLabel.get(), vehicleSprite.get()})
            if (visual) controller->addTarget(1, visual);
        // Group 2 holds the briefing's items; group 1 holds the buttons and the page's items.
        for (elUIItemText* item : {briefingLabel.get(), briefingText.get()})
            if (item) controller->addTarget(2, item);
        if (scrollBackground) controller->addTarget(2, scrollBackground.get());
    }

    // The leaderboard panel: ten rows of three texts and the header texts.
    panelTexts.clear();
    const float x0 = -150.0f, y0 = -65.0f;
    for (int32_t r = 0; r < LeaderboardPanel::kRows; ++r) {
        // Rows are 12 apart from y0, so row 0 is at -65 and row 3 at -29; the rank, name and value
        // columns sit at x0 + 22, + 50 and + 300, that is -128, -100 and 150.
        const float y = y0 + 12.0f * static_cast<float>(r);
        LeaderboardRow row;
        // Each row between two stripes, on its rank background and under the
        // highlight bar when it has it.
        row.rank = createPanelText("--", false, 9, kTextAlignCentre, kPanelBlue, 0.45f, 0.0f, elVec2(x0 + 22.0f, y),
                                   kTextVAlignMiddle);
        row.name = createPanelText("--", false, 9, kTextAlignLeft, kPanelBlue, 0.45f, 0.0f, elVec2(x0 + 50.0f, y),
                                   kTextVAlignMiddle);
        row.value = createPanelText("--", false, 9, kTextAlignRight, kPanelBlue, 0.45f, 0.0f, elVec2(x0 + 300.0f, y),
                                    kTextVAlignMiddle);
        panel.addRow(row);
    }
    // The column labels use the panel blue at alpha 0.8.
    const elColour labelBlue(0.0f, 0.7280335f, 0.9843137f, 0.8f);
    // The title starts as a single space, centred 111 above the panel's origin.
    panel.headerTexts[LeaderboardPanel::kTitleText] = createHeaderText(" ", 0.5f, elVec2(0.0f, -111.0f));
    // The filter label sits further left in keyboard prompt mode (-168 against -140) and gets its
    // text key with prompts; it is also stored as header text 6, so the member and the panel share
    // one item.
    filterLabel = createPanelText("", true, 4, kTextAlignLeft, kHeaderOrange, 0.5f, 0.0f,
                                  elVec2(isKeyboardPromptMode() ? -168.0f : -140.0f, 99.0f));
    setTextKeyWithPrompts("pfilter_MyRank", filterLabel.get());
    panel.headerTexts[0] = createPanelText("genFilterLabel", true, 4, kTextAlignLeft, labelBlue, 0.5f, 0.0f,
                                           elVec2(-179.0f, 85.0f));
    // Column titles at y0 - 12.5, that is -77.5, half a row above row 0 and at the same x as their
    // columns.
    panel.headerTexts[1] = createPanelText("nameTitle", true, 4, kTextAlignLeft, labelBlue, 0.5f, 0.0f,
                                           elVec2(x0 + 50.0f, y0 - 12.5f), kTextVAlignMiddle);
    panel.headerTexts[2] = createPanelText("HUD_Rank", true, 4, kTextAlignCentre, labelBlue, 0.5f, 0.0f,
                                           elVec2(x0 + 22.0f, y0 - 12.5f), kTextVAlignMiddle);
    panel.headerTexts[LeaderboardPanel::kValueColumnText] =
        createPanelText(LeaderboardPanel::kValueColumnKey, true, 4, kTextAlignRight, labelBlue, 0.5f, 0.0f,
                        elVec2(x0 + 300.0f, y0 - 12.5f), kTextVAlignMiddle);
    panel.headerTexts[5] = createPanelText("leaderboardEvent", true, 4, kTextAlignLeft, labelBlue, 0.5f, 0.0f,
                                           elVec2(-91.0f, -128.0f));
    panel.headerTexts[6] = filterLabel;
    panel.headerTexts[LeaderboardPanel::kStatusText] =
        createPanelText("pageHasNoEntries", true, 9, kTextAlignCentre, kPanelBlue, 0.45f, 300.0f, elVec2(0.0f, -10.5f));
    // The no-entries status text is made but kept hidden until the panel shows it.
    panel.hideStatusText();
    // The panel is mirrored once, with the page's items, by mirrorPositions.
    panel.build(leaderboardGroup.get(), buildView());
}

// Collects the sprites build adds to the main view, skipping null ones; build and release both use
// this list, so a sprite named here is added and removed together.
std::vector<elVisual2d*> gaEnvironmentSelect::ownSprites() const {
    std::vector<elVisual2d*> out;
    for (elVisual2d* sprite : {header.leftArrow.get(), header.rightArrow.get(), header.trophyIcon.get(),
                               vehicleSprite.get(), statusLabel.get(), trophySprites[0].get(), trophySprites[1].get(),
                               trophySprites[2].get(), scrollBackground.get()})
        if (sprite) out.push_back(sprite);
    for (const elSSP<elVisual2d>& pip : header.pips)
        if (pip) out.push_back(pip.get());
    return out;
}

// Undoes build: sprites out of the main view, the screen's items, the buttons from the prompt
// screen, the controller's targets and the root model from the main view, then every pointer is
// dropped. The groups are reset only after the items hung on them, and the screen only after its
// items are removed.
void gaEnvironmentSelect::release() {
    if (elViewport* mainView = buildView())
        for (elVisual2d* sprite : ownSprites()) mainView->removeVisual(sprite);
    if (screen) screen->removeAllItems();
    if (promptScreen)
        for (EventButton& button : eventButtons)
            if (button.item) promptScreen->removeItem(button.item);
    eventButtons.clear();
    stages.clear();
    if (controller) controller->clear();
    if (rootVisual) gaLevelViews::hideFromMainView(rootVisual.get());
    rootVisual.reset();
    nodes.clear();
    // Assigning a fresh StageHeader drops the title, arrows, pips and the rest of the header at
    // once.
    header = StageHeader();
    vehicleSprite.reset();
    vehicleName.reset();
    eventTitle.reset();
    description.reset();
    bestValue.reset();
    briefingLabel.reset();
    briefingText.reset();
    statusLabel.reset();
    for (elSSP<elVisual2d>& trophy : trophySprites) trophy.reset();
    scrollBackground.reset();
    filterLabel.reset();
    panel.releaseTexts();
    panel.removeSprites();
    panelTexts.clear();
    resetLeaderboardView();
    for (elSSP<elVisual2d::group>* g : {&eventGroup, &buttonGroup, &headerGroup, &vehicleGroup, &leaderboardGroup})
        g->reset();
    screen.reset();
    releasePrompts();
    releaseBottomScreen();
}

// Restores the default layout positions before each rebuild, so an override for one view does not
// carry over.
void gaEnvironmentSelect::prepareLayout() {
    layoutAt = LayoutConstants();
    // With the game's overlay view the briefing sits at the origin of its own view.
    gaGame* game = gaGame::instance();
    if (game && game->getOverlayView()) layoutAt.briefingLabel = layoutAt.briefingText = elVec2(0.0f, 0.0f);
}

// Moves every item to its place in layoutAt after the base layout. Buttons step along y from
// firstButton by buttonStep; trophies and pips step along x, so trophy 2 sits at firstTrophy.x + 2
// × trophyStep. These are the positions mirrorPositions then negates.
void gaEnvironmentSelect::layout() {
    ga3DMenu::layout();
    auto place = [](elUIItemText* item, const elVec2& at) {
        if (item) item->setPosition(at);
    };
    auto placeSprite = [](elVisual2d* sprite, const elVec2& at) {
        if (sprite) sprite->setPosition(at.x, at.y);
    };
    auto step = [](const elVec2& first, float by, size_t i) { return elVec2(first.x + by * float(i), first.y); };
    const LayoutConstants& at = layoutAt;
    for (size_t i = 0; i < eventButtons.size(); ++i)
        if (eventButtons[i].item)
            eventButtons[i].item->setPosition(elVec2(at.firstButton.x, at.firstButton.y + at.buttonStep * float(i)));
    place(header.title.get(), at.stageTitle);
    place(header.lockedMessage.get(), at.lockedMessage);
    place(bestValue.get(), at.bestValue);
    place(eventTitle.get(), at.eventTitle);
    place(description.get(), at.description);
    placeSprite(statusLabel.get(), at.statusLabel);
    for (size_t i = 0; i < 3; ++i) placeSprite(trophySprites[i].get(), step(at.firstTrophy, at.trophyStep, i));
    place(briefingLabel.get(), at.briefingLabel);
    place(briefingText.get(), at.briefingText);
    placeSprite(scrollBackground.get(), at.scrollBackground);
    placeSprite(header.leftArrow.get(), at.leftArrow);
    placeSprite(header.rightArrow.get(), at.rightArrow);
    for (size_t i = 0; i < kPages; ++i) placeSprite(header.pips[i].get(), step(at.firstPip, at.pipStep, i));
    placeSprite(header.trophyIcon.get(), at.trophyIcon);
    place(header.points.get(), at.stagePoints);
    place(header.maxPoints.get(), at.maxPoints);
    placeSprite(vehicleSprite.get(), at.vehiclePicture);
    place(vehicleName.get(), at.vehicleName);
}

// Hangs each item on a group and turns it half a turn; placeNodeGroups then moves the groups onto
// the model's nodes, so each item follows the node its group hangs on.
void gaEnvironmentSelect::attachToDisplay() {
    auto hang = [](elUIItem* item, elVisual2d::group* group) {
        if (!item) return;
        item->setGroup(group);
        item->setRotation(kTurn);
    };
    auto hangSprite = [](elVisual2d* sprite, elVisual2d::group* group) {
        if (!sprite) return;
        sprite->setGroup(group);
        sprite->rotation = kTurn;
    };
    for (EventButton& button : eventButtons) hang(button.item.get(), buttonGroup.get());
    for (elUIItemText* item : {header.title.get(), header.lockedMessage.get(), header.points.get(), header.maxPoints.get()})
        hang(item, headerGroup.get());
    for (elVisual2d* sprite : {header.leftArrow.get(), header.rightArrow.get(), header.trophyIcon.get()})
        hangSprite(sprite, headerGroup.get());
    for (elSSP<elVisual2d>& pip : header.pips) hangSprite(pip.get(), headerGroup.get());
    for (elUIItemText* item : {eventTitle.get(), description.get(), bestValue.get(), briefingLabel.get(), briefingText.get()})
        hang(item, eventGroup.get());
    for (elVisual2d* sprite : {statusLabel.get(), trophySprites[0].get(), trophySprites[1].get(), trophySprites[2].get()})
        hangSprite(sprite, eventGroup.get());
    hangSprite(scrollBackground.get(), buttonGroup.get());
    hangSprite(vehicleSprite.get(), vehicleGroup.get());
    hang(vehicleName.get(), vehicleGroup.get());
    panel.attach(leaderboardGroup.get());
}

// Negates x and y of every item's position, a point reflection that matches the half turn of
// attachToDisplay. It must run exactly once after layout, since a second call puts every item
// back; layoutMenus keeps that order.
void gaEnvironmentSelect::mirrorPositions() {
    auto flip = [](elUIItem* item) {
        if (item) item->setPosition(elVec2(-item->position.x, -item->position.y));
    };
    auto flipSprite = [](elVisual2d* sprite) {
        if (sprite) sprite->setPosition(-sprite->position.x, -sprite->position.y);
    };
    for (EventButton& button : eventButtons) flip(button.item.get());
    for (elUIItem* item : {static_cast<elUIItem*>(header.title.get()), static_cast<elUIItem*>(header.lockedMessage.get()),
                           static_cast<elUIItem*>(header.points.get()), static_cast<elUIItem*>(header.maxPoints.get()),
                           static_cast<elUIItem*>(eventTitle.get()), static_cast<elUIItem*>(description.get()),
                           static_cast<elUIItem*>(bestValue.get()), static_cast<elUIItem*>(briefingLabel.get()),
                           static_cast<elUIItem*>(briefingText.get()), static_cast<elUIItem*>(vehicleName.get())})
        flip(item);
    for (elVisual2d* sprite : {header.leftArrow.get(), header.rightArrow.get(), header.trophyIcon.get(),
                               statusLabel.get(), scrollBackground.get(), vehicleSprite.get(), trophySprites[0].get(),
                               trophySprites[1].get(), trophySprites[2].get()})
        flipSprite(sprite);
    for (elSSP<elVisual2d>& pip : header.pips) flipSprite(pip.get());
    panel.mirror();
}

// Copies each node's transform onto its group. A null group, or a node index of -1 or past the
// end, leaves the group as it was. Scaled groups are moved by worldPosition and scaled to
// kNodeScale; the leaderboard group takes the node's transform unchanged.
void gaEnvironmentSelect::placeNodeGroups() {
    auto hangOn = [this](elVisual2d::group* group, int32_t node, bool scaled) {
        if (!group || node < 0 || static_cast<size_t>(node) >= nodes.size()) return;
        elMatrix43 m = nodes[static_cast<size_t>(node)].transform;
        if (scaled) {
            m.setTranslation(m.translation() + worldPosition);
            m.setAxisScale(kNodeScale, kNodeScale, kNodeScale);
        }
        group->transform = m;
    };
    hangOn(eventGroup.get(), eventNode, true);
    hangOn(buttonGroup.get(), eventNode1, true);
    hangOn(headerGroup.get(), displayNode, true);
    // The event's vehicle picture and name stand on the event panel, which
    // the player reads while choosing; on the board's display, on the model's
    // back, they would show through the model from the front.
    hangOn(vehicleGroup.get(), eventNode, true);
    // A node model without the board's node leaves its group where it was made.
    hangOn(leaderboardGroup.get(), leaderboardNode, false);
}

// Sets the menu path with its last frame as the end (a 120-frame path gives 119, an unloaded one
// 0), offsets it to the menu's anchor and rests it at frame 0, then asks controller 0 to switch to
// the splined camera without a snap.
void gaEnvironmentSelect::startCamera() {
    if (!camera) return;
    camera->setPath(kCameraPath);
    camera->endFrame = camera->path.isLoaded() ? static_cast<float>(camera->path.frameCount - 1) : 0.0f;
    camera->offset = worldPosition;
    camera->frame = 0.0f;
    camera->targetFrame = 0.0f;
    camera->finished = true;
    gaCameraSet* cameras = gaCameraSet::instance();
    if (gaCameraController* c = cameras ? cameras->controllers[0] : nullptr) c->requestSwitch(kSplinedCameraId, false);
}

// The confirm and back prompts follow every mode. In Browse only the first eventCount(page)
// buttons show, so a page of 3 events shows buttons 0 to 2; in Detail the briefing items and the
// leaderboard and hot seat prompts follow; other modes change only the base and those two prompts.
void gaEnvironmentSelect::setVisible(bool on) {
    ga3DMenu::setVisible(on);
    setPromptVisible(kPromptConfirm, on);
    setPromptVisible(kPromptBack, on);
    if (mode == Browse) {
        const int32_t n = eventCount(page);
        for (size_t i = 0; i < eventButtons.size(); ++i)
            if (eventButtons[i].item) eventButtons[i].item->setVisible(on && static_cast<int32_t>(i) < n);
        for (const elSSP<elUIItemText>& item : {header.title, header.lockedMessage, header.points, header.maxPoints,
                                                vehicleName, eventTitle, description, bestValue})
            showItem(item, on);
        for (const elSSP<elVisual2d>& sprite : {header.leftArrow, header.rightArrow, header.trophyIcon, vehicleSprite,
                                                statusLabel, trophySprites[0], trophySprites[1], trophySprites[2]})
            showSprite(sprite, on);
        for (const elSSP<elVisual2d>& pip : header.pips) showSprite(pip, on);
    } else if (mode == Detail) {
        showItem(briefingLabel, on);
        showItem(briefingText, on);
        showSprite(scrollBackground, on);
        setPromptVisible(kPromptLeaderboard, on);
        setPromptVisible(kPromptHotSeat, on);
    }
}
