#pragma once
// What the visible car reads of the player that owns it, and the few game
// services it calls (views, the event set-up, the save profile's paint, the
// camera and the shared generators). The player record implements
// gaCarOwner; the game installs a gaCarHost at start-up. Without a host the
// car runs with one view, no profile and no camera, which is what tests and
// tools want.

#include <cstdint>

#include "engine/core/names/token.h"
#include "game/vehicle/handling/vehiclegame.h"

class elVisual;
class gaColl;
class gaVehiclePhys;

class gaCarOwner : public gaVehicleOwner {
public:
    // 0 for the first player.
    virtual int32_t playerIndex() const = 0;
    // The view a local player looks through (0..11).
    virtual int32_t viewIndex() const { return playerIndex(); }
    virtual bool isGhost() const { return false; }
    // Written only by the car's node tree when it classifies the vehicle.
    virtual void setVehicleKind(int32_t kind) = 0;
    // The player's handling model, or null.
    virtual gaVehiclePhys* vehicle() const { return nullptr; }
    // The player has crashed (false for players that are not local).
    virtual bool isCrashed() const { return false; }
    // The player's damage-effects flag: damage smoke and fire only while set.
    virtual bool damageEffectsOn() const { return true; }
    // The vehicle's "ShowDriver" car parameter is set (false without a handling model).
    virtual bool showsDriver() const;
    // The player's car-versus-car collision box, or null.
    virtual gaColl* carCollisionBox() const { return nullptr; }
};

class gaCarHost {
public:
    virtual ~gaCarHost() = default;

    // Player views in use (1 single screen, 2 or more split screen).
    virtual int32_t activeViewCount() const { return 1; }
    // Into and out of every active player view and the second view.
    virtual void addVisualToViews(elVisual* visual) {}
    virtual void removeVisualFromViews(elVisual* visual) {}
    // Into and out of one player view.
    virtual void addVisualToView(int32_t view, elVisual* visual) {}
    virtual void removeVisualFromView(int32_t view, elVisual* visual) {}
    // The event set-up's driver colour (0 green, 1 blue, 2 yellow, 3 red).
    virtual int32_t driverColour() const { return 0; }
    // The vehicle id the current event record names (the wheel-damage models).
    virtual const char* eventVehicleId() const { return ""; }
    // The current save profile's paint kind and paint choice of one vehicle
    // slot (driver colour x 6 + column); false without a profile.
    virtual bool paintOfSlot(int32_t slot, int32_t& kind, int32_t& choice) const { return false; }
    // The level's default dirt and its mud colour (red, green, blue, alpha).
    virtual float levelDirtDefault() const { return 0.0f; }
    virtual void levelMudColour(float out[4]) const {
        out[0] = 0.0f;
        out[1] = 0.25f;
        out[2] = 0.5f;
        out[3] = 1.0f;
    }
    // The level environment's shadow colour and second shadow colour; false
    // without a level (the shadow record keeps its own colours).
    virtual bool levelShadowColours(elVec4& first, elVec4& second) const { return false; }
    // The level's shadow-map model (none without one).
    virtual elModelResource levelShadowMapModel() const { return elModelResource(); }
    // The next number of the game's MT19937 generator.
    virtual uint32_t nextMT() { return 0; }
    // The first camera controller looks through the bumper camera: its player,
    // its "BumperCamShowVehicle" setting and the three fade values.
    struct BumperCamera {
        int32_t player = -1;
        bool showVehicle = false;
        float minAlpha = 0.0f, innerRadius = 0.0f, outerRadius = 0.0f;
    };
    virtual bool bumperCamera(BumperCamera& out) const { return false; }
    // Distance in metres between two players (the player list's), -1 unknown.
    virtual float playerDistance(int32_t a, int32_t b) const { return -1.0f; }
    // The race manager's presentation (showroom) flag.
    virtual bool showroom() const { return false; }
    // The level sound manager's pooled backfire sound at a position.
    virtual void playBackfire(int32_t player, const elVec3& position) {}

    // The current event record's air-resistance flag, and its slow-motion flag with the value.
    virtual bool eventAirResistance() const { return false; }
    virtual bool eventSlowMotion(float& value) const { return false; }
    // The event set-up's mode value (2: no fire mode).
    virtual int32_t eventMode() const { return 0; }
    // The combo multiplier of a player's race statistics, 0 without a record.
    virtual int32_t comboMultiplier(int32_t player) const { return 0; }
    // Arms a snapshot moment timer.
    virtual void armSnapshotMoment(int32_t moment) {}
    virtual void awardAchievement(int32_t id) {}
    // The on-fire screen overlay of a local view starts or ends.
    virtual void onFireOverlay(int32_t view, bool start) {}
    // Seconds of one fixed game step.
    virtual float gameStepLength() const { return 1.0f / 60.0f; }
    // The first local player's vehicle velocity (the effects' reference).
    virtual elVec3 referenceVelocity() const { return elVec3(); }

    // The event set-up's handling-set name of a wing state (0..4), empty for none.
    virtual const char* wingParamsName(int32_t state) const { return ""; }
    // The achievement manager's left or right wing flag.
    virtual void wingLost(bool left) {}

    static gaCarHost& get();
    // Installs the game's host; null puts the quiet default back.
    static void install(gaCarHost* host);
};
