/*
 * Turns system and device result codes into readable text and shows error boxes titled with the
 * game title.
 */
#include "platform/win/core/errortext.h"

#include <cstdio>

#include "engine/core/game.h"
#include "platform/host/os/errortext.h"
#include "platform/host/os/messagebox.h"

std::string getWin32ErrorText(int32_t code) {
    // When the system has no text for the code, the text becomes "Unknown error" followed by the
    // number.
    std::string text = host::systemErrorText(code);
    if (text.empty()) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "Unknown error %d", static_cast<int>(code));
        text = buffer;
    }
    return text;
}

std::string getDirectXErrorName(int32_t result) {
    struct Name {
        uint32_t code;
        const char* name;
    };
    static const Name names[] = {
        {0x00000000u, "S_OK"},
        {0x80004001u, "E_NOTIMPL"},
        {0x80004005u, "E_FAIL"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "E_INVALIDARG"},
        {0x88760868u, "D3DERR_DEVICELOST"},
        {0x88760869u, "D3DERR_DEVICENOTRESET"},
        {0x8876086Au, "D3DERR_NOTAVAILABLE"},
        {0x8876086Cu, "D3DERR_INVALIDCALL"},
        {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
        {0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
        {0x8876086Du, "D3DERR_DRIVERINVALIDCALL"},
        {0x88760870u, "D3DERR_DEVICEREMOVED"},
    };
    // A linear search of the small table. Codes missing from it are shown as eight hex digits,
    // such as 0x887600FF.
    for (const Name& n : names)
        if (n.code == static_cast<uint32_t>(result)) return n.name;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(result));
    return buffer;
}

void showErrorBox(const char* text) {
    elGame* game = elGame::instance();
    // The title stays empty until a game instance exists.
    host::showMessageBox(text, game ? game->getTitle() : "", host::MessageBoxIcon::Error);
}
