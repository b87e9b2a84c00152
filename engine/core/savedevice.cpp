#include "engine/core/savedevice.h"

elSaveDevice* elSaveDevice::instance = nullptr;

elSaveDevice::elSaveDevice() { instance = this; }

elSaveDevice::~elSaveDevice() {
    if (instance == this) instance = nullptr;
}
