// Localised text by token. The tables arrive with the UI framework; the start-up makes
// the one manager.
#pragma once

class elStringManager {
public:
    static elStringManager* createInstance();
    static elStringManager* instance() { return s_instance; }
    virtual ~elStringManager() = default;

private:
    static inline elStringManager* s_instance = nullptr;
};
