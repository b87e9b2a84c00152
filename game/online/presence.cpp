/*
 * Sets rich presence for a screen number. The platform's online service gets the number as the
 * first user's activity, and the presence service gets the localised text of the screen's key,
 * looked up through the installed text function.
 */
#include "game/online/presence.h"

#include "engine/core/system.h"
#include "engine/online/presence.h"

namespace gaOnline {

namespace {

TextLookup s_lookup = nullptr;

const char* lookUp(const char* key) {
    // With no lookup installed the key itself is used; a null answer becomes an empty string, so
    // the presence service never gets null.
    const char* text = s_lookup ? s_lookup(key) : key;
    return text ? text : "";
}

}  // namespace

const char* richPresenceKey(int screen) {
    switch (screen) {
    case 1: return "RichPresence_TeamSelect";
    case 2: return "RichPresence_VehicleSelect";
    case 3: return "RichPresence_EventSelect";
    case 4: return "RichPresence_HubWorld";
    case 5: return "RichPresence_GreenEvent";
    case 6: return "RichPresence_BlueEvent";
    case 7: return "RichPresence_YellowEvent";
    case 8: return "RichPresence_RedEvent";
    default: return "RichPresence_Default";
    }
}

void setPresenceTextLookup(TextLookup lookup) { s_lookup = lookup; }

void setRichPresence(int screen) {
    elSystem* system = elSystem::instance();
    if (!system) return;
    // The activity is set even when there is no presence service to take the text.
    if (elOnlineService* online = system->getOnlineService()) online->setActivity(online->getUserIndex(0), screen);
    elPresence* presence = system->getPresence();
    if (!presence) return;
    presence->setPresenceText(lookUp(richPresenceKey(screen)));
}

}  // namespace gaOnline
