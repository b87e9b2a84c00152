// The level environment's and the start rig's links to the race: installed with the
// race flow, and the launcher operations of the race intro.
#pragma once

void gaInstallLevelRaceHooks();
void gaRemoveLevelRaceHooks();

// Before the countdown: the rig is active, lets go of the bar and leaks steam.
void gaLauncherArm();
// A countdown tick: the exhaust burns for the time; at the last tick the rig also
// fires (its sound, its fired flag) and the leaks stop.
void gaLauncherBurn(float seconds, bool last);
// The race starts at once: the rig is neither active nor holding its bar.
void gaLauncherClear();
