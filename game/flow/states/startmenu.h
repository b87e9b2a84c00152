// The start menu (state 4). Until the menus arrive it starts an event at once on
// each enter: the one named by the environment switch PELMAR_EVENT, or the sample
// drag race.
#pragma once
#include <cstdint>

#include "game/flow/state.h"

class gaStartMenu : public gaState {
public:
    // The event started when PELMAR_EVENT is not set.
    static constexpr const char* kDefaultEvent = "tst_dragrace";

    gaStartMenu() : gaState(4, gaState::kFrontEnd) {}
    void enter(int32_t previousId) override { started = 0; }
    void update() override;
    // Each time the menu is left, the online service's record of earned
    // achievements is copied into the current profile.
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaStartMenu"; }

    // The event to start: PELMAR_EVENT when set and not empty, else the default.
    // "hub:<colour>" starts the hub for that driver colour instead.
    static const char* chosenEvent();
    static constexpr const char* kHubPrefix = "hub:";
    // The driver colour of a name (green, blue, yellow, red); -1 for any other.
    static int32_t hubColour(const char* name);
    // Sets the driver colour, sets the hub up for it and loads the hub.
    static void startHub(const char* colourName);
    // The developer state PELMAR_START_STATE names (the debug launch menu or the
    // vehicle test), or kStateNone: unset, or a value it does not accept (traced).
    static int32_t chosenStartState();

    // Set once the start switch was taken: only the first entry obeys it.
    static inline bool startSwitchTaken = false;

    uint8_t started = 0;
};
