// Installs this platform's rendering contexts into the graphics device: the
// device makes a context by the visual's kind through these makers.
#pragma once

class wsGraphicsDevice;

void wsInstallVisualContextMakers(wsGraphicsDevice& device);
