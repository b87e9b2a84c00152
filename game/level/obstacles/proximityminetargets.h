// The points a special event drops proximity mines on, kept by target id.
#pragma once
#include <map>
#include <string>

#include "engine/core/math/vec.h"
#include "game/level/gatlsingleton.h"

class gaProximityMineTargetManager : public gatl::gaSingleton<gaProximityMineTargetManager> {
public:
    gaProximityMineTargetManager() = default;
    ~gaProximityMineTargetManager() override { m_targets.clear(); }

    // The id of a target of an event: event id name, "_", target id.
    static std::string makeId(const char* eventId, const char* targetId);
    // An id already present keeps its first position.
    void addTarget(const std::string& id, const elVec3& position);
    // Exact match; null when the id is unknown.
    const elVec3* find(const std::string& id) const;
    const std::map<std::string, elVec3>& targets() const { return m_targets; }

private:
    std::map<std::string, elVec3> m_targets;
};
