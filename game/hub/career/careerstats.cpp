/*
 * Builds and runs the statistics page of the career department: one label and one value text per
 * row, plus four corner pieces, separators, and a scroll track with its thumb cut from the
 * archives' sheet. Values come from the save game's counters and favourites, the progression's
 * completion ratios and the unlock manager, formatted by the static formatters below. Labels and
 * chrome are tweened by controller and values by valueController, with row k addressed by the same
 * bit in both. enter() resets the scroll window, updateState() leads kEntering to kOpen and
 * close() leads through kClosing and kLeaving back to the department, and update() scrolls only
 * while the page is open.
 */
#include "game/hub/career/careerstats.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/hub/career/careerdept.h"
#include "game/hub/career/careerhelpers.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"

namespace {

constexpr const char* kNoFavourite = "STAT_NoFavorite";
constexpr float kStatsShowSeconds = 0.5f;
constexpr float kStatsHideSeconds = 0.2f;
constexpr float kMetresToFeet = 3.28084f;
constexpr float kMphToMetresPerSecond = 0.44704f;

// A localised text as a value: cut to the value buffer.
std::string localisedValue(const char* key) {
    char out[gaCareerStats::kValueBuffer];
    // snprintf cuts a long localised text to kValueBuffer minus one characters and always
    // terminates it.
    std::snprintf(out, sizeof out, "%s", gaCareerUi::localised(key));
    return out;
}

float screenHeight() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    // 720 is the height used when there is no graphics device, so rowY still gives positions.
    return device ? device->getScreenSize(false).y : 720.0f;
}

const gaSaveGameChunkStats* profileStats() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? &save->stats : nullptr;
}

float counter(int32_t id) {
    const gaSaveGameChunkStats* stats = profileStats();
    // No save game, or an id outside the counter table, reads as 0.
    return stats && id >= 0 && id < gaSaveGameChunkStats::kCounters ? stats->counters[id].value : 0.0f;
}

bool imperialUnits() {
    gaSaveGame* save = gaSaveGame::instance();
    // Without a save game the units default to imperial.
    return save ? save->settings.imperialUnits != 0 : true;
}

float favourite(int32_t id) {
    const gaSaveGameChunkStats* stats = profileStats();
    // -1 stands for no save game, which rowValue treats like a stored negative favourite: no
    // favourite.
    return stats ? stats->getFavourite(id) : -1.0f;
}

std::string numberWithUnit(int32_t value, const char* unitKey) {
    char out[gaCareerStats::kValueBuffer];
    std::snprintf(out, sizeof out, "%d %s", int(value), gaCareerUi::localised(unitKey));
    return out;
}

// Row k uses bit k + 1, so row 0 is bit 1 and the last row, 25, is bit 26.
uint32_t rowBit(int32_t row) { return 1u << (row + 1); }

}  // namespace

// One key per row, in the row order that rowValue's switch follows, so the two must change
// together.
const char* const gaCareerStats::kLabelKeys[kRows] = {
    "STAT_TotalTime",     "STAT_TotalComplete",    "STAT_GreenDriverComp", "STAT_BlueDriverComp",
    "STAT_YellowDriverComp", "STAT_RedDriverComp", "STAT_FavDriver",       "STAT_FavVehicle",
    "STAT_FavChallange",  "STAT_FavTrick",         "STAT_TokensCollect",   "STAT_TokensSpent",
    "STAT_PickupsUniversal", "STAT_HighestCombo",  "STAT_DistTravelled",   "STAT_TotalAirTime",
    "STAT_LongestAirTime", "STAT_LongestSki",      "STAT_Wheelie",         "STAT_Stoppie",
    "STAT_CrashScore",    "STAT_HighestSpeed",     "STAT_LongestDrift",    "STAT_DamageCaused",
    "STAT_SpecialsEarned", "STAT_BoostsUsed",
};

gaCareerStats::gaCareerStats(gaCareerDept* dept) : gaCareerSubMenu(gaCareerDept::kStatistics, dept) {}

gaCareerStats::~gaCareerStats() { destroyUi(); }

// --- formatters ---------------------------------------------------------------

