// The results sheet: what the results screen builds over the darkened race, in its
// order, with the fonts, colours and visibility rules; every coordinate comes from the
// layout, and the only offsets added here are 50, 45, 2, 0.86, 0.14 and 420.
#include "game/results/resultssheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/statemanager.h"
#include "game/level/levelenvironment.h"
#include "game/results/results.h"
#include "game/results/resultshost.h"
#include "game/results/resultsshared.h"
#include "game/results/resultvalues.h"
#include "game/results/snapshot.h"

namespace {

// Sheet items are placed turned by pi.
constexpr float kSheetRotation = 3.14159265358979f;
constexpr float kHighlight[4] = {1.0f, 0.4235f, 0.0f, 1.0f};
constexpr float kDimmed = 0.2f;
constexpr float kVanishing = 0.00001f;
// The slam's size at a curve value of 1, as a share of the caption's: the
// intro's curve rests at 2, where the slam and the caption are one word.
constexpr float kSlamScaleShare = 0.5f;
constexpr float kTextBoxWidth = 420.0f;
constexpr float kChampLine = 45.0f;
// Between the filter's caption and its label.
constexpr float kFilterGap = 10.0f;
constexpr const char* kSheet = "results_sheet";
// A glyph cell's cut-out is a strip of sixteen frames: the digits, then
// "*", "+", ":", ".", "," and "-".
constexpr int32_t kGlyphFrames = 16;
// The unit follows the last character's cell: this far right of the cell's
// left edge and this far down from its top (the sheet drawn upright).
constexpr float kUnitAfterCell = 50.0f;
constexpr float kUnitBelowCell = 22.0f;
// A goal row's mark: two frames side by side, the goal open, then met.
constexpr int32_t kCheckFrames = 2;
constexpr int32_t kCheckOpen = 0;
constexpr int32_t kCheckMet = 1;

gaHotSeatMultiplayerManager* sheetHotSeat() { return resultsHotSeat(); }

int32_t raceType() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->eventType() : -1;
}

int32_t eventMode() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->mode : -1;
}

std::string numbered(const char* name, int32_t n) { return std::string(name) + "#" + std::to_string(n); }

std::string cellName(const char* element, int32_t cell) { return numbered(element, cell); }

int32_t snapshotCount() {
    ga3dSnapShot* snap = ga3dSnapShot::current;
    return snap ? int32_t(snap->captured.size()) : 0;
}

// Moves an already placed item (its coordinates as they stand, no centring again).
void moveItem(gaResultsSheetItem& item, float x, float y) {
    item.x = x;
    item.y = y;
    if (item.visual) item.visual->setPosition(x, y);
}

// A digit cell shows its glyph frame; its text is the character, empty when blank.
void setCell(gaResultsSheetItem& digit, const gaGlyphRow& row, int32_t cell) {
    digit.frame = std::to_string(row.frame[cell]);
    const int32_t n = int32_t(row.text.size());
    const int32_t at = n - (gaGlyphRow::kCells - cell);
    digit.text = row.visible[cell] && at >= 0 && at < n ? std::string(1, row.text[size_t(at)]) : std::string();
    digit.blank = !row.visible[cell];
    if (digit.visual) digit.visual->setFrame(row.frame[cell], true);
}

// The step of an element's repeated parts, from the layout.
void stepOf(const char* element, float& x, float& y) { gaResultsHost::current().elementStep(element, x, y); }

}  // namespace

// --- items ---

void gaResultsSheetItem::setColour(const float* c) {
    std::copy(c, c + 4, colour);
    if (visual) visual->setColour(c[0], c[1], c[2], c[3]);
}

void gaResultsSheetItem::setAlpha(float a) {
    colour[3] = a;
    if (visual) visual->setAlpha(a);
}

gaResultsSheetItem& gaResultsSheet::add(const std::string& name, gaResultsSheetItem::Kind kind) {
    gaResultsSheetItem& item = items.emplace_back();
    item.name = name;
    item.kind = kind;
    return item;
}

