#pragma once
// The level's HUD manager: made from the event set-up, the profile's split
// option and the UI screen when a level starts building, built once the
// players and their vehicles exist, released and deleted at unload.
class gaHUDManager;

gaHUDManager* gaLevelHudsCreate();
void gaLevelHudsBuild();
void gaLevelHudsDestroy();
