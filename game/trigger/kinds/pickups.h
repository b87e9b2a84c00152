// Pickups placed by "Pickup" entities. Boost pads give the car a short speed
// boost; the aligner pad first turns the car into its lane; the universal
// pickup scores points and plays a growing, fading decal. Collectable tokens
// are props the factory names and checks against the save game.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerbase.h"

enum gaPickupKind : int32_t {
    kPickupBoost = 0,
    kPickupTokenSmall = 1,
    kPickupTokenMedium = 2,
    kPickupTokenLarge = 3,
    kPickupTokenSecret = 4,
    kPickupBoostSmall = 5,
    kPickupBoostAligner = 6,
    kPickupBoostInvisible = 7,
    kPickupUniversal = 8,
};

// The kind of a "Type" text (compared in lower case), -1 for none.
int32_t gaPickupKindOfType(const char* type);

// What pickups reach outside the trigger area, installed by the game's
// wiring; unset hooks answer "nothing" and do nothing.
struct gaTriggerPickupServices {
    // Per-kind counters of the props' pickup counts.
    static inline void (*countPlaced)(int32_t kind) = nullptr;
    static inline void (*countCollected)(int32_t kind) = nullptr;
    // Hot-seat play shows no tokens.
    static inline bool (*hotSeat)() = nullptr;
    // The achievements' level token count.
    static inline void (*addLevelToken)() = nullptr;
    // Registers a token name for a driver colour: 0 placed, 1 collected
    // already, 2 the colour's records are full.
    static inline int32_t (*registerToken)(int32_t kind, int32_t colour, const char* name) = nullptr;
    // Whether a lockable item is still locked.
    static inline bool (*isLocked)(const char* item) = nullptr;
    // Makes and registers the token prop (with its prop trigger); false
    // without a prop configuration of that type.
    static inline bool (*hasTokenProp)(const char* propType) = nullptr;
    static inline void (*makeToken)(const char* name, const char* propType, const elMatrix43& transform,
                                    int32_t kind, const char* param, bool projectToGround) = nullptr;
    // A boost of the car: vehicle boost timer 0.5 s, the player's screen
    // effect and the chase camera's boost offset.
    static inline void (*applyBoost)(int32_t car) = nullptr;
    static void clear();
};

class gaTriggerPickup : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerPickup, elPoolId::gaTriggerPickup)
public:
    static constexpr float kAlignSpeed = 35.7632f;  // 80 mph
    static constexpr int32_t kMessage = 104;

    gaTriggerPickup(const elMatrix43& transform, int32_t shape, int32_t kind, const char* name);
    ~gaTriggerPickup() override;
    void update() override;
    void reset() override;
    void onLinkChanged(int32_t view, bool live) override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;

    void applyBoost(int32_t car);
    void alignStep();
    void universalStep();

    // The spin angle shared by every universal pickup (kept: each near pickup
    // advances it, so several near ones spin faster).
    static inline float sharedSpin = 0.0f;

    int32_t pickupKind = 0;
    uint8_t universalState = 0;
    std::string model;     // empty without a visual
    bool visualShown = false;
    uint8_t visualAlpha = 255;
    bool hasDecal = false;
    float decalSize = 2.0f;
    float decalAlpha = 1.0f;
    float decalAngle = 0.0f;
    bool decalShown = false;
    int32_t alignState = 0;
    int32_t alignCar = -1;
    float alignTimer = 0.0f;
    std::string collectSound;
    std::string param;

private:
    void releaseAligned();
    bool pastCentre(const elVec3& carPosition) const;
};
EL_BLOCK_POOL_BIND(gaTriggerPickup)

// The level's token naming: "token_<event>_<n>", counted from 1 in scene order.
struct gaPickupTokenNames {
    static void beginLevel(const char* eventName);
    static void endLevel();
    // False when the name would not fit its 64-character buffer.
    static bool next(std::string& out);
    static inline std::string prefix;
    static inline int32_t counter = 0;
};
