// gaMsgGroupManager: the level's table of HUD message groups. It says which
// scoring messages the current event scores and shows (the per-type enabled
// bytes and their count), each type's priority, and which types belong
// together in a stunt chain (they share a group). The level loader makes it,
// loads "config/hud_messages", enables it for the event and deletes it again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/base/singleton.h"

class elScriptRef;

class gaMsgGroupManager : public gaSingleton<gaMsgGroupManager> {
public:
    static constexpr const char* kSingletonName = "gaMsgGroupManager";
    static constexpr int32_t kMessages = 107;
    // Event names kept per type; further names are ignored (and traced).
    static constexpr size_t kMaxEventsPerType = 256;

    struct MsgTypeRecord {
        int32_t msgType = 0;
        int32_t priority = 0;
        std::vector<int32_t> groups;
        std::vector<std::string> events;
    };

    gaMsgGroupManager();
    virtual ~gaMsgGroupManager() = default;

    // Reads "config/hud_messages" into the records.
    void load();
    // Reads one "MsgGroups" table (the script reader; bad entries are skipped).
    void loadFrom(const elScriptRef& msgGroups);
    // One entry of group `group`: the first entry of a type makes its record,
    // later ones add their group and event names. A type outside 0..106 is
    // refused (false).
    bool addEntry(int32_t msgType, int32_t priority, int32_t group, const std::vector<std::string>& events);
    // Sets the enabled bytes from the current event's name (matched without
    // regard to the script's capitals) and recounts the enabled types.
    void enableForEvent();
    void enableForEvent(const char* eventName);
    void clear();

    // The type's priority; -1 when no record has the type.
    int32_t getPriority(int32_t msgType) const {
        const int32_t r = recordOf(msgType);
        return r < 0 ? -1 : records[static_cast<size_t>(r)].priority;
    }
    std::vector<int32_t> getGroups(int32_t msgType) const;
    bool isInGroup(int32_t msgType, int32_t group) const;
    bool shareGroup(int32_t a, int32_t b) const;
    // The enabled byte of a type; ids outside 0..106 are never enabled.
    bool isEnabled(int32_t msgType) const { return msgType >= 0 && msgType < kMessages && enabled[msgType] != 0; }

    std::vector<MsgTypeRecord> records;
    uint8_t enabled[kMessages];
    uint8_t hasRecord[kMessages];
    int32_t enabledCount = 0;

private:
    // Records are found through a per-type index instead of a scan: each type
    // has at most one record, so the answer is the same.
    int32_t recordOf(int32_t msgType) const {
        return msgType >= 0 && msgType < kMessages ? m_index[msgType] : -1;
    }
    int16_t m_index[kMessages];
};

// Lower-cases a script string as the event names are compared: ASCII and
// Latin-1 capitals, and the byte 0x8C (to 0x9C).
void gaMsgGroupLowerCase(std::string& text);
