/*
 * Empties both snapshots' item and receiver lists on destruction.
 */
#include "platform/win/visual/contexts/visualshadowcontext.h"

wsVisualShadowContext::~wsVisualShadowContext() {
    for (wsShadowSnapshot& s : snapshots) s.clearLists();
}
