#include "engine/core/files/savedevice.h"

elSaveDevice::~elSaveDevice() = default;
