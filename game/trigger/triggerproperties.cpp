/*
 * Reads trigger properties from a scene entity, either from a plain list of float and text entries
 * or from any other implementation of the property interface. The reader gives optional reads that
 * fall back to a default, and required reads that report a refusal when a key is missing or holds
 * a bad value. Each reader makes at most one diagnostic, which is counted, kept as the last
 * message and printed to the error stream. Two free helpers split a level's "Links" text into
 * pieces and read each piece as a decimal.
 */
#include "game/trigger/triggerproperties.h"

#include <cmath>
#include <cstdio>
#include <cstring>

gaTriggerPropertyList& gaTriggerPropertyList::add(const char* key, float value) {
    Entry e;
    // A null key is stored as an empty key, so later prefix lookups still have a string to compare
    // against.
    e.key = key ? key : "";
    e.value = value;
    entries.push_back(std::move(e));
    return *this;
}

gaTriggerPropertyList& gaTriggerPropertyList::add(const char* key, const char* text) {
    Entry e;
    e.key = key ? key : "";
    e.isText = true;
    e.text = text ? text : "";
    entries.push_back(std::move(e));
    return *this;
}

// Returns the first entry whose stored key begins with the asked key; for example, asking "Link"
// finds a stored "Links". A null key finds nothing.
int32_t gaTriggerPropertyList::findProperty(const char* key) const {
    if (!key) return -1;
    const size_t n = std::strlen(key);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key.compare(0, n, key) == 0 && entries[i].key.size() >= n) return static_cast<int32_t>(i);
    }
    return -1;
}

// An index out of range and a text entry both read as 0.
float gaTriggerPropertyList::getFloat(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return 0.0f;
    const Entry& e = entries[index];
    return e.isText ? 0.0f : e.value;
}

const char* gaTriggerPropertyList::getText(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return nullptr;
    const Entry& e = entries[index];
    return e.isText ? e.text.c_str() : nullptr;
}

void gaTriggerDiagnostics::report(const char* type, const char* entity, const char* key, const char* why) {
    char line[512];
    // snprintf cuts the message off at 511 characters, so long entity names cannot overrun the
    // buffer.
    std::snprintf(line, sizeof line, "trigger entity %s \"%s\" refused: key \"%s\" %s", type ? type : "?",
                  entity ? entity : "", key ? key : "", why ? why : "");
    last = line;
    ++count;
    std::fprintf(stderr, "%s\n", line);
}

gaTriggerPropertyReader::gaTriggerPropertyReader(const gaTriggerProperties* props, const char* type,
                                                 const char* entity)
    : m_props(props), m_type(type), m_entity(entity) {}

bool gaTriggerPropertyReader::has(const char* key) const { return m_props && m_props->findProperty(key) >= 0; }

float gaTriggerPropertyReader::getFloat(const char* key, float fallback) const {
    const int32_t i = m_props ? m_props->findProperty(key) : -1;
    return i < 0 ? fallback : m_props->getFloat(i);
}

bool gaTriggerPropertyReader::getBool(const char* key, bool fallback) const {
    const int32_t i = m_props ? m_props->findProperty(key) : -1;
    // A text property reads as 0 through getFloat, so a key that is present but holds text gives
    // false, not the fallback.
    return i < 0 ? fallback : m_props->getFloat(i) != 0.0f;
}

// A key that is present but holds a float also falls back, because getText returns null for it.
std::string gaTriggerPropertyReader::getText(const char* key, const char* fallback) const {
    const int32_t i = m_props ? m_props->findProperty(key) : -1;
    const char* t = i < 0 ? nullptr : m_props->getText(i);
    return t ? std::string(t) : std::string(fallback ? fallback : "");
}

void gaTriggerPropertyReader::refuse(const char* key, const char* why) {
    // Each reader sends only its first refusal to the diagnostics; later refusals change nothing.
    if (m_refused) return;  // one diagnostic per entity
    m_refused = true;
    gaTriggerDiagnostics::report(m_type, m_entity, key, why);
}

bool gaTriggerPropertyReader::requireFloat(const char* key, float& out) {
    const int32_t i = m_props ? m_props->findProperty(key) : -1;
    if (i < 0) {
        refuse(key, "is missing");
        return false;
    }
    out = m_props->getFloat(i);
    return true;
}

bool gaTriggerPropertyReader::requireBool(const char* key, bool& out) {
    float v = 0.0f;
    if (!requireFloat(key, v)) return false;
    // NaN compares unequal to zero, so without this check it would read as true.
    if (std::isnan(v)) {
        refuse(key, "is not a number");
        return false;
    }
    out = v != 0.0f;
    return true;
}

namespace {

// Truncates toward zero (3.9 gives 3, -2.5 gives -2) and rejects anything outside the int32 range.
// For example, 3e9, or a float that rounds up to 2147483648, fails.
bool checkedInt(float v, int32_t& out) {
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(static_cast<double>(v));
    if (t < -2147483648.0 || t > 2147483647.0) return false;
    out = static_cast<int32_t>(t);
    return true;
}

}  // namespace

bool gaTriggerPropertyReader::requireInt(const char* key, int32_t& out) {
    float v = 0.0f;
    if (!requireFloat(key, v)) return false;
    if (!checkedInt(v, out)) {
        refuse(key, "is not a whole number in range");
        return false;
    }
    return true;
}

bool gaTriggerPropertyReader::getInt(const char* key, int32_t fallback, int32_t& out) {
    // An absent key is not an error here. Only a value that is present but not a valid whole
    // number refuses the entity.
    if (!has(key)) {
        out = fallback;
        return true;
    }
    return requireInt(key, out);
}

bool gaTriggerPropertyReader::requireText(const char* key, std::string& out) {
    const int32_t i = m_props ? m_props->findProperty(key) : -1;
    const char* t = i < 0 ? nullptr : m_props->getText(i);
    if (!t) {
        // The message tells a missing key apart from a key that holds a float.
        refuse(key, i < 0 ? "is missing" : "is not a text");
        return false;
    }
    out = t;
    return true;
}

// Empty pieces are dropped, so "a,,b," gives {"a","b"}.
void splitPieces(const char* text, std::vector<std::string>& out, char separator) {
    out.clear();
    if (!text) return;
    const char* p = text;
    while (*p) {
        const char* end = std::strchr(p, separator);
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n > 0) out.emplace_back(p, n);
        if (!end) break;
        p = end + 1;
    }
}

int32_t readDecimal(const std::string& piece) {
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t' || piece[i] == '\n' || piece[i] == '\r' ||
                                piece[i] == '\v' || piece[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
    int64_t v = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        v = v * 10 + (piece[i] - '0');
        // Capping the value at 2^31 while reading keeps int64 from overflowing on long digit runs.
        // "-99999999999" then gives INT32_MIN exactly, and "12x" gives 12.
        if (v > 2147483648LL) v = 2147483648LL;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) v = 2147483647LL;
    return static_cast<int32_t>(v);
}
