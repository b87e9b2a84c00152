// elScenePropertyList: the named properties of one scene entity as handed to
// its factory, in file order.
//
// Kinds: 1 a number (a 32-bit float at value), 2 a text (zero-terminated at
// value), 3 a multi-word value such as a vector (floats at value), 4 a raw
// 32-bit word at value. Values sit inside the file's data block at any byte
// alignment: read them through the accessors below (or memcpy), never by
// casting the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"

struct elScenePropertyEntry {
    int32_t kind = 0;
    const char* key = nullptr;
    const void* value = nullptr;
};

class elScenePropertyList {
public:
    void clear() { m_entries.clear(); }
    void reserve(size_t count) { m_entries.reserve(count); }
    void add(int32_t kind, const char* key, const void* value) { m_entries.push_back({kind, key, value}); }
    // Makes the list `count` entries long and hands them out to be written in
    // place (a reader filling a whole entity at once).
    elScenePropertyEntry* fill(size_t count) {
        m_entries.resize(count);
        return m_entries.data();
    }
    // Drops the entries and their storage.
    void release() { std::vector<elScenePropertyEntry>().swap(m_entries); }

    int32_t size() const { return static_cast<int32_t>(m_entries.size()); }
    const elScenePropertyEntry& operator[](int32_t index) const { return m_entries[static_cast<size_t>(index)]; }

    // Index of the first entry whose key begins with `name` (only the first
    // strlen(name) characters of a key are compared, so "Hot1" also finds
    // "Hot1Pos"; an empty name finds the first entry); -1 when none does.
    // Kept as is: scene files rely on short names finding longer keys.
    int32_t findProperty(const char* name) const;

    // The number at the entry findProperty(name) finds; 0.0 when no key
    // matches.
    float getFloat(const char* name) const;
    // True when that number is not 0.0 (NaN counts as true); false when no
    // key matches.
    bool getBool(const char* name) const;

    // Typed reads of entry `index` (which must be in range).
    float floatAt(int32_t index) const;
    uint32_t wordAt(int32_t index) const;
    const char* textAt(int32_t index) const { return static_cast<const char*>((*this)[index].value); }
    // The first three floats of a multi-word value.
    elVec3 vec3At(int32_t index) const;
    // The first four floats of a multi-word value.
    elVec4 vec4At(int32_t index) const;

private:
    std::vector<elScenePropertyEntry> m_entries;
};
