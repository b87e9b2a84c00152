#pragma once
// Connects the precision bonus and the stunt scoring to the props and the level's
// life: props report their distances and removals, the loader makes and deletes
// the managers.

// Installs the prop hooks (once, at start-up).
void gaInstallStuntWiring();
// The level load makes the managers (the precision bonus, the stunt tracker); `eventMode` gives the precision bonus its base points.
void gaCreateStuntManagers(bool eventMode);
void gaDestroyStuntManagers();
