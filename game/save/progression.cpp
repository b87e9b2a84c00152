/*
 * Holds the career read from "config/progression" and answers queries against the current save's
 * progression chunk. load reads the groups, numbers the events by save index, links predecessors
 * to their groups and then refreshes unlocks; the constructor also hooks the chunk's reset so a
 * reset profile is refreshed again. Colour and stage queries find groups by words in the group
 * text: colourGroups filters by colour word, stageGroup picks the "stageN" group among them.
 * Progress and grades go through each event's record in the chunk, so without a save game most
 * queries give 0 or false.
 */
#include "game/save/progression.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/loadsaverequests.h"
#include "game/base/statemanager.h"
#include "game/save/progressiontable.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"

namespace {

// Colour values 0 to 3 index these words, which are searched for in group text.
const char* const kColourWords[4] = {"green", "blue", "yellow", "red"};

// Installed as the chunk's reset hook; it refreshes only when the singleton exists.
void refreshAfterReset() {
    if (gaProgression* progression = gaProgression::instance()) progression->refreshUnlocks();
}

gaSaveGameChunkProgression* currentChunk() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? save->progression.get() : nullptr;
}

// -1 names the event set-up's driver colour.
int32_t resolveColour(int32_t colour) {
    // Values other than -1 pass through unchanged, even out of range; callers check the range.
    if (colour != -1) return colour;
    const gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : -1;
}

// Game value 2 marks a special event, which stage points count differently.
bool isSpecial(const gaEventInfo& e) { return e.game == 2; }

}  // namespace

gaProgression::gaProgression() {
    load();
    // The hook is set after load; the destructor clears it only if it still points here, leaving
    // any other hook in place.
    gaSaveGameChunkProgression::onReset = &refreshAfterReset;
}

gaProgression::~gaProgression() {
    if (gaSaveGameChunkProgression::onReset == &refreshAfterReset) gaSaveGameChunkProgression::onReset = nullptr;
}

// A stage every 25 points: 60 gives 2, 124 gives 4, 200 gives 5, and negatives give 0.
int32_t hubStageFromPoints(int32_t p) {
    if (p >= 125) return 5;
    if (p >= 100) return 4;
    if (p >= 75) return 3;
    if (p >= 50) return 2;
    if (p >= 25) return 1;
    return 0;
}

int32_t getHubStage() {
    gaSaveGameChunkProgression* chunk = currentChunk();
    return hubStageFromPoints(chunk ? chunk->sumEventGradePoints() : 0);
}

void gaProgression::parseEvent(const elScriptRef& table, gaEventInfo& e) { gaParseProgressionEvent(table, e); }

void gaProgression::load() {
    groups.clear();
    eventCount = 0;
    groupCount = 0;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/progression"));
    // A missing script leaves no groups; the predecessor and unlock passes still run over the
    // empty table.
    if (context) gaReadProgressionGroups(context->getGlobal("progression"), groups, eventCount, groupCount);
    resolvePredecessors();
    refreshUnlocks();
}

void gaProgression::resolvePredecessors() {
    // Save indices run densely across all groups in order: groups of 3 and 2 events get 0 to 2,
    // then 3 and 4, and index N reads record N of the chunk.
    int32_t saveIndex = 0;
    for (Group& g : groups)
        for (gaEventInfo& e : g.events) e.eventIndex = saveIndex++;
    // A second pass, after numbering; a predecessor naming an invalid or unknown event has its
    // group cleared, which collectNewUnlocks uses to skip it.
    for (Group& g : groups)
        for (gaEventInfo& e : g.events)
            for (gaEventPredecessor& p : e.predecessors) {
                const gaEventInfo* found = p.name.isValid() ? findEvent(p.name) : nullptr;
                if (found) p.group = found->groupName;
                else p.group.reset();
            }
}

const gaEventInfo* gaProgression::findEventBySaveIndex(int32_t index) const {
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events)
            if (e.eventIndex == index) return &e;
    return nullptr;
}

