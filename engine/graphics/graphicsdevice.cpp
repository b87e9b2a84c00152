/*
 * Gives the base graphics service a default combined visual, which is always empty.
 */
#include "engine/graphics/graphicsdevice.h"

#include "engine/visual/visual.h"

elSSP<elVisual> elGraphicsDevice::createCombinedVisual(const vectorfast<elSSP<elVisual>>&) { return elSSP<elVisual>(); }
