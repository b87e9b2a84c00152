/*
 * Holds the localised texts: loadTokens reads the token table, which names every key and its
 * group, and sizes one text pointer per token and one buffer slot per group. loadGroups then reads
 * one file per wanted group in the chosen language into that group's buffer and points each
 * token's text into it. Lookups hash the key, trying the key joined with variantSuffix before the
 * plain key, and give fallback texts for empty, unknown or unloaded keys. loadTokens must succeed
 * before groups load, as every count comes from the sizes it sets.
 */
#include "engine/ui/stringmanager.h"

#include <cstdio>
#include <cstring>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "engine/core/system.h"
#include "engine/ui/stringgroupfile.h"
#include "engine/ui/stringtokens.h"

namespace {

// Indexed by language number: the index picks the file name and the bit in the available mask.
constexpr const char* kLanguageCodes[kLanguageCount] = {"gb", "us", "fr", "ca", "it", "de", "es", "la", "nl",
                                                         "ru", "pt", "br", "jp", "se", "no", "da", "cn"};
constexpr const char* kFolder = "strings";
constexpr size_t kJoinedKeySize = 256;  // key and suffix together, terminator included

elSSP<elFile> openFile(const char* path) {
    elFileManager* files = elSingleton<elFileManager>::instance();
    // With no file manager nothing opens, which callers report as a missing file.
    if (!files) return {};
    return files->open(path, 1);
}

bool isLanguage(int32_t language) { return language >= 0 && language < kLanguageCount; }

}  // namespace

elStringManager* elStringManager::createInstance() {
    if (!s_instance) s_instance = new elStringManager();
    return s_instance;
}

// After this, createInstance makes a new manager with no table.
void elStringManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

elStringManager::elStringManager() : m_tokens(new elStringTokens()) {}

elStringManager::~elStringManager() {
    for (char* buffer : m_groupBuffers) delete[] buffer;
    delete m_tokens;
}

const char* elStringManager::languageCode(int32_t language) {
    return isLanguage(language) ? kLanguageCodes[language] : nullptr;
}

const char* elStringManager::getCurrentLanguageCode() const {
    const char* code = languageCode(m_currentLanguage);
    return code ? code : "";
}

bool elStringManager::loadTokens(uint32_t availableMask, int32_t defaultLanguage) {
    // A second table replaces the first: every loaded text goes with it.
    unloadGroups(0xFFFFFFFFu);
    for (char* buffer : m_groupBuffers) delete[] buffer;
    m_groupBuffers.clear();
    m_texts.clear();
    // Cleared only after unloadGroups, which reads the old table's token lists to null the texts.
    m_tokens->clear();
    m_availableLanguages = availableMask;
    m_defaultLanguage = defaultLanguage;

    char path[64];
    formatStringTerminated(path, sizeof(path), "%s/tokens.dat", kFolder);
    elSSP<elFile> file = openFile(path);
    if (!file || !file->isOpen()) {
        reportFile(path, "missing");
        return false;
    }
    const uint32_t size = file->size();
    // An all-ones size or one above 64 MiB is refused before any buffer is made.
    if (size == 0xFFFFFFFFu || size > (64u << 20)) {
        file->close();
        reportFile(path, "size out of range");
        return false;
    }
    std::vector<uint8_t> bytes(size);
    // An empty file skips the read and reaches the parser with no bytes.
    const int32_t got = size ? file->read(bytes.data(), size) : 0;
    file->close();
    if (got != int32_t(size)) {
        reportFile(path, "short read");
        return false;
    }
    std::string error;
    if (!m_tokens->parse(bytes.data(), bytes.size(), &error)) {
        // A half-parsed table is dropped, leaving zero tokens and groups.
        m_tokens->clear();
        reportFile(path, error.empty() ? std::string("damaged") : error);
        return false;
    }
    // Every slot starts null: texts read "(ERROR)" until their group loads.
    m_groupBuffers.assign(m_tokens->groupCount(), nullptr);
    m_texts.assign(m_tokens->tokenCount(), nullptr);
    return true;
}

