#include "tokenizer.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace {

using classification = std::pair<symboltype, std::uint64_t>;

constexpr classification notoken{sym_ERROR, 0};
constexpr std::uint64_t nowhere = std::numeric_limits<std::uint64_t>::max();

// What the classifier knows about the input beyond the reader's buffer.
struct searchmemo {
    std::uint64_t front;
    std::uint64_t& noblockend;
    std::uint64_t& nolineend;
};

// Characters are bytes; nothing from 0x80 up is a letter.
constexpr bool white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool wordchar(char c) {
    return letter(c) || digit(c) || c == '_';
}

// The same classes as tables, for the reader's search for the end of a run.
constexpr filereader::charset tableof(bool (*fits)(char)) {
    filereader::charset table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = fits(static_cast<char>(b));
    return table;
}
constexpr filereader::charset whitechars = tableof(white);
constexpr filereader::charset digitchars = tableof(digit);
constexpr filereader::charset wordchars = tableof(wordchar);

// What the first character of the input front tells at once, so that get() takes the common
// tokens with a single dispatch; "others" go through the classifier.
enum class opening : std::uint8_t { others, blank, letter, zero, digit, alone };

struct openings {
    std::array<opening, 256> kind{};
    // The type of a token that is this one character whatever follows.
    std::array<symboltype, 256> alone{};
};

constexpr openings openingsof() {
    openings o;
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        std::size_t i = static_cast<std::size_t>(b);
        o.alone[i] = sym_ERROR;
        if (white(c))
            o.kind[i] = opening::blank;
        else if (letter(c))
            o.kind[i] = opening::letter;
        else if (c == '0')
            o.kind[i] = opening::zero;
        else if (digit(c))
            o.kind[i] = opening::digit;
    }
    const std::pair<char, symboltype> alone[] = {
        {'#', sym_EOF},       {'&', sym_AND},     {'(', sym_LEFTPAR}, {')', sym_RIGHTPAR},
        {';', sym_SEMICOLON}, {'=', sym_BECOMES}, {'>', sym_DIAEND},  {']', sym_BOXEND},
        {'|', sym_OR},        {'~', sym_NOT},
    };
    for (auto [c, type] : alone) {
        std::size_t i = static_cast<unsigned char>(c);
        o.kind[i] = opening::alone;
        o.alone[i] = type;
    }
    return o;
}
constexpr openings opened = openingsof();

// Each helper asks the reader for a character only when the decision depends on it.
template <typename R> bool nextis(R& reader, std::uint64_t i, char c) {
    return reader.has(i + 1) && reader.peek(i) == c;
}

template <typename R, typename P> bool nextfits(R& reader, std::uint64_t i, P fits) {
    return reader.has(i + 1) && fits(reader.peek(i));
}

// The end of the run that starts at i; the end of the input ends it as well.
template <typename R, typename P> std::uint64_t runend(R& reader, std::uint64_t i, P fits) {
    while (nextfits(reader, i, fits))
        ++i;
    return i;
}

// A word of n characters, whose i-th character is at(i), is a keyword only when it ends right
// after it; the length and the first character rule out all but one candidate.
template <typename A> symboltype wordtype(std::uint64_t n, A at) {
    auto spells = [&](std::string_view keyword) {
        for (std::uint64_t i = 1; i < n; ++i)
            if (at(i) != keyword[i]) return false;
        return true;
    };
    switch (n) {
    case 3: return at(0) == 'N' && spells("NNF") ? sym_NNF : sym_ID;
    case 4:
        switch (at(0)) {
        case 'T': return spells("TRUE") ? sym_CONST : sym_ID;
        case 't': return spells("true") ? sym_CONST : sym_ID;
        default: return sym_ID;
        }
    case 5:
        switch (at(0)) {
        case 'F': return spells("FALSE") ? sym_CONST : sym_ID;
        case 'f': return spells("false") ? sym_CONST : sym_ID;
        default: return sym_ID;
        }
    case 6: return at(0) == 'R' && spells("RETURN") ? sym_RETURN : sym_ID;
    default: return sym_ID;
    }
}

template <typename R> classification word(R& reader) {
    std::uint64_t n = runend(reader, 1, wordchar);
    return {wordtype(n, [&](std::uint64_t i) { return reader.peek(i); }), n};
}

// The "*" of "/*" cannot serve as the "*" of "*/", so the search starts behind it.
template <typename R> classification blockcomment(R& reader, searchmemo& memo) {
    for (std::uint64_t i = 2; memo.front + i < memo.noblockend; ++i) {
        if (!reader.has(i + 1)) break;
        if (reader.peek(i) != '*') continue;
        if (!reader.has(i + 2)) break;
        if (reader.peek(i + 1) == '/') return {sym_COMMENT, i + 2};
    }
    memo.noblockend = std::min(memo.noblockend, memo.front + 2);
    return notoken;
}

