// Optional platform services the system object may offer: an online service that is
// told what the player is doing, and a presence service that shows it as text.
#pragma once

class elOnlineService {
public:
    virtual ~elOnlineService() = default;
    // The platform's user index of a local player.
    virtual int getUserIndex(int localPlayer) = 0;
    virtual void setActivity(int userIndex, int screen) = 0;
};

class elPresence {
public:
    virtual ~elPresence() = default;
    virtual void setPresenceText(const char* text) = 0;
};
