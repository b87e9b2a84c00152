// The lock state of lockable items (vehicles, liveries, extras). The table of locked
// items arrives with the unlock subsystem; until then nothing is locked except what a
// caller locks.
#pragma once
#include <set>
#include <string>

#include "game/flow/singleton.h"

class gaUnlockManager : public gaSingleton<gaUnlockManager> {
public:
    static constexpr const char* kSingletonName = "gaUnlockManager";

    bool isLocked(const char* name) const { return name && locked.count(name) != 0; }
    void unlock(const char* name) {
        if (name) locked.erase(name);
    }
    void lock(const char* name) {
        if (name) locked.insert(name);
    }

    std::set<std::string> locked;
};
