// The career: every event of the game with its parameters, grouped by driver colour and
// stage, read once from "config/progression"; the rules that open events and vehicles,
// the stage and colour queries, and starting a chosen event.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/names/token.h"
#include "game/base/event/eventinfo.h"
#include "game/base/singleton.h"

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

    // Reads the table and points the progression chunk's reset at refreshUnlocks.
    gaProgression();
    ~gaProgression();
    gaProgression(const gaProgression&) = delete;
    gaProgression& operator=(const gaProgression&) = delete;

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

    // The current profile's chunk answers (see gaSaveGameChunkProgression); the skipped
    // event is the one being graded. False while there is no save game.
    bool allEventsHaveGrade(int32_t minimumGrade, const gaEventInfo* skip, int32_t colour, bool includeSpecial) const;

    // Grade to stage points: 0, 1, 2, 3, then 3 for every higher grade.
    static int32_t stagePointsForGrade(int32_t grade);
    // The groups whose name contains the colour's name, in sorted order (copies); -1 is
    // the event set-up's driver colour.
    void collectColourEvents(std::vector<Group>& list, int32_t colour) const;
    // Stage points over the stage group's events; special events (game 2) add 1 when
    // graded, and only with countSpecial. 0 when the colour has no groups.
    int32_t getStagePoints(int32_t stage, int32_t colour, bool countSpecial) const;
    // 3 per event, less 2 per special event with countSpecial and 3 without.
    int32_t getStageMaxPoints(int32_t stage, int32_t colour, bool countSpecial) const;
    // Points over maximum across the six stages, specials counted; 0 for a colour
    // without events.
    float getCompletionRatio(int32_t colour) const;
    // The points the current colour's stage asks for: its first event's first
    // predecessor's; 0 without events, predecessors, or when that event is special.
    int32_t getStageRequiredPoints(int32_t stage) const;
    // The highest stage of the current colour holding an open event; 0 when none.
    int32_t getHighestReachedStage() const;
    // Every event of the run of groups beginning with the colour's name is graded
    // (and within the profile's records).
    bool isColourComplete(int32_t colour) const;
    // Sets the state of every event of that name (low four bits), marking the chunk
    // dirty when it changes.
    void setEventState(const elName& name, int32_t state);
    // Opens the locked events whose predecessors are met and the driver colour's
    // vehicles whose event is graded; appends what opened to names (events opened
    // without predecessors are not reported), then moves the pending names over.
    void collectNewUnlocks(std::vector<elName>& names);
    // collectNewUnlocks into a scratch list, discarded; empties the pending names.
    // Does nothing while there is no save game.
    void refreshUnlocks();
    // Hands a story video to the load/save state (at most 255 characters kept).
    void setStoryVideo(const char* name);

    std::vector<Group> groups;
    int32_t eventCount = 0;
    int32_t groupCount = 0;
    // Unlocked elsewhere (a token purchase) and not yet announced.
    std::vector<elName> pendingUnlockNames;
    // Runs of refreshUnlocks that found a save game.
    uint32_t refreshes = 0;

private:
    // The colour's groups in sorted order (pointers into groups).
    std::vector<const Group*> colourGroups(int32_t colour) const;
    // The stage group s of a colour: the first colour group naming "stage" with the
    // digit s + 1, else the first colour group; null when the colour has none.
    const Group* stageGroup(int32_t stage, int32_t colour) const;
};

// The hub stage 0..5 from the summed event grade points (thresholds 25, 50, 75,
// 100 and 125).
int32_t hubStageFromPoints(int32_t points);
// The hub stage of the current profile; 0 without a save game.
int32_t getHubStage();
