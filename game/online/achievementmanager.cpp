/*
 * Keeps achievements in the save game's statistics chunk and reports them to the network
 * leaderboard service. award filters out hub awards and then calls awardOutsideRace. That call
 * drops awards during hot-seat play and ids out of range, records the flag in the chunk and in the
 * per-race flags, and reports only a first award to the service. syncFromService overwrites the
 * chunk's flags with the service's once its statistics have arrived.
 */
#include "game/online/achievementmanager.h"

#include "engine/online/leaderboard.h"
#include "engine/online/network.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/save/savegame.h"

namespace {

// Each word expands to "ach_name_<word>" and "ach_desc_<word>", so index 0 gives
// "ach_name_whatisthis" in both tables; the assert keeps the list at exactly kAchievementCount
// entries.
#define PELMAR_ACHIEVEMENT_WORDS(X)                                                                     \
    X(whatisthis) X(provedyourworth) X(extremelyeasy) X(poweredup) X(niceandprecise) X(justfastenough)  \
    X(bronzenewgold) X(statussymbol) X(extremeking) X(powerplayer) X(likeasurgeon) X(speedster) X(meow) \
    X(fullongreen) X(fullonred) X(fullonyellow) X(fullonblue) X(deckofcars) X(spincycle) X(cowabunga)   \
    X(toofast) X(wontbudge) X(annihilation) X(firedept) X(linkbylink) X(makingitchain) X(ghostbuster)    \
    X(freefalling) X(ripped) X(allrippedup) X(perfect45) X(somanytokens) X(glasshalffull) X(tokenhunter) \
    X(imspecial) X(rollwithpunches) X(ohchute) X(speeddemon) X(ace) X(ballin) X(chainmaker)             \
    X(themidastouch) X(secretsout) X(kingsransom) X(catsanddogs) X(supersonic) X(powereverything)       \
    X(systemperfect) X(callmecrazy) X(bestofbest)

#define PELMAR_NAME_KEY(word) "ach_name_" #word,
#define PELMAR_DESC_KEY(word) "ach_desc_" #word,
const char* const kNameKeys[] = {PELMAR_ACHIEVEMENT_WORDS(PELMAR_NAME_KEY)};
const char* const kDescriptionKeys[] = {PELMAR_ACHIEVEMENT_WORDS(PELMAR_DESC_KEY)};
#undef PELMAR_NAME_KEY
#undef PELMAR_DESC_KEY
#undef PELMAR_ACHIEVEMENT_WORDS
static_assert(sizeof kNameKeys / sizeof kNameKeys[0] == gaAchievementManager::kAchievementCount);

constexpr uint32_t kHubAchievementA = 30;
constexpr uint32_t kHubAchievementB = 37;

gaSaveGameChunkStats* currentStats() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? &save->stats : nullptr;
}

elNetworkLeaderboard* leaderboard() {
    elNetwork* network = elNetwork::instance();
    return network ? network->getLeaderboard() : nullptr;
}

}  // namespace

void gaAchievementManager::award(uint32_t id) {
    gaEventSetup* setup = gaEventSetup::instance();
    // Mode 0 is the hub's set-up, where only ids 30 and 37 pass; with no event set-up nothing is
    // dropped here.
    if (id != kHubAchievementA && id != kHubAchievementB && setup && setup->mode == 0) return;
    awardOutsideRace(id);
}

void gaAchievementManager::awardOutsideRace(uint32_t id) {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    if (hotSeat && hotSeat->active) return;
    // Ids of 50 or more are ignored, which keeps the array accesses below in range.
    if (id >= kAchievementCount) return;

    uint8_t earlier = 0;
    if (gaSaveGameChunkStats* stats = currentStats()) {
        earlier = stats->achievementEarned[id];
        // Any stored value other than 1 is rewritten to 1, raising the unseen and dirty flags so
        // the save is written.
        if (earlier != 1) {
            stats->achievementsUnseen = 1;
            stats->achievementEarned[id] = 1;
            stats->dirty = 1;
        }
    }
    // The race flag is set even for an achievement earned before.
    if (gaRaceAchievementFlags* race = gaRaceAchievementFlags::instance()) race->awardedThisRace[id] = 1;
    // Only an award not already marked in the profile reaches the service; with no profile loaded,
    // each award is reported.
    if (earlier) return;
    // Without a service the flag stays set; the next synchronisation decides.
    elNetworkLeaderboard* service = leaderboard();
    if (!service) return;
    elNetworkLeaderboard::TransactionPtr out;
    int serviceId = static_cast<int>(id);
    service->awardAchievement(out, &serviceId, 0);
}

bool gaAchievementManager::isEarned(uint32_t id) const {
    const gaSaveGameChunkStats* stats = currentStats();
    return id < kAchievementCount && stats && stats->achievementEarned[id] != 0;
}

int gaAchievementManager::countEarned() const {
    const gaSaveGameChunkStats* stats = currentStats();
    if (!stats) return 0;
    int count = 0;
    for (uint32_t id = 0; id < kAchievementCount; ++id) count += stats->achievementEarned[id] != 0 ? 1 : 0;
    return count;
}

const char* gaAchievementManager::nameKey(uint32_t id) { return id < kAchievementCount ? kNameKeys[id] : ""; }

const char* gaAchievementManager::descriptionKey(uint32_t id) {
    return id < kAchievementCount ? kDescriptionKeys[id] : "";
}

// Runs once per chunk, since achievementsSynced stays set after a pass. State 2 from the service
// counts as earned and every other state clears the local flag, so an id earned locally but not on
// the service becomes unearned; any change marks the chunk dirty.
void gaAchievementManager::syncFromService(gaSaveGameChunkStats& chunk) {
    if (chunk.achievementsSynced) return;
    elNetworkLeaderboard* service = leaderboard();
    if (!service || !service->isStatsReady() || service->hasStatsFailed()) return;
    for (uint32_t id = 0; id < kAchievementCount; ++id) {
        int serviceId = static_cast<int>(id);
        uint8_t earned = service->getAchievementState(&serviceId, 0, -1) == 2 ? 1 : 0;
        if (earned != chunk.achievementEarned[id]) chunk.dirty = 1;
        chunk.achievementEarned[id] = earned;
    }
    chunk.achievementsSynced = 1;
}
