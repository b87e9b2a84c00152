// The menus the hub holds by value besides the event select: the archives and
// the career department.
#pragma once

#include "game/hub/3dmenu.h"
#include "game/hub/archives/archivemenu.h"
#include "game/hub/career/careerdept.h"
