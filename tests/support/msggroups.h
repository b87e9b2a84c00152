#pragma once
// Message-group tables for tests of the scoring: every message type enabled
// in one group at a given priority, and single types switched on or off.
#include <cstdint>

#include "game/stats/msggroupmanager.h"

inline gaMsgGroupManager* gaTestAllMessages(int32_t priority = 2) {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance() ? gaMsgGroupManager::instance() : gaMsgGroupManager::create();
    for (int32_t t = 0; t < gaMsgGroupManager::kMessages; ++t) {
        groups->addEntry(t, priority, 0, {});
        groups->enabled[t] = 1;
    }
    for (gaMsgGroupManager::MsgTypeRecord& r : groups->records) r.priority = priority;
    groups->enabledCount = gaMsgGroupManager::kMessages;
    return groups;
}

// Sets one type's enabled byte (recounting) and its record's priority.
inline void gaTestSetMessage(int32_t type, bool enabled, int32_t priority) {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    if (!groups) return;
    groups->addEntry(type, priority, 0, {});
    for (gaMsgGroupManager::MsgTypeRecord& r : groups->records)
        if (r.msgType == type) r.priority = priority;
    groups->enabled[type] = enabled ? 1 : 0;
    groups->enabledCount = 0;
    for (uint8_t e : groups->enabled) groups->enabledCount += e ? 1 : 0;
}
