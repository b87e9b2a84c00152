// The results sheet as the results screen lays it out: every sprite and text it makes,
// by element name, with position, rotation, colour, scale, text, font, presentation
// group and whether it shows. Sprites are 2D visuals cut out of "results_sheet" (or of
// the button texture), texts are UI text items, and element positions come from the
// results host's layout.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/memory/ssp.h"

#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"

struct gaResultsSheetItem {
    enum Kind { kSprite, kText };

    // The element (or role) name; repeated elements carry "#n".
    std::string name;
    Kind kind = kSprite;
    // A sprite's texture and cut-out frame; a text's key and what it shows.
    std::string texture;
    std::string frame;
    std::string key;
    std::string text;
    int32_t font = -1;
    // Screen item id (200 retry, 201 exit), 0 for none.
    int32_t itemId = 0;
    // Presentation group 0..3, -1 for none.
    int32_t group = -1;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scale = 1.0f;
    // A text's box width.
    float width = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool mirrorU = false;
    bool mirrorV = false;
    bool visible = false;
    // A glyph cell its value leaves empty: never drawn, whatever else shows.
    bool blank = false;
    // A text that grows and shrinks about its middle instead of its top left.
    bool scalesAboutCentre = false;
    elSSP<elVisual2d> visual;
    // A text's item; its glyph group is in the results view.
    elSSP<elUIItemText> textItem;

    void setColour(const float* c);
    void setAlpha(float a);
};

class gaResultsSheet {
public:
    // Appends an item; references stay valid while the sheet lives.
    gaResultsSheetItem& add(const std::string& name, gaResultsSheetItem::Kind kind);
    gaResultsSheetItem* find(const std::string& name);
    // Shows or hides an item (nothing for an unknown name).
    void show(const std::string& name, bool on);
    bool isShown(const std::string& name);
    // Every item released, each sprite leaving the results view first.
    void clear();

    std::deque<gaResultsSheetItem> items;
    // The presentation groups: uniform scale and alpha.
    float groupScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float groupAlpha[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool shown = false;
};

// The label, unit and goal rows of a race type.
struct gaResultsRowForm {
    const char* labelKey = nullptr;
    const char* unitKey = nullptr;
    bool isTime = false;
    bool grouped = false;
    int32_t decimals = 0;
    int32_t goalDecimals = 0;
};
// False for the race types that show no label, unit or goal values.
bool resultsRowForm(int32_t raceType, bool imperial, gaResultsRowForm& form);
// The dot leader of a goal row for its value as shown (d = countDigitsBeyondFirst).
int32_t resultsDotCount(int32_t raceType, float shownGoal, const char* unitText);
// The area-name key of an event group: "stage_2".."stage_6" for a group containing
// "stage2".."stage6", else "stage_1".
const char* resultsAreaKey(const char* groupName);
