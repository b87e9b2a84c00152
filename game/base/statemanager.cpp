/*
 * Runs the game's state machine over a table of states indexed by id: the constructor fills the
 * table through the installed maker and starts at the boot state, requestState only records a
 * pending state, and update performs the change by calling exit on the old state and enter on the
 * new one before updating whichever state is then current. The controller popup is updated last on
 * each call.
 */
#include "game/base/statemanager.h"

#include <cstdio>

#include "game/base/gamehost.h"

namespace {
const char* nameOf(const gaState* state) { return state ? state->className() : "none"; }
}  // namespace

gaStateManager::gaStateManager() {
    createStates();
    m_current = m_table[kStateBoot];
    if (!m_popup && gaControllerPopup::make) m_popup = gaControllerPopup::make();
}

gaStateManager::~gaStateManager() {
    delete m_popup;
    m_popup = nullptr;
    for (gaState*& slot : m_table) {
        delete slot;
        slot = nullptr;
    }
    m_current = nullptr;
    m_requested = nullptr;
}

void gaStateManager::createStates() {
    if (makeStates)
        makeStates(*this);
    else
        std::fprintf(stderr, "pelmar: the state machine was made before its state maker was installed\n");
}

bool gaStateManager::replaceState(gaState* state) {
    if (!state) return false;
    if (state->id < 0 || state->id >= kStateNone) {
        delete state;
        return false;
    }
    gaState*& slot = m_table[state->id];
    if (slot == state) return true;
    // The current and requested pointers are redirected before the old state is deleted, so
    // neither refers to the deleted state.
    if (slot && m_current == slot) m_current = state;
    if (slot && m_requested == slot) m_requested = state;
    delete slot;
    slot = state;
    return true;
}

gaState* gaStateManager::getState(int32_t id) const {
    return id >= 0 && id < kSlots ? m_table[id] : nullptr;
}

int32_t gaStateManager::currentId() const { return m_current ? m_current->id : kStateNone; }

bool gaStateManager::requestState(int32_t id) {
    gaState* state = getState(id);
    if (!state) {
        // Refused: an id past the table, or a slot without a state (which would leave
        // the machine without a current state).
        if (traceChanges) std::fprintf(stderr, "pelmar: state request %d refused\n", id);
        return false;
    }
    m_requested = state;
    return true;
}

bool gaStateManager::isChanging(int32_t id) const {
    // True only while update is entering a state: m_current is still the old state, m_previousId
    // holds its id and m_nextId the id being entered.
    return m_current && m_current->id == m_previousId && id == m_nextId;
}

void gaStateManager::update() {
    // No platform of this build offers a system overlay, suspend or sign-in service:
    // the steps that serve them never act.
    const bool popupBlocks = m_popup && m_popup->isShowing() && !gaGameHost::current().isFading();

    bool changed = false;
    if (gaState* next = m_requested) {
        changed = true;
        m_nextId = next->id;
        m_requested = nullptr;
        // With no current state, enter receives kStateNone as the previous id.
        m_previousId = kStateNone;
        if (m_current) {
            m_current->exit(m_nextId);
            m_previousId = m_current->id;
        }
        if (traceChanges)
            std::fprintf(stderr, "pelmar: state %d %s -> %d %s\n", m_previousId, nameOf(m_current), next->id,
                         next->className());
        next->enter(m_previousId);
        m_nextId = kStateNone;
        m_current = next;
    }

    // A state that requested another from its enter is not updated before the change.
    if (!(changed && m_requested) && !popupBlocks && m_current) {
        // Skipped for this call while the popup shows and no fade runs; a pending change above has
        // already been applied by then.
        m_current->update();
        const int32_t id = m_current ? m_current->id : kStateNone;
        if (id != kStateVideo && id != kStateLoadSave && afterStateUpdate) afterStateUpdate();
    }

    if (m_popup) m_popup->update();
}
