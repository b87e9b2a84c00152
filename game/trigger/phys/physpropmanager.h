// gaTriggerPhysManager: owns the level's physics-prop pieces.
//
// One per level, made by the level loader with the other trigger managers.
// Pieces are appended while the scene files are read and sorted by their
// index once all are read; the race resets and updates every piece, and the
// wall of death reaches them by their place in the sorted list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class gaTriggerPhys;

class gaTriggerPhysManager {
public:
    static gaTriggerPhysManager* instance() { return s_instance; }
    // Makes the manager when there is none; answers the current one.
    static gaTriggerPhysManager* create();
    static void destroy();

    gaTriggerPhysManager();
    ~gaTriggerPhysManager();
    gaTriggerPhysManager(const gaTriggerPhysManager&) = delete;
    gaTriggerPhysManager& operator=(const gaTriggerPhysManager&) = delete;

    // Takes ownership; a null piece is ignored.
    void add(gaTriggerPhys* piece);
    // Ascending by index; pieces of equal index keep their order.
    void sortByIndex();
    // The i-th piece of the list; null out of range.
    gaTriggerPhys* getByIndex(int32_t i) const;
    size_t count() const { return m_pieces.size(); }
    void resetAll();
    void updateAll();

private:
    std::vector<gaTriggerPhys*> m_pieces;
    static inline gaTriggerPhysManager* s_instance = nullptr;
};
