// Steam vents: rectangular patches of a level that puff steam at random intervals,
// all carried by one steam particle system.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "game/level/entitymanager.h"

struct gaSteamVent {
    // Centred on the translation; the length runs along the third axis row and the
    // width along the first, each row's length giving the size.
    elMatrix43 transform;
    float frequency = 5.0f;
    float frequencyOffset = 0.0f;
    float steamChance = 0.5f;
    float timer = 0.0f;
    // 0 waiting, 1 venting.
    int32_t state = 0;
};

// A listener by shape only: the loader calls onScenesLoading itself after the scenes.
class gaSteamVentManager : public gaEntityManager::Listener {
public:
    // Seconds a vent puffs once its draw succeeds.
    static constexpr float kVentSeconds = 4.25f;
    // At most this many particles per vent per frame, so that a huge patch cannot
    // flood the particle system.
    static constexpr int32_t kMaxParticlesPerVent = 256;

    // The particle system that carries the steam of every vent.
    class SteamSystem {
    public:
        virtual ~SteamSystem() = default;
        virtual void advance(float seconds) = 0;
        // One particle at a position with a speed and a colour (r, g, b, a).
        virtual void emit(const elVec3& position, const elVec3& speed, const float colour[4]) = 0;
    };
    // Makes the level's steam system ("particles/steam") and shows it in the game
    // views; installed by the effects side. Without it the vents never puff.
    static inline std::unique_ptr<SteamSystem> (*createSteamSystem)() = nullptr;

    static gaSteamVentManager* create();
    static gaSteamVentManager* instance() { return s_instance; }

    gaSteamVentManager();
    ~gaSteamVentManager() override;
    gaSteamVentManager(const gaSteamVentManager&) = delete;
    gaSteamVentManager& operator=(const gaSteamVentManager&) = delete;

    // Creates the steam system (a previous one is released).
    void onScenesLoading() override;
    void onScenesLoaded() override {}

    void addVent(const elMatrix43& transform, float frequency, float offset, float chance);
    // Race start: every vent waits its offset plus its frequency.
    void resetVents();
    // Once per frame with the scaled frame time.
    void update(float seconds);

    const std::vector<gaSteamVent>& vents() const { return m_vents; }
    SteamSystem* steamSystem() const { return m_steam.get(); }
    uint32_t randomWord = 0;

private:
    void emitSteam(const gaSteamVent& vent);

    std::vector<gaSteamVent> m_vents;
    std::unique_ptr<SteamSystem> m_steam;

    static inline gaSteamVentManager* s_instance = nullptr;
};