int32_t gaProgression::mergeGroup(std::vector<gaEventInfo>& list) const {
    list.clear();
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events) list.push_back(e);
    return static_cast<int32_t>(list.size());
}

const gaEventInfo* gaProgression::findEvent(const elName& name) const {
    // A name with a negative index returns null without scanning.
    if (name.index() < 0) return nullptr;
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events)
            if (e.eventName == name) return &e;
    return nullptr;
}

int32_t gaProgression::nextStateFor(const gaEventInfo& event) {
    const std::string name = event.eventName.c_str();
    // Game 0 goes to the hub; game 1 to the race, except two named events to the helicopter; game
    // 2 by name; anything else to the race.
    if (event.game == 0) return kStateHub;
    if (event.game == 1) return name == "y25_event" || name == "y21_event" ? kStateHelicopter : kStateRace;
    if (event.game == 2) {
        if (name == "g13_event") return kStateSnowballDuel;
        if (name == "r26_event") return kStateBulletTrain;
        if (name == "y29_event") return kStateHelicopter;
        if (name == "g8_event") return kStateJetDuel;
    }
    return kStateRace;
}

bool gaProgression::selectEvent(const elName& name, bool startNow, bool loadLevel) {
    const gaEventInfo* found = findEvent(name);
    gaEventSetup* setup = gaEventSetup::instance();
    if (!found || !setup) return false;
    const gaEventInfo event = *found;
    setup->reset();
    setup->event = event;
    setup->mode = event.game;
    setup->startType = event.start;
    setup->levelName = event.art;
    setup->trackName = event.design;
    setup->timeLimit = event.time;
    setup->lapCount = event.laps;
    setup->last = 1;
    const std::string group = event.groupName.c_str();
    // The driver colour comes from the group name, tested in the order red, green, blue, yellow; a
    // group with none of them keeps what reset left.
    if (group.find("red") != std::string::npos)
        setup->driverColour = kDriverRed;
    else if (group.find("green") != std::string::npos)
        setup->driverColour = kDriverGreen;
    else if (group.find("blue") != std::string::npos)
        setup->driverColour = kDriverBlue;
    else if (group.find("yellow") != std::string::npos)
        setup->driverColour = kDriverYellow;
    elName vehicle = event.vehicle;
    // Without its own vehicle the event uses the player set-up's first; with no player set-up it
    // stays invalid.
    if (!vehicle.isValid())
        if (gaPlayerSetup* players = gaPlayerSetup::instance()) vehicle = players->vehicles[0];
    setup->addLocalPlayer(gaVehicleChoice{vehicle, 0, 0});
    if (event.storyVideo.isValid()) setStoryVideo(event.storyVideo.c_str());
    if (startNow) {
        if (gaStateManager* states = gaStateManager::instance())
            if (auto* screen = dynamic_cast<gaLoadSaveRequests*>(states->getState(kStateLoadSave)))
                screen->request(1, loadLevel ? 1 : 3, nextStateFor(event), loadLevel, true);
    }
    return true;
}

bool gaProgression::allEventsHaveGrade(int32_t minimumGrade, const gaEventInfo* skip, int32_t colour,
                                       bool includeSpecial) const {
    const gaSaveGameChunkProgression* chunk = currentChunk();
    // An invalid name is passed when no event is skipped.
    return chunk && chunk->allEventsHaveGrade(minimumGrade, skip ? skip->eventName : elName(), colour, includeSpecial);
}

int32_t gaProgression::stagePointsForGrade(int32_t grade) {
    // Grade 2 gives 2, grade 7 gives 3, and -1 gives 0.
    if (grade <= 0) return 0;
    return grade >= 3 ? 3 : grade;
}

