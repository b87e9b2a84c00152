// The event select's pages: which progression group each page shows, the
// events' entries from the table and the profile, the locks, the page header
// and the locked-stage message, and opening and closing the menu.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "game/audio/voeventmanager.h"
#include "game/camera/camerasplined.h"
#include "game/effects/fxmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/hub/eventselect/environmentselect.h"
#include "game/level/levelenvironment.h"
#include "game/save/savegame.h"
#include "game/ui/uispritetable.h"

namespace {

// Builds and drives the event select's pages. buildEventPages keeps the progression groups whose
// names contain neither oilrig nor challenge, puts the first group that matches each page's
// pattern into stages, and fills that page's entries with texts from the string manager and
// results from the profile's event records. refreshEventButtons shows one button per event and
// locks those that are not open, and refreshStageHeader writes the stage title, the dots and the
// points. findLockedStage and setLockedMessage tell how many points the next locked stage needs.
// setActive hides the sun flare and screen effects while the menu is open, restores them on
// closing, and on opening jumps to the page of the last started event. Page 0 holds stage 6 and
// pages 1 to 5 hold stages 1 to 5.
constexpr const char* kPagePatterns[gaEnvironmentSelect::kPages] = {"stage6", "stage1", "stage2",
                                                                    "stage3", "stage4", "stage5"};
constexpr const char* kStageKeys[gaEnvironmentSelect::kPages] = {"stage_6", "stage_1", "stage_2",
                                                                 "stage_3", "stage_4", "stage_5"};

const char* pageText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

// A null text copies as empty; longer text is cut to size - 1 characters and ends in a null.
void copyPageText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// The event's record in the current profile; null beyond the chunk's records.
const gaSaveGameChunkProgression::EventRecord* pageRecordOf(const gaEventInfo& event) {
    gaSaveGame* save = gaSaveGame::instance();
    // Also null without a save, without a progression chunk, or for a negative event index.
    if (!save || !save->progression || event.eventIndex < 0) return nullptr;
    const auto& records = save->progression->eventRecords;
    return static_cast<size_t>(event.eventIndex) < records.size() ? &records[static_cast<size_t>(event.eventIndex)]
                                                                   : nullptr;
}

// A substring test on the name; an invalid name never matches.
bool contains(const elName& name, const char* pattern) {
    return name.isValid() && std::strstr(name.c_str(), pattern) != nullptr;
}

int32_t pageColour() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : -1;
}

void playStageLine(int32_t page) {
    // The stage line number is one-based.
    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->playStageLine(gaEnvironmentSelect::stageIndexOfPage(page) + 1);
}

}  // namespace

// Maps a saved grade to the trophy count the panel uses. Grade 0 (no result) gives 3, the count
// for none; grades 1 and 2 give 0 and 1; grades 3 and 4 both give 2; any other grade keeps
// current.
int32_t gaEnvironmentSelect::trophiesForGrade(int32_t grade, int32_t current) {
    switch (grade) {
    case 0: return 3;
    case 1: return 0;
    case 2: return 1;
    case 3:
    case 4: return 2;
    default: return current;
    }
}

const gaProgression::Group* gaEnvironmentSelect::stageGroup(int32_t p) const {
    if (p < 0 || static_cast<size_t>(p) >= stages.size()) return nullptr;
    return &stages[static_cast<size_t>(p)];
}

// Never more than kEventsPerPage, even when the group holds more events, and 0 for a page without
// a group.
int32_t gaEnvironmentSelect::eventCount(int32_t p) const {
    const gaProgression::Group* group = stageGroup(p);
    if (!group) return 0;
    return static_cast<int32_t>(std::min(group->events.size(), static_cast<size_t>(kEventsPerPage)));
}

const gaEventInfo* gaEnvironmentSelect::eventAt(int32_t p, int32_t e) const {
    // eventCount is 0 for a page without a group, so stageGroup is only dereferenced when it is
    // non-null.
    if (e < 0 || e >= eventCount(p)) return nullptr;
    return &stageGroup(p)->events[static_cast<size_t>(e)];
}

void gaEnvironmentSelect::reset() {
    repeatTimer = 0.0f;
    eventIndex = 0;
    // Page 1 is stage 1, since page 0 holds stage 6.
    page = shownPage = 1;
    if (gaUISpriteTable* table = gaUISpriteTable::instance()) table->resetSwipe();
    mode = Browse;
    previousEventIndex = -1;
    clickedButton = -1;
    if (header.title) header.title->setText(stageNames[page]);
    // setActive(false) restores the sun flare and screen effects only when the menu was open.
    setActive(false);
    setVisible(false);
    leaderboardFilter = 0;
    leaderboardPromptShown = hotSeatPromptShown = 1;
}

