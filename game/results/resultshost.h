// What the results screen asks of the rest of the game: screen fades of a view, the
// main view's dimming, player 1's buttons pressed this frame and the prompt the
// pointer picked. The default host answers through the race level, the game host and
// the input manager; tests install their own.
#pragma once
#include <cstdint>
#include <string>

class elVisual2d;

class gaResultsHost {
public:
    virtual ~gaResultsHost() = default;

    // Fades a view: -1 black, 0 clear, over `seconds`.
    virtual void fadeView(int32_t view, float level, float seconds);
    // A screen fade is running (the fade controller or a view fading).
    virtual bool isFading();
    // The main view's dimming value and whether it is on: -1 black .. 0 clear. The
    // default host hands it to the game's view 0 as that view's own screen fade,
    // which is drawn over the 3-D scene but under the view's 2-D layer, so the
    // panels and the HUD in front keep their brightness.
    virtual void setViewDimming(float value, bool on);
    // Player 1's buttons pressed this frame, the device's own mask.
    virtual uint32_t pressedButtons();
    // The prompt item the pointer picked this frame (200 retry, 201 exit), 0 for none:
    // the default host answers with what the results' prompt screen reported.
    virtual int32_t pickedItem() { return screenPicked; }

    // The sheet's layout: where an element stands (false and 0,0 when the layout has
    // none), the UI screen's size, and the size of a sheet texture's cut-up. The
    // default host asks the layout manager, the UI manager and the graphics device.
    virtual bool elementPosition(const char* element, float& x, float& y);
    virtual void uiScreenSize(float& w, float& h);
    // The step between an element's repeated parts (a row of glyph cells, the
    // rows of a list); 0,0 when the layout gives none.
    virtual void elementStep(const char* element, float& x, float& y);
    virtual float sheetCutupSize(const char* set, const char* texture);
    // The cut-out of `texture` in `set` the layout names for `element`, in texture
    // coordinates (both corners 0 when the layout gives none).
    virtual void sheetCutout(const char* element, const char* set, const char* texture, float& u0, float& v0,
                             float& u1, float& v1);
    // A text's width in a font of the UI manager.
    virtual float measureText(const char* text, int32_t font);
    // Prompts name keys instead of pad buttons; the label with its bound key.
    virtual bool isKeyboardPromptMode();
    virtual std::string formatKeyPrompt(const char* key, uint32_t button);
    // The key bound to a button in brackets ("[Left]"), for a prompt whose text is
    // not a key of the string table.
    virtual std::string keyName(uint32_t button);
    // The sheet's sprites and texts into and out of the results view (the UI view).
    virtual void addSheetVisual(elVisual2d* visual);
    virtual void removeSheetVisual(elVisual2d* visual);
    // The level's per-player screen effects (a burning car's flash and its
    // on-fire overlays among them); the default host switches the level
    // effects manager's.
    virtual void setScreenEffects(bool on);
    // The race's cameras, once a frame: the players' camera controllers blend
    // their active cameras into the views, so the shown race moment is seen
    // through its orbit camera. The default host runs the race level's camera
    // step (the camera set, then the views take their cameras).
    virtual void updateCameras();

    // The host in use (the default one until a test installs its own).
    static gaResultsHost& current();
    // Installs a host; null restores the default one. Returns the previous host.
    static gaResultsHost* install(gaResultsHost* host);

    // Set by the results screen each frame from its prompt screen.
    int32_t screenPicked = 0;
    float dimming = 0.0f;
    bool dimmingOn = false;
    bool screenEffects = true;
};