int32_t gaCareerStats::truncate(double value) {
    // NaN gives 0 and values beyond the int32 range clamp to its ends; other values truncate
    // toward zero, so 2.9 gives 2 and -2.9 gives -2.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

std::string gaCareerStats::formatStatTime(float seconds) {
    const float h = seconds / 3600.0f;
    const int32_t hours = truncate(h);
    // Minutes come from the hour fraction: 5400 s gives h = 1.5, so hours is 1 and minutes is
    // truncate(0.5 * 60) = 30, passed as {1, 30}.
    const int32_t minutes = truncate((h - std::trunc(h)) * 60.0f);
    char out[kValueBuffer];
    formatLocalised(out, sizeof out, gaCareerUi::localised("StatisticTimeFormat"), {hours, minutes});
    return out;
}

std::string gaCareerStats::formatStatTimeMinSec(float seconds) {
    // Whole hours are dropped.
    const float h = seconds / 3600.0f;
    const float m = (h - std::trunc(h)) * 60.0f;
    const int32_t minutes = truncate(m);
    // Seconds keep their fraction and go to the format as a double: 90 s gives m = 1.5, minutes 1
    // and secs 30.0; 3690 s gives the same because the hour is dropped.
    const float secs = (m - std::trunc(m)) * 60.0f;
    char out[kValueBuffer];
    formatLocalised(out, sizeof out, gaCareerUi::localised("StatisticTimeFormat_MM_SS"), {minutes, static_cast<double>(secs)});
    return out;
}

std::string gaCareerStats::formatStatDistance(float metres, bool imperial) {
    // 100 m in imperial becomes truncate(328.084) = 328 with the feet unit; metric truncates the
    // metres as they are.
    return imperial ? numberWithUnit(truncate(metres * kMetresToFeet), "HUD_Feet")
                    : numberWithUnit(truncate(metres), "HUD_Meters");
}

std::string gaCareerStats::formatStatSpeed(float mph, bool imperial) {
    if (imperial) return numberWithUnit(truncate(mph), "MPHUpper");
    const float metresPerSecond = mph * kMphToMetresPerSecond;
    // The 3.6 literal is a double, so the product is computed in double before truncation: 60 mph
    // gives 26.8224 m/s and truncate(96.56...) = 96 km/h.
    return numberWithUnit(truncate(metresPerSecond * 3.6), "KPHUpper");
}

std::string gaCareerStats::getDriverColourText(int32_t colour) {
    static const char* const kKeys[4] = {"DRIVER_Green", "DRIVER_Blue", "DRIVER_Yellow", "DRIVER_Red"};
    // Colours 0 to 3 name a driver; any other value, negative included, gives the no-favourite
    // text.
    return colour >= 0 && colour < 4 ? localisedValue(kKeys[colour]) : localisedValue(kNoFavourite);
}

// Truncation keeps the sign: 3.75 gives 7 and -3.75 gives -7.
int32_t gaCareerStats::firstDecimalDigit(float x) { return truncate((x - std::trunc(x)) * 10.0f); }

int32_t gaCareerStats::overallCompletion() {
    gaProgression* progression = gaProgression::instance();
    auto ratio = [progression](int32_t colour) { return progression ? progression->getCompletionRatio(colour) : 0.0f; };
    // An empty locked-items table has no share to give (it would divide by zero).
    float unlocked = 0.0f;
    if (gaUnlockManager* unlocks = gaUnlockManager::instance(); unlocks && !unlocks->items.empty())
        unlocked = static_cast<float>(unlocks->countUnlocked()) / static_cast<float>(unlocks->items.size());
    // The result is five equal shares: the completion ratios of colours 1, 0, 3 and 2, and the
    // unlocked fraction. Ratios of 1.0 with nothing unlocked give truncate(80) = 80.
    return truncate(100.0f * (ratio(1) / 5 + ratio(0) / 5 + ratio(3) / 5 + ratio(2) / 5 + unlocked / 5));
}

std::string gaCareerStats::rowValue(int32_t row) {
    using S = gaSaveGameChunkStats;
    char out[kValueBuffer];
    // Both lambdas write into the shared out buffer and return a copy of it, so each result is
    // independent of later calls.
    auto plain = [&](const char* format, int32_t id) {
        std::snprintf(out, sizeof out, format, int(truncate(counter(id))));
        return std::string(out);
    };
    auto percent = [&](int32_t value) {
        std::snprintf(out, sizeof out, "%d%c", int(value), '%');
        return std::string(out);
    };
    switch (row) {
    case 0: return formatStatTime(counter(S::STAT_TotalTime));
    case 1: return percent(overallCompletion());
    case 2:
    case 3:
    case 4:
    case 5: {
        gaProgression* progression = gaProgression::instance();
        // Rows 2 to 5 map to colour indexes 0 to 3, each ratio scaled to a whole percent; with no
        // progression the row reads 0%.
        return percent(truncate(100.0f * (progression ? progression->getCompletionRatio(row - 2) : 0.0f)));
    }
    case 6: {
        const float f = favourite(S::STAT_FavDriver);
        return f < 0.0f ? localisedValue(kNoFavourite) : getDriverColourText(truncate(f));
    }
    case 7: {
        // Tallies past the vehicle table (a stored profile's) name no vehicle.
        const float f = favourite(S::STAT_FavVehicle);
        const int32_t i = truncate(f);
        if (f < 0.0f || i >= kVehicleIds) return localisedValue(kNoFavourite);
        // The table holds six vehicles per colour: tally 13 reads vehicleIdsByColour[2][1].
        return localisedValue(vehicleIdsByColour[i / 6][i % 6]);
    }
    case 8: {
        const float f = favourite(S::STAT_FavChallange);
        return f < 0.0f ? localisedValue(kNoFavourite) : localisedValue(gaEventSetup::getEventTypeName(truncate(f)));
    }
    case 9: {
        const float f = favourite(S::STAT_FavTrick);
        return f < 0.0f ? localisedValue(kNoFavourite) : localisedValue(gaHUDItemPointsLog::messageKey(truncate(f)));
    }
    case 10: return plain("%d", S::STAT_TokensCollect);
    case 11: return plain("%d", S::STAT_TokensSpent);
    case 12: return plain("%d", S::STAT_PickupsUniversal);
    case 13: return plain("x%d", S::STAT_HighestCombo);
    case 14: return formatStatDistance(counter(S::STAT_DistTravelled), imperialUnits());
    case 15: return formatStatTime(counter(S::STAT_TotalAirTime));
    case 16: return formatStatTimeMinSec(counter(S::STAT_LongestAirTime));
    case 17: return formatStatTimeMinSec(counter(S::STAT_LongestSki));
    case 18: return formatStatTimeMinSec(counter(S::STAT_Wheelie));
    case 19: return formatStatTimeMinSec(counter(S::STAT_Stoppie));
    case 20: return numberWithUnit(truncate(counter(S::STAT_CrashScore)), "PTSUpper");
    case 21: return formatStatSpeed(counter(S::STAT_HighestSpeed), imperialUnits());
    case 22: return formatStatTimeMinSec(counter(S::STAT_LongestDrift));
    case 23: return numberWithUnit(truncate(counter(S::STAT_DamageCaused)), "PTSUpper");
    case 24: return plain("%d", S::STAT_SpecialsEarned);
    case 25: return plain("%d", S::STAT_BoostsUsed);
    default: return std::string();
    }
}

// --- the page -----------------------------------------------------------------

void gaCareerStats::loadResources() {
    // The archive texture set is loaded before any page piece is cut from it.
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) device->loadTextureSet(elTextureResource(kArchiveSet), false);
}

