// A labelled row that offers a choice between two buttons, optionally with a
// faded mirror image below it (pictures flipped and cut to half height, 40 %
// opacity); the chosen button shows sprite-table row 18, the other row 19.
#pragma once
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uispritedef.h"

class elUIScreen;

// The three definitions receive the mirror pictures; they are used only with
// reflection and must live as long as the row.
void createOptionRow(elUIScreen& screen, int32_t firstId, int32_t secondId, float y, const char* labelKey,
                     bool firstChosen, const char* firstLabelKey, const char* secondLabelKey, bool withReflection,
                     elUISpriteDef& rowDef, elUISpriteDef& firstDef, elUISpriteDef& secondDef);
// Gives the chosen button of a row the chosen look; true when both buttons exist
// and the chosen id is one of them. The second chosen while it already has the
// chosen look changes nothing.
bool selectOptionPair(elUIScreen& screen, int32_t chosenId, int32_t firstId, int32_t secondId, bool withReflection,
                      elUISpriteDef& firstDef, elUISpriteDef& secondDef);
// The sprite-table row the item's first sprite is, or -1.
int32_t shownSpriteRow(const elUIItem* item);
