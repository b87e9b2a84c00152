/*
 * Gives elSaveDevice its out-of-line virtual destructor, defaulted and doing nothing.
 */
#include "engine/core/savedevice.h"

elSaveDevice::~elSaveDevice() = default;
