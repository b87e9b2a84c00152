// How level objects show their visuals in the game's views. The game object installs
// these when it makes its views; without them a visual is built but shown nowhere.
#pragma once
#include "engine/visual/visual.h"

class elVisual3d;

struct gaLevelViews {
    // View 0 alone.
    static inline void (*addToMainView)(elVisual* visual) = nullptr;
    static inline void (*removeFromMainView)(elVisual* visual) = nullptr;
    // Every active player view and the second view.
    static inline void (*addToViews)(elVisual* visual) = nullptr;
    static inline void (*removeFromViews)(elVisual* visual) = nullptr;

    // Gives a placed level object's visual its shadow from the level environment's
    // shadow settings (kind 0 gauntlet objects, 1 animated objects).
    static inline void (*addShadow)(elVisual3d* visual, int kind) = nullptr;

    // Shows or hides a visual (its flag, then the state record).
    static void setShown(elVisual* v, bool shown) {
        if (!v) return;
        v->shown = shown ? 1 : 0;
        v->setVisible(shown);
    }

    static void showInMainView(elVisual* v) {
        if (v && addToMainView) addToMainView(v);
    }
    static void hideFromMainView(elVisual* v) {
        if (v && removeFromMainView) removeFromMainView(v);
    }
    static void showInViews(elVisual* v) {
        if (v && addToViews) addToViews(v);
    }
    static void hideFromViews(elVisual* v) {
        if (v && removeFromViews) removeFromViews(v);
    }
};