template <typename R> classification linecomment(R& reader, searchmemo& memo) {
    for (std::uint64_t i = 2; memo.front + i < memo.nolineend; ++i) {
        if (!reader.has(i + 1)) break;
        if (reader.peek(i) == '\n') return {sym_COMMENT, i + 1};
    }
    memo.nolineend = std::min(memo.nolineend, memo.front + 2);
    return notoken;
}

// Decides the longest token at the front of the reader without consuming anything. Length 0
// means that no token starts there.
template <typename R> classification readandclassify(R& reader, searchmemo& memo) {
    if (!reader.has(1)) return notoken;
    char first = reader.peek(0);
    switch (first) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ': return {sym_WHITESPACE, runend(reader, 1, white)};
    case '#': return {sym_EOF, 1};
    case '$':
        if (!nextfits(reader, 1, letter)) return notoken;
        return {sym_METAVAR, runend(reader, 2, wordchar)};
    case '&': return {sym_AND, 1};
    case '(': return {sym_LEFTPAR, 1};
    case ')': return {sym_RIGHTPAR, 1};
    case '-': return nextis(reader, 1, '>') ? classification{sym_IMP, 2} : notoken;
    case '/':
        if (!reader.has(2)) return notoken;
        switch (reader.peek(1)) {
        case '*': return blockcomment(reader, memo);
        case '/': return linecomment(reader, memo);
        default: return notoken;
        }
    case '0': return {sym_NUMBER, 1};
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return {sym_NUMBER, runend(reader, 1, digit)};
    case ';': return {sym_SEMICOLON, 1};
    case '<':
        if (nextis(reader, 1, '-'))
            return nextis(reader, 2, '>') ? classification{sym_EQUIV, 3}
                                          : classification{sym_DIASTART, 1};
        return nextis(reader, 1, '>') ? classification{sym_DIA, 2}
                                      : classification{sym_DIASTART, 1};
    case '=': return {sym_BECOMES, 1};
    case '>': return {sym_DIAEND, 1};
    case '[':
        return nextis(reader, 1, ']') ? classification{sym_BOX, 2}
                                      : classification{sym_BOXSTART, 1};
    case ']': return {sym_BOXEND, 1};
    case '|': return {sym_OR, 1};
    case '~': return {sym_NOT, 1};
    default: return letter(first) ? word(reader) : notoken;
    }
}

// Reduced modulo 2^32 digit by digit, so that a number of any length converts; below 2^64
// this is the low 32 bits of its 64-bit value.
std::uint32_t numbervalue(std::string_view digits) {
    std::uint32_t value = 0;
    for (char c : digits)
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    return value;
}

// The position from i on of the first character in `text` that is not in fits; text.size()
// if they all are.
std::size_t scan(std::string_view text, std::size_t i, const filereader::charset& fits) {
    while (i < text.size() && fits[static_cast<unsigned char>(text[i])])
        ++i;
    return i;
}

} // namespace

tokenizer::tokenizer(filereader&& r)
    : reader(std::move(r)), front(0), noblockend(nowhere), nolineend(nowhere),
      tokenstart(0), metavars{} {}

void tokenizer::consume(std::uint64_t n) {
    reader.commit(n);
    front += n;
}

// The symbol of a word of n characters at the front of the reader.
symbol tokenizer::word(std::uint64_t n) {
    std::string_view text = reader.view(n);
    symboltype type = wordtype(n, [text](std::uint64_t i) { return text[i]; });
    // One symbol object on every path, so that it is built where the caller wants it.
    symbol result = type == sym_ID      ? symbol(sym_ID, text)
                    : type == sym_CONST ? symbol(sym_CONST, text[0] == 't' || text[0] == 'T')
                                        : symbol(type);
    reader.commitplain(n);
    front += n;
    return result;
}

// A name longer than the stream buffer holds, handed over rather than copied.
symbol tokenizer::longword(std::uint64_t n) {
    front += n;
    return symbol(sym_ID, reader.committext(n));
}

// Committed as it is seen, so that a run of any length takes no room. What is taken from the
// stream, and when, is what runend would take for the whole run.
void tokenizer::skipwhite() {
    for (;;) {
        std::string_view w = reader.window();
        std::size_t n = scan(w, 0, whitechars);
        if (n < w.size()) {
            reader.hold(n + 1);
            consume(n);
            return;
        }
        reader.hold(n);
        consume(n);
        if (!reader.has(1)) return;
    }
}

// Inline: it is most of the work for the common tokens.
[[gnu::always_inline]] inline void tokenizer::skip(std::uint64_t n, std::uint64_t taken) {
    reader.hold(taken);
    reader.commitplain(n);
    front += n;
}

