// The sprite definitions of the front-end and HUD sheets, by row. Its build hands
// the rows to the UI manager with the UI configuration; the rows keep their
// defaults until the front-end sheets fill them.
#pragma once

#include "engine/ui/uimanager.h"
#include "engine/ui/uispritedef.h"
#include "game/flow/singleton.h"

class gaUISpriteTable : public gaSingleton<gaUISpriteTable> {
public:
    static constexpr const char* kSingletonName = "gaUISpriteTable";
    static constexpr const char* kConfigScript = "config/ui";

    gaUISpriteTable() { build(); }
    // The UI manager lets go of the rows with the table.
    ~gaUISpriteTable();

    // Initialises the UI manager with the configuration and these rows.
    void build();

    elUISpriteDef rows[elUIManager::kSpriteEntryCount];
};
