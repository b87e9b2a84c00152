// Creates every state of the table except the boot state, in table order: the stand-ins
// of the states later parts of the game build, the logos, the start menu, the unlock
// screen and the loading screen.
#pragma once

class gaStateManager;

void createStandInStates(gaStateManager& states);
