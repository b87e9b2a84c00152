/*
 * Splits a subtitle script into tokens: operators and punctuation, comments, quoted strings,
 * numbers with a point, exponent, hex prefix or f suffix, and bare text runs that end at a
 * newline, carriage return, '<' or '['. next skips whitespace and dispatches on the first
 * character; readNumber and the run scan move the same cursor, and advance keeps the line and
 * column counts that error messages use. A fault records one formatted message and yields a
 * one-character error token, so scanning can go on. text and numberValue read a token's characters
 * back from the script.
 */
#include "game/audio/subtitlelexer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters that end a text run.
constexpr char kRunStops[gaSubtitleLexer::kRunStopCount] = {'\n', '\r', '<', '['};

// Exact powers of ten: a whole number below 2^53 divided by one of them is the
// correctly rounded quotient, the same double strtod gives for the same digits.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Every integer below 2^53 is exact as a double, so the mantissa stays exact while it is below
// this limit.
constexpr uint64_t kExactLimit = uint64_t(1) << 53;

// Plain digits with at most one point (no sign, exponent or suffix) that fit the
// exact case; false leaves the text to strtod.
bool readPlainDecimal(const char* p, size_t n, double& value) {
    // Example: "12.25" builds mantissa 1225 with 2 fraction digits, giving 1225 / 1e2 = 12.25.
    if (n == 0) return false;
    uint64_t mantissa = 0;
    size_t fraction = 0;
    bool point = false, digits = false;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '.') {
            if (point) return false;
            point = true;
            continue;
        }
        if (!isDigit(c)) return false;
        digits = true;
        mantissa = mantissa * 10 + uint64_t(c - '0');
        // The check after each digit stops the mantissa before it can overflow; such long numbers
        // go to strtod.
        if (mantissa >= kExactLimit) return false;
        if (point) ++fraction;
    }
    // A lone "." has no digits, and 23 or more fraction digits have no table entry; both go to
    // strtod.
    if (!digits || fraction >= sizeof kPowersOfTen / sizeof kPowersOfTen[0]) return false;
    value = double(mantissa) / kPowersOfTen[fraction];
    return true;
}

}  // namespace

// A null script reads as empty, whatever length is given.
gaSubtitleLexer::gaSubtitleLexer(const char* script, size_t length)
    : m_script(script ? script : ""), m_end(script ? length : 0) {
    for (size_t& at : m_nextStop) at = 0;
    // Primes each stop character's first position from the start of the script.
    for (size_t i = 0; i < kRunStopCount; ++i) findStop(i, 0);
}

void gaSubtitleLexer::findStop(size_t which, size_t from) {
    // No hit records m_end, which runEnd reads as no stop before the script's end.
    const void* hit = from < m_end ? std::memchr(m_script + from, kRunStops[which], m_end - from) : nullptr;
    m_nextStop[which] = hit ? size_t(static_cast<const char*>(hit) - m_script) : m_end;
}

size_t gaSubtitleLexer::runEnd(size_t from) {
    // Each stop character's next place is kept until the cursor passes it, so every
    // byte is searched at most once per stop character over the whole script.
    size_t end = m_end;
    for (size_t i = 0; i < kRunStopCount; ++i) {
        if (m_nextStop[i] < from) findStop(i, from);
        if (m_nextStop[i] < end) end = m_nextStop[i];
    }
    return end;
}

char gaSubtitleLexer::advance() {
    // A newline starts the next line at column 0 and records where it starts, which error reports
    // keep.
    const char c = m_script[m_cursor++];
    if (c == '\n') {
        ++m_line;
        m_column = 0;
        m_lineStart = m_cursor;
    } else {
        ++m_column;
    }
    return c;
}

