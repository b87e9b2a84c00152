// Reading a scene entity's properties for the trigger factories.
//
// A property list answers findProperty(key) with the first property whose
// stored key begins with the asked key (kept as is: level files were written
// against this prefix matching), or -1. Values are floats or texts. The reader
// on top turns required keys, whole numbers and texts into checked values: a
// missing required key, or a whole number that is NaN, infinite or out of
// range, refuses the entity with one diagnostic naming type, entity and key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class gaTriggerProperties {
public:
    virtual ~gaTriggerProperties() = default;
    virtual int32_t findProperty(const char* key) const = 0;
    virtual float getFloat(int32_t index) const = 0;
    // The text of a text property; null for a float property.
    virtual const char* getText(int32_t index) const = 0;
};

// A plain list of properties (tests, fuzzing, and scene readers that hand over records).
class gaTriggerPropertyList : public gaTriggerProperties {
public:
    struct Entry {
        std::string key;
        bool isText = false;
        float value = 0.0f;
        std::string text;
    };
    gaTriggerPropertyList& add(const char* key, float value);
    gaTriggerPropertyList& add(const char* key, const char* text);

    int32_t findProperty(const char* key) const override;
    float getFloat(int32_t index) const override;
    const char* getText(int32_t index) const override;

    std::vector<Entry> entries;
};

// Diagnostics of refused entities: written to the error stream and counted.
struct gaTriggerDiagnostics {
    static void report(const char* type, const char* entity, const char* key, const char* why);
    static inline uint32_t count = 0;
    static inline std::string last;
};

class gaTriggerPropertyReader {
public:
    gaTriggerPropertyReader(const gaTriggerProperties* props, const char* type, const char* entity);

    bool has(const char* key) const;
    // Optional reads fall back to the default when the key is absent.
    float getFloat(const char* key, float fallback) const;
    bool getBool(const char* key, bool fallback) const;
    std::string getText(const char* key, const char* fallback) const;

    // Required reads: false (and one diagnostic) when the key is absent or bad.
    bool requireFloat(const char* key, float& out);
    bool requireBool(const char* key, bool& out);
    // Whole numbers: the float truncated toward zero, within 32-bit range.
    bool requireInt(const char* key, int32_t& out);
    bool requireText(const char* key, std::string& out);
    // An optional whole number; a present but bad value refuses the entity.
    bool getInt(const char* key, int32_t fallback, int32_t& out);

    bool refused() const { return m_refused; }
    void refuse(const char* key, const char* why);

private:
    const gaTriggerProperties* m_props;
    const char* m_type;
    const char* m_entity;
    bool m_refused = false;
};

// Splits text at every separator; empty pieces (consecutive separators) are
// dropped. Holds no hidden state, so it can run anywhere.
void splitPieces(const char* text, std::vector<std::string>& out, char separator = ',');

// A decimal integer as a level's "Links" piece reads: leading blanks and one
// sign allowed, the first non-digit ends it, a non-numeric piece reads 0
// (kept as is: level files rely on it); values beyond 32 bits saturate.
int32_t readDecimal(const std::string& piece);
