// Achievements and their pop-up. The platform service arrives with the online subsystem;
// until then an award is recorded and marked in the race's achievement record.
#pragma once
#include <cstdint>
#include <vector>

#include "game/flow/raceachievementflags.h"
#include "game/flow/singleton.h"

class gaAchievementManager : public gaSingleton<gaAchievementManager> {
public:
    static constexpr const char* kSingletonName = "gaAchievementManager";

    void award(int32_t id) {
        awarded.push_back(id);
        if (gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance()) flags->mark(id);
    }
    bool wasAwarded(int32_t id) const {
        for (int32_t a : awarded)
            if (a == id) return true;
        return false;
    }
    void updatePopup() {}
    void createPopupUi(int32_t player) {}
    void destroyPopupUi() {}

    std::vector<int32_t> awarded;
};
