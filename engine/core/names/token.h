// Interned name tokens.
//
// A token is a 32-bit index (-1 for none) into the table of its kind; every
// handle that is not none holds one use of its entry, and the entry goes when
// its last handle is released. Tokens of one kind compare by index. Texts are
// lower-cased (A-Z only) before lookup, except for elLinkName, which keeps
// texts exactly as given.
//
// The text pointer returned by c_str() may move when another name of the same
// kind is removed: do not keep it across releases.
//
// A kind holds at most 32767 live names; naming one more gives the none token.
#pragma once

#include "engine/core/names/tokentable.h"
#include "engine/core/names/tokentextarena.h"

#include <cstdint>

// Traits of one token kind, read from its tag class.
template <class Tag>
struct elTokenDefaultTraits {
    static constexpr bool caseSensitive = Tag::caseSensitive;
    static constexpr bool mapBackslash = Tag::mapBackslash;
    static constexpr char separator = Tag::separator;
    // Room the game object reserves in the kind's table at initialisation.
    static constexpr uint32_t presize = Tag::presize;

    static elTokenTraits traits() { return elTokenTraits{caseSensitive, mapBackslash, separator}; }
};

template <class Traits, const char* DebugName>
class elTokenT {
public:
    using traits_type = Traits;

    elTokenT() = default;

    elTokenT(const char* text) { assignText(text); }

    elTokenT(const elTokenT& other) : m_index(other.m_index)
    {
        if (m_index >= 0)
            table().addUse(m_index);
    }

    ~elTokenT() { reset(); }

    elTokenT& operator=(const elTokenT& other)
    {
        if (m_index == other.m_index)
            return *this;
        reset();
        m_index = other.m_index;
        if (m_index >= 0)
            table().addUse(m_index);
        return *this;
    }

    elTokenT& operator=(const char* text)
    {
        assignText(text);
        return *this;
    }

    void reset()
    {
        if (m_index >= 0) {
            const int32_t old = m_index;
            m_index = -1;
            table().releaseUse(old);
        }
    }

    const char* c_str() const
    {
        if (m_index < 0)
            return "";
        return table().text(m_index);
    }

    bool isValid() const { return m_index >= 0 && c_str()[0] != '\0'; }

    int32_t index() const { return m_index; }

    friend bool operator==(const elTokenT& a, const elTokenT& b) { return a.m_index == b.m_index; }
    friend bool operator<(const elTokenT& a, const elTokenT& b) { return a.m_index < b.m_index; }

    // The kind's table, made on first use and never destroyed.
    static elTokenTable& table()
    {
        static elTokenTable* t = new elTokenTable(Traits::traits(), DebugName);
        return *t;
    }

    static const char* debugName() { return DebugName; }

private:
    void assignText(const char* text)
    {
        if (!text || !text[0]) {
            reset();
            return;
        }
        elTokenTable& t = table();
        const int32_t found = t.findText(text);
        if (found >= 0 && found == m_index)
            return;
        reset();
        const int32_t index = found >= 0 ? found : t.addEntry(t.normalise(text).c_str());
        if (index < 0)
            return;  // the kind's table is full: the handle stays none
        m_index = index;
        t.addUse(m_index);
    }

    int32_t m_index = -1;
};

// The token kinds. Each tag gives the kind's traits and pre-size.
#define EL_TOKEN_KIND(Name, CaseSensitive, MapBackslash, Separator, Presize)        \
    struct Name##_tokenTag {                                                       \
        static constexpr bool caseSensitive = CaseSensitive;                       \
        static constexpr bool mapBackslash = MapBackslash;                         \
        static constexpr char separator = Separator;                               \
        static constexpr uint32_t presize = Presize;                               \
    };                                                                             \
    inline constexpr char Name##_debugName[] = #Name;                              \
    using Name = elTokenT<elTokenDefaultTraits<Name##_tokenTag>, Name##_debugName>;

EL_TOKEN_KIND(elName, false, true, '\\', 768)
EL_TOKEN_KIND(elToken, false, true, '\\', 768)
EL_TOKEN_KIND(elResource, false, true, '\\', 32)
EL_TOKEN_KIND(elInstance, false, true, '\\', 32)
EL_TOKEN_KIND(elXmlName, false, true, '\\', 32)
EL_TOKEN_KIND(elAudioName, false, true, '\\', 1024)
EL_TOKEN_KIND(elModelResource, false, true, '\\', 1024)
EL_TOKEN_KIND(elAnimationResource, false, true, '\\', 64)
EL_TOKEN_KIND(elTextureResource, false, true, '\\', 1500)
EL_TOKEN_KIND(elPhysResource, false, true, '\\', 1024)
EL_TOKEN_KIND(elPhysName, false, true, '\\', 1024)
EL_TOKEN_KIND(elLinkName, true, false, '/', 512)

#undef EL_TOKEN_KIND

// The game object's initialisation, before anything is loaded: room in every
// kind's table for its pre-size, so the tables do not move during loading.
inline void elTokenReserveAllKinds()
{
    elName::table().reserve(elName::traits_type::presize);
    elToken::table().reserve(elToken::traits_type::presize);
    elResource::table().reserve(elResource::traits_type::presize);
    elInstance::table().reserve(elInstance::traits_type::presize);
    elXmlName::table().reserve(elXmlName::traits_type::presize);
    elAudioName::table().reserve(elAudioName::traits_type::presize);
    elModelResource::table().reserve(elModelResource::traits_type::presize);
    elAnimationResource::table().reserve(elAnimationResource::traits_type::presize);
    elTextureResource::table().reserve(elTextureResource::traits_type::presize);
    elPhysResource::table().reserve(elPhysResource::traits_type::presize);
    elPhysName::table().reserve(elPhysName::traits_type::presize);
    elLinkName::table().reserve(elLinkName::traits_type::presize);
}

// Level unload, after the script registry and the graphics device have let go
// of their unused resources: each per-level kind whose names are all released
// starts again from index 0, in this order.
inline void elTokenResetLevelKinds()
{
    elInstance::table().resetIfEmpty();
    elModelResource::table().resetIfEmpty();
    elAnimationResource::table().resetIfEmpty();
    elPhysResource::table().resetIfEmpty();
}