symbol tokenizer::get() {
    for (;;) {
        // The common tokens are decided on the characters in the reader's window, when all
        // that the decision needs is there; `taken` in skip is what has() would have taken
        // for the same decision. Everything else goes the long way below.
        std::string_view w = reader.window();
        // White space before a token that is in the window is skipped there; what is left of
        // the window is still the window after the commit.
        if (!w.empty() && opened.kind[static_cast<unsigned char>(w[0])] == opening::blank) {
            if (std::size_t n = scan(w, 1, whitechars); n < w.size()) {
                reader.hold(n + 1);
                consume(n);
                w.remove_prefix(n);
            }
        }
        tokenstart = front;
        // Tested one by one, most frequent first: a jump table here mispredicts more.
        if (!w.empty()) {
            const unsigned char first = static_cast<unsigned char>(w[0]);
            const opening kind = opened.kind[first];
            if (kind == opening::alone) {
                skip(1, 1);
                return symbol(opened.alone[first]);
            }
            if (kind == opening::letter) {
                if (std::size_t n = scan(w, 1, wordchars); n < w.size()) {
                    reader.hold(n + 1);
                    return word(n);
                }
            } else if (kind == opening::others) {
                if (w.size() >= 3) {
                    if (first == '-' && w[1] == '>') {
                        skip(2, 2);
                        return symbol(sym_IMP);
                    }
                    if (first == '<' && w[1] == '-') {
                        bool equiv = w[2] == '>';
                        skip(equiv ? 3 : 1, 3);
                        return symbol(equiv ? sym_EQUIV : sym_DIASTART);
                    }
                    if (first == '<') {
                        bool dia = w[1] == '>';
                        skip(dia ? 2 : 1, 2);
                        return symbol(dia ? sym_DIA : sym_DIASTART);
                    }
                    if (first == '[') {
                        bool box = w[1] == ']';
                        skip(box ? 2 : 1, 2);
                        return symbol(box ? sym_BOX : sym_BOXSTART);
                    }
                }
            } else if (kind == opening::zero) {
                skip(1, 1);
                return symbol(sym_NUMBER, std::uint32_t{0});
            } else if (kind == opening::digit) {
                if (std::size_t n = scan(w, 1, digitchars); n < w.size()) {
                    std::uint32_t value = numbervalue(w.substr(0, n));
                    skip(n, n + 1);
                    return symbol(sym_NUMBER, value);
                }
            }
        }

        tokenstart = front;
        if (!reader.has(1)) return symbol(sym_EOF);
        // Runs are the bulk of the input: the reader finds their end in one call, with the
        // same decisions and the same characters read as the classifier's has and peek.
        unsigned char first = static_cast<unsigned char>(reader.peek(0));
        switch (opened.kind[first]) {
        case opening::blank: skipwhite(); continue;
        case opening::letter: {
            std::uint64_t length = reader.runend(1, wordchars);
            return length >= filereader::longtext ? longword(length) : word(length);
        }
        case opening::zero: consume(1); return symbol(sym_NUMBER, std::uint32_t{0});
        case opening::digit: {
            std::uint64_t length = reader.runend(1, digitchars);
            std::uint32_t value = numbervalue(reader.view(length));
            consume(length);
            return symbol(sym_NUMBER, value);
        }
        case opening::alone: consume(1); return symbol(opened.alone[first]);
        case opening::others: break;
        }

        searchmemo memo{front, noblockend, nolineend};
        auto [type, length] = readandclassify(reader, memo);
        if (length == 0) {
            consume(1);
            return symbol(sym_ERROR);
        }
        // White space, words and numbers never get here: the switch above took them.
        switch (type) {
        case sym_COMMENT: consume(length); continue;
        case sym_METAVAR:
            metavars[1] = metavars[0];
            metavars[0] = {tokenline(), tokencolumn(), tokenstart};
            front += length;
            return symbol(type, reader.committext(length));
        default: consume(length); return symbol(type);
        }
    }
}

void tokenizer::test(std::ostream& out) {
    for (symbol s = get(); s.type != sym_EOF && s.type != sym_SEMICOLON; s = get())
        out << s << "\n";
    out << "that's the end of the file\n";
}

void tokenizer::test() {
    test(std::cout);
}

// A token holds no line end, and nothing is committed between the token and the next call of
// get(): the token starts as many columns before the reader's position as it is long.
std::uint64_t tokenizer::tokenline() const {
    return reader.linenumber() + 1;
}

std::uint64_t tokenizer::tokencolumn() const {
    return reader.columnnumber() - (front - tokenstart) + 1;
}

void tokenizer::print(std::ostream& out) const {
    out << "tokenizer: " << reader;
}

std::ostream& operator<<(std::ostream& out, const tokenizer& t) {
    t.print(out);
    return out;
}
