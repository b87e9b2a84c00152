// Doubles of what the HUD items read: the event, the profile's units, the
// clocks, the players and their statistics; and a graphics device that
// reports the HUD sheet's pixel size.
#pragma once
#include <map>
#include <string>

#include "engine/graphics/graphicsdevice.h"
#include "game/hud/hudsources.h"

// Each override returns one of the public fields below, so a test sets a field and the HUD item
// under test reads it back.
class FakeHUDSources : public gaHUDSources {
public:
    // Construction registers this object through install and destruction installs nullptr, so the
    // fake is the HUD source only for its own lifetime and does not put back any earlier source.
    FakeHUDSources() { install(this); }
    ~FakeHUDSources() override { install(nullptr); }

    int32_t eventType() const override { return type; }
    // goal reads goals[tier] with no range check, so tier must be 0, 1 or 2.
    gaEventGoal goal(int32_t tier) const override { return goals[tier]; }
    int32_t driverColour() const override { return colour; }
    int32_t lapCount() const override { return laps; }
    int32_t iconOverride() const override { return icon; }
    bool imperial() const override { return imperialUnits; }
    float raceClock() const override { return clock; }
    float countdownClock() const override { return countdown; }
    // Copies the record for playerId into out and returns true; for an id with no record it
    // returns false and leaves out as it was.
    bool stats(int32_t playerId, gaHUDStats& out) const override {
        auto it = records.find(playerId);
        if (it == records.end()) return false;
        out = it->second;
        return true;
    }
    // A local index is also the player id, and the three local readings below ignore their
    // argument, so every local player sees the same rank, lap and speed.
    int32_t localPlayerId(int32_t localIndex) const override { return localIndex; }
    int32_t localPlayerRank(int32_t) const override { return rank; }
    int32_t localPlayerLap(int32_t) const override { return lap; }
    float localPlayerSpeed(int32_t) const override { return speed; }
    int32_t playerCount() const override { return players; }
    int32_t visiblePlayerCount() const override { return visiblePlayers; }

    // All three tiers get the same kind, with a, b and c as their values and a zero third member;
    // the event type is set to kind as well, so eventType and the goals agree.
    void setGoals(int32_t kind, float a, float b, float c) {
        goals[0] = {kind, a, 0};
        goals[1] = {kind, b, 0};
        goals[2] = {kind, c, 0};
        type = kind;
    }

    int32_t type = 0;
    gaEventGoal goals[3];
    int32_t colour = 0;
    int32_t laps = 1;
    // icon and lap default to -1 until a test sets them.
    int32_t icon = -1;
    bool imperialUnits = true;
    float clock = 0.0f;
    float countdown = 0.0f;
    std::map<int32_t, gaHUDStats> records;
    int32_t rank = 0;
    int32_t lap = -1;
    float speed = 0.0f;
    int32_t players = 1;
    int32_t visiblePlayers = 1;
};

// Reports every "ui_cutup" texture at one size (0 = not found).
class SheetSizeDevice : public elGraphicsDevice, public elSingleton<elGraphicsDevice> {
public:
    // Passes this to the elSingleton base so the device becomes the graphics device singleton;
    // side is both the width and the height returned for every lookup.
    explicit SheetSizeDevice(float size) : elSingleton<elGraphicsDevice>(this), side(size) {}
    float getFrameSeconds() override { return 1.0f / 60.0f; }
    void startLoadingRenderer(asyncRenderCallback*) override {}
    void stopLoadingRenderer() override {}
    bool isLoadingRendererRunning() override { return false; }
    elVec2 getScreenSize(bool zero) override { return zero ? elVec2(0.0f, 0.0f) : elVec2(1280.0f, 720.0f); }
    // The texture name is ignored. Each call is counted and its set name recorded before side is
    // checked, so a failed lookup still shows in asked and lastSet. A side of zero or less reports
    // not found and leaves w and h untouched.
    bool findTexture(const elTextureResource& set, const char* name, float& w, float& h) override {
        ++asked;
        lastSet = set.c_str();
        if (side <= 0.0f) return false;
        w = h = side;
        return true;
    }
    float side;
    int asked = 0;
    std::string lastSet;
};
