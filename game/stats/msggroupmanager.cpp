/*
 * Keeps one record per message type in order of first appearance, with a per-type index into the
 * record vector and a byte marking which types have a record. addEntry builds the records from the
 * script reader's entries. enableForEvent then marks the types whose event names match the event
 * and recounts them. The lookups go through the index, so an unknown or out-of-range type gives
 * -1, false or an empty list.
 */
#include "game/stats/msggroupmanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/base/event/eventsetup.h"

gaMsgGroupManager::gaMsgGroupManager() {
    std::memset(enabled, 0, sizeof enabled);
    std::memset(hasRecord, 0, sizeof hasRecord);
    // -1 marks a type with no record, and recordOf passes it on unchanged.
    std::fill(std::begin(m_index), std::end(m_index), int16_t(-1));
}

bool gaMsgGroupManager::addEntry(int32_t msgType, int32_t priority, int32_t group, const std::vector<std::string>& events) {
    if (msgType < 0 || msgType >= kMessages) return false;
    // The priority comes only from a type's first entry. Later entries add groups and names but
    // leave the priority alone.
    if (!hasRecord[msgType]) {
        MsgTypeRecord record;
        record.msgType = msgType;
        record.priority = priority;
        record.groups.push_back(group);
        record.events = events;
        if (record.events.size() > kMaxEventsPerType) record.events.resize(kMaxEventsPerType);
        // At most 107 records can exist, so the position fits in int16.
        m_index[msgType] = static_cast<int16_t>(records.size());
        records.push_back(std::move(record));
        hasRecord[msgType] = 1;
        return true;
    }
    MsgTypeRecord& record = records[static_cast<size_t>(m_index[msgType])];
    record.groups.push_back(group);
    for (const std::string& e : events) {
        // Names past the limit are dropped with one trace. The first entry truncates without a
        // trace.
        if (record.events.size() >= kMaxEventsPerType) {
            std::fprintf(stderr, "hud_messages: type %d names more than %zu events; the rest are ignored\n", msgType,
                         kMaxEventsPerType);
            break;
        }
        record.events.push_back(e);
    }
    return true;
}

void gaMsgGroupLowerCase(std::string& text) {
    for (char& ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // 0xD7 lies among the Latin-1 capitals but is not a letter, so it stays as it is.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
        else if (c == 0x8C)
            ch = static_cast<char>(0x9C);
    }
}

void gaMsgGroupManager::enableForEvent() {
    gaEventSetup* setup = gaEventSetup::instance();
    // Without a setup, or with no valid event name, an empty name is used.
    const char* name = setup && setup->event.eventName.isValid() ? setup->event.eventName.c_str() : "";
    enableForEvent(name);
}

void gaMsgGroupManager::enableForEvent(const char* eventName) {
    const char* name = eventName ? eventName : "";
    for (MsgTypeRecord& record : records)
        for (std::string& e : record.events) {
            // The stored names are lowered in place on each call. The given name is compared
            // exactly as passed.
            gaMsgGroupLowerCase(e);
            // Bytes are only ever set here, so a type enabled by an earlier call stays enabled.
            if (e == name) enabled[record.msgType] = 1;
        }
    // A recount, so that a second call cannot count a type twice.
    enabledCount = 0;
    for (uint8_t e : enabled) enabledCount += e ? 1 : 0;
}

void gaMsgGroupManager::clear() {
    for (MsgTypeRecord& record : records) record.events.clear();
    records.clear();
    std::memset(hasRecord, 0, sizeof hasRecord);
    // The enabled bytes and enabledCount are left as they are.
    std::fill(std::begin(m_index), std::end(m_index), int16_t(-1));
}

std::vector<int32_t> gaMsgGroupManager::getGroups(int32_t msgType) const {
    const int32_t r = recordOf(msgType);
    // Returns a copy of the group list.
    return r < 0 ? std::vector<int32_t>() : records[static_cast<size_t>(r)].groups;
}

bool gaMsgGroupManager::isInGroup(int32_t msgType, int32_t group) const {
    const int32_t r = recordOf(msgType);
    if (r < 0) return false;
    const std::vector<int32_t>& groups = records[static_cast<size_t>(r)].groups;
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool gaMsgGroupManager::shareGroup(int32_t a, int32_t b) const {
    const int32_t ra = recordOf(a);
    const int32_t rb = recordOf(b);
    if (ra < 0 || rb < 0) return false;
    const std::vector<int32_t>& ga = records[static_cast<size_t>(ra)].groups;
    const std::vector<int32_t>& gb = records[static_cast<size_t>(rb)].groups;
    for (int32_t g : ga)
        if (std::find(gb.begin(), gb.end(), g) != gb.end()) return true;
    return false;
}
