/*
 * Decodes a Bullet file's SDNA type description into the Dna tables, in the order the chunk lays
 * them out: NAME texts, TYPE texts, TLEN lengths, then STRC struct records, with each section
 * after the texts starting on a 4-byte boundary counted from the chunk start. Every text and
 * record is read only within [base, base + len), and every index a struct or member holds is
 * checked against the tables read before it. After decoding, the ListBase struct's length is
 * matched against the caller's pointer size. A depth-first walk over by-value struct members then
 * rejects self-containing structs and checks that each struct's members add up to its listed
 * length.
 */
#include "engine/physics/files/physfiledna.h"

#include <cstring>

namespace bulletfile {

// Returns false so callers can write return fail(...); a null error pointer only skips setting the
// text.
bool fail(std::string* error, const char* text) {
    if (error) *error = std::string("physics file: ") + text;
    return false;
}

namespace {

bool identStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool identChar(char c) { return identStart(c) || (c >= '0' && c <= '9'); }

// A member name: up to two '*', an identifier, up to two "[n]" dimensions.
bool parseName(std::string_view s, Name& out) {
    // Examples: "*next" sets pointer and leaves count 1; "mat[4][4]" gives count 16; "**argv" is a
    // pointer with two stars; a third star or a third dimension is rejected.
    size_t i = 0;
    while (i < s.size() && s[i] == '*' && i < 2) ++i;
    out.pointer = i > 0;
    if (i >= s.size() || !identStart(s[i])) return false;
    while (i < s.size() && identChar(s[i])) ++i;
    out.count = 1;
    // Each pass reads one "[n]" after the identifier; any other character there, or a third
    // dimension, rejects the name.
    for (int dims = 0; i < s.size(); ++dims) {
        if (dims == 2 || s[i] != '[') return false;
        ++i;
        uint64_t n = 0;
        size_t digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 6) n = n * 10 + uint64_t(s[i++] - '0'), ++digits;
        // Dimensions must be 1 to 65536. The six-digit cap stops the loop before n can overflow,
        // and a longer number then fails on the missing ']'.
        if (digits == 0 || s[0] == '0' || n == 0 || n > 65536 || i >= s.size() || s[i] != ']') return false;
        ++i;
        out.count *= n;
    }
    return true;
}

bool isType(std::string_view s) {
    if (s.empty() || !identStart(s[0])) return false;
    for (char c : s)
        if (!identChar(c)) return false;
    return true;
}

// Reads `count` zero-terminated texts from [at, end); at ends after them.
template <class Take>
bool readTexts(const Bytes& b, size_t& at, size_t end, int32_t count, Take take) {
    // Each text needs its zero inside the chunk; memchr over end - at stops at end, so a missing
    // terminator fails instead of reading past the chunk.
    for (int32_t i = 0; i < count; ++i) {
        const void* zero = std::memchr(b.data + at, 0, end - at);
        if (!zero) return false;
        const size_t stop = size_t(static_cast<const uint8_t*>(zero) - b.data);
        if (!take(std::string_view(reinterpret_cast<const char*>(b.data + at), stop - at))) return false;
        at = stop + 1;
    }
    return true;
}

// Rounds up relative to base, not to absolute file offsets: base 100 and at 107 give 108.
size_t align4(size_t at, size_t base) { return base + ((at - base + 3) & ~size_t(3)); }

} // namespace

// An eight-byte pointer is two 32-bit words in file order: big-endian puts the high word first,
// little-endian the low word. The value is only widened, never used as an address.
uint64_t readPointer(const Bytes& b, size_t at, size_t pointerSize) {
    if (pointerSize == 4) return b.u32(at);
    const uint64_t first = b.u32(at), second = b.u32(at + 4);
    return b.big ? (first << 32) | second : (second << 32) | first;
}

