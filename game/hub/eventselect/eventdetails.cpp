// The event select's detail panel: the highlighted button, the event's texts,
// the best result in the unit of the event's goal, the trophies and the
// vehicle the event is driven with.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/math/rounding.h"
#include "engine/ui/stringmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/save/savegame.h"
#include "engine/ui/stringutilities.h"

namespace {

// Fills the event select's detail panel for the highlighted event. refreshEventInfo first moves
// the pressed state to that event's button, then writes the entry's title, description, briefing
// and best value, sets the trophy frames, calls showEventVehicle and finally resets the
// leaderboard view. formatEventValue picks a form from the goal kind through formOf and writes the
// best value in that form, with a placeholder when the entry has no result. The vehicle picture is
// one cell of a 3 by 2 sheet, found by matching the vehicle id in the row of kVehicleCells for the
// driver colour. The cell last set is cached in vehicleCell, so the frame only changes when a
// different vehicle is shown. Lookups through detailText give a single space when no string
// manager exists.
const char* detailText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// Locked events draw their title, description and best value in this grey at half alpha; the
// briefing uses the same grey with its own alpha.
const elColour kLockedColour(0.25f, 0.25f, 0.25f, 0.5f);
const elColour kTitleColour(0.96f, 0.54f, 0.2f, 1.0f);
const elColour kBodyColour(0.616f, 0.263f, 0.157f, 1.0f);

// Vehicle pictures by driver colour: the cell of each vehicle id.
struct VehicleCell {
    // Up to two ids share one cell. The second slot is null where the initializer gives only one
    // name, which is why the search checks each name before comparing.
    const char* ids[2];
};
// Rows are driver colours 0 to 3. Columns are the six frames of the 3 by 2 vehicle sheet, in frame
// order.
constexpr VehicleCell kVehicleCells[4][6] = {
    {{{"kq9", "kq9_r"}}, {{"quontel"}}, {{"trusk"}}, {{"skyvrolt"}}, {{"qwv"}}, {{"vorgatg"}}},
    {{{"kelvo"}}, {{"kvando"}}, {{"swevel"}}, {{"yorrel"}}, {{"vandril"}}, {{"vorgatb"}}},
    {{{"dunmo"}}, {{"ventso"}}, {{"grumbo"}}, {{"plisset"}}, {{"zt77"}}, {{"vorgaty"}}},
    {{{"brevik"}}, {{"mokra1"}}, {{"frennik"}}, {{"zepna"}}, {{"hopsca"}}, {{"vorgatr"}}},
};

// Several goal kinds share one form. Kinds that formOf does not list get kNone, which formats as
// an empty string.
enum ValueForm { kNone, kSpeed, kTime, kPass, kPlace, kDistance, kPoints };

ValueForm formOf(int32_t kind) {
    switch (kind) {
    case 0: case 11: return kSpeed;
    case 3: case 13: case 16: case 17: case 25: case 29: case 30: case 31: return kTime;
    case 6: return kPass;
    case 9: case 10: return kPlace;
    case 14: return kDistance;
    case 1: case 2: case 4: case 5: case 7: case 8: case 12: case 19: case 21: case 22: case 27: case 28: return kPoints;
    default: return kNone;
    }
}

// The printf attribute lets the compiler check the arguments against the format. Output longer
// than 31 characters is cut off by vsnprintf, which still ends the text with a null.
std::string detailFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string detailFormat(const char* format, ...) {
    char text[32];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

// Returns the column of id in its colour's row, so the result is 0 to 5. A null id, a colour
// outside 0 to 3 or an id not in the row all give cell 0, the same cell as the row's first
// vehicle.
int32_t gaEnvironmentSelect::getVehicleSpriteIndex(const char* id, int32_t colour) {
    if (!id || colour < 0 || colour > 3) return 0;
    for (int32_t cell = 0; cell < 6; ++cell)
        for (const char* name : kVehicleCells[colour][cell].ids)
            if (name && std::strcmp(name, id) == 0) return cell;
    return 0;
}

// Uses the event setup's driver colour; without a setup the colour is -1, which the overload
// answers with cell 0.
int32_t gaEnvironmentSelect::getVehicleSpriteIndex(const char* id) {
    gaEventSetup* setup = gaEventSetup::instance();
    return getVehicleSpriteIndex(id, setup ? setup->driverColour : -1);
}

std::string gaEnvironmentSelect::formatEventValue(const EventEntry& entry, bool imperial) {
    // A count of 3 is what trophiesForGrade gives for grade 0, an event without a result, so each
    // form shows its placeholder instead of the stored value.
    const bool none = entry.trophies == 3;
    const float v = entry.bestValue;
    switch (formOf(entry.goalKind)) {
    case kSpeed: {
        const char* unit = detailText(imperial ? "MPHUpper" : "KPHUpper");
        if (none) return detailFormat("0 %s", unit);
        if (imperial) return detailFormat("%d %s", truncToInt(v), unit);
        // Kept as is: two single-precision steps, then truncation.
        const volatile float metres = v * 0.44704f;
        const volatile float kph = metres * 3.6f;
        return detailFormat("%d %s", truncToInt(kph), unit);
    }
    case kTime: {
        if (none) return std::string("--:--.--");
        char text[32];
        formatRaceTime(text, v);
        return text;
    }
    case kPass: return none ? std::string("----") : detailFormat("%s", detailText("GoalPassed"));
    case kPlace: {
        if (none) return detailFormat("-- %s", detailText("Rank"));
        // The stored place is zero-based: 0 prints as 1 with RankSt, 1 as 2 with RankNd, 2 as 3
        // with RankRd, and every n from 3 up prints n + 1 with RankTh. The sum is done in long
        // long to match %lld.
        const int32_t n = truncToInt(v);
        const char* suffix = n == 0 ? "RankSt" : n == 1 ? "RankNd" : n == 2 ? "RankRd" : "RankTh";
        return detailFormat("%lld %s", static_cast<long long>(n) + 1, detailText(suffix));
    }
    case kDistance:
        if (none) {
            if (imperial) return detailFormat("%s %s", detailText("InvalidFeetValue"), detailText("FeetUpper"));
            return detailFormat("--- %s", detailText("MeterUpper"));
        }
        // Kept as is: the details use 0.3 where the leaderboard uses 0.3048.
        if (imperial) return detailFormat("%.1f %s", static_cast<double>(v), detailText("FeetUpper"));
        // Example: a best value of 100 shows as 100.0 in feet or 30.0 in metres.
        return detailFormat("%.1f %s", static_cast<double>(v * 0.3f), detailText("MeterUpper"));
    case kPoints:
        if (none) return detailFormat("0 %s", detailText("ResultsPoints"));
        return detailFormat("%d %s", truncToInt(v), detailText("ResultsPoints"));
    case kNone: break;
    }
    // Reached only for kNone, so unlisted goal kinds show nothing.
    return std::string();
}

const char* gaEnvironmentSelect::playerVehicleId() {
    // The vehicle player 0 chose, which the event's start puts them in; else
    // the one the hub's player drives.
    auto named = [](const elName& id) { return id.isValid() && id.c_str() && *id.c_str(); };
    const gaPlayerSetup* players = gaPlayerSetup::instance();
    if (players && named(players->vehicles[0])) return players->vehicles[0].c_str();
    const gaPlayerList* list = gaPlayerList::instance();
    const gaPlayerBase* first = list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
    // The fallback is the first player of the player list. With no usable name anywhere the result
    // is an empty string rather than null, and that id matches no cell, so the sprite shows cell
    // 0.
    return first && named(first->vehicleId) ? first->vehicleId.c_str() : "";
}

void gaEnvironmentSelect::showEventVehicle(const char* eventVehicleId) {
    // An event that names no vehicle is driven in the player's own: the panel
    // shows and names that one.
    const char* vehicleId = eventVehicleId && *eventVehicleId ? eventVehicleId : playerVehicleId();
    const int32_t cell = getVehicleSpriteIndex(vehicleId);
    if (vehicleSprite) {
        // The grid and frame are set again only when the cell differs from the cached vehicleCell,
        // but the sprite is made visible on every call.
        if (cell != vehicleCell) {
            vehicleCell = cell;
            vehicleSprite->setFrameGrid(3, 2);
            vehicleSprite->setFrame(cell);
        }
        vehicleSprite->shown = 1;
        vehicleSprite->setVisible(true);
    }
    if (vehicleName) vehicleName->setTextKey(vehicleId ? vehicleId : "");
}

void gaEnvironmentSelect::refreshEventInfo() {
    // Entries are read with the wrapped page, while buttons are indexed by eventIndex alone.
    const int32_t p = wrapPage(page);
    const bool inRange = eventIndex >= 0 && eventIndex < kEventsPerPage;
    // The button work needs both a valid index and a button for it. The texts below only need the
    // index, and an index without a button counts as unlocked.
    if (inRange && static_cast<size_t>(eventIndex) < eventButtons.size()) {
        if (previousEventIndex >= 0 && static_cast<size_t>(previousEventIndex) < eventButtons.size())
            if (elUIItem* old = eventButtons[static_cast<size_t>(previousEventIndex)].item.get()) {
                // A normal old button is pressed first, so the call that follows is always a
                // change from pressed to normal. The chosen button below gets the reverse
                // treatment.
                if (old->selectState == kSelectNormal) old->setSelectState(kSelectPressed);
                old->setSelectState(kSelectNormal);
            }
        // Only the chosen event's button is lit: a button lit before the
        // menu forgot it (a reset clears the previous index, and the menus'
        // layout pass lights the last button of the page) goes back too.
        for (size_t i = 0; i < eventButtons.size(); ++i)
            if (elUIItem* other = eventButtons[i].item.get();
                other && static_cast<int32_t>(i) != eventIndex && other->selectState == kSelectPressed)
                other->setSelectState(kSelectNormal);
        if (elUIItem* now = eventButtons[static_cast<size_t>(eventIndex)].item.get()) {
            if (now->selectState == kSelectPressed) now->setSelectState(kSelectNormal);
            now->setSelectState(kSelectPressed);
        }
    }
    if (!inRange) return;
    const EventEntry& entry = entries[p][eventIndex];
    const bool locked = static_cast<size_t>(eventIndex) < eventButtons.size() &&
                        eventButtons[static_cast<size_t>(eventIndex)].locked;
    if (eventTitle) {
        eventTitle->setText(entry.title);
        // Kept for placing the description at 60 minus titleHeight. Example: a 40-unit title gives
        // titleHeight 36 and a description at y 24.
        titleHeight = eventTitle->size.y * 0.9f;
        eventTitle->setColour(locked ? kLockedColour : kTitleColour);
    }
    if (description) {
        description->setText(entry.description);
        description->setPosition(elVec2(140.0f, -(titleHeight + 10.0f) + 70.0f));
        description->setColour(locked ? kLockedColour : kBodyColour);
    }
    if (briefingText) {
        briefingText->setText(entry.briefing);
        // The briefing is seen only in Detail mode: alpha 1, or 0.5 when locked. In other modes it
        // still gets its text but is fully transparent.
        const float a = mode == Detail ? (locked ? 0.5f : 1.0f) : 0.0f;
        briefingText->setColour(locked ? elColour(0.25f, 0.25f, 0.25f, a)
                                       : elColour(0.6235294f, 0.8117647f, 0.4078431f, a));
    }
    gaSaveGame* save = gaSaveGame::instance();
    const bool imperial = save && save->settings.imperialUnits != 0;
    if (bestValue) {
        bestValue->setText(formatEventValue(entry, imperial).c_str());
        bestValue->setColour(locked ? kLockedColour : kBodyColour);
    }
    // Frame 3 of the 4 by 1 trophy sheet is the empty slot. Slots fill from the left: a count of 0
    // fills the first slot, 1 the first two and 2 all three, while 3 (no result) leaves all three
    // empty.
    trophyCells[0] = trophyCells[1] = trophyCells[2] = 3;
    if (entry.trophies <= 2) trophyCells[0] = 0;
    if (entry.trophies >= 1 && entry.trophies <= 2) trophyCells[1] = 1;
    if (entry.trophies == 2) trophyCells[2] = 2;
    // Goal kind 6, the pass form, shows no trophies.
    const bool trophiesShown = entry.goalKind != 6;
    for (int i = 0; i < 3; ++i)
        if (trophySprites[i]) {
            trophySprites[i]->setFrameGrid(4, 1);
            trophySprites[i]->setFrame(trophyCells[i]);
            trophySprites[i]->shown = trophiesShown ? 1 : 0;
            trophySprites[i]->setVisible(trophiesShown);
        }
    showEventVehicle(entry.vehicleId);
    resetLeaderboardView();
}
