// The visible cars' effect, trick, damage and parachute services in a race: the
// level environment's build-up table, kick-up windows, smoke and impact
// particles, the effects manager's exhaust models, the data tracker's trick
// points and voice-over, the stunt tracker's trick requests and the parachute's
// view of the first local player, the cameras, the sound table and the snapshots.
// Installed and removed with the race flow.
#pragma once

void gaInstallCarWiring();
void gaUninstallCarWiring();
