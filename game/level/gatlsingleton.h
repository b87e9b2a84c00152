// Base of the game's per-level and game-wide singletons (animated objects, gauntlet
// objects, mine targets, hot-seat play ...): the constructor stores the one global
// instance, the destructor clears it. Five hooks the derived managers may take over,
// all empty here.
#pragma once

namespace gatl {

template <class T>
class gaSingleton {
public:
    // The instance is kept as a base pointer, so the constructor never casts an object
    // that is not yet a T; it is read back as a T only once construction is done.
    static T* instance() { return static_cast<T*>(s_instance); }

    virtual void update() {}
    virtual void load() {}
    virtual void prepare() {}
    virtual void stopAll() {}
    virtual void reset() {}
    virtual ~gaSingleton() {
        if (s_instance == this) s_instance = nullptr;
    }

    gaSingleton(const gaSingleton&) = delete;
    gaSingleton& operator=(const gaSingleton&) = delete;

protected:
    gaSingleton() { s_instance = this; }

private:
    static inline gaSingleton* s_instance = nullptr;
};

}  // namespace gatl
