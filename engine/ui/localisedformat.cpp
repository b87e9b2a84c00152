#include "engine/ui/localisedformat.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Appends to a sized buffer, cutting what does not fit; the text stays terminated.
struct elCutWriter {
    char* out;
    size_t size;
    size_t length = 0;

    void put(const char* text, size_t count) {
        if (length + 1 >= size) return;
        const size_t room = size - 1 - length;
        if (count > room) count = room;
        std::memcpy(out + length, text, count);
        length += count;
        out[length] = 0;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
};

// One conversion of a format: the argument kind it takes and, for reals, the digits.
struct elConversion {
    elFormatArg::Kind kind;
    int precision;
};

// Reads the conversion after the '%' at format[i]; advances i past it. False for
// anything but d, i, s, f and .Nf ("%%" is handled by the caller).
bool readConversion(const char* format, size_t& i, elConversion& conversion) {
    const char c = format[i];
    if (c == 'd' || c == 'i') {
        conversion = {elFormatArg::kInteger, 0};
        i += 1;
        return true;
    }
    if (c == 's') {
        conversion = {elFormatArg::kText, 0};
        i += 1;
        return true;
    }
    if (c == 'f') {
        conversion = {elFormatArg::kReal, 6};
        i += 1;
        return true;
    }
    if (c == '.' && format[i + 1] >= '0' && format[i + 1] <= '9' && format[i + 2] == 'f') {
        conversion = {elFormatArg::kReal, format[i + 1] - '0'};
        i += 3;
        return true;
    }
    return false;
}

void writeArg(elCutWriter& writer, const elFormatArg& arg, int precision) {
    char number[400];  // the largest double with nine decimals fits
    switch (arg.kind) {
    case elFormatArg::kInteger:
        std::snprintf(number, sizeof(number), "%" PRId64, arg.integer);
        writer.put(number);
        break;
    case elFormatArg::kReal:
        std::snprintf(number, sizeof(number), "%.*f", precision, arg.real);
        writer.put(number);
        break;
    case elFormatArg::kText:
        writer.put(arg.text ? arg.text : "");
        break;
    }
}

// Walks the format; with a writer it also writes. False on the first mismatch.
bool walkFormat(const char* format, std::initializer_list<elFormatArg> args, elCutWriter* writer) {
    if (!format) return false;
    const elFormatArg* next = args.begin();
    size_t i = 0;
    size_t literal = 0;
    while (format[i]) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        if (writer) writer->put(format + literal, i - literal);
        ++i;
        if (format[i] == '%') {
            if (writer) writer->put("%", 1);
            ++i;
        } else {
            elConversion conversion;
            if (!readConversion(format, i, conversion)) return false;
            if (next == args.end() || next->kind != conversion.kind) return false;
            if (writer) writeArg(*writer, *next, conversion.precision);
            ++next;
        }
        literal = i;
    }
    if (writer) writer->put(format + literal, i - literal);
    return next == args.end();
}

}  // namespace

bool isLocalisedFormatValid(const char* format, std::initializer_list<elFormatArg> args) {
    return walkFormat(format, args, nullptr);
}

char* formatLocalised(char* out, size_t size, const char* format, std::initializer_list<elFormatArg> args) {
    if (!out || size == 0) return out;
    out[0] = 0;
    elCutWriter writer{out, size};
    if (isLocalisedFormatValid(format, args)) {
        walkFormat(format, args, &writer);
        return out;
    }
    bool first = true;
    for (const elFormatArg& arg : args) {
        if (!first) writer.put(" ", 1);
        first = false;
        writeArg(writer, arg, 2);
    }
    return out;
}

std::string formatLocalised(const char* format, std::initializer_list<elFormatArg> args) {
    // Measure with a generous buffer first: texts of the tables are short.
    size_t need = 64;
    if (format) need += std::strlen(format);
    for (const elFormatArg& arg : args) need += (arg.kind == elFormatArg::kText ? std::strlen(arg.text) : 0) + 400;
    std::string out(need, '\0');
    formatLocalised(out.data(), out.size(), format, args);
    out.resize(std::strlen(out.c_str()));
    return out;
}
