#pragma once
// The game's services as the visible cars use them: the player views, the
// event set-up's driver colour and event vehicle, the save profile's paint,
// and the game's MT19937 generator. Installed by the game object at start-up.

#include "game/vehicle/carowner.h"

class gaGameCarHost : public gaCarHost {
public:
    int32_t activeViewCount() const override;
    void addVisualToViews(elVisual* visual) override;
    void removeVisualFromViews(elVisual* visual) override;
    void addVisualToView(int32_t view, elVisual* visual) override;
    void removeVisualFromView(int32_t view, elVisual* visual) override;
    int32_t driverColour() const override;
    const char* eventVehicleId() const override;
    bool paintOfSlot(int32_t slot, int32_t& kind, int32_t& choice) const override;
    uint32_t nextMT() override;
    void playBackfire(int32_t player, const elVec3& position) override;
    bool eventAirResistance() const override;
    bool eventSlowMotion(float& value) const override;
    int32_t eventMode() const override;
    int32_t comboMultiplier(int32_t player) const override;
    void awardAchievement(int32_t id) override;
    const char* wingParamsName(int32_t state) const override;
    void wingLost(bool left) override;

    static gaGameCarHost& instance();
};
