/*
 * Keeps one global manager that owns every physics-prop piece by raw pointer and deletes them all
 * when it is destroyed. It finds pieces by list position and resets or updates all of them.
 */
#include "game/trigger/phys/physpropmanager.h"

#include <algorithm>

#include "game/trigger/phys/physprop.h"

gaTriggerPhysManager* gaTriggerPhysManager::create() {
    // The constructor stores itself in s_instance, so the new object is not lost.
    if (!s_instance) new gaTriggerPhysManager();
    return s_instance;
}

void gaTriggerPhysManager::destroy() { delete s_instance; }

gaTriggerPhysManager::gaTriggerPhysManager() { s_instance = this; }

gaTriggerPhysManager::~gaTriggerPhysManager() {
    for (gaTriggerPhys* p : m_pieces) delete p;
    m_pieces.clear();
    if (s_instance == this) s_instance = nullptr;
}

void gaTriggerPhysManager::add(gaTriggerPhys* piece) {
    if (piece) m_pieces.push_back(piece);
}

void gaTriggerPhysManager::sortByIndex() {
    std::stable_sort(m_pieces.begin(), m_pieces.end(),
                     [](const gaTriggerPhys* a, const gaTriggerPhys* b) { return a->index < b->index; });
}

gaTriggerPhys* gaTriggerPhysManager::getByIndex(int32_t i) const {
    // Lookup is by position, so negative or too-large positions give null.
    if (i < 0 || static_cast<size_t>(i) >= m_pieces.size()) return nullptr;
    return m_pieces[static_cast<size_t>(i)];
}

void gaTriggerPhysManager::resetAll() {
    for (gaTriggerPhys* p : m_pieces) p->reset();
}

void gaTriggerPhysManager::updateAll() {
    for (gaTriggerPhys* p : m_pieces) p->update();
}
