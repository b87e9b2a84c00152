// The sounds of the level's moving obstacles and start rig, from the game's sound
// table: the gauntlet objects' cue sounds, the animated objects' sounds and the
// launcher's fire sound.
#pragma once

// Installs the makers the obstacles and the launcher call.
void gaInstallLevelSoundHooks();
