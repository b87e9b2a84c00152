#include "engine/ui/uimanager.h"

elUIManager* elUIManager::create() {
    if (!s_instance) s_instance = new elUIManager();
    return s_instance;
}
