/*
 * Finds an entity's properties by key prefix and reads their values by copying bytes, since a
 * value may sit at any alignment.
 */
#include "engine/scene/scenepropertylist.h"

#include <cstring>

int32_t elScenePropertyList::findProperty(const char* name) const
{
    const size_t length = std::strlen(name);
    // The first match in file order wins: with keys "Hot1Pos" then "Hot1", the name "Hot1" finds
    // index 0.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (std::strncmp(m_entries[i].key, name, length) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

float elScenePropertyList::getFloat(const char* name) const
{
    // An absent key reads 0 rather than indexing before the first entry.
    const int32_t index = findProperty(name);
    return index < 0 ? 0.0f : floatAt(index);
}

bool elScenePropertyList::getBool(const char* name) const
{
    const int32_t index = findProperty(name);
    return index >= 0 && floatAt(index) != 0.0f;
}

float elScenePropertyList::floatAt(int32_t index) const
{
    float v;
    std::memcpy(&v, (*this)[index].value, sizeof v);
    return v;
}

uint32_t elScenePropertyList::wordAt(int32_t index) const
{
    // The bits are copied unconverted, so reading a number entry here gives the float's bit
    // pattern.
    uint32_t v;
    std::memcpy(&v, (*this)[index].value, sizeof v);
    return v;
}

elVec3 elScenePropertyList::vec3At(int32_t index) const
{
    float v[3];
    // Reads 12 bytes; the value must hold at least three floats.
    std::memcpy(v, (*this)[index].value, sizeof v);
    return elVec3(v[0], v[1], v[2]);
}

elVec4 elScenePropertyList::vec4At(int32_t index) const
{
    float v[4];
    std::memcpy(v, (*this)[index].value, sizeof v);
    return elVec4(v[0], v[1], v[2], v[3]);
}