gaResultsSheetItem* gaResultsSheet::find(const std::string& name) {
    for (gaResultsSheetItem& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

void gaResultsSheet::show(const std::string& name, bool on) {
    if (gaResultsSheetItem* item = find(name)) item->visible = on;
}

bool gaResultsSheet::isShown(const std::string& name) {
    gaResultsSheetItem* item = find(name);
    return item && item->visible;
}

void gaResultsSheet::clear() {
    gaResultsHost& host = gaResultsHost::current();
    for (gaResultsSheetItem& item : items) {
        if (item.visual) host.removeSheetVisual(item.visual.get());
        if (item.textItem) host.removeSheetVisual(item.textItem->glyphGroup.get());
    }
    items.clear();
    for (float& s : groupScale) s = 1.0f;
    for (float& a : groupAlpha) a = 1.0f;
    shown = false;
}

// --- value forms ---

bool resultsRowForm(int32_t type, bool imperial, gaResultsRowForm& form) {
    form = gaResultsRowForm();
    switch (type) {
    case 0:
        form.labelKey = "BestTopSpeed";
        form.unitKey = imperial ? "MPHUpper" : "KPHUpper";
        return true;
    case 1: case 2: case 4: case 5: case 7: case 19: case 21: case 22: case 27: case 28:
        form.labelKey = "BestTopScore";
        form.unitKey = "PTSUpper";
        form.grouped = true;
        return true;
    case 3: case 6: case 16: case 17: case 25: case 29: case 30: case 31:
        form.labelKey = "bestTime";
        form.unitKey = "HUD_Sec";
        form.isTime = true;
        form.decimals = form.goalDecimals = 1;
        return true;
    case 10:
        form.labelKey = "RankUpper";
        form.unitKey = "RankSuffix_th";
        form.grouped = true;
        return true;
    case 14:
        form.labelKey = "DragRaceResultsLabel";
        form.unitKey = imperial ? "FeetUpper" : "MeterUpper";
        form.grouped = true;
        form.decimals = 2;
        return true;
    default:
        return false;
    }
}

int32_t resultsDotCount(int32_t type, float shownGoal, const char* unitText) {
    const int32_t d = countDigitsBeyondFirst(shownGoal);
    const int32_t unit = int32_t(std::strlen(unitText ? unitText : ""));
    int32_t n = 0;
    switch (type) {
    case 0: n = 3 * (12 - d) - int32_t(std::strlen(resultsText("MPHUpper"))); break;
    case 1: case 2: case 4: case 5: case 7: case 19: case 21: case 22: case 27: case 28: n = 32 - 3 * d - unit; break;
    case 3: case 6: case 16: case 17: case 25: case 29: case 30: case 31: n = 14 - unit; break;
    case 10: n = 35 - 3 * d - unit; break;
    case 14: n = 37 - 3 * d - unit; break;
    default: n = 0; break;
    }
    return std::max(n, 0);
}

const char* resultsAreaKey(const char* group) {
    static const char* const kStages[] = {"stage_2", "stage_3", "stage_4", "stage_5", "stage_6"};
    for (int32_t i = 0; i < 5; ++i) {
        char stage[8];
        std::snprintf(stage, sizeof stage, "stage%d", int(i + 2));
        if (group && std::strstr(group, stage)) return kStages[i];
    }
    return "stage_1";
}

// --- building ---

float gaResults::getSheetScale() { return getSheetCutupSize() / 1024.0f; }

float gaResults::getSheetCutupSize() {
    // Asked once and kept.
    if (sheetCutupSize <= 0.0f) sheetCutupSize = gaResultsHost::current().sheetCutupSize(resultsSheetSet(), kSheet);
    return sheetCutupSize;
}

void gaResults::placeItem(gaResultsSheetItem& item, float rotation, float x, float y) {
    if (item.group >= 0) {
        float w = 0.0f, h = 0.0f;
        gaResultsHost::current().uiScreenSize(w, h);
        x -= w * 0.5f;
        y -= h * 0.5f;
    }
    item.x = x;
    item.y = y;
    if (item.kind == gaResultsSheetItem::kSprite) item.rotation = rotation;
    // The turn by pi is the 3D presentation's, which shows the sheet from
    // behind; on the flat UI view its sprites are drawn upright.
    if (item.visual) item.visual->setPosition(x, y);
}

gaResultsSheetItem& gaResults::addSheetSprite(const std::string& name, const char* element, int32_t group,
                                              const char* texture, const char* frame) {
    gaResultsSheetItem& item = sheet.add(name, gaResultsSheetItem::kSprite);
    item.frame = frame ? frame : element;
    item.group = group;
    if (texture) {
        // A picture of another set (the buttons, the hot-seat icon): the frame names the texture.
        item.texture = texture;
        item.visual = new elVisual2d(elTextureResource(texture), elTextureResource(item.frame.c_str()));
    } else {
        // A cut-out of the driver colour's sheet texture, where the layout places it on the sheet.
        item.texture = kSheet;
        const char* set = resultsSheetSet();
        item.visual = new elVisual2d(elTextureResource(set), elTextureResource(kSheet));
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
        gaResultsHost::current().sheetCutout(element, set, kSheet, u0, v0, u1, v1);
        item.visual->setFrameRegion(elVec2(u0, v0), elVec2(u1, v1));
        item.visual->setFrameGrid(1, 1);
        item.visual->setFrame(0, true);
    }
    gaResultsHost::current().addSheetVisual(item.visual.get());
    float x = 0.0f, y = 0.0f;
    gaResultsHost::current().elementPosition(element, x, y);
    placeItem(item, kSheetRotation, x, y);
    return item;
}

gaResultsSheetItem& gaResults::addSheetText(const std::string& name, const char* element, const char* key,
                                            int32_t font, int32_t group) {
    gaResultsSheetItem& item = sheet.add(name, gaResultsSheetItem::kText);
    item.key = key ? key : "";
    item.text = key ? resultsText(key) : "";
    item.font = font;
    item.group = group;
    item.width = kTextBoxWidth;
    item.textItem = elUIItemText::create(item.text.c_str(), 0.0f, 0.0f, font, kTextAlignLeft, kTextVAlignTop, 0.0f, -1.0f);
    item.textItem->setVisible(false);
    gaResultsHost::current().addSheetVisual(item.textItem->glyphGroup.get());
    float x = 0.0f, y = 0.0f;
    if (element) gaResultsHost::current().elementPosition(element, x, y);
    placeItem(item, kSheetRotation, x, y);
    return item;
}

gaResultsSheetItem& gaResults::addGlyphCell(const char* element, int32_t cell, int32_t group) {
    gaResultsSheetItem& digit = addSheetSprite(cellName(element, cell), element, group);
    digit.visual->setFrameGrid(1, kGlyphFrames);
    digit.visual->setFrame(0, true);
    digit.blank = true;
    float stepX = 0.0f, stepY = 0.0f;
    stepOf(element, stepX, stepY);
    moveItem(digit, digit.x + stepX * float(cell), digit.y + stepY * float(cell));
    return digit;
}

void gaResults::buildSheet() {
    sheet.clear();
    gaResultsHost& host = gaResultsHost::current();
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t type = raceType();
    const float* tint = driverTint();
    gaResultsRowForm form;
    const bool hasRows = resultsRowForm(type, imperialUnits, form);

    // 1. The event block.
    addSheetSprite("EventSpecificBG", "EventSpecificBG", 1).setColour(tint);
    addSheetText("EventSpecificLabel", "EventSpecificLabel", hasRows ? form.labelKey : nullptr, kFontSmall, 1);
    // 2. The big digits and the unit.
    for (int32_t cell = 0; cell < gaGlyphRow::kCells; ++cell) {
        gaResultsSheetItem& digit = addGlyphCell("EventSpecificValue0Label", cell, 1);
        moveItem(digit, digit.x + valueOffsetX, digit.y);
    }
    {
        gaResultsSheetItem& unit = addSheetText("EventSpecificUnit", "EventSpecificValue1Label",
                                                hasRows ? form.unitKey : nullptr, kFontSmall, 1);
        unit.x += valueOffsetX + valueOffsetY;
    }
    // 3. The new-record banner: dimmed without a record, lit with one.
    for (const char* cap : {"NewRecordLeftCap", "NewRecordExclaimCap"}) {
        gaResultsSheetItem& item = addSheetSprite(cap, cap, 0);
        if (newRecord)
            item.frame = std::string(cap) + "_lit";
        else
            item.setAlpha(kDimmed);
    }
    {
        gaResultsSheetItem& banner = addSheetText("NewRecordText", "NewRecordText", "ValidationNewRecord", kFontSmall, 0);
        banner.x -= host.measureText(banner.text.c_str(), kFontSmall) * 0.5f;
        if (!newRecord) banner.setAlpha(kDimmed);
    }
    // 4. The time-bonus box.
    addSheetSprite("TimeBonusBG", "TimeBonusBG", 1);
    addSheetText("TimeBonusStr", "TimeBonusStr", "TimeBonusStr", kFontSmall, 1);
    addSheetText("TimeBonusTimeLeft", "TimeBonusStr", nullptr, kFontSmall, 1).text =
        valueDigitsText(timeLeft, true, false, 2, true);
    addSheetText("TimeBonusValue", "TimeBonusStr", nullptr, kFontSmall, 1);
    // 5. The leaderboard corners: one cut-out, three of them mirrored.
    {
        const struct {
            const char* name;
            bool u, v;
        } corners[] = {{"LBoardTopLeftCorner", false, false},
                       {"LBoardTopRightCorner", true, false},
                       {"LBoardBotRightCorner", true, true},
                       {"LBoardBotLeftCorner", false, true}};
        for (const auto& c : corners) {
            gaResultsSheetItem& corner = addSheetSprite(c.name, c.name, 2);
            corner.frame = "LBoardTopLeftCorner";
            corner.mirrorU = c.u;
            corner.mirrorV = c.v;
            corner.visual->flipUv(c.u, c.v);
        }
    }
    // 6. The area name, and the hot-seat icon beside it. The event's own name
    // follows the stage's after its colon, so that the line says what was run.
    {
        const char* group = setup ? setup->event.groupName.c_str() : "";
        const char* event = setup && setup->event.eventName.isValid() ? setup->event.eventName.c_str() : "";
        char area[64];
        if (*event)
            std::snprintf(area, sizeof area, "%s: %s", resultsText(resultsAreaKey(group)), resultsText(event));
        else
            std::snprintf(area, sizeof area, "%s:", resultsText(resultsAreaKey(group)));
        gaResultsSheetItem& name = addSheetText("AreaName", "AreaName", nullptr, kFontSmall, 2);
        name.key = resultsAreaKey(group);
        name.text = area;
        if (sheetHotSeat()) {
            gaResultsSheetItem& icon = addSheetSprite("HotSeat_Icon", "hs_graphic", 2, "BE/Common/HotSeat");
            moveItem(icon, name.x - kIconGap, name.y);
        }
    }
    // 7. The leaderboard rows, or the hot-seat standings.
    addSheetSprite("LeaderboardBase", "LeaderboardBase", 2);
    buildLeaderboardRows();
    // 8. The filter bar.
    addSheetSprite("FilterBG", "FilterBG", 2);
    addSheetSprite("UpDownBar", "UpDownBar", 2);
    addSheetSprite("FilterBG#2", "FilterBG", 2);
    gaResultsSheetItem& filterButton = addSheetSprite("FilterButton", "FilterBG", 2, kButtons, "fourth_button");
    // With keys the filter's label names them instead of a pad button.
    if (host.isKeyboardPromptMode()) filterButton.setAlpha(0.0f);
    for (const char* arrow : {"LeftArrow", "RightArrow", "UpArrow", "DownArrow"})
        addSheetSprite(arrow, arrow, 2).setAlpha(0.5f);
    // The filter's caption and, after it on the same line, the filter's label.
    const gaResultsSheetItem& filterCaption = addSheetText("genFilterLabel", "FilterText", "genFilterLabel", kFontVerySmall, 2);
    const float filterLabelX = filterCaption.x + host.measureText(filterCaption.text.c_str(), kFontVerySmall) + kFilterGap;
    gaResultsSheetItem& filterLabel = addSheetText("FilterText", "FilterText", nullptr, kFontVerySmall, 2);
    filterLabel.text = filterPromptText();
    moveItem(filterLabel, filterLabelX, filterLabel.y);
    // 9. The pass/fail block.
    {
        gaResultsSheetItem& slam = addSheetText("PassFailSlamText", "PassFailSlamText",
                                                failed ? "GoalFailed" : "GoalPassed", kFontLarge, -1);
        slam.setColour(failed ? kFailColour : kPassColour);
        // It stamps in about the caption's middle, where it comes to rest.
        slam.scalesAboutCentre = true;
        addSheetSprite(failed ? "FailFlair" : "PassFlair", failed ? "FailFlair" : "PassFlair", -1);
    }
    // 10. The goals and trophies.
    addSheetSprite("GoalTrophyBG", "GoalTrophyBG", 3);
    addSheetSprite("SubTrophy", "SubTrophy", 3);
    addSheetText("EventGoals", "EventGoalsLabel", "EventGoals", kFontSmall, 3);
    addSheetText("trophyLabel", "TrophiesLabel", "trophyLabel", kFontSmall, 3);
    // The goal rows: the check marks and the dot leaders repeat down the rows by
    // their elements' steps.
    float checkStepX = 0.0f, checkStepY = 0.0f, dotsStepX = 0.0f, dotsStepY = 0.0f;
    stepOf("CheckX", checkStepX, checkStepY);
    stepOf("Dots", dotsStepX, dotsStepY);
    for (int32_t goal = 0; goal < 3; ++goal) {
        char element[32];
        // The mark's cut-out holds two frames: the goal not met, then met.
        gaResultsSheetItem& check = addSheetSprite(numbered("CheckX", goal), "CheckX", 3);
        if (check.visual) {
            check.visual->setFrameGrid(1, kCheckFrames);
            check.visual->setFrame(kCheckOpen, true);
        }
        moveItem(check, check.x + checkStepX * float(goal), check.y + checkStepY * float(goal));
        std::snprintf(element, sizeof element, "EventGoals%dValue0Label", int(goal));
        for (int32_t cell = 0; cell < gaGlyphRow::kCells; ++cell) {
            gaResultsSheetItem& digit = addGlyphCell(element, cell, 3);
            digit.scale = 0.5f;
            digit.setAlpha(kDimmed);
        }
        // The goal rows are the main value's line at half size: their unit is
        // written in the smaller font, so that it does not outgrow its digits.
        std::snprintf(element, sizeof element, "EventGoals%dValue1Label", int(goal));
        addSheetText(numbered("EventGoalsUnit", goal), element, nullptr, kFontVerySmall, 3);
        gaResultsSheetItem& dots = addSheetText(numbered("Dots", goal), "Dots", nullptr, kFontVerySmall, 3);
        moveItem(dots, dots.x + dotsStepX * float(goal), dots.y + dotsStepY * float(goal));
    }
    fillValueRows();
    // 11. The screen frame.
    for (const char* corner : {"ScreenFrame_TL", "ScreenFrame_TR", "ScreenFrame_BL", "ScreenFrame_BR"})
        addSheetSprite(corner, corner, -1);
}

void gaResults::buildLeaderboardRows() {
    gaHotSeatMultiplayerManager* hotSeat = sheetHotSeat();
    const int32_t rows = hotSeat ? int32_t(hotSeat->playerCount) : kPanelRows;
    const float* tint = driverTint();
    // Row i stands i steps of its elements down the panel.
    for (int32_t i = 0; i < rows; ++i) {
        float stepX = 0.0f, stepY = 0.0f;
        stepOf("DivideLines", stepX, stepY);
        gaResultsSheetItem& divider = addSheetSprite(numbered("DivideLines", i), "DivideLines", 2);
        moveItem(divider, divider.x + stepX * float(i), divider.y + stepY * float(i));
        for (const char* part : {"LeaderboardRank", "LeaderboardName", "LeaderboardScore"}) {
            stepOf(part, stepX, stepY);
            gaResultsSheetItem& text = addSheetText(numbered(part, i), part, nullptr, kFontVerySmall, 2);
            text.setColour(tint);
            moveItem(text, text.x + stepX * float(i), text.y + stepY * float(i));
        }
    }
    addSheetText("EventChamp", "EventChamp", "EventChamp", kFontVerySmall, 2);
    if (!hotSeat) return;
    // The standings: place, name and result of each seat; every seat with the best
    // result is written again beside the champion caption.
    const size_t seats = std::min(size_t(rows), hotSeat->seats.size());
    float best = 0.0f;
    bool anyResult = false;
    for (size_t i = 0; i < seats; ++i) {
        const gaHotSeatMultiplayerManager::Seat& seat = hotSeat->seats[i];
        sheet.find(numbered("LeaderboardRank", int32_t(i)))->text = std::to_string(i + 1);
        sheet.find(numbered("LeaderboardName", int32_t(i)))->text = seat.name;
        sheet.find(numbered("LeaderboardScore", int32_t(i)))->text =
            seat.finished ? formatResultValue(valueKind, seat.result, imperialUnits, false) : "--";
        if (!seat.finished) continue;
        if (!anyResult || (lowerIsBetter ? seat.result < best : seat.result > best)) best = seat.result;
        anyResult = true;
    }
    gaResultsSheetItem* caption = sheet.find("EventChamp");
    int32_t line = 0;
    for (size_t i = 0; anyResult && i < seats; ++i) {
        const gaHotSeatMultiplayerManager::Seat& seat = hotSeat->seats[i];
        if (!seat.finished || seat.result != best) continue;
        gaResultsSheetItem& champ = addSheetText(numbered("EventChampName", line), nullptr, nullptr, kFontVerySmall, 2);
        champ.text = seat.name;
        champ.scale = 0.8f;
        champ.setColour(kHighlight);
        moveItem(champ, caption->x, caption->y + kChampLine * float(line));
        ++line;
    }
}

void gaResults::fillValueRows() {
    const int32_t type = raceType();
    gaResultsRowForm form;
    if (!resultsRowForm(type, imperialUnits, form)) return;
    // The main value's unit: a position takes its ordinal suffix.
    if (type == 10) form.unitKey = rankSuffixKey(int32_t(targetValue));
    if (gaResultsSheetItem* unit = sheet.find("EventSpecificUnit")) {
        unit->key = form.unitKey;
        unit->text = resultsText(form.unitKey);
    }
    showMainDigits(displayedValue);
    static const char* const kGoalSuffixes[3] = {"RankSuffix_rd", "RankSuffix_nd", "RankSuffix_st"};
    for (int32_t goal = 0; goal < 3; ++goal) {
        float shown = goalTargets[goal];
        if (type == 0 && !imperialUnits) shown *= kKphPerMph;
        if (type == 14 && !imperialUnits) shown *= kMetresPerFoot;
        gaGlyphRow row;
        showValueDigits(row, shown, form.isTime, form.grouped, form.goalDecimals, lowerIsBetter);
        char element[32];
        std::snprintf(element, sizeof element, "EventGoals%dValue0Label", int(goal));
        for (int32_t cell = 0; cell < gaGlyphRow::kCells; ++cell) {
            gaResultsSheetItem* digit = sheet.find(cellName(element, cell));
            if (!digit) continue;
            setCell(*digit, row, cell);
        }
        const char* unitKey = type == 10 ? kGoalSuffixes[goal] : form.unitKey;
        if (gaResultsSheetItem* unit = sheet.find(numbered("EventGoalsUnit", goal))) {
            unit->key = unitKey;
            unit->text = resultsText(unitKey);
        }
        if (gaResultsSheetItem* dots = sheet.find(numbered("Dots", goal)))
            dots->text.assign(size_t(resultsDotCount(type, shown, resultsText(unitKey))), '.');
    }
}

void gaResults::showMainDigits(float value) {
    const int32_t type = raceType();
    gaResultsRowForm form;
    if (!resultsRowForm(type, imperialUnits, form)) return;
    float shown = value;
    if (type == 0 && !imperialUnits) shown *= kKphPerMph;
    if (type == 14 && !imperialUnits && value != -777.0f) shown *= kMetresPerFoot;
    gaGlyphRow row;
    showValueDigits(row, shown, form.isTime, form.grouped, form.decimals, lowerIsBetter);
    mainDigits = row.text;
    const gaResultsSheetItem* last = nullptr;
    for (int32_t cell = 0; cell < gaGlyphRow::kCells; ++cell) {
        gaResultsSheetItem* digit = sheet.find(cellName("EventSpecificValue0Label", cell));
        if (!digit) continue;
        setCell(*digit, row, cell);
        digit->setAlpha(row.visible[cell] ? 1.0f : 0.0f);
        if (row.visible[cell]) last = digit;
    }
    // The unit follows the number's last character.
    gaResultsSheetItem* unit = sheet.find("EventSpecificUnit");
    if (unit && last) moveItem(*unit, last->x + kUnitAfterCell, last->y + kUnitBelowCell);
}

void gaResults::registerTweenTargets() {
    for (gaResultsSheetItem& item : sheet.items) {
        uint32_t mask = item.group >= 0 && item.group < 4 ? 1u << item.group : 0u;
        if (item.name.rfind("TimeBonus", 0) == 0) mask |= gaResultsTally::kBonusMask;
        if (item.name.rfind("EventSpecificValue0Label", 0) == 0) mask |= gaResultsTally::kDigitsMask;
        if (mask == 0) continue;
        if (item.visual) tweens.addTarget(mask, item.visual.get());
        if (item.textItem) tweens.addTarget(mask, static_cast<elUIItem*>(item.textItem.get()));
    }
}

void gaResults::applyIntroPose() {
    switch (tally.posedPhase) {
    case 0:
        // The curve comes to rest at 2, the size at which the slam covers the
        // sheet's own caption word for word: the slam is half the caption's
        // size at a scale of 1, so it lands on the caption instead of beside it.
        if (gaResultsSheetItem* slam = sheet.find("PassFailSlamText")) slam->scale = tally.slamScale * kSlamScaleShare;
        for (const char* name : {"PassFlair", "FailFlair"})
            if (gaResultsSheetItem* flair = sheet.find(name)) flair->setAlpha(tally.flairAlpha);
        break;
    case 1:
        for (float& s : sheet.groupScale) s = 1.0f;
        if (!snapshotView) sheet.groupAlpha[0] = sheet.groupAlpha[2] = tally.groupFade;
        break;
    case 2:
        sheet.groupScale[1] = 1.0f;
        break;
    default:
        break;
    }
}

void gaResults::showSheet() {
    for (int32_t g = 0; g < 4; ++g) sheet.groupScale[g] = kVanishing;
    sheet.groupAlpha[0] = sheet.groupAlpha[2] = 0.0f;
    if (sheet.shown) return;
    sheet.shown = true;
    gaResultsHost::current().fadeView(0, 0.0f, kFadeSeconds);
    for (gaResultsSheetItem& item : sheet.items) item.visible = true;
    // The champion caption heads the hot-seat standings only.
    if (!sheetHotSeat()) sheet.show("EventChamp", false);
    const bool toggleNow = eventMode() == 2 ||
                           (tally.introPhase == 3 && tally.tallyState == gaResultsTally::kDone);
    showTogglePrompt(toggleNow);
    const bool bonus = timeBonus > 0;
    for (const char* name : {"TimeBonusBG", "TimeBonusStr", "TimeBonusTimeLeft", "TimeBonusValue"})
        sheet.show(name, bonus);
    showSkipPrompt(snapshotView && snapshotCount() > 1);
}

void gaResults::showSnapshotView(bool show) {
    snapshotView = show;
    for (float& alpha : sheet.groupAlpha) alpha = show ? 0.0f : 1.0f;
    for (const char* name : {"PassFailText", "PassFailTextShadow"}) sheet.show(name, !show);
    // Back on the sheet the scene is dimmed again from at least 0.8.
    if (!show) darkenLevel = std::max(darkenLevel, 0.8f);
    darkenMode = 2;
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->setSceneryVisible(show);
    gaResultsHost::current().setScreenEffects(show);
    updateViewToggleLabel();
    showSkipPrompt(show && snapshotCount() > 1);
    // The slam stands over the snapshots and leaves the sheet to its caption.
    sheet.show("PassFailSlamText", show);
    if (eventMode() == 2) sheet.groupAlpha[0] = 0.0f;
}

void gaResults::showHotSeatStandings() {
    for (gaResultsSheetItem& item : sheet.items) {
        if (item.name.rfind("Leaderboard", 0) == 0 || item.name.rfind("EventChamp", 0) == 0 ||
            item.name.rfind("DivideLines", 0) == 0)
            item.visible = true;
        if (item.name.rfind("CheckX", 0) == 0) item.visible = false;
    }
    tally.introPhase = 3;
    sheet.groupAlpha[2] = 1.0f;
    sheet.groupScale[2] = 1.0f;
}

void gaResults::updateSheet() {
    if (sheet.items.empty()) return;
    showMainDigits(displayedValue);
    // Reached goals light up.
    for (int32_t goal = 0; goal < 3; ++goal) {
        if (!tally.goalReached[goal]) continue;
        char element[32];
        std::snprintf(element, sizeof element, "EventGoals%dValue0Label", int(goal));
        for (int32_t cell = 0; cell < gaGlyphRow::kCells; ++cell)
            if (gaResultsSheetItem* digit = sheet.find(cellName(element, cell))) digit->setAlpha(1.0f);
        if (gaResultsSheetItem* check = sheet.find(numbered("CheckX", goal))) {
            check->frame = "CheckX_ticked";
            if (check->visual) check->visual->setFrame(kCheckMet, true);
            check->setColour(kHighlight);
        }
    }
    if (gaResultsSheetItem* left = sheet.find("TimeBonusTimeLeft"))
        left->text = valueDigitsText(tally.timeLeftShown, true, false, 2, true);
    if (tally.bonusShown)
        if (gaResultsSheetItem* bonus = sheet.find("TimeBonusValue")) {
            char text[24];
            std::snprintf(text, sizeof text, "+%d", int(timeBonus));
            bonus->text = text;
        }
    // The count is done: the held-back toggle prompt shows, and the skip prompt with
    // more than one snapshot in the snapshot view.
    if (tally.tallyState == gaResultsTally::kDone && !togglePromptShown && sheet.shown) {
        // The frame trace: what the count came to, in the sheet's digits and unit,
        // and how many of the goals it lit.
        if (gaStateManager::traceChanges) {
            const gaResultsSheetItem* unit = sheet.find("EventSpecificUnit");
            int32_t met = 0;
            for (bool reached : tally.goalReached) met += reached ? 1 : 0;
            std::fprintf(stderr, "pelmar: results counted %s %s goals %g %g %g met %d\n", mainDigits.c_str(),
                         unit ? unit->text.c_str() : "", double(goalTargets[0]), double(goalTargets[1]),
                         double(goalTargets[2]), int(met));
        }
        showTogglePrompt(true);
        showSkipPrompt(snapshotView && snapshotCount() > 1);
    }
    if (gaResultsSheetItem* label = sheet.find("FilterText")) label->text = filterPromptText();
    // The slam stamps the outcome in and fades out over the intro's third phase,
    // leaving the sheet's own caption; over the snapshots it stands whole. It
    // rests on the caption word for word, and the caption comes in only as the
    // slam gives way, so the word is never drawn twice over.
    if (gaResultsSheetItem* slam = sheet.find("PassFailSlamText"))
        slam->setAlpha((failed ? kFailColour : kPassColour)[3] * (snapshotView ? 1.0f : tally.slamFade));
    const float captionShare = snapshotView ? 1.0f : 1.0f - tally.slamFade;
    if (gaResultsSheetItem* caption = sheet.find("PassFailText"))
        caption->setAlpha((failed ? kFailColour : kPassColour)[3] * captionShare);
    if (gaResultsSheetItem* shadow = sheet.find("PassFailTextShadow")) shadow->setAlpha(kShadowColour[3] * captionShare);
    showPanelRows();
    presentSheet();
}

void gaResults::showPanelRows() {
    // The hot-seat standings fill the rows themselves.
    if (sheetHotSeat()) return;
    for (size_t i = 0; i < panel.rows.size(); ++i) {
        const LeaderboardRow& row = panel.rows[i];
        const std::pair<const char*, const LeaderboardText*> parts[] = {
            {"LeaderboardRank", &row.rank}, {"LeaderboardName", &row.name}, {"LeaderboardScore", &row.score}};
        for (const auto& [part, from] : parts)
            if (gaResultsSheetItem* text = sheet.find(numbered(part, int32_t(i)))) {
                text->text = from->text;
                text->setColour(from->colour);
            }
    }
}

void gaResults::presentSheet() {
    const float bonusSlide = tally.bonusOffset();
    float w = 0.0f, h = 0.0f;
    gaResultsHost::current().uiScreenSize(w, h);
    for (gaResultsSheetItem& item : sheet.items) {
        const bool grouped = item.group >= 0 && item.group < 4;
        const float groupScale = grouped ? sheet.groupScale[item.group] : 1.0f;
        const float alpha = item.colour[3] * (grouped ? sheet.groupAlpha[item.group] : 1.0f);
        const float scale = item.scale * groupScale;
        // Grouped items stand relative to the screen centre and scale about it.
        float x = grouped ? w * 0.5f + item.x * groupScale : item.x;
        // The bonus panel slides in from the right before its count.
        if (bonusSlide != 0.0f && item.name.rfind("TimeBonus", 0) == 0) x += bonusSlide;
        const float y = grouped ? h * 0.5f + item.y * groupScale : item.y;
        const bool shown = sheet.shown && item.visible && !item.blank;
        if (item.visual) {
            elVisual2d& v = *item.visual;
            v.shown = shown ? 1 : 0;
            v.setVisible(shown);
            v.setAlpha(alpha);
            v.setScale(scale, scale);
            v.setPosition(x, y);
        }
        if (item.textItem) {
            elUIItemText& t = *item.textItem;
            if (t.text != item.text) t.setText(item.text.c_str());
            t.setVisible(shown);
            t.setColour(elColour(item.colour[0], item.colour[1], item.colour[2], alpha));
            t.setScale(elVec2(scale, scale));
            t.setPosition(elVec2(x, y));
            if (item.scalesAboutCentre) t.setScaleCentre(t.size * 0.5f);
        }
    }
}