void elStringManager::loadGroups(uint32_t groupMask, int32_t language) {
    if (language == kLanguageKeep) {
        language = m_currentLanguage;
        // -1 means no language chosen yet, so the system's is detected.
        if (language == -1) language = detectLanguage();
    }
    // A language outside the code table would name no file.
    if (!isLanguage(language)) return;
    // Nothing to do when the same groups are already loaded in that language.
    if (language == m_currentLanguage && groupMask == m_loadedGroups) return;
    // Only groups leaving the mask are freed; kept ones reuse their buffers, even when the
    // language changes.
    unloadGroups(m_loadedGroups & ~groupMask);
    const bool sameLanguage = language == m_currentLanguage;
    for (int32_t g = 0; g < kMaxGroups; ++g) {
        const uint32_t bit = 1u << g;
        if (!(groupMask & bit)) continue;
        // Example: mask 0b011 loaded, new mask 0b110, same language: group 0 is unloaded, group 1
        // skipped, group 2 read.
        if (sameLanguage && (m_loadedGroups & bit)) continue;
        loadGroup(g, language);
    }
    m_currentLanguage = language;
    m_loadedGroups = groupMask;
}

void elStringManager::loadGroup(int32_t group, int32_t language) {
    // Mask bits beyond the table's groups load nothing but still enter m_loadedGroups.
    if (group >= getGroupCount()) return;
    const uint32_t size = m_tokens->groupSize(group);
    char*& buffer = m_groupBuffers[group];
    // Zero-filled and at least one byte; its size comes from the table, so a reload into the same
    // buffer keeps the same bound.
    if (!buffer) buffer = new char[size ? size : 1]();
    char path[256];
    formatStringTerminated(path, sizeof(path), "%s/%s/%s.str", kFolder, m_tokens->groupName(group).c_str(),
                           kLanguageCodes[language]);
    // Counted before opening, so missing files count too.
    ++m_filesOpened;
    elSSP<elFile> file = openFile(path);
    if (!file || !file->isOpen()) {
        reportFile(path, "missing");
        return;
    }
    const std::vector<int32_t>& tokens = m_tokens->groupTokens(group);
    const uint32_t wanted = m_tokens->groupTokenCount(group);
    // Record k belongs to the group's k-th token, so each text pointer goes to that token's slot.
    const uint32_t read = readStringGroupFile(*file, buffer, size, wanted,
                                              [&](uint32_t record, const char* text) { m_texts[tokens[record]] = text; });
    file->close();
    // The texts it lacks read as their keys' fallbacks.
    if (read == 0 && wanted > 0) reportFile(path, "holds no texts");
    else if (read < wanted)
        reportFile(path, "damaged after " + std::to_string(read) + " of " + std::to_string(wanted) + " texts");
}

void elStringManager::reportFile(const char* path, const std::string& what) {
    // Each path and reason is printed once; a repeat is dropped by the set insert.
    if (!m_reported.insert(std::string(path) + ": " + what).second) return;
    std::fprintf(stderr, "\"%s\" not loaded: %s\n", path, what.c_str());
}

void elStringManager::clearTexts(int32_t group) {
    const std::vector<int32_t>& tokens = m_tokens->groupTokens(group);
    const uint32_t count = m_tokens->groupTokenCount(group);
    // Only this group's tokens are nulled; other groups' texts stay.
    for (uint32_t k = 0; k < count; ++k) m_texts[tokens[k]] = nullptr;
}

void elStringManager::unloadGroups(uint32_t groupMask) {
    for (int32_t g = 0; g < getGroupCount(); ++g) {
        if (!(groupMask & (1u << g))) continue;
        // Bits at or above the group count are skipped by the loop but still cleared from
        // m_loadedGroups.
        delete[] m_groupBuffers[g];
        m_groupBuffers[g] = nullptr;
        clearTexts(g);
    }
    m_loadedGroups &= ~groupMask;
}

