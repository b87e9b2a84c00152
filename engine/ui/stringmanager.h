// Localised text by key: the table of every key (token) read once from
// "strings/tokens.dat", and the texts of one language, loaded and dropped in
// groups from "strings/<group>/<language>.str". The engine's one string
// manager is made at start-up by createInstance.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/latin1.h"
#include "engine/ui/stringutilities.h"

// Language indices: index into the table of two-letter codes, used as file names.
enum elStringLanguage : int32_t {
    kLanguageGb = 0,
    kLanguageUs = 1,
    kLanguageFr = 2,
    kLanguageCa = 3,
    kLanguageIt = 4,
    kLanguageDe = 5,
    kLanguageEs = 6,
    kLanguageLa = 7,
    kLanguageNl = 8,
    kLanguageRu = 9,
    kLanguagePt = 10,
    kLanguageBr = 11,
    kLanguageJp = 12,
    kLanguageSe = 13,
    kLanguageNo = 14,
    kLanguageDa = 15,
    kLanguageCn = 16,
    kLanguageCount = 17,
    kLanguageKeep = 18,  // passed as a language: keep the current one (detect one when none is set)
};

// Results of findToken besides an index.
enum : int32_t {
    kTokenNotFound = -1,
    kTokenEmptyKey = -2,
};

class elStringTokens;

class elStringManager {
public:
    static constexpr int32_t kMaxGroups = 32;
    static constexpr size_t kSuffixSize = 32;

    // Makes the one manager (later calls do nothing) and returns it.
    static elStringManager* createInstance();
    static elStringManager* instance() { return s_instance; }
    // Drops the one manager (tests and shut-down); instance() is null after.
    static void destroyInstance();

    elStringManager();
    virtual ~elStringManager();
    elStringManager(const elStringManager&) = delete;
    elStringManager& operator=(const elStringManager&) = delete;

    // The two-letter code of a language index, null outside 0..16.
    static const char* languageCode(int32_t language);

    // Reads "strings/tokens.dat" and builds the token table (every text unloaded), and
    // stores the offered languages and the fallback language. A missing or damaged file
    // leaves an empty table (every key then yields one space) and returns false.
    bool loadTokens(uint32_t availableMask, int32_t defaultLanguage);
    // Makes exactly the groups of the mask loaded, in `language` (kLanguageKeep keeps the
    // current one). A language outside 0..16 other than kLanguageKeep changes nothing.
    void loadGroups(uint32_t groupMask, int32_t language);
    // Drops the texts of the groups of the mask.
    void unloadGroups(uint32_t groupMask);

    // Token index; kTokenNotFound when the key is not in the table, kTokenEmptyKey for an
    // empty (or null) key. The key with variantSuffix appended is tried first.
    int32_t findToken(const char* key) const;
    // The text of a key: "" for an empty key, " " for an unknown key, "(ERROR)" for a key
    // whose group is not loaded. Valid until the key's group is unloaded or reloaded.
    const char* getText(const char* key) const;
    // The text of a token index, by the same rules (-2 "", -1 or out of range " ").
    const char* getTextByIndex(int32_t index) const;
    // The token's name as stored in the table; null outside the table.
    const char* getTokenName(int32_t index) const;
    // The language the system's language maps to among the offered ones.
    int32_t detectLanguage() const;

    int32_t getCurrentLanguage() const { return m_currentLanguage; }
    // The current language's code, "" before the first load.
    const char* getCurrentLanguageCode() const;
    int32_t getDefaultLanguage() const { return m_defaultLanguage; }
    uint32_t getAvailableLanguages() const { return m_availableLanguages; }
    uint32_t getLoadedGroups() const { return m_loadedGroups; }
    int32_t getTokenCount() const;
    int32_t getGroupCount() const;
    // The group's name from tokens.dat, null outside the groups.
    const char* getGroupName(int32_t group) const;
    // Group text files opened since the manager was made (what a reload read).
    uint32_t getFilesOpened() const { return m_filesOpened; }
    // The group's text buffer (null while never loaded); a reload reuses it.
    const char* getGroupBuffer(int32_t group) const;

    // Tried first on every lookup; empty = none. The game writes "_PC" at start-up.
    char variantSuffix[kSuffixSize] = {};

private:
    void loadGroup(int32_t group, int32_t language);
    void clearTexts(int32_t group);
    // Names a damaged or missing file and what is wrong, once per file and kind
    // of damage for the manager's life.
    void reportFile(const char* path, const std::string& what);

    static inline elStringManager* s_instance = nullptr;

    int32_t m_currentLanguage = -1;
    int32_t m_defaultLanguage = 0;
    uint32_t m_availableLanguages = 0xFFFFFFFFu;
    uint32_t m_loadedGroups = 0;
    uint32_t m_filesOpened = 0;
    elStringTokens* m_tokens = nullptr;         // the table read from tokens.dat
    std::vector<char*> m_groupBuffers;          // one text buffer per group, null until loaded
    std::vector<const char*> m_texts;           // one text per token, null while unloaded
    std::set<std::string> m_reported;           // "path: what" already reported
};
