// The scene-link server through which an external editor reaches live objects.
//
// Listeners are objects that answer text commands of the link: the link
// manager, the engine listener and every free-fly camera. They join the
// class-wide listener list when made and leave it when destroyed; a received
// line is offered to them in list order, on the main game thread, until one
// handles it. Replies leave through send, which goes nowhere while no link
// server runs. The platform's server puts the link manager and the engine
// listener at the head of the list.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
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
    // Same as isListening.
    virtual bool isActive() { return isListening(); }
    // The server's listening socket exists.
    virtual bool isListening() { return false; }
    virtual bool isClientConnected() { return false; }
    // Nothing to stop on this platform; called once at shutdown.
    virtual void stop() = 0;
    // Puts a reply text on the wire.
    virtual void sendLine(const char* text) = 0;

    static elSceneLink* instance() { return elSingleton<elSceneLink>::instance(); }

    // A reply through the running link; nothing without one.
    static void send(const char* text);
    // Offers a received line to the listeners in order until one handles it;
    // true when one did. Every line is answered: a line that brought no reply
    // -- no listener knew it, or one refused it without a word -- gets the
    // one error reply, so an editor never waits for an answer that will not
    // come. A blank line is offered to no listener and gets the error reply.
    static bool dispatch(const char* line);
    static constexpr const char* kErrorReply = ":ERROR\r\n;";
    static const std::vector<listener*>& listeners() { return s_listeners; }
    // Moves a listener to the given place in the list (the server's own
    // listeners come first, whoever was made before them).
    static void placeListener(listener* l, size_t index);

private:
    static bool offer(const char* line);
    static inline std::vector<listener*> s_listeners;
    // Replies sent so far: dispatch tells from it whether a line was answered.
    static inline std::atomic<uint64_t> s_replies{0};
};
