// The rectangle of the current capture tile while a tiled screenshot runs:
// with n tiles per side and tile t (row t / n, column t mod n), the tile's
// part of the game area (or of a fixed 1280 x 720 space), and the width and
// height divided by n. Nothing changes when no tiled capture runs.
#pragma once

class wsRenderDevice;

bool captureTileActive(const wsRenderDevice& device);
void narrowToCaptureTile(const wsRenderDevice& device, float& height, float& width, float& left, float& right, float& top, float& bottom);
void narrowToCaptureTile1280(float& height, const wsRenderDevice& device, float& width, float& left, float& right, float& top,
                             float& bottom);
