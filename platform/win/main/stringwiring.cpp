// The game's text lookups read the string manager's tables: the results screen, the
// rich presence, the hot-seat default name and the hub's prompts (the latter through
// the trigger hub itself).
#include "engine/ui/stringmanager.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/online/presence.h"
#include "game/results/resultvalues.h"
#include "platform/win/main/engineservices.h"

namespace {

// Null while no manager exists, so each caller keeps its own fallback.
const char* localisedText(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : nullptr;
}

}  // namespace

void wsInstallStringWiring() {
    resultsTextLookup = &localisedText;
    gaOnline::setPresenceTextLookup(&localisedText);
    gaHotSeatMultiplayerManager::lookupDefaultName = [] { return localisedText("HotseatDefault"); };
}
