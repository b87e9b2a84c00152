// Rich presence: what the player is doing, as a localised text handed to the platform's
// presence service. Screens: 1 team select, 2 vehicle select, 3 event select, 4 the hub,
// 5-8 an event of the green, blue, yellow or red stage; anything else the default.
#pragma once

namespace gaOnline {

// The localisation key of a screen.
const char* richPresenceKey(int screen);
void setRichPresence(int screen);

// The text behind a key: the start-up installs the string manager's lookup; without
// one (or when it answers null) the key stands for its text.
using TextLookup = const char* (*)(const char* key);
void setPresenceTextLookup(TextLookup lookup);

}  // namespace gaOnline
