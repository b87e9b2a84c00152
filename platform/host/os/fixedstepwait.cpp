/*
 * Holds the bound that every fixed-step wait shares, and prints a wait's give-up message at most
 * once per FixedStepWait object.
 */
#include "platform/host/os/fixedstepwait.h"

#include <cstdio>

namespace host {

namespace {
std::atomic<uint32_t> s_boundMs{60000};
}

uint32_t FixedStepWait::boundMs() { return s_boundMs.load(); }

void FixedStepWait::setBoundMs(uint32_t ms) { s_boundMs.store(ms); }

void FixedStepWait::tellGaveUp(uint32_t bound) {
    // exchange returns the old flag, so only the first call prints.
    if (m_told.exchange(true)) return;
    std::fprintf(stderr,
                 "pelmar: %s was not done after %g s of waiting in a fixed-step run; the run goes on without "
                 "waiting for it (said once)\n",
                 m_what, bound / 1000.0);
}

}  // namespace host
