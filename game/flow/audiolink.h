// The game flow's answers to the game's sound front: step times, views, the state
// machine, the game's random generators, the event set-up and the camera.
#pragma once

// Installs the link once (the game's initialisation calls it).
void gaInstallAudioGameLink();
