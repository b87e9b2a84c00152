/*
 * Keeps the one installed game flow. get falls back to a static quiet default, and a flow
 * uninstalls itself when destroyed.
 */
#include "game/camera/cameraflow.h"

namespace {
gaCameraFlow* s_installed = nullptr;
}

gaCameraFlow::~gaCameraFlow() { uninstall(this); }

gaCameraFlow& gaCameraFlow::get() {
    static gaCameraFlow quiet;
    return s_installed ? *s_installed : quiet;
}

void gaCameraFlow::install(gaCameraFlow* flow) { s_installed = flow; }

void gaCameraFlow::uninstall(gaCameraFlow* flow) {
    // A flow that is not the installed one leaves the installed one alone.
    if (s_installed == flow) s_installed = nullptr;
}
