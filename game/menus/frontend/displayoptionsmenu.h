// The display options (state 12): every display mode of the graphics device as a line
// of text, the current one marked, and a switch to the mode the player picks. Back
// leaves through the load/save state on to the driver select.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "game/base/state.h"
#include "game/menus/common/fixeduiscreen.h"

class elGraphicsDevicePC;

class gaDisplayOptionsMenu : public gaState {
public:
    static constexpr int32_t kFont = 8;
    static constexpr int16_t kScreenLayer = 100;
    static constexpr float kLineGap = 3.0f;
    static constexpr float kWrapWidth = 608.0f;
    static constexpr unsigned kConfirmMask = 1;
    static constexpr unsigned kBackMask = 2;
    // After back the load/save state goes on to this state.
    static constexpr int32_t kBackTarget = 6;

    struct DisplayModeRow {
        uint32_t width = 0, height = 0, refreshRate = 0, fourth = 0;
        elSSP<elUIItemText> text;
    };

    gaDisplayOptionsMenu();
    ~gaDisplayOptionsMenu() override;

    void activate(int32_t) override {}
    void deactivate(int32_t) override {}
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaDisplayOptionsMenu"; }

    void build();
    void buildRows();
    void scrollToSelection();
    // Switches to row i's mode, keeping the window or full-screen display; false
    // when the device refuses (nothing changes then).
    bool applyMode(uint32_t row);

    // The device's PC side, or null.
    static elGraphicsDevicePC* pcInterface();

    float lineStep() const { return m_lineStep; }
    float bandTop() const { return 2.0f * m_lineStep; }
    float bandBottom() const { return m_screenHeight - m_lineStep; }

    elSSP<elUIScreen> screen;
    std::vector<DisplayModeRow> rows;
    elSSP<elUIItemText> currentModeText;
    // Unsigned, as the device's row ids; every use goes through scrollToSelection's
    // range check first.
    uint32_t selectedIndex = 0;

private:
    void releaseItems();
    void measure();

    float m_lineStep = kLineGap;
    float m_screenWidth = 1280.0f;
    float m_screenHeight = 720.0f;
    // On while the screen shows: laid out in the screen the 2-D renderer draws in.
    gaFixedUiScreen fixedUi;
};
