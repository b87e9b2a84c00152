// elUIItemSelect: an option control, a label followed by a value between two
// arrows. Left and right (buttons on the focused select, or clicks on the
// arrows) step through literal or localised options; the list wraps. The
// select is built from child items only: two texts, a frame and two arrows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/uiitem.h"
#include "engine/ui/uiitemtext.h"

class elUIItemSelect : public elUIItem {
public:
    static constexpr int32_t kLeftArrowId = 1010;
    static constexpr int32_t kRightArrowId = 1011;
    // Seconds an arrow keeps its pressed look after it acted.
    static constexpr float kArrowPressSeconds = 0.1f;
    // Sprite rows the arrows and frame default to.
    static constexpr int32_t kDefaultLeftArrow = 3, kDefaultRightArrow = 4, kDefaultFrame = 7;
    static constexpr int32_t kDefaultUpArrow = 5, kDefaultDownArrow = 6;

    struct Option {
        bool localised = false;
        int32_t key = -1;  // token index of a localised option
        std::string text;  // the literal text
    };

    elUIItemSelect(int32_t id, float x, float y, float width, int32_t optionCount, bool horizontal, float labelWidth,
                   int32_t frameSprite, int32_t leftArrowSprite, int32_t rightArrowSprite, bool compact,
                   int32_t fontIndex);
    ~elUIItemSelect() override;

    void setVisible(bool on) override;
    void setColour(const elColour& c) override;
    void setDisabledColour(const elColour& c) override;
    void setDisabled(bool on) override;
    void update(float dt) override;
    void postInput(int32_t& activatedId) override;
    int32_t updatePointer(int32_t& player) override;
    int32_t handleButtons(int32_t& player) override;
    int32_t handleClick() override;
    void applyFocusLook(bool force) override;
    virtual void setValueColour(const elColour& c);
    virtual void hideArrows();
    virtual void setArrowsVisible(bool on);

    void addOption(const char* text);
    void addOptionKey(const char* key);
    void clearOptions();
    // The option's text; an index outside the list raises std::out_of_range.
    std::string getOptionText(int32_t i) const;
    // Shows option `index`, held to the list (an empty list shows "").
    void updateOptionText();
    void previousOption();
    void nextOption();
    void setLabelText(const char* text);
    void setLabelKey(const char* key);

    std::vector<Option> options;
    int32_t index = 0;
    int32_t arrowMode = 2;
    int32_t activatedThisFrame = -1;
    float valueOffsetY = 0.0f;
    elSSP<elUIItemText> labelText, valueText;
    elSSP<elUIItem> frameSprite, leftArrow, rightArrow;
    bool arrowLatch = false;
    int32_t rightArrowId = kRightArrowId;
    int32_t leftArrowId = kLeftArrowId;
    float leftArrowTimer = 0.0f, rightArrowTimer = 0.0f;

private:
    void showOptionCount1();
    void moveValueText(bool emptyLabel);
};