bool parseDna(const Bytes& b, size_t base, size_t len, size_t pointerSize, Dna& dna, std::string* error) {
    const size_t end = base + len;
    size_t at = base;
    // Checks that the 4-byte tag and its int32 count fit, then bounds the count by the bytes left,
    // since every text or record takes at least one byte; a negative count fails.
    auto count = [&](const char* tag, int32_t& n) {
        if (!b.is(at, tag) || end - at < 8) return false;
        n = b.i32(at + 4);
        at += 8;
        return n >= 0 && size_t(n) <= end - at;
    };
    if (!b.is(at, "SDNA")) return fail(error, "type description does not start with SDNA");
    at += 4;
    int32_t n = 0;
    // A description with no names or no types is rejected; zero structs passes here but fails the
    // ListBase check below.
    if (!count("NAME", n) || n == 0) return fail(error, "type description names are damaged");
    if (!readTexts(b, at, end, n, [&](std::string_view s) {
            Name name;
            if (!parseName(s, name)) return false;
            dna.names.push_back(name);
            dna.nameTexts.push_back(s);
            return true;
        }))
        return fail(error, "type description names are damaged");
    at = align4(at, base);
    if (at > end || !count("TYPE", n) || n == 0) return fail(error, "type description types are damaged");
    if (!readTexts(b, at, end, n, [&](std::string_view s) {
            if (!isType(s)) return false;
            dna.types.push_back(s);
            return true;
        }))
        return fail(error, "type description types are damaged");
    at = align4(at, base);
    const size_t types = dna.types.size();
    // TLEN holds one int16 per type, padded to a multiple of 4: 5 types take 10 bytes plus 2 of
    // padding.
    const size_t lengthBytes = types * 2 + (types & 1) * 2;
    if (at > end || !b.is(at, "TLEN") || end - at - 4 < lengthBytes) return fail(error, "type lengths are damaged");
    at += 4;
    for (size_t i = 0; i < types; ++i) {
        const int16_t l = b.i16(at + i * 2);
        if (l < 0) return fail(error, "type lengths are damaged");
        dna.lengths.push_back(l);
    }
    at += lengthBytes;
    if (!count("STRC", n)) return fail(error, "type description structs are damaged");
    // -1 marks types without a struct; a second struct for the same type is rejected, so each type
    // maps to at most one struct.
    dna.structOfType.assign(types, -1);
    for (int32_t s = 0; s < n; ++s) {
        if (end - at < 4) return fail(error, "type description structs are cut");
        Struct st;
        st.type = b.i16(at);
        const int16_t members = b.i16(at + 2);
        // After the 4-byte header, every member record (4 bytes each) must fit before the chunk
        // ends, and type and member indices must fall inside the tables.
        at += 4;
        if (st.type < 0 || size_t(st.type) >= types || members < 0 || size_t(members) * 4 > end - at)
            return fail(error, "type description struct is out of range");
        if (dna.structOfType[size_t(st.type)] >= 0) return fail(error, "type description defines a struct twice");
        dna.structOfType[size_t(st.type)] = int(dna.structs.size());
        for (int16_t m = 0; m < members; ++m, at += 4) {
            const Member member{b.i16(at), b.i16(at + 2)};
            if (member.type < 0 || size_t(member.type) >= types || member.name < 0 ||
                size_t(member.name) >= dna.names.size())
                return fail(error, "type description member is out of range");
            st.members.push_back(member);
        }
        dna.structs.push_back(std::move(st));
    }

    // The parser takes the pointer size from ListBase, two pointers long.
    const int list = [&] {
        for (size_t t = 0; t < types; ++t)
            if (dna.types[t] == "ListBase") return dna.structOfType[t];
        return -1;
    }();
    // ListBase is two pointers, so 8-byte pointers need a length of 16; a ListBase type that has
    // no struct also fails.
    if (list < 0 || size_t(dna.lengths[size_t(dna.structs[size_t(list)].type)]) != 2 * pointerSize)
        return fail(error, "type description disagrees with the header's pointer size");

    // Members must fill each struct exactly, and no struct may contain itself.
    std::vector<uint8_t> state(dna.structs.size(), 0);  // 0 new, 1 open, 2 done
    std::vector<size_t> stack;
    // Iterative depth-first walk. A struct is opened when it first reaches the top and pushes its
    // by-value struct members above itself. It is closed and measured when it is on top again,
    // after all of them. Open structs are exactly the current path, so meeting an open one means a
    // cycle. A struct pushed by two parents appears twice, and the later copy is skipped as done.
    for (size_t root = 0; root < dna.structs.size(); ++root) {
        if (state[root]) continue;
        stack.assign(1, root);
        while (!stack.empty()) {
            const size_t s = stack.back();
            if (state[s] == 0) {
                state[s] = 1;
                for (const Member& m : dna.structs[s].members) {
                    const int inner = dna.structOfType[size_t(m.type)];
                    // Pointer members and plain types add no containment, so they are never
                    // pushed.
                    if (dna.names[size_t(m.name)].pointer || inner < 0) continue;
                    if (state[size_t(inner)] == 1) return fail(error, "type description struct contains itself");
                    if (state[size_t(inner)] == 0) stack.push_back(size_t(inner));
                }
                continue;
            }
            stack.pop_back();
            if (state[s] == 2) continue;
            state[s] = 2;
            uint64_t total = 0;
            for (const Member& m : dna.structs[s].members) {
                const Name& name = dna.names[size_t(m.name)];
                // Pointers count pointerSize and other members their type length, times the array
                // count: "*next" with 8-byte pointers adds 8, and a member of a 4-byte type named
                // "co[3]" adds 12. No padding is allowed between members.
                total += (name.pointer ? pointerSize : uint64_t(dna.lengths[size_t(m.type)])) * name.count;
            }
            if (total != uint64_t(dna.lengths[size_t(dna.structs[s].type)]))
                return fail(error, "type description struct length disagrees with its members");
        }
    }
    return true;
}

} // namespace bulletfile