void gaCareerStats::createCornerPieces() {
    elSSP<gaView> view = gaCareerUi::mainView();
    for (int i = 0; i < 4; ++i) {
        // All four corners are cut from the same sheet region and differ only by their flips.
        cornerPieces[i] = gaCareerUi::sheetPiece(351.0f, 70.0f, 223.0f, 140.0f, 0.7f, 0.7f, gaCareerStats::kDrawOrder);
        // The stored image is the bottom-right corner.
        const bool top = i < 2, left = i == 0 || i == 2;
        // Flipping both axes of the stored bottom-right image gives i = 0 top-left; U only gives i
        // = 2 bottom-left; V only gives i = 1 top-right; i = 3 stays unflipped.
        cornerPieces[i]->flipUv(left, top);
        // Corners hang on the department's display group, so they move with it.
        if (department) cornerPieces[i]->setGroup(department->getDisplayGroup().get());
        if (view) view->addVisual(cornerPieces[i].get());
        controller.addTarget(kChromeTarget, cornerPieces[i].get());
    }
}

void gaCareerStats::createScrollChrome() {
    elSSP<gaView> view = gaCareerUi::mainView();
    auto add = [&](const elSSP<elVisual2d>& v) {
        if (department) v->setGroup(department->getDisplayGroup().get());
        if (view) view->addVisual(v.get());
        controller.addTarget(kChromeTarget, v.get());
    };
    // The separators run between the rows, in the rows' own screen space (the
    // display's space would put them out of step with the rows).
    for (elSSP<elVisual2d>& separator : separators) {
        // The strip is 1 pixel tall and kSeparatorCutW wide, stretched horizontally to exactly
        // kFitWidth.
        separator = gaCareerUi::sheetPiece(576.0f, 74.0f, kSeparatorCutW, 1.0f, kFitWidth / kSeparatorCutW, 1.0f,
                                           gaCareerStats::kDrawOrder);
        if (view) view->addVisual(separator.get());
        controller.addTarget(kChromeTarget, separator.get());
    }
    scrollTrack = gaCareerUi::sheetPiece(0.0f, 0.0f, 32.0f, 300.0f, 0.7f, 0.7f, gaCareerStats::kDrawOrder);
    add(scrollTrack);
    scrollThumb = gaCareerUi::sheetPiece(32.0f, 0.0f, 32.0f, 300.0f / 18.0f, 0.7f, 0.7f, gaCareerStats::kDrawOrder);
    add(scrollThumb);
}

