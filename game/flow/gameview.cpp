/*
 * Keeps a view's visuals without duplicates: adding skips null and present entries, and removing
 * erases every match.
 */
#include "game/flow/gameview.h"

#include <algorithm>

void gaView::addVisual(elVisual* visual) {
    if (visual && !hasVisual(visual)) visuals.push_back(visual);
}

void gaView::removeVisual(elVisual* visual) {
    visuals.erase(std::remove(visuals.begin(), visuals.end(), visual), visuals.end());
}

bool gaView::hasVisual(const elVisual* visual) const {
    return std::find(visuals.begin(), visuals.end(), visual) != visuals.end();
}
