/*
 * Destruction clears the draw lists of every shadow snapshot held.
 */
#include "platform/win/visual/visualshadowcontext.h"

wsVisualShadowContext::~wsVisualShadowContext() {
    for (wsShadowSnapshot& s : snapshots) s.clearLists();
}