void gaCareerStats::createRows() {
    elViewport* engineView = gaCareerUi::textView();
    for (int32_t k = 0; k < kRows; ++k) {
        Row& row = rows[k];
        row.label = elUIItemText::createFromKey(kLabelKeys[k], 0.0f, 0.0f, 6, kTextAlignLeft, kTextVAlignMiddle, -1.0f,
                                                -1.0f);
        // Values start as a dash and are right aligned; fillValues replaces the dash before the
        // page is shown.
        row.value = elUIItemText::create("-", 0.0f, 0.0f, 6, kTextAlignRight, kTextVAlignMiddle, 608.0f, -1.0f);
        for (elUIItemText* item : {row.label.get(), row.value.get()}) {
            item->layer = kDrawOrder;
            item->setVisible(false);
            if (engineView) item->attach(engineView);
        }
        // Label and value share row k's bit in their separate controllers, so a single mask fades
        // both halves of a row.
        controller.addTarget(rowBit(k), row.label.get());
        valueController.addTarget(rowBit(k), row.value.get());
    }
    fillValues();
    // Fitting comes after filling because the scale depends on the value text's measured width.
    fitRows();
}

void gaCareerStats::fitRows() {
    for (Row& row : rows) {
        if (!row.label || !row.value) continue;
        const float label = row.label->size.x, value = row.value->size.x;
        if (label + value <= kFitWidth) continue;
        // Both halves get one scale: widths summing to 2 * kFitWidth - 10 give s = 0.5. Rows that
        // already fit keep whatever scale they have.
        const float s = kFitWidth / (label + value + 10.0f);
        row.label->setScale(elVec2(s, s));
        row.value->setScale(elVec2(s, s));
    }
}

void gaCareerStats::fillValues() {
    for (int32_t k = 0; k < kRows; ++k)
        if (rows[k].value) rows[k].value->setText(rowValue(k).c_str());
}

void gaCareerStats::createUi() {
    controller.reset();
    valueController.reset();
    createCornerPieces();
    createRows();
    createScrollChrome();
    // Layout comes last because it positions the pieces created by the three calls before it.
    layoutPage();
}

float gaCareerStats::rowY(int32_t position) const {
    const float h = screenHeight();
    // Rows start at 38% of the screen height and step 5.4% of it: at 720 pixels row 0 is at 273.6
    // and each further row 38.88 lower.
    return 0.38f * h + static_cast<float>(position) * 0.054f * h;
}

