// What the game object and its states ask of the device side: the graphics device's
// frame time, time scale, screen size and debug output, the input, UI and string
// managers, the screen fades and the system's platform flags. The default host forwards
// to the engine interfaces; the time scale it keeps itself, and the few calls whose
// target this platform does not have do nothing (each says why). Tests install their
// own host.
#pragma once
#include <cstdint>

#include "engine/core/math/colour.h"

// String group masks the game loads: bit 0 the common texts, bit 1 the front end's,
// bit 2 a level's.
enum gaStringGroups : uint32_t {
    kStringGroupsCommon = 1,
    kStringGroupsFrontEnd = 3,
    kStringGroupsLevel = 5,
    kStringGroupsAll = 0xFFFFFFFFu,
};

class gaGameHost {
public:
    virtual ~gaGameHost() = default;

    // The graphics device's last frame time in seconds (may be 0 or negative when the
    // device has not measured one).
    virtual float frameSeconds();
    virtual float timeScale() { return m_timeScale; }
    virtual void setTimeScale(float scale) { m_timeScale = scale; }
    // Screen width and height in pixels: the graphics device's screen size, whole
    // pixels; 1280 x 720 while no device reports one.
    virtual void screenSize(float& width, float& height);
    // Flushes the device's debug output between sub-steps. Nothing to do here: the
    // device's debug texts and primitives are per frame, handed over with the frame
    // and emptied when their frame block comes round again, so a sub-step has
    // nothing of its own to flush.
    virtual void flushDebug() {}
    // Resets the debug primitive batch of the calling thread. Nothing to do here: the
    // debug drawer records into the current frame block, which the device clears at
    // each frame's hand-over; it has no separate batch per thread to reset.
    virtual void resetDebugBatch() {}
    // Updates every input device (sub-steps after the first).
    virtual void updateInput();
    // The UI manager's cursors, once a sub-step.
    virtual void updateUI();
    // The UI manager's "ui" viewport and cursor visuals.
    virtual void releaseUIViewport();
    virtual void attachUICursors();
    // The colour the graphics device clears a view to.
    virtual void setClearColour(int32_t view, const elColour& colour);
    // Snaps one fade channel of a view to black.
    virtual void snapFadeToBlack(int32_t view, int32_t channel);
    // Starts a fade of both channels of a view toward a level (-1 black, 0 clear)
    // over `seconds` (mode 1) on the engine's screen fades.
    virtual void startFade(int32_t view, float target, float seconds);
    // True while a screen fade runs (the fade controller busy or counting frames).
    virtual bool isFading();
    // Reads the string manager's token table with the offered-language mask; `keep`
    // picks "us" as the default language, else "gb".
    virtual void setStringGroupMask(uint32_t mask, bool keep);
    // Makes exactly the string groups of the mask loaded (language 18 keeps the current one).
    virtual void loadStringGroups(uint32_t mask, int32_t language);
    // Drops the texts of the string groups of the mask.
    virtual void unloadStringGroups(uint32_t mask);
    // The suffix the string manager tries first on every lookup.
    virtual void setPlatformSuffix(const char* suffix);
    // The system's platform flags: 0 a British-English locale, 1 a Latin-American one.
    virtual bool platformFlag(int32_t which);
    // Enables the pads' system query (system interface, argument 1). Nothing to do
    // here: the system interface of this platform has no such switch, and the pads
    // report the system combination through their buttons alone.
    virtual void enableInputQuery() {}
    // Clears the game's byte of the shared render-option record. Nothing to do here:
    // this platform's graphics device keeps no such record and reads no option byte.
    virtual void clearRenderOption() {}
    // Binds a menu button bit of player 0's keyboard to a key code.
    virtual void bindMenuKey(uint32_t buttonBit, int32_t key);

    // The host in use (the default one until a test installs its own).
    static gaGameHost& current();
    // Installs a host; null restores the default one. Returns the previous host.
    static gaGameHost* install(gaGameHost* host);

protected:
    float m_timeScale = 1.0f;
};
