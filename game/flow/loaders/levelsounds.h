// The level's sounds in the level loader: makes the level sound manager with the other
// level managers, starts it once the players' vehicles exist (installing the link that
// answers its questions through the race's managers and the players' impact sounds),
// and deletes it at unload.
#pragma once

void gaLevelSoundsCreate();
void gaLevelSoundsStart();
void gaLevelSoundsDestroy();