void gaSubtitleLexer::setError(int32_t column, const char* format, ...) {
    char message[kMaxErrorChars + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the message to kMaxErrorChars characters; only the latest error is kept,
    // while m_errors counts them all.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    m_error = message;
    m_errorLineStart = m_lineStart;
    m_errorColumn = column;
    ++m_errors;
}

void gaSubtitleLexer::error(gaSubtitleToken& token, size_t at) {
    token.kind = kError;
    // The error token covers only the one character at at.
    token.start = at;
    token.length = 1;
}

std::string gaSubtitleLexer::text(const gaSubtitleToken& token) const {
    if (token.start >= m_end) return std::string();
    // The length is clamped, so a token reaching past the script's end reads only up to it.
    const size_t length = token.length < m_end - token.start ? token.length : m_end - token.start;
    return std::string(m_script + token.start, length);
}

double gaSubtitleLexer::numberValue(const gaSubtitleToken& token) const {
    if (token.start < m_end) {
        const size_t length = token.length < m_end - token.start ? token.length : m_end - token.start;
        double value = 0.0;
        // The exact decimal path is tried first; anything else falls through to strtod.
        if (readPlainDecimal(m_script + token.start, length, value)) return value;
    }
    std::string digits = text(token);
    // Any hex form reads 0, and a trailing f is removed before strtod.
    if (digits.find_first_of("xX") != std::string::npos) return 0.0;
    if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F')) digits.pop_back();
    return std::strtod(digits.c_str(), nullptr);
}

void gaSubtitleLexer::readNumber(gaSubtitleToken& token, size_t start) {
    // A number starting with '.' already has its point, so ".5.5" faults at the second point.
    bool point = m_script[start] == '.';
    bool exponent = false, suffix = false, hex = false;
    const bool leadingZero = m_script[start] == '0';
    for (;;) {
        if (atEnd()) break;
        const char c = peek();
        const size_t index = m_cursor - start;  // 1 for the second character
        bool take = false;
        bool fault = false;
        if (c == 'x' || c == 'X') {
            // x is taken only as the second character after a leading 0; once the number is hex,
            // any '.', 'e' or 'f' faults.
            take = index == 1 && leadingZero;
            fault = !take;
            if (take) hex = true;
        } else if (c == '.') {
            take = !point && !exponent && !suffix && !hex;
            fault = !take;
            if (take) point = true;
        } else if (c == 'e' || c == 'E') {
            take = !exponent && !suffix && !hex;
            fault = !take;
            if (take) exponent = true;
        } else if (c == 'f' || c == 'F') {
            take = !suffix && !hex;
            fault = !take;
            if (take) suffix = true;
        } else if (isDigit(c)) {
            // Digits after the f suffix fault, as in "1f2".
            take = !suffix;
            fault = !take;
        } else if (c == '+' || c == '-') {
            // Outside an exponent a sign ends the number, so "3-1" gives 3 and then a minus;
            // inside one, the sign must follow the e directly, so "1e5-2" faults.
            if (!exponent) break;
            const char before = m_script[m_cursor - 1];
            take = before == 'e' || before == 'E';
            fault = !take;
        } else {
            break;
        }
        if (fault) {
            // The bad character is consumed so the next token starts after it, and the column
            // after advancing is its 1-based position.
            const size_t at = m_cursor;
            advance();
            setError(m_column, "Malformatted number on line %d, character %d", m_line, m_column);
            error(token, at);
            return;
        }
        advance();
    }
    token.kind = kNumber;
    token.start = start;
    token.length = m_cursor - start;
}

void gaSubtitleLexer::next(gaSubtitleToken& token) {
    token.kind = kScanning;
    // Every branch below sets a kind, so the body runs once per call.
    while (token.kind == kScanning) {
        while (!atEnd()) {
            const char c = peek();
            // Spaces, tabs and line breaks between tokens are skipped, so a text run never starts
            // with one.
            if (c == ' ' || c == '\t' || c == '\r')
                advance();
            else if (c == '\n')
                advance();
            else
                break;
        }
        const size_t start = m_cursor;
        token.start = start;
        token.length = 0;
        if (atEnd()) {
            // At the end a zero-length kEnd comes back on every further call.
            token.kind = kEnd;
            return;
        }
        const char c = advance();
        auto single = [&](int32_t kind) {
            token.kind = kind;
            token.length = m_cursor - start;
        };
        switch (c) {
        case '"': {
            const int32_t line = m_line, column = m_column;
            while (!atEnd()) {
                const char q = peek();
                // A string stops at the closing quote or at the end of its line; a backslash
                // carries the next character unless it is a newline, so an escaped quote does not
                // close it.
                if (q == '"' || q == '\r' || q == '\n') break;
                advance();
                if (q == '\\' && !atEnd() && peek() != '\n') advance();
            }
            if (!atEnd() && peek() == '"') {
                // The text token excludes both quotes; an unclosed string is an error at the
                // opening quote.
                token.kind = kText;
                token.start = start + 1;
                token.length = m_cursor - start - 1;
                advance();
            } else {
                setError(column,
                         "Missing close double-quote to match opening quote in string on line %d, character %d",
                         line, column);
                error(token, start);
            }
            break;
        }
        case '-':
            // Two dashes start a comment: "--[[" runs to the next "]]", and anything else runs to
            // the end of the line; a single dash is a minus.
            if (peek() == '-') {
                advance();
                if (peek() == '[' && peek(1) == '[') {
                    // The column is taken after both dashes, so minus one is the 1-based column of
                    // the first dash.
                    const int32_t line = m_line, column = m_column - 1;
                    advance();
                    advance();
                    bool closed = false;
                    while (!atEnd()) {
                        if (peek() == ']' && peek(1) == ']') {
                            advance();
                            advance();
                            closed = true;
                            break;
                        }
                        advance();
                    }
                    if (closed) {
                        single(kComment);
                    } else {
                        setError(column,
                                 "Missing close block comment to match opening block comment on line %d, "
                                 "character %d",
                                 line, column);
                        error(token, start);
                    }
                } else {
                    while (!atEnd() && peek() != '\n') advance();
                    single(kComment);
                }
            } else {
                single(kMinus);
            }
            break;
        case '.':
            // Three dots, two dots, a dot before a digit (a number such as ".5") and a lone dot
            // are told apart here.
            if (peek() == '.' && peek(1) == '.') {
                advance();
                advance();
                single(kEllipsis);
            } else if (peek() == '.') {
                advance();
                single(kConcat);
            } else if (isDigit(peek())) {
                readNumber(token, start);
            } else {
                single(kDot);
            }
            break;
        case '<':
        case '=':
        case '>': {
            // Each of '<', '=' and '>' joins a following '=' into one two-character token.
            const bool withEqual = peek() == '=';
            if (withEqual) advance();
            const int32_t plain = c == '<' ? kLess : c == '=' ? kAssign : kGreater;
            const int32_t paired = c == '<' ? kLessEqual : c == '=' ? kEqual : kGreaterEqual;
            single(withEqual ? paired : plain);
            break;
        }
        case '~':
            if (peek() == '=') {
                advance();
                single(kNotEqual);
            } else {
                // The character after the "~" is named but left for the next token.
                setError(m_column + 1, "Unexpected symbol on line %d, character %d: '%c'. Expected '=' to follow '~'",
                         m_line, m_column + 1, peek());
                error(token, start);
            }
            break;
        case '#': single(kHash); break;
        case '%': single(kPercent); break;
        case '(': single(kParenOpen); break;
        case ')': single(kParenClose); break;
        case '*': single(kStar); break;
        case '+': single(kPlus); break;
        case ',': single(kComma); break;
        case '/': single(kSlash); break;
        case ':': single(kColon); break;
        case ';': single(kSemicolon); break;
        case '[': single(kBracketOpen); break;
        case ']': single(kBracketClose); break;
        case '^': single(kCaret); break;
        case '{': single(kBraceOpen); break;
        case '}': single(kBraceClose); break;
        default:
            // A digit starts a number; any other character starts a text run whose first character
            // is already consumed and which takes everything up to the next stop character, spaces
            // included, so "Hi there <1>" gives "Hi there " with its trailing space.
            if (isDigit(c)) {
                readNumber(token, start);
            } else {
                // A run holds no newline, so it moves the column only.
                const size_t end = runEnd(m_cursor);
                m_column += static_cast<int32_t>(end - m_cursor);
                m_cursor = end;
                single(kText);
            }
            break;
        }
    }
}
