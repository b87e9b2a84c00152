// Installs this platform's rendering contexts into the graphics device: the
// device makes a context by the visual's kind through these makers.
#pragma once

class wsGraphicsDevice;

struct wsShadowObject;
class wsVisualContext;

// The shadow-map settings a shader binds for a context: its own, or for a
// custom or particle context those of its shadow source; null without.
const wsShadowObject* wsShadowObjectOf(wsVisualContext* context);

void wsInstallVisualContextMakers(wsGraphicsDevice& device);
