// Where the game's areas are joined: every service hook of the game is
// installed here, in the order start-up needs, so that the composition a test
// builds is the one the game runs.
#pragma once

// Hooks and factories that stand before the game object's initialisation.
void wsInstallGameWiring();
// Hooks of the race flow, which replaces the game's loaders and states: after
// the game object's initialisation.
void wsInstallRaceWiring();
