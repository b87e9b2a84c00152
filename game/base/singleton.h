// The create-if-absent family: game code reaches every manager through one global
// pointer, made by a creator that does nothing when the pointer is already set.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <new>

// Ends the process through the fatal-error path when a manager cannot be allocated:
// callers use the managers without checking for null, so carrying on would crash later
// in an unrelated place. Tests install their own handler (which may return).
using gaCreateFailureHandler = void (*)(const char* manager);

inline void gaAbortOnCreateFailure(const char* manager) {
    std::fprintf(stderr, "pelmar: fatal error: out of memory creating %s\n", manager ? manager : "a manager");
    std::abort();
}

inline gaCreateFailureHandler g_createFailureHandler = gaAbortOnCreateFailure;

inline void gaReportCreateFailure(const char* manager) { g_createFailureHandler(manager); }

// Installs a handler (null restores the fatal one); returns the previous handler.
inline gaCreateFailureHandler gaSetCreateFailureHandler(gaCreateFailureHandler handler) {
    gaCreateFailureHandler old = g_createFailureHandler;
    g_createFailureHandler = handler ? handler : gaAbortOnCreateFailure;
    return old;
}

// Base of each game-wide or per-level manager T; T names itself in kSingletonName.
template <class T>
class gaSingleton {
public:
    static T* instance() { return s_instance; }
    // Makes the manager when absent; a second call keeps the first object.
    static T* create() {
        if (!s_instance) {
            T* made = new (std::nothrow) T();
            if (!made) {
                gaReportCreateFailure(T::kSingletonName);
                return nullptr;
            }
            s_instance = made;
        }
        return s_instance;
    }
    // Deletes the manager when set and clears the pointer.
    static void destroy() {
        T* old = s_instance;
        s_instance = nullptr;
        delete old;
    }

protected:
    gaSingleton() = default;
    ~gaSingleton() = default;

private:
    static inline T* s_instance = nullptr;
};