int32_t elStringManager::findToken(const char* key) const {
    if (!key || !*key) return kTokenEmptyKey;
    // The key is hashed once; the variant's hash continues from it over the suffix.
    const size_t keyLength = std::strlen(key);
    const uint32_t keyHash = foldedNameHash(key, keyLength);
    // Example: a 250-byte key and a 10-byte suffix hash as 250 and 5 bytes; a 300-byte key hashes
    // its first 255 bytes with a suffix length of 0.
    if (variantSuffix[0]) {
        // Key and suffix as joined into a 256-byte buffer: cut at 255 bytes.
        size_t suffixLength = strnlen(variantSuffix, kSuffixSize - 1);
        const size_t first = keyLength < kJoinedKeySize - 1 ? keyLength : kJoinedKeySize - 1;
        if (suffixLength > kJoinedKeySize - 1 - first) suffixLength = kJoinedKeySize - 1 - first;
        // Reuses the full key's hash when no cut was needed.
        const uint32_t firstHash = first == keyLength ? keyHash : foldedNameHash(key, first);
        const uint32_t variantHash = foldedNameHash(variantSuffix, suffixLength, firstHash);
        const int32_t hit = m_tokens->find(variantHash, key, first, variantSuffix, suffixLength);
        // A miss on the variant falls back to the plain key.
        if (hit >= 0) return hit;
    }
    return m_tokens->find(keyHash, key, keyLength, nullptr, 0);
}

const char* elStringManager::getTextByIndex(int32_t index) const {
    // An empty key reads "", an index outside the table " ", a known but unloaded text "(ERROR)".
    if (index == kTokenEmptyKey) return "";
    if (index < 0 || index >= getTokenCount()) return " ";
    const char* text = m_texts[index];
    return text ? text : "(ERROR)";
}

const char* elStringManager::getText(const char* key) const { return getTextByIndex(findToken(key)); }

const char* elStringManager::getTokenName(int32_t index) const {
    if (index < 0 || index >= getTokenCount()) return nullptr;
    return m_tokens->name(index);
}

int32_t elStringManager::detectLanguage() const {
    elSystem* system = elSystem::instance();
    // No system object counts as English.
    const int32_t code = system ? system->getLanguage() : elLanguageEnglish;
    int32_t candidate;
    switch (code) {
    case elLanguageEnglish: candidate = kLanguageGb; break;
    case elLanguageFrench: candidate = kLanguageFr; break;
    case elLanguageGerman: candidate = kLanguageDe; break;
    case elLanguageItalian: candidate = kLanguageIt; break;
    case elLanguageSpanish: candidate = kLanguageEs; break;
    case elLanguageJapanese: candidate = kLanguageJp; break;
    case elLanguageDutch: candidate = kLanguageNl; break;
    case elLanguageChineseSimplified:
    case elLanguageChineseTraditional: candidate = kLanguageCn; break;
    case elLanguagePortuguese: candidate = kLanguagePt; break;
    case elLanguageRussian: candidate = kLanguageRu; break;
    // A system language outside the list takes the default without checking the available mask.
    default: return m_defaultLanguage;
    }
    const auto available = [this](int32_t language) { return (m_availableLanguages >> language) & 1u; };
    // Example: French system, fr bit clear, ca bit set: returns kLanguageCa; with both clear, the
    // default.
    if (available(candidate)) return candidate;
    int32_t substitute = -1;
    switch (candidate) {
    case kLanguageGb: substitute = kLanguageUs; break;
    case kLanguageFr: substitute = kLanguageCa; break;
    case kLanguageEs: substitute = kLanguageLa; break;
    case kLanguagePt: substitute = kLanguageBr; break;
    default: break;
    }
    if (substitute >= 0 && available(substitute)) return substitute;
    return m_defaultLanguage;
}

// Both counts come from vector sizes, so they are 0 until loadTokens succeeds.
int32_t elStringManager::getTokenCount() const { return static_cast<int32_t>(m_texts.size()); }
int32_t elStringManager::getGroupCount() const { return static_cast<int32_t>(m_groupBuffers.size()); }

const char* elStringManager::getGroupName(int32_t group) const {
    if (group < 0 || group >= getGroupCount()) return nullptr;
    return m_tokens->groupName(group).c_str();
}

// Null for a group never loaded or already unloaded.
const char* elStringManager::getGroupBuffer(int32_t group) const {
    if (group < 0 || group >= getGroupCount()) return nullptr;
    return m_groupBuffers[group];
}
