#include "game/ui/uispritetable.h"

void gaUISpriteTable::build() {
    if (elUIManager* ui = elUIManager::instance()) ui->init(elResource(kConfigScript), rows);
}

gaUISpriteTable::~gaUISpriteTable() {
    elUIManager* ui = elUIManager::instance();
    if (ui && ui->spriteEntries == rows) {
        ui->spriteEntries = nullptr;
        ui->spriteEntryCount = 0;
    }
}
