// The game's 50 achievements: their earned state lives in the current profile's
// statistics chunk, each first award is told to the online service once, and the
// service's own record is copied into the profile when the start menu is left. The
// manager also owns the achievement pop-up, which nothing in the game starts.
#pragma once
#include <cstdint>

#include "game/base/raceachievementflags.h"
#include "game/base/singleton.h"
#include "game/online/achievementpopup.h"

class gaSaveGameChunkStats;

class gaAchievementManager : public gaSingleton<gaAchievementManager> {
public:
    static constexpr const char* kSingletonName = "gaAchievementManager";
    static constexpr uint32_t kAchievementCount = 50;

    // Records an achievement in the profile and, the first time, tells the service.
    // Dropped during hot-seat play, and in the hub for every id but 30 and 37.
    void award(uint32_t id);
    // As award, for the colour-set achievements bought in the vehicle select:
    // the set-up is then the hub's (mode 0), whose filter would drop them.
    void awardOutsideRace(uint32_t id);
    bool isEarned(uint32_t id) const;
    int countEarned() const;
    // "ach_name_<word>" and "ach_desc_<word>"; the empty text for an id of 50 or more.
    static const char* nameKey(uint32_t id);
    static const char* descriptionKey(uint32_t id);
    // Copies the service's earned flags into the chunk, once per loaded profile, when
    // the service's statistics have arrived.
    void syncFromService(gaSaveGameChunkStats& chunk);

    // The pop-up: built with every level and front-end load, torn down with them.
    void createPopupUi(int32_t viewIndex) { popup.create(viewIndex); }
    void destroyPopupUi() { popup.destroy(); }
    void updatePopup() { popup.update(); }

    gaAchievementPopup popup;
};
