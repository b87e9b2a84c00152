// The interface the game object implements for the engine loop.
#pragma once
#include <cstdint>

class elGame {
public:
    // The proxy thread that can run the game's parallel update. This implementation is
    // synchronous: kick runs the work at once on the calling thread.
    class threadProxy {
    public:
        explicit threadProxy(elGame* owner = nullptr) : m_owner(owner) {}
        virtual ~threadProxy() = default;
        virtual void kick(int32_t steps, float seconds) { work(steps, seconds); }
        virtual void waitDone() {}
        virtual void work(int32_t steps, float seconds) {
            if (m_owner) m_owner->updateParallel(steps, seconds);
        }
        elGame* owner() const { return m_owner; }

    protected:
        elGame* m_owner;
    };

    virtual void preInit() {}
    virtual void init() = 0;
    virtual void update(int32_t steps, float seconds) = 0;
    virtual const char* getTitle() = 0;
    // True vetoes the close request.
    virtual bool onCloseRequest() { return false; }
    virtual void updateParallel(int32_t steps, float seconds) {}
    virtual ~elGame() = default;

    // The one game object of the process (null until the game layer made it).
    static elGame* instance() { return s_instance; }
    static void setInstance(elGame* game) { s_instance = game; }

    // Set by the main game thread once its proxy thread exists.
    threadProxy* proxy = nullptr;

private:
    static inline elGame* s_instance = nullptr;
};
