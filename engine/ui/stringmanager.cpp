#include "engine/ui/stringmanager.h"

elStringManager* elStringManager::createInstance() {
    if (!s_instance) s_instance = new elStringManager();
    return s_instance;
}

void elStringManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

elStringManager::elStringManager() = default;
elStringManager::~elStringManager() { (void)m_tokens; }

const char* elStringManager::languageCode(int32_t) { return nullptr; }
bool elStringManager::loadTokens(uint32_t, int32_t) { return false; }
void elStringManager::loadGroups(uint32_t, int32_t) {}
void elStringManager::unloadGroups(uint32_t) {}
int32_t elStringManager::findToken(const char* key) const { return key && *key ? kTokenNotFound : kTokenEmptyKey; }
const char* elStringManager::getText(const char* key) const { return getTextByIndex(findToken(key)); }
const char* elStringManager::getTextByIndex(int32_t index) const { return index == kTokenEmptyKey ? "" : " "; }
const char* elStringManager::getTokenName(int32_t) const { return nullptr; }
int32_t elStringManager::detectLanguage() const { return m_defaultLanguage; }
const char* elStringManager::getCurrentLanguageCode() const { return ""; }
int32_t elStringManager::getTokenCount() const { return 0; }
int32_t elStringManager::getGroupCount() const { return 0; }
const char* elStringManager::getGroupName(int32_t) const { return nullptr; }
const char* elStringManager::getGroupBuffer(int32_t) const { return nullptr; }
void elStringManager::loadGroup(int32_t, int32_t) {}
void elStringManager::clearTexts(int32_t) {}