std::vector<const gaProgression::Group*> gaProgression::colourGroups(int32_t colour) const {
    std::vector<const Group*> list;
    colour = resolveColour(colour);
    // Out-of-range colours, including -1 when the set-up is missing, give an empty list.
    if (colour < 0 || colour > 3) return list;
    for (const Group& g : groups)
        if (g.text.find(kColourWords[colour]) != std::string::npos) list.push_back(&g);
    return list;
}

void gaProgression::collectColourEvents(std::vector<Group>& list, int32_t colour) const {
    list.clear();
    for (const Group* g : colourGroups(colour)) list.push_back(*g);
}

const gaProgression::Group* gaProgression::stageGroup(int32_t stage, int32_t colour) const {
    const std::vector<const Group*> list = colourGroups(colour);
    if (list.empty()) return nullptr;
    // Stages 0 to 8 look for "stage1" to "stage9", so stage 2 looks for "stage3"; other stages, or
    // no match, fall back to the first colour group.
    if (stage >= 0 && stage <= 8) {
        const std::string key = "stage" + std::string(1, static_cast<char>('1' + stage));
        for (const Group* g : list)
            if (g->text.find(key) != std::string::npos) return g;
    }
    return list.front();
}

int32_t gaProgression::getStagePoints(int32_t stage, int32_t colour, bool countSpecial) const {
    const Group* g = stageGroup(stage, colour);
    if (!g) return 0;
    int32_t points = 0;
    for (const gaEventInfo& e : g->events) {
        const int32_t grade = e.getProgressionGrade();
        // A normal event adds 0 to 3 points; a special one adds 1 only when graded and counted.
        if (!isSpecial(e))
            points += stagePointsForGrade(grade);
        else if (countSpecial && grade != 0)
            points += 1;
    }
    return points;
}

int32_t gaProgression::getStageMaxPoints(int32_t stage, int32_t colour, bool countSpecial) const {
    const Group* g = stageGroup(stage, colour);
    if (!g) return 0;
    int32_t points = 0;
    // Matches getStagePoints: 3 per normal event, 1 per counted special.
    for (const gaEventInfo& e : g->events) points += isSpecial(e) ? (countSpecial ? 1 : 0) : 3;
    return points;
}

float gaProgression::getCompletionRatio(int32_t colour) const {
    int32_t points = 0;
    int32_t maximum = 0;
    for (int32_t stage = 0; stage < 6; ++stage) {
        points += getStagePoints(stage, colour, true);
        maximum += getStageMaxPoints(stage, colour, true);
    }
    // A colour without events has nothing to complete.
    return maximum > 0 ? static_cast<float>(points) / static_cast<float>(maximum) : 0.0f;
}

int32_t gaProgression::getStageRequiredPoints(int32_t stage) const {
    // Colour -1, the event set-up's driver colour.
    const Group* g = stageGroup(stage, -1);
    if (!g || g->events.empty()) return 0;
    const gaEventInfo* first = &g->events.front();
    // The event with the lowest eventOrder; on ties the earlier one is kept.
    for (const gaEventInfo& e : g->events)
        if (e.eventOrder < first->eventOrder) first = &e;
    if (first->predecessors.empty() || isSpecial(*first)) return 0;
    return first->predecessors.front().requiredPoints;
}

int32_t gaProgression::getHighestReachedStage() const {
    const std::vector<const Group*> list = colourGroups(-1);
    // At most six stages, fewer when the colour has fewer groups; the scan runs downward and
    // returns the first stage with an opened event.
    const int32_t stages = std::min<int32_t>(static_cast<int32_t>(list.size()), 6);
    for (int32_t stage = stages - 1; stage >= 0; --stage) {
        const Group* g = stageGroup(stage, -1);
        if (!g) continue;
        for (const gaEventInfo& e : g->events)
            if (e.getProgressState() != 0) return stage;
    }
    return 0;
}

