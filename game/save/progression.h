// The career: every event of the game with its parameters, grouped by driver colour and
// stage, read once from "config/progression". The stand-in reads the keys of the event
// record and starts an event; unlocking and the stage queries arrive with the career.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/token.h"
#include "game/flow/event/eventinfo.h"
#include "game/flow/singleton.h"

class elScriptRef;

class gaProgression : public gaSingleton<gaProgression> {
public:
    static constexpr const char* kSingletonName = "gaProgression";

    struct Group {
        elName name;
        std::string text;
        int32_t tableIndex = 0;
        std::vector<gaEventInfo> events;
    };

    gaProgression() { load(); }

    // Reads "config/progression" (global table "progression"): groups sorted by name,
    // events by their order; save indices dense from 0 in that order.
    void load();
    // Gives every event its save index (dense from 0 in sorted order) and every
    // predecessor the group of the event it names (none for an unknown name).
    void resolvePredecessors();
    // The event of a save index, or null.
    const gaEventInfo* findEventBySaveIndex(int32_t index) const;
    // Every event in sorted order into list (emptied first); returns the count.
    int32_t mergeGroup(std::vector<gaEventInfo>& list) const;
    // Fills one event record from its parameter table.
    static void parseEvent(const elScriptRef& table, gaEventInfo& event);

    // The first event of that name; null when absent.
    const gaEventInfo* findEvent(const elName& name) const;
    // Makes the named event current in the event set-up; with startNow requests the
    // loading screen with the event's state to follow (loader 1 and unloading the previous
    // one with loadLevel, no loader without). False for an unknown name (nothing changes).
    bool selectEvent(const elName& name, bool startNow, bool loadLevel);
    // The state an event starts in, by its game value and name.
    static int32_t nextStateFor(const gaEventInfo& event);

    // True when every matching event has at least the grade; group is a driver colour
    // (0..3: the groups whose names start with its name) or -1 for every group. The skipped
    // event (the one being graded) counts as matching but is not tested.
    bool allEventsHaveGrade(int32_t minimumGrade, const gaEventInfo* skip, int32_t group, bool includeKind2) const;
    // Opens what became available; does nothing while there is no save game.
    void refreshUnlocks() { ++refreshes; }

    std::vector<Group> groups;
    int32_t eventCount = 0;
    int32_t groupCount = 0;
    // Items unlocked in the race (names appended).
    std::vector<elName> unlockedInRace;
    uint32_t refreshes = 0;
};
