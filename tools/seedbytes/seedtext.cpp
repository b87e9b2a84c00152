/*
 * Turns the seed text form into named byte files. A "seed <name>" line opens a file, and each
 * later line appends bytes to the newest one as hex digits, a quoted string, numbers of a set
 * width and byte order, or a fill run. A Cursor walks one line with whitespace between words and
 * '#' starting a comment, and each parser consumes the rest of its line. The first error stops
 * parsing and reports its line number.
 */
#include "tools/seedbytes/seedtext.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>

namespace {

// Holds a reference to the line, so it must not outlive it.
struct Cursor {
    const std::string& line;
    size_t at = 0;
    void skipSpace() {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    }
    bool atEnd() {
        skipSpace();
        return at >= line.size() || line[at] == '#';
    }
    // Stops at a '#' too, so "ab#cd" yields ab and then atEnd is true; returns empty at the end of
    // the line.
    std::string word() {
        skipSpace();
        size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' && line[at] != '#') ++at;
        return line.substr(start, at - start);
    }
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Low bytes of v, least significant first, or most significant first when big is set: 0x1234 over
// 2 bytes gives 34 12, or 12 34.
void putLittle(std::vector<uint8_t>& out, uint64_t v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i) {
        int shift = 8 * (big ? bytes - 1 - i : i);
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// Each word needs an even digit count: "0a0b 0c" gives three bytes but "0 a" fails, as a pair may
// not span words.
bool parseHex(Cursor& c, std::vector<uint8_t>& out, std::string& why) {
    int pending = -1;
    while (!c.atEnd()) {
        std::string w = c.word();
        for (char ch : w) {
            int d = hexDigit(ch);
            if (d < 0) {
                why = "not a hex digit: " + std::string(1, ch);
                return false;
            }
            if (pending < 0) {
                pending = d;
            } else {
                out.push_back(static_cast<uint8_t>(pending * 16 + d));
                pending = -1;
            }
        }
        if (pending >= 0) {
            why = "odd number of hex digits in " + w;
            return false;
        }
    }
    return true;
}

// Scans the line directly rather than through word, so spaces and '#' inside the quotes become
// bytes.
bool parseText(Cursor& c, std::vector<uint8_t>& out, std::string& why) {
    c.skipSpace();
    const std::string& s = c.line;
    if (c.at >= s.size() || s[c.at] != '"') {
        why = "text needs a quoted string";
        return false;
    }
    ++c.at;
    while (c.at < s.size() && s[c.at] != '"') {
        char ch = s[c.at++];
        if (ch != '\\') {
            out.push_back(static_cast<uint8_t>(ch));
            continue;
        }
        // A backslash at the very end leaves the loop and is reported as an unterminated string.
        if (c.at >= s.size()) break;
        char e = s[c.at++];
        switch (e) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case '0': out.push_back(0); break;
            case '\\': out.push_back('\\'); break;
            case '"': out.push_back('"'); break;
            case 'x': {
                int hi = c.at < s.size() ? hexDigit(s[c.at]) : -1;
                int lo = c.at + 1 < s.size() ? hexDigit(s[c.at + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    why = "\\x needs two hex digits";
                    return false;
                }
                out.push_back(static_cast<uint8_t>(hi * 16 + lo));
                c.at += 2;
                break;
            }
            default: why = std::string("unknown escape \\") + e; return false;
        }
    }
    if (c.at >= s.size()) {
        why = "unterminated string";
        return false;
    }
    ++c.at;
    // Only spacing or a comment may follow the closing quote.
    if (!c.atEnd()) {
        why = "text after the closing quote";
        return false;
    }
    return true;
}

// The four named values are matched first; any other word must be consumed whole by strtod.
bool parseFloat(const std::string& w, double& v) {
    if (w == "nan") { v = std::numeric_limits<double>::quiet_NaN(); return true; }
    if (w == "-nan") { v = -std::numeric_limits<double>::quiet_NaN(); return true; }
    if (w == "inf") { v = std::numeric_limits<double>::infinity(); return true; }
    if (w == "-inf") { v = -std::numeric_limits<double>::infinity(); return true; }
    char* end = nullptr;
    errno = 0;
    v = std::strtod(w.c_str(), &end);
    return !w.empty() && *end == '\0';
}

bool parseNumbers(Cursor& c, const std::string& kind, std::vector<uint8_t>& out, std::string& why) {
    // Splits a kind into an optional be suffix, a type letter and a width: i32be gives big order,
    // type i and 32 bits; isNumberKind has already limited kind to the listed forms.
    const bool big = kind.size() > 2 && kind.compare(kind.size() - 2, 2, "be") == 0;
    const std::string base = big ? kind.substr(0, kind.size() - 2) : kind;
    const char type = base[0];
    const int bits = std::atoi(base.c_str() + 1);
    const int bytes = bits / 8;
    bool any = false;
    while (!c.atEnd()) {
        std::string w = c.word();
        any = true;
        if (type == 'f') {
            double v = 0;
            if (!parseFloat(w, v)) {
                why = "not a number: " + w;
                return false;
            }
            if (bytes == 4) {
                float f = static_cast<float>(v);
                uint32_t u = 0;
                std::memcpy(&u, &f, 4);
                putLittle(out, u, 4, big);
            } else {
                uint64_t u = 0;
                std::memcpy(&u, &v, 8);
                putLittle(out, u, 8, big);
            }
            continue;
        }
        char* end = nullptr;
        errno = 0;
        uint64_t u = 0;
        if (type == 'i') {
            long long s = std::strtoll(w.c_str(), &end, 0);
            // Width limits, e.g. -128 to 127 for i8; the 64-bit case uses the type's limits since
            // shifting by 63 would overflow.
            const long long lo = bytes == 8 ? std::numeric_limits<long long>::min() : -(1LL << (bits - 1));
            const long long hi = bytes == 8 ? std::numeric_limits<long long>::max() : (1LL << (bits - 1)) - 1;
            // errno catches strtoll's range error and *end any trailing text; base 0 takes 0x hex
            // and leading-0 octal.
            if (*end != '\0' || errno || s < lo || s > hi) {
                why = "not a " + base + ": " + w;
                return false;
            }
            u = static_cast<uint64_t>(s);
        } else {
            // A minus is refused before strtoull, which would accept it and wrap the value.
            if (!w.empty() && w[0] == '-') {
                why = "not a " + base + ": " + w;
                return false;
            }
            unsigned long long v = std::strtoull(w.c_str(), &end, 0);
            // v >> bits rejects values wider than the type, like 256 for u8; the 64-bit case skips
            // it, as a shift by 64 is undefined.
            if (*end != '\0' || errno || (bytes < 8 && v >> bits)) {
                why = "not a " + base + ": " + w;
                return false;
            }
            u = v;
        }
        putLittle(out, u, bytes, big);
    }
    // Each word on the line appends one value; a line with none fails.
    if (!any) why = kind + " needs a value";
    return any;
}

// Exactly these fifteen kinds; the 64-bit kinds have no big-endian form.
bool isNumberKind(const std::string& k) {
    static const std::set<std::string> kinds = {"u8",  "u16", "u32", "u64",   "i8",    "i16",   "i32",   "i64",
                                                "f32", "f64", "u16be", "u32be", "i16be", "i32be", "f32be"};
    return kinds.count(k) != 0;
}

// A seed name is a plain file name: no folders, nothing hidden.
bool safeName(const std::string& n) {
    // A leading dot rules out '.', '..' and hidden names, and with only letters, digits, _, - and
    // . allowed no path separator passes.
    if (n.empty() || n[0] == '.' || n.size() > 100) return false;
    for (char ch : n)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.')) return false;
    return true;
}

}  // namespace

bool parseSeedText(const std::string& text, std::vector<SeedFile>& out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::set<std::string> names;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        Cursor c{line};
        if (c.atEnd()) continue;
        const std::string kind = c.word();
        std::string why;
        if (kind == "seed") {
            std::string name = c.word();
            if (!safeName(name)) return fail("bad seed name '" + name + "'");
            if (!c.atEnd()) return fail("text after the seed name");
            // Each name opens one seed only; after any failure out keeps the seeds parsed so far.
            if (!names.insert(name).second) return fail("seed " + name + " named twice");
            out.push_back(SeedFile{name, {}});
            continue;
        }
        // Byte lines always extend the most recent seed; a seed with none becomes an empty file.
        if (out.empty()) return fail("bytes before the first seed line");
        std::vector<uint8_t>& bytes = out.back().bytes;
        bool ok = true;
        if (kind == "hex") {
            ok = parseHex(c, bytes, why);
        } else if (kind == "text") {
            ok = parseText(c, bytes, why);
        } else if (isNumberKind(kind)) {
            ok = parseNumbers(c, kind, bytes, why);
        } else if (kind == "fill") {
            std::string count = c.word(), value = c.word();
            char* end = nullptr;
            unsigned long n = std::strtoul(count.c_str(), &end, 10);
            // The count is decimal and at most 1 << 20, the value exactly two hex digits: fill 4
            // ff appends four 0xFF bytes.
            if (count.empty() || *end || n > (1u << 20) || value.size() != 2 || hexDigit(value[0]) < 0 ||
                hexDigit(value[1]) < 0 || !c.atEnd())
                return fail("fill needs a count and one hex byte");
            bytes.insert(bytes.end(), n, static_cast<uint8_t>(hexDigit(value[0]) * 16 + hexDigit(value[1])));
        } else {
            return fail("unknown keyword '" + kind + "'");
        }
        if (!ok) return fail(why);
    }
    return true;
}