void gaEnvironmentSelect::buildEventPages() {
    std::vector<gaProgression::Group> list;
    // Without a progression the list stays empty, which gives six empty pages.
    if (gaProgression* progression = gaProgression::instance()) progression->collectColourEvents(list, -1);
    buildEventPages(list);
}

void gaEnvironmentSelect::buildEventPages(std::vector<gaProgression::Group> list) {
    std::vector<gaProgression::Group> kept;
    for (gaProgression::Group& g : list)
        if (!contains(g.name, "oilrig") && !contains(g.name, "challenge")) kept.push_back(std::move(g));
    // Six page slots whatever the table holds: a stage the colour lacks is an
    // empty page, so that every page index stays within the list.
    stages.assign(kPages, gaProgression::Group());
    for (int32_t i = 0; i < kPages; ++i) {
        // Each page's entries are cleared first, so a page without a group keeps nothing from an
        // earlier build.
        for (EventEntry& entry : entries[i]) entry = EventEntry();
        const gaProgression::Group* found = nullptr;
        for (const gaProgression::Group& g : kept)
            if (contains(g.name, kPagePatterns[i])) {
                found = &g;
                break;
            }
        if (!found) continue;
        stages[static_cast<size_t>(i)] = *found;
        const std::vector<gaEventInfo>& events = found->events;
        if (events.size() > static_cast<size_t>(kEventsPerPage))
            std::fprintf(stderr, "pelmar: stage group %s holds %zu events; the page shows the first %d\n",
                         found->name.c_str(), events.size(), kEventsPerPage);
        // shown looks at every event of the group, including those past the page's limit.
        bool shown = false;
        for (size_t j = 0; j < events.size(); ++j) {
            const gaEventInfo& event = events[j];
            if (event.showInProgression) shown = true;
            if (j >= static_cast<size_t>(kEventsPerPage)) continue;
            EventEntry& entry = entries[i][j];
            const char* key = event.eventName.isValid() ? event.eventName.c_str() : "";
            char composed[32];
            copyPageText(entry.title, sizeof entry.title, pageText(key));
            // The description and briefing keys are the event name followed by _desc or _brief,
            // cut to 31 characters by the 32-byte buffer.
            std::snprintf(composed, sizeof composed, "%s_%s", key, "desc");
            copyPageText(entry.description, sizeof entry.description, pageText(composed));
            std::snprintf(composed, sizeof composed, "%s_%s", key, "brief");
            copyPageText(entry.briefing, sizeof entry.briefing, pageText(composed));
            copyPageText(entry.vehicleId, sizeof entry.vehicleId, event.vehicle.isValid() ? event.vehicle.c_str() : "");
            entry.goalKind = event.goals[0].type;
            const gaSaveGameChunkProgression::EventRecord* record = pageRecordOf(event);
            // Without a record the event has state 0 and best value 0, and grade 0 sets its
            // trophies to 3, the count for none.
            entry.state = record ? static_cast<int32_t>(record->state()) : 0;
            entry.bestValue = record ? record->bestValue : 0.0f;
            entry.trophies = trophiesForGrade(record ? static_cast<int32_t>(record->grade()) : 0, entry.trophies);
        }
        // This function only sets the flag, so a mark from an earlier build stays.
        if (shown) stageHasShownEvent[i] = 1;
    }
}

void gaEnvironmentSelect::refreshEventButtons() {
    // -1 stands for "no event chosen yet" during the loop.
    eventIndex = -1;
    for (EventButton& button : eventButtons)
        if (button.item) button.item->setVisible(false);
    const int32_t n = eventCount(page);
    for (int32_t j = 0; j < n; ++j) {
        const gaEventInfo& event = *eventAt(page, j);
        const gaSaveGameChunkProgression::EventRecord* record = pageRecordOf(event);
        // An event is open only when it is shown in progression and has a saved record whose state
        // is not 0. A missing record locks the event.
        const bool open = event.showInProgression && record && record->state() != 0;
        // The first open event is chosen, and lastStartedEvent replaces it when that event is
        // open. Example: with events 0 and 2 open, lastStartedEvent 2 gives 2, while
        // lastStartedEvent 1, which is locked, gives 0.
        if (open && (eventIndex == -1 || j == lastStartedEvent)) eventIndex = j;
        if (static_cast<size_t>(j) < eventButtons.size()) {
            EventButton& button = eventButtons[static_cast<size_t>(j)];
            if (button.item) button.item->setVisible(true);
            button.locked = open ? 0 : 1;
        }
    }
    // With no open event the first button is chosen anyway.
    if (eventIndex == -1) eventIndex = 0;
}

