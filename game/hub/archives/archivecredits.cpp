/*
 * Rolls the archives' credits. open turns each row of the loaded credits table into a hidden,
 * centred text visual, stacked downward from view 0's bottom edge, and update moves every line by
 * the speed player 0 asks for, shows the lines near the screen and fades them at the band's edges.
 * The state runs from kOpening to kRolling and then kClosing. Once no line sits below the top (y >
 * 0), or back is pressed, the title tweens out. When both this controller's tweens and the owner's
 * have ended, the lines are dropped and the owner returns to its list.
 */
#include "game/hub/archives/archivecredits.h"

#include <cmath>

#include "engine/camera/camera.h"

#include "engine/input/inputdevice.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/hub/archives/archivemenu.h"
#include "game/hub/archives/archiveshared.h"
#include "game/menus/common/creditstable.h"
#include "game/menus/loading/tutorialmanager.h"

using namespace gaArchiveShared;

namespace {

// The bottom edge of the game's view 0.
float view0Bottom() {
    // Without a game or a view this gives 0, so the first line then starts at the screen's top.
    gaGame* game = gaGame::instance();
    elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>();
    return view ? static_cast<float>(view->rect[3]) : 0.0f;
}

}  // namespace

gaArchiveCredits::gaArchiveCredits(gaArchiveMenu* archive) : gaArchiveSubMenu(kOption, archive) {}

gaArchiveCredits::~gaArchiveCredits() { dropLines(); }

int32_t gaArchiveCredits::rowFont(const gaCreditsRow& row) {
    const int32_t last = kFontCount - 1;
    // A NaN font takes the default font plus one, the same one-step shift that every other value
    // gets below.
    if (std::isnan(row.rawFont)) return kCreditsDefaultFont + 1;
    // For example, rawFont 2.7 truncates to 2 and gives font 3, and -3 gives -2, which clamps to
    // 0. Anything past the table clamps to the last font.
    const float f = std::trunc(row.rawFont) + 1.0f;
    if (f < 0.0f) return 0;
    return f > static_cast<float>(last) ? last : static_cast<int32_t>(f);
}

std::string gaArchiveCredits::rowText(const gaCreditsRow& row) {
    if (!row.isKey) return row.text;
    elStringManager* strings = elStringManager::instance();
    const char* text = strings ? strings->getText(row.text.c_str()) : nullptr;
    // A key the string manager cannot find yields a single space, so the row still takes a line.
    // An empty text makes open skip the row.
    return text ? text : " ";
}

float gaArchiveCredits::rowScale(const gaCreditsRow& row) {
    return std::isfinite(row.rawScale) && row.rawScale > 0.0f ? row.rawScale : 1.0f;
}

float gaArchiveCredits::lineAlpha(float y, float uiHeight) {
    // The band is centred as on a 720-unit screen. For uiHeight 720 it spans 210..542, so y 250
    // gives (250-210)/80 = 0.5, and y outside the band gives a negative alpha.
    const float d = (uiHeight - 720.0f) * 0.5f;
    const float top = d + 210.0f, bottom = d + 542.0f;
    if (y < top + kFadeBand) return (y - top) / kFadeBand;
    if (y > bottom - kFadeBand) return (bottom - y) / kFadeBand;
    return 1.0f;
}

float gaArchiveCredits::rollSpeed() {
    elInputDevice* device = device0();
    if (!device) return kRollSpeed;
    const elVec2 stick = device->getStick(0);
    // Down is tested first, so holding both directions rolls fast. A negative speed moves the
    // lines up.
    if (device->isDown(kDownButton) || stick.y < -kStickDeadZone) return kFastSpeed;
    if (device->isDown(kUpButton) || stick.y > kStickDeadZone) return kReverseSpeed;
    return kRollSpeed;
}

void gaArchiveCredits::build() { controller.reset(); }

void gaArchiveCredits::open() {
    state = kOpening;
    controller.stopTweens();
    dropLines();
    // Lines start at view 0's bottom edge, so the roll begins off screen.
    float y = view0Bottom();
    const elVec2 ui = getUIScreenSize();
    const float limit = kWidthShare * ui.x;
    elUIManager* manager = elUIManager::instance();
    for (const gaCreditsRow& row : gaLoadCreditsTable()) {
        if (row.text.empty()) {
            y += kGap;
            continue;
        }
        // A row that names a string key shows the key's text, as the front
        // end's credits do; a key whose text is empty adds nothing.
        const std::string text = rowText(row);
        if (text.empty()) continue;
        const int32_t font = rowFont(row);
        const float scale = rowScale(row);
        elSSP<elUIItemText> item =
            elUIItemText::create(text.c_str(), 0.5f * ui.x, y, font, kTextAlignCentre, kTextVAlignTop, limit, -1.0f);
        if (item) {
            item->setScale(elVec2(scale, scale));
            item->layout();
            if (elSSP<elVisual2d> visual = item->getVisualGroup()) {
                // The y is set again after layout so that the visual sits at the running total.
                visual->setPosition(visual->position.x, y);
                showVisual(visual.get(), false);
                addToViews(visual.get(), false);
                lines.push_back(visual);
            }
        }
        elSSP<elUIFont> f = manager ? manager->getFont(font) : elSSP<elUIFont>();
        const float lineHeight = f ? f->lineHeight : 0.0f;
        y += lineHeight;
        // A text wider than the limit is counted as two lines high. A still longer text also adds
        // only two lines.
        if (f && f->measureText(text.c_str()) > limit) y += lineHeight;
    }
    if (owner) owner->setConfirmPromptVisible(false);
}

void gaArchiveCredits::update() {
    onUpdate();
    // kOpening becomes kRolling once the opening tweens have ended.
    if (state == kOpening && controller.tweens.empty()) state = kRolling;
    // This also waits for the owner's title tween, so the list returns only after the title has
    // gone.
    if (state == kClosing && controller.tweens.empty() && (!owner || owner->controller.tweens.empty())) {
        close();
        if (owner) owner->returnToList(option);
    }
    controller.update();
    const float speed = rollSpeed();
    bool finished = true;
    if (!lines.empty()) {
        const float limit = getUIScreenSize().y;
        for (const elSSP<elVisual2d>& line : lines) {
            const float y = line->position.y + speed;
            line->setPosition(line->position.x, y);
            showVisual(line.get(), y > -kShowMargin && y < limit + kShowMargin);
            line->setAlpha(lineAlpha(y, limit));
            // finished stays true only when every line is at or above the top. An empty list also
            // counts as finished, so a roll with no lines closes at once.
            if (y > 0.0f) finished = false;
        }
    }
    if (finished && state != kClosing) onBack();
}

void gaArchiveCredits::onBack() {
    // The call is ignored while fading or already closing, so repeated presses or the roll's end
    // start the title tween only once.
    if (isFading() || state == kClosing) return;
    state = kClosing;
    controller.stopTweens();
    if (owner) owner->tweenTitleOut();
}

void gaArchiveCredits::dropLines() {
    // Out of every view a line joined, not only view 0: a line left in a
    // second player's view would stay drawn and held there.
    for (const elSSP<elVisual2d>& line : lines) removeFromViews(line.get());
    lines.clear();
}

void gaArchiveCredits::close() {
    controller.stopTweens();
    dropLines();
    if (owner) owner->setConfirmPromptVisible(true);
}

void gaArchiveCredits::release() {
    controller.clear();
    dropLines();
    gaTutorialManager::destroy();
}
