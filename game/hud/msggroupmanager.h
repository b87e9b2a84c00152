// The HUD's message groups: whether points messages show at all, which message ids a
// level allows and each id's priority. The groups' table arrives with the HUD; until
// then every id is allowed with priority 2 (it extends the combo) unless a caller says
// otherwise.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/flow/singleton.h"

class gaMsgGroupManager : public gaSingleton<gaMsgGroupManager> {
public:
    static constexpr const char* kSingletonName = "gaMsgGroupManager";
    static constexpr int32_t kMessages = 107;

    gaMsgGroupManager() {
        std::memset(allowed, 1, sizeof allowed);
        for (int32_t& p : priorities) p = 2;
    }

    bool isAllowed(int32_t id) const { return id >= 0 && id < kMessages && allowed[id] != 0; }
    int32_t getPriority(int32_t id) const { return id >= 0 && id < kMessages ? priorities[id] : 0; }
    void load() {}
    void sort() {}
    void clear() {}

    uint8_t enabled = 1;
    uint8_t allowed[kMessages];
    int32_t priorities[kMessages];
    uint8_t chainCommit = 0;
};
