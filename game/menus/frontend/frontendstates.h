// Puts the real screens of the options, credits, simple menu, message box, display
// options, controller map and connect pop-up in place of their stand-ins (start-up).
#pragma once

void gaInstallFrontEndStates();
// Frees the credits' lines (the load/save state's hand-over asks for it).
void gaReleaseCreditsLines();
