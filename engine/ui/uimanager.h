// The UI manager: screens, focus and navigation arrive with the UI framework; the
// start-up makes the one manager.
#pragma once

class elUIManager {
public:
    static elUIManager* create();
    static elUIManager* instance() { return s_instance; }
    virtual ~elUIManager() = default;

private:
    static inline elUIManager* s_instance = nullptr;
};
