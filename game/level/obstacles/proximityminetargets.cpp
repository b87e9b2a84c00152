/*
 * Builds target ids from an event id and a target id, and keeps one position per id in an ordered
 * map that is looked up by exact id.
 */
#include "game/level/obstacles/proximityminetargets.h"

std::string gaProximityMineTargetManager::makeId(const char* eventId, const char* targetId) {
    // A null part counts as empty, so ("e", null) gives "e_" and (null, "t") gives "_t".
    std::string id = eventId ? eventId : "";
    id += '_';
    id += targetId ? targetId : "";
    return id;
}

void gaProximityMineTargetManager::addTarget(const std::string& id, const elVec3& position) {
    // emplace leaves an existing entry untouched, so a duplicate id keeps its first position.
    m_targets.emplace(id, position);
}

const elVec3* gaProximityMineTargetManager::find(const std::string& id) const {
    auto it = m_targets.find(id);
    return it == m_targets.end() ? nullptr : &it->second;
}
