// The developer states take the places of their stand-ins in the state table:
// the scene link (50), the debug launch menu (8) and the vehicle test (38).
#pragma once

void gaInstallDevStates();