void gaCareerStats::layoutPage() {
    const elVec2 cut = ga3DMenu::getUICutupScale(0.0f, 0.0f);
    const elVec2 corners[4] = {{-250.0f, -110.0f}, {250.0f, -110.0f}, {-250.0f, 170.0f}, {250.0f, 170.0f}};
    for (int i = 0; i < 4; ++i)
        if (cornerPieces[i]) cornerPieces[i]->setPosition(corners[i].x * cut.x, corners[i].y * cut.y);
    // Above the first shown row, between the rows and below the last one.
    const float step = rowY(1) - rowY(0);
    // Separator i sits half a row step above position i, so the nine separators stay at fixed
    // places while the rows scroll.
    for (int i = 0; i < 9; ++i)
        if (separators[i])
            separators[i]->setPosition(kLabelX + 0.5f * kFitWidth, rowY(i) - 0.5f * step);
    for (elVisual2d* v : {scrollTrack.get(), scrollThumb.get()})
        if (v) v->setPosition(-190.0f * cut.x, -75.0f * cut.y);
    for (int32_t k = 0; k < kRows; ++k) {
        // Rows from kVisibleRows on are parked at position kVisibleRows, just below the window,
        // until layoutRows places them.
        const float y = rowY(k < kVisibleRows ? k : kVisibleRows);
        if (rows[k].label) rows[k].label->setPosition(elVec2(kLabelX, y));
        if (rows[k].value) rows[k].value->setPosition(elVec2(kValueX, y));
    }
}

void gaCareerStats::layoutRows() {
    // The window ends at visibleBottomRow and holds kVisibleRows rows, so top = bottom -
    // kVisibleRows + 1; rows above it get negative positions.
    const int32_t top = visibleBottomRow - (kVisibleRows - 1);
    for (int32_t k = 0; k < kRows; ++k) {
        const bool on = k >= top && k <= visibleBottomRow;
        for (elUIItemText* item : {rows[k].label.get(), rows[k].value.get()}) {
            if (!item) continue;
            item->setVisible(on);
            // Alpha is set along with visibility, so rows scrolled back in appear at full alpha
            // without a fade.
            item->setAlpha(on ? 1.0f : 0.0f);
            item->setPosition(elVec2(item == rows[k].label.get() ? kLabelX : kValueX, rowY(k - top)));
        }
    }
}

void gaCareerStats::enter() {
    enterCommon();
    // Each entry starts at the first scroll window with a zero repeat timer, so scroll input is
    // read from the second update on.
    visibleBottomRow = previousBottomRow = kFirstBottomRow;
    repeatTimer = 0.0f;
    controller.stopTweens();
    if (scrollThumb) scrollThumb->setPosition(scrollThumb->position.x, -75.0f * ga3DMenu::getUICutupScale(0, 0).y);
    layoutPage();
    // Values are refilled on each entry, so they show the save game's current figures.
    fillValues();
}

void gaCareerStats::fadeRows(bool in) {
    if (in) {
        uint32_t mask = 0;
        for (int32_t k = visibleBottomRow - (kVisibleRows - 1); k <= visibleBottomRow; ++k) mask |= rowBit(k);
        controller.addFade(mask, 0.0f, 1.0f, kStatsShowSeconds);
        valueController.addFade(mask, 0.0f, 1.0f, kStatsShowSeconds);
        return;
    }
    uint32_t mask = 0;
    for (int32_t k = 0; k < kRows; ++k)
        if (rows[k].label && rows[k].label->colour.a > 0.0f) mask |= rowBit(k);
    if (!mask) return;
    controller.addFade(mask, 1.0f, 0.0f, kStatsHideSeconds);
    valueController.addFade(mask, 1.0f, 0.0f, kStatsHideSeconds);
}