void gaEnvironmentSelect::refreshStageHeader() {
    if (header.title) header.title->setText(stageNames[wrapPage(page)]);
    // The page left goes unlit and the page shown lights: only one dot is lit.
    if (elVisual2d* pip = header.pips[stageIndexOfPage(shownPage)].get()) pip->setFrame(kPipUnlit);
    // When page and shownPage are the same stage the dot ends lit, since lighting comes second.
    if (elVisual2d* pip = header.pips[stageIndexOfPage(page)].get()) pip->setFrame(kPipLit);
    playStageLine(page);
    const int32_t stage = stageIndexOfPage(page);
    gaProgression* progression = gaProgression::instance();
    const int32_t have = progression ? progression->getStagePoints(stage, pageColour(), false) : 0;
    const int32_t most = progression ? progression->getStageMaxPoints(stage, pageColour(), false) : 0;
    // 16 bytes: a count of any size fits.
    char text[16];
    // Example: 12 of 30 points show as 12 in one text and /30 in the other.
    std::snprintf(text, sizeof text, "%d", have);
    if (header.points) header.points->setText(text);
    std::snprintf(text, sizeof text, "/%d", most);
    if (header.maxPoints) header.maxPoints->setText(text);
}

void gaEnvironmentSelect::findLockedStage(int32_t& pointsNeeded, int32_t& stageNumber) const {
    pointsNeeded = stageNumber = -1;
    gaProgression* progression = gaProgression::instance();
    if (!progression) return;
    std::vector<gaProgression::Group> list;
    progression->collectColourEvents(list, -1);
    const int32_t groups = static_cast<int32_t>(list.size());
    // Stage d (zero-based) is unlocked by points won in stage d - 1. Stages 1 to 5 are checked in
    // order, but only as far as the colour's group count reaches.
    for (int32_t d = 1; d < groups && d <= 5; ++d) {
        const int32_t have = progression->getStagePoints(d - 1, pageColour(), false);
        const int32_t need = progression->getStageRequiredPoints(d);
        if (need > 0 && have < need) {
            // Example: 8 points in stage 0 against 10 required for stage 1 gives pointsNeeded 2
            // and stageNumber 2, the one-based number of the locked stage.
            pointsNeeded = need - have;
            stageNumber = d + 1;
            return;
        }
    }
}

void gaEnvironmentSelect::setLockedMessage(int32_t pointsNeeded, int32_t stageNumber) {
    if (!header.lockedMessage) return;
    // Either value at -1 means no stage is locked, and the message is cleared.
    if (pointsNeeded == -1 || stageNumber == -1) {
        header.lockedMessage->setText("");
        return;
    }
    char text[128];
    // The singular text is used for exactly one point. The numbers go to formatLocalised in the
    // order points, then stage.
    formatLocalised(text, sizeof text, pageText(pointsNeeded == 1 ? "lockedEventMsgSingular" : "lockedEventMsgPlural"),
                    {pointsNeeded, stageNumber});
    header.lockedMessage->setText(text);
}

void gaEnvironmentSelect::setActive(bool open) {
    // The base menu is switched first, then this menu's own state.
    ga3DMenu::setActive(open);
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    gaFxManager* fx = gaFxManager::instance();
    if (open) {
        // The menu is seen without the sun flare and the screen effect.
        savedSunFlare = environment ? environment->sunFlare : 0;
        savedScreenEffect = fx && fx->screenEffectsEnabled ? 1 : 0;
        if (environment) environment->sunFlare = 0;
        if (fx) fx->screenEffectsEnabled = false;
        isOpen = 1;
        int32_t needed = -1, stage = -1;
        findLockedStage(needed, stage);
        setLockedMessage(needed, stage);
        refreshEventButtons();
    } else if (isOpen) {
        isOpen = 0;
        if (environment) environment->sunFlare = savedSunFlare;
        if (fx) fx->screenEffectsEnabled = savedScreenEffect != 0;
    }
    if (!open) return;
    // On opening, the page of the last started event is shown if it is a valid page with a shown
    // event. refreshEventButtons then chooses the button again for that page before the info and
    // header are redrawn.
    if (lastStartedPage >= 0 && lastStartedPage < kPages && stageHasShownEvent[lastStartedPage]) {
        page = lastStartedPage;
        previousEventIndex = 0;
        eventIndex = 0;
        refreshEventButtons();
        refreshEventInfo();
        refreshStageHeader();
        if (camera) {
            camera->finished = false;
            if (!camera->active) camera->setActive(true);
        }
        mode = Browse;
    } else if (lastStartedPage == -1) {
        playStageLine(shownPage);
    }
}