bool gaProgression::isColourComplete(int32_t colour) const {
    const gaSaveGameChunkProgression* chunk = currentChunk();
    if (colour < 0 || colour > 3 || !chunk) return false;
    const char* word = kColourWords[colour];
    bool inRun = false;
    for (const Group& g : groups) {
        // rfind at position 0 is a prefix test; only the first unbroken run of matching groups is
        // checked, and a colour with no such group counts as complete.
        const bool begins = g.text.rfind(word, 0) == 0;
        if (!begins) {
            if (inRun) break;
            continue;
        }
        inRun = true;
        for (const gaEventInfo& e : g.events) {
            // An event beyond the profile's records makes the colour incomplete.
            if (e.eventIndex < 0 || static_cast<size_t>(e.eventIndex) >= chunk->eventRecords.size()) return false;
            if (e.getProgressionGrade() == 0) return false;
        }
    }
    return true;
}

void gaProgression::setEventState(const elName& name, int32_t state) {
    if (!name.isValid()) return;
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events)
            if (e.eventName == name) e.setProgressState(state);
}

void gaProgression::collectNewUnlocks(std::vector<elName>& names) {
    for (const Group& g : groups)
        for (const gaEventInfo& e : g.events) {
            // Every state but 0 counts as open: the results write 3 and 4 as well.
            if (e.getProgressState() != 0) continue;
            // A rule exists when the first predecessor asks for points or names an event; an event
            // without one is opened but not reported.
            const bool hasRule = !e.predecessors.empty() && (e.predecessors.front().requiredPoints > 0 ||
                                                            e.predecessors.front().name.isValid());
            if (!hasRule) {
                e.setProgressState(1);
                continue;
            }
            // The first predecessor's points are the target; points add up over resolved
            // predecessors until they reach it. With 4 required and predecessors graded 2 and 3,
            // the sum goes 2 then 5 and the event opens; if none resolves, it stays locked.
            const int32_t required = e.predecessors.front().requiredPoints;
            int32_t sum = 0;
            for (const gaEventPredecessor& p : e.predecessors) {
                if (!p.group.isValid()) continue;
                const gaEventInfo* before = findEvent(p.name);
                if (!before) continue;
                sum += stagePointsForGrade(before->getProgressionGrade());
                if (sum >= required) {
                    e.setProgressState(1);
                    names.push_back(e.eventName);
                    break;
                }
            }
        }
    const gaEventSetup* setup = gaEventSetup::instance();
    gaUnlockManager* unlocks = gaUnlockManager::instance();
    if (setup && unlocks && setup->driverColour >= 0 && setup->driverColour < 4) {
        // Each locked vehicle of the driver colour opens once its row's unlock event has a grade.
        for (const char* id : vehicleIdsByColour[setup->driverColour]) {
            const elName vehicle(id);
            if (!unlocks->isLocked(vehicle)) continue;
            const gaLockedItem* row = unlocks->find(vehicle);
            const gaEventInfo* opener = row ? findEvent(row->unlockEvent) : nullptr;
            if (!opener || opener->getProgressionGrade() == 0) continue;
            unlocks->unlock(vehicle);
            names.push_back(vehicle);
        }
    }
    // Pending names come last and are cleared, so each is reported once.
    names.insert(names.end(), pendingUnlockNames.begin(), pendingUnlockNames.end());
    pendingUnlockNames.clear();
}

void gaProgression::refreshUnlocks() {
    if (!currentChunk()) return;
    ++refreshes;
    std::vector<elName> scratch;
    // The opened names are discarded and the pending list emptied, so what opens here is never
    // announced.
    collectNewUnlocks(scratch);
    pendingUnlockNames.clear();
}

void gaProgression::setStoryVideo(const char* name) {
    gaStateManager* states = gaStateManager::instance();
    // The story video goes only to a load/save state of the request type.
    auto* screen = states ? dynamic_cast<gaLoadSaveRequests*>(states->getState(kStateLoadSave)) : nullptr;
    if (screen) screen->setStoryVideo(name);
}
