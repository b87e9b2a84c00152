#include "engine/ui/stringmanager.h"

elStringManager* elStringManager::createInstance() {
    if (!s_instance) s_instance = new elStringManager();
    return s_instance;
}
