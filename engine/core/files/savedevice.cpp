/*
 * Fallbacks for devices that cannot tell more: lookUp answers only from exists, with no reason
 * given, and nothing is kept aside.
 */
#include "engine/core/files/savedevice.h"

elSaveDevice::~elSaveDevice() = default;

elSaveFileState elSaveDevice::lookUp(const char* name, std::string* reason) {
    if (reason) reason->clear();
    return exists(name) ? elSaveFileState::readable : elSaveFileState::absent;
}

bool elSaveDevice::keepAsideOnReplace(const char*) { return false; }
