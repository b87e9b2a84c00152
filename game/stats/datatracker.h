// The race statistics: every scoring event of the game goes through here as a numbered
// points message; combos, counters and records are kept in the one race record, and at
// the end they are committed into the profile's career statistics.
#pragma once
#include <cstdint>

#include "game/base/singleton.h"
#include "game/stats/racestats.h"

class gaTimerSubject;

class gaDataTracker : public gaSingleton<gaDataTracker> {
public:
    static constexpr const char* kSingletonName = "gaDataTracker";
    // A non-repeatable message counts once per this many seconds of its age in the combo.
    static constexpr float kRepeatSeconds = 8.0f;

    // The record for a player: in hub mode always the record, otherwise only when that
    // player owns it; null otherwise.
    gaRaceStats* getPlayerStats(int32_t player);
    // An unowned record is reset and given to the player; otherwise nothing happens.
    void claimStats(int32_t player);

    // Each sub-step, from the race manager: ages the combo and banks it when its timer
    // runs out.
    void update();
    void bankCombo(int32_t player = 0);
    void endCombo(int32_t player, bool withVoice);
    static int32_t getMessagePoints(int32_t id, float value) { return messagePoints(id, value); }
    void addMessageScore(int32_t player, int32_t id, int32_t points, bool toBanked, bool toPending);
    // Scores a message from the table; returns its points (0 when nothing was scored).
    int32_t scoreMessage(int32_t id, int32_t player, float value);
    int32_t scoreMessageWithVoice(int32_t id, int32_t player, float value, int32_t voiceEvent);
    // Scores a message with given points; returns them (0 when nothing was scored).
    int32_t scoreFixedMessage(int32_t points, int32_t id, int32_t player, bool banked);
    int32_t scoreFixedMessageWithVoice(int32_t points, int32_t id, int32_t player, bool banked);
    void extendCombo(int32_t player, int32_t id);
    void setComboMultiplier(int32_t player, int32_t n, bool absolute);
    void addComboBonus();
    void touchCombo();
    void addCrashDamage(int32_t player, int32_t points);

    void countSpecialUsed(int32_t player);
    // A boost pad's pickup (kind 0): the race's boosts used.
    void countTokenPickup(int32_t player);
    // A token (kinds 1..3) collected: the race's count of tokens.
    void addRaceToken(int32_t player);
    void countSpecialEarned(int32_t player);
    void recordLongestWheelie(int32_t player, float seconds);
    void recordLongestStoppie(int32_t player, float seconds);
    void recordLongestTwoWheel(int32_t player, float seconds);
    void recordLongestDrift(int32_t player, float metres);
    void setRecordValue(int32_t player, float value);
    void setSpecialResult(int32_t player, float value);
    void setFinishValue(int32_t player, float value);
    void setFinishPosition(int32_t player, int32_t position);
    void setResultInvalid(int32_t player, bool invalid);
    void recordEventGrade(int32_t player, int32_t grade);
    void collectPickup(const char* name, int32_t listIndex);

    // At race start: for the blue driver with a drift grace timer, the combo timer follows
    // that timer; otherwise an existing observer is dropped.
    void attachComboTimer(gaTimerSubject* driftGraceTimer);
    // Tells the first HUD's combo display to stop (nothing without a HUD).
    void hideComboDisplay();

    // The HUD's combo display (item kind 16), installed by the HUD: comboDisplayEnds
    // answers true when the owner's HUD has a combo display, which then plays its end
    // and banks the combo itself; comboDisplayStop stops the first HUD's display. While
    // none is installed the tracker banks an expired combo itself.
    static inline bool (*comboDisplayEnds)(int32_t player) = nullptr;
    static inline void (*comboDisplayStop)() = nullptr;
    int32_t getMessageCount() const { return static_cast<int32_t>(stats.messages.size()); }
    int32_t getFirstMessageId() const { return stats.messages.empty() ? -1 : stats.messages.front().id; }

    // Adds the race into the profile's career statistics (never in hot-seat play);
    // raceClock is the race clock when the race ended.
    void commitCareerStats(float raceClock);

    gaRaceStats stats;
    // Universal pickups of the level (set while the level's scenes load).
    int32_t universalPickupTarget = 0;
    // Set while a race counts.
    uint8_t recording = 0;

private:
    static bool messagesEnabled();
    static bool isAllowed(int32_t id);
    static int32_t priorityOf(int32_t id);
    static void award(int32_t id);
    void setMultiplierTo(int32_t updated);
    static void voice(int32_t id);
};
