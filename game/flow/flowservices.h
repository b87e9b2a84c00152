// What the ground floor's game object and state machine ask of the flow: the
// game-wide managers, the state table, the audio manager's update, the online
// pump, the profile's split-screen choice and the visible cars' host.
#pragma once

// Installs them; the start-up calls it once before the game is initialised. A
// game object made before the call gets its cars' host at once.
void gaInstallFlowServices();
