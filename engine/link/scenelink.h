// The scene-link server through which an external editor reaches live objects.
//
// Listeners are objects that answer text commands of the link (the fly camera
// takes "camPos" and "camPosGet"). They join the class-wide listener list when
// made and leave it when destroyed; every received line goes to every
// listener, on the main game thread. Replies leave through send, which goes
// nowhere while no link server runs.
#pragma once
#include <vector>

#include "engine/core/singleton.h"

class elSceneLink {
public:
    class listener {
    public:
        listener();
        virtual ~listener();
        listener(const listener&) = delete;
        listener& operator=(const listener&) = delete;
        // True when the line was this listener's command.
        virtual bool handleCommand(const char* line) = 0;
    };

    virtual ~elSceneLink() = default;
    virtual void stop() = 0;
    // Puts one reply line on the wire.
    virtual void sendLine(const char* text) = 0;

    static elSceneLink* instance() { return elSingleton<elSceneLink>::instance(); }

    // A reply through the running link; nothing without one.
    static void send(const char* text);
    // Hands a received line to every listener; true when any handled it.
    static bool dispatch(const char* line);
    static const std::vector<listener*>& listeners() { return s_listeners; }

private:
    static inline std::vector<listener*> s_listeners;
};

class wsSceneLink : public elSceneLink, public elSingleton<elSceneLink> {
public:
    static wsSceneLink* create();
    wsSceneLink();
    ~wsSceneLink() override;
    // Nothing to stop on this platform.
    void stop() override {}
    // No wire yet: the editor connection arrives with the live link.
    void sendLine(const char*) override {}
};
