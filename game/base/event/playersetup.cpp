/*
 * Fills every one of the four vehicle slots with "hbz".
 */
#include "game/base/event/playersetup.h"

gaPlayerSetup::gaPlayerSetup() {
    for (elName& v : vehicles) v = "hbz";
}
