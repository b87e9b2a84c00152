// Collectible tokens: gaPickup is a prop that hovers, glows in the driver's
// colour, is collected by driving through it and is remembered per save profile.
// gaPickupCounts counts every pickup kind of a race and awards the collection
// achievements against the token limits of "config/locked".
#pragma once

#include <cstdint>

#include "engine/core/names/token.h"
#include "game/base/singleton.h"
#include "game/props/propbase.h"

class elScriptRef;

// The token totals of the game ("config/locked", table tokenLimits).
inline uint32_t TotalTokensInGame = 0;
inline uint32_t TotalSecretTokensInGame = 0;

// Reads the two totals from a script ("config/locked" in the game); missing values read as 0.
void readTokenLimits(const char* scriptName = "config/locked");
// The same from the "tokenLimits" table itself; a value that is not a table gives 0 and 0.
void readTokenLimitsFrom(const elScriptRef& limits);

// What pickups need of the save profile and the achievements; installed by the
// game's wiring. Unset hooks: nothing is remembered and nothing awarded.
struct gaPickupServices {
    // The event set-up's driver colour (0..3; anything else has no colour).
    static inline int32_t (*driverColour)() = nullptr;
    // Whether the profile holds the pickup as collected: 1 yes, 0 no, -1 it could not
    // be registered (a full register). The query registers a name it does not hold.
    static inline int32_t (*isCollected)(const char* name, int32_t colour) = nullptr;
    static inline void (*markCollected)(const char* name, int32_t colour) = nullptr;
    static inline void (*unlockItem)(const char* name) = nullptr;
    static inline void (*award)(int32_t achievement) = nullptr;
    // The profile's collected tokens and secret tokens.
    static inline uint32_t (*profileTokenCount)() = nullptr;
    static inline uint32_t (*profileSecretCount)() = nullptr;
    // Tokens of kinds 1..3 the pickup triggers placed in this level.
    static inline uint32_t (*triggerTokensPlaced)() = nullptr;
    // The first player's race count of collected tokens goes up by one.
    static inline void (*addRaceToken)() = nullptr;
    // The data tracker counts a boost pad's pickup (kind 0) as a boost used.
    static inline void (*countTokenPickup)() = nullptr;
};

class gaPickupCounts : public gaSingleton<gaPickupCounts> {
public:
    static constexpr const char* kSingletonName = "gaPickupCounts";
    static constexpr uint32_t kKinds = 9;

    // Counts one collection of a kind and awards the achievements it completes.
    void collect(int32_t kind);
    // Zeroes the race counts (the race manager's reset).
    void clearCollected();

    uint32_t collected[kKinds] = {};
    uint32_t placed[kKinds] = {};
};

// The kind of a token record name: "tokensm" 1, "tokenmd" 2, "tokenlg" 3,
// "tokensecret" 4, anything else -1 (exact, case-sensitive).
int32_t gaPickupKindOf(const char* recordName);

// The model of a token record without one:
// "misc/destructibles/token<colour>/token<size>"; false when it does not fit.
bool gaPickupModelPath(char* out, size_t size, const char* recordName, int32_t driverColour);

class gaPickup : public gaPropBase {
public:
    gaPickup(const char* entityName, const elMatrix43& transform, const gaPropConfig* record, bool placeOnGround,
             bool alignToGround);
    ~gaPickup() override = default;

    void resetContactState() override;
    bool update() override;
    void syncVisual() override;
    void smash(int32_t playerIndex) override;
    bool shouldBreak() const override { return maxImpact > 0.0f; }
    int32_t scoreMessageId() const override { return kind >= 1 && kind <= 4 ? 65 : 4; }
    elVec4 tintColour() const override;
    bool randomPitch() const override { return false; }

    int32_t kind = -1;
    elToken unlockName;
    uint8_t collectedFlag = 0;

private:
    void hideFromAllCars();
};