void gaCareerStats::updateState() {
    switch (state) {
    case kEntering:
        // The open sequence waits until every tween of this page's controller has ended.
        if (!controller.tweens.empty()) break;
        state = kOpen;
        for (elSSP<elVisual2d>& v : cornerPieces) gaCareerUi::show(v.get(), true);
        for (elSSP<elVisual2d>& v : separators) gaCareerUi::show(v.get(), true);
        gaCareerUi::show(scrollTrack.get(), true);
        gaCareerUi::show(scrollThumb.get(), true);
        for (Row& row : rows)
            for (elUIItemText* item : {row.label.get(), row.value.get()})
                if (item) {
                    item->setVisible(true);
                    // All rows become visible at zero alpha; only the window's rows are faded in,
                    // and the others stay transparent until layoutRows sets their alpha.
                    item->setAlpha(0.0f);
                }
        controller.addFade(kChromeTarget, 0.0f, 1.0f, kStatsShowSeconds);
        fadeRows(true);
        break;
    case kClosing:
        if (!controller.tweens.empty()) break;
        // The chrome fade-out waits for any tweens still running on the controller.
        controller.addFade(kChromeTarget, 1.0f, 0.0f, kStatsHideSeconds);
        fadeRows(false);
        state = kLeaving;
        break;
    case kLeaving:
        // Leaving also waits for the department's own tweens, such as the title fade that close()
        // started.
        if (!controller.tweens.empty() || (department && !department->controller.tweens.empty())) break;
        state = kOpen;
        stopTweens();
        // Both controllers stop before control goes back to the department, which receives this
        // page's option index.
        if (department) department->returnToOptions(optionIndex);
        break;
    default: break;
    }
}

void gaCareerStats::update() {
    // The state step runs before the controllers update, so any tween it starts is stepped in the
    // same update.
    updateState();
    controller.update();
    valueController.update();
    if (state == kOpen) handleScroll();
}

void gaCareerStats::handleScroll() {
    if (repeatTimer >= 0.0f) {
        // While the timer is not negative it counts down by the scaled step time and input is
        // ignored.
        repeatTimer -= stepTimeScaled;
        return;
    }
    const Direction d = readDirection(true);
    int32_t direction = 0;
    if (d.up) {
        // The timer restarts on any up or down press, even at the end of the list, so a held
        // direction moves one row every kRepeatSeconds.
        repeatTimer = kRepeatSeconds;
        // Up is allowed while the window's top row, visibleBottomRow - kVisibleRows + 1, is above
        // 0.
        if (visibleBottomRow >= kVisibleRows) {
            previousBottomRow = visibleBottomRow;
            --visibleBottomRow;
            direction = -1;
        }
    } else if (d.down) {
        repeatTimer = kRepeatSeconds;
        if (visibleBottomRow < kLastBottomRow) {
            previousBottomRow = visibleBottomRow;
            ++visibleBottomRow;
            direction = 1;
        }
    }
    if (direction == 0) return;
    layoutRows();
    // The thumb moves kThumbStep per row in the scroll direction.
    if (scrollThumb)
        scrollThumb->setPosition(scrollThumb->position.x, scrollThumb->position.y + kThumbStep * static_cast<float>(direction));
}

void gaCareerStats::stopTweens() {
    controller.stopTweens();
    valueController.stopTweens();
}

void gaCareerStats::close() {
    // A repeated close while closing does nothing, so the title fade starts only once.
    if (state == kClosing) return;
    state = kClosing;
    if (department) department->fadeTitleOut();
    visibleBottomRow = previousBottomRow = kFirstBottomRow;
}

void gaCareerStats::destroyUi() {
    // The controllers are cleared before the visuals and texts they address are released.
    controller.clear();
    valueController.clear();
    elSSP<gaView> view = gaCareerUi::mainView();
    auto drop = [&](elSSP<elVisual2d>& v) {
        if (v && view) view->removeVisual(v.get());
        v.reset();
    };
    for (elSSP<elVisual2d>& v : separators) drop(v);
    drop(scrollTrack);
    drop(scrollThumb);
    for (Row& row : rows)
        for (elSSP<elUIItemText>* item : {&row.label, &row.value}) {
            // Texts are detached from their viewport only when attached, and then released.
            if (*item && (*item)->isAttached()) (*item)->detach();
            item->reset();
        }
    for (elSSP<elVisual2d>& v : cornerPieces) drop(v);
}
