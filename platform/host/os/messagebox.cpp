/*
 * Echoes every message to stderr, then shows an SDL dialog only when the environment names an X11
 * or Wayland display and dialogs are not disabled.
 */
#include "platform/host/os/messagebox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

bool messageBoxesCanShow() {
    // Any non-empty PELMAR_NO_DIALOGS other than "0" turns dialogs off; "0" or an empty value
    // leaves them on.
    if (const char* off = std::getenv("PELMAR_NO_DIALOGS"); off && *off && std::strcmp(off, "0") != 0) return false;
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

void showMessageBox(const char* text, const char* title, MessageBoxIcon icon) {
    // A null text or title becomes empty, so both the stderr line and the dialog get valid
    // strings.
    if (!text) text = "";
    if (!title) title = "";
    // Outside text is passed only as an argument, never as the format.
    if (*title)
        std::fprintf(stderr, "%s: %s\n", title, text);
    else
        std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    if (!messageBoxesCanShow()) return;
    Uint32 flags = 0;
    switch (icon) {
        case MessageBoxIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
        case MessageBoxIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
        case MessageBoxIcon::Information: flags = SDL_MESSAGEBOX_INFORMATION; break;
        // None leaves the flags at 0.
        default: break;
    }
    SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
}

}  // namespace host
