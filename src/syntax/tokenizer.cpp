#include "tokenizer.h"

#include "../input/charclass.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace modal {

namespace {

constexpr std::uint64_t nowhere = std::numeric_limits<std::uint64_t>::max();

using charclass::digit;
using charclass::letter;
using charclass::white;
using charclass::wordchar;

// The same classes as tables, for the search for the end of a run.
constexpr filereader::charset whitechars = charclass::setof(white);
constexpr filereader::charset digitchars = charclass::setof(digit);
constexpr filereader::charset wordchars = charclass::setof(wordchar);

// What the first character of a token tells at once, so that get() takes the common tokens
// with a single dispatch.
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

// A run that goes on to the end of the ready characters from i on goes on among what the
// reader reads next.
[[gnu::noinline]] std::uint64_t longrunend(filereader& reader, std::uint64_t i,
                                           const filereader::charset& fits) {
    while (reader.extend(i + 1)) {
        i = scan(std::string_view(reader.cursor(), reader.ready()), i, fits);
        if (i < reader.ready()) break;
    }
    return i;
}

} // namespace

// The characters that decide a token, where it needs more than are ready: the white space in
// front of it is consumed first, and the reader is asked to extend the ready characters as
// far as the decision looks, so that positions count from the token's first character.
// seen() is the number of characters the decision looked at there, which taking the token
// takes from the stream. A plain value that nothing else holds on to, so that it lives in
// registers; its members are inlined even on cold paths, where a call would give its address
// away.
class tokenizer::lookahead {
    filereader* reader;
    std::uint64_t looked = 0;

    [[gnu::always_inline]] std::string_view ready() const {
        return {reader->cursor(), static_cast<std::size_t>(reader->ready())};
    }

  public:
    static constexpr bool readyonly = false;

    [[gnu::always_inline]] explicit lookahead(tokenizer& t) : reader(&t.reader) {}

    // Consumes the white space in front of the token, however long it is: 1 if a token
    // follows, 0 at the end of the input. The token's place is where it starts.
    [[gnu::always_inline]] int begin(tokenizer& t) {
        for (;;) {
            const std::string_view w = ready();
            const std::uint64_t n = scan(w, 0, whitechars);
            if (n < w.size()) {
                reader->moveto(w.data() + n, w.data() + n + 1);
                looked = 1;
                break;
            }
            reader->moveto(w.data() + n, w.data() + n);
            if (!reader->extend(1)) break;
        }
        t.tokenstart = reader->offset();
        return looked > 0 ? 1 : 0;
    }

    // Whether there is a character at i. A decision asks for its positions in increasing order.
    [[gnu::always_inline]] bool has(std::uint64_t i) {
        if (!reader->extend(i + 1)) return false;
        looked = i + 1;
        return true;
    }
    [[gnu::always_inline]] char at(std::uint64_t i) const { return reader->cursor()[i]; }
    // 1 if the character at i is c, 0 if it is not or the input ends first.
    [[gnu::always_inline]] int is(std::uint64_t i, char c) { return has(i) && at(i) == c; }
    // The first position from i on whose character does not fit, or where the input ends.
    [[gnu::always_inline]] std::uint64_t runend(std::uint64_t i, const filereader::charset& fits) {
        std::uint64_t n = scan(ready(), i, fits);
        if (n == reader->ready()) n = longrunend(*reader, n, fits);
        looked = n < reader->ready() ? n + 1 : n;
        return n;
    }
    // A run never goes on beyond what the reader can read.
    [[gnu::always_inline]] bool cut(std::uint64_t) const { return false; }
    // The first n characters, for as long as nothing is read.
    [[gnu::always_inline]] std::string_view text(std::uint64_t n) const {
        return ready().substr(0, n);
    }
    [[gnu::always_inline]] std::uint64_t seen() const { return looked; }
    // Takes the token's first n characters, and what was looked at to decide it.
    [[gnu::always_inline]] void take(std::uint64_t n) const {
        const char* p = reader->cursor();
        reader->moveto(p + n, p + looked);
    }
    // Takes what was looked at from the stream and consumes nothing, for a token that the
    // reader hands over by itself.
    [[gnu::always_inline]] void hold() const {
        const char* p = reader->cursor();
        reader->moveto(p, p + looked);
    }
};

// The characters that get() decides a token on: the ready ones, up to their end. Looking costs
// no call; where a decision needs a character beyond them, it says so (-1 from begin and is,
// true from cut), and the token is left to slowget(), which consumes nothing of this one.
class tokenizer::cursor {
    tokenizer* t;
    const char* p;
    const char* const end;
    std::size_t room = 0;
    std::uint64_t looked = 1;

  public:
    static constexpr bool readyonly = true;

    [[gnu::always_inline]] explicit cursor(tokenizer& t)
        : t(&t), p(t.reader.cursor()), end(t.reader.readyend()) {}

    [[gnu::always_inline]] int begin(tokenizer&) {
        if (p == end) return -1;
        if (opened.kind[static_cast<unsigned char>(*p)] == opening::blank) {
            do {
                if (++p == end) return -1;
            } while (white(*p));
        }
        room = static_cast<std::size_t>(end - p);
        return 1;
    }
    [[gnu::always_inline]] char at(std::uint64_t i) const { return p[i]; }
    [[gnu::always_inline]] int is(std::uint64_t i, char c) {
        if (i >= room) return -1;
        looked = i + 1;
        return p[i] == c;
    }
    [[gnu::always_inline]] std::uint64_t runend(std::uint64_t i, const filereader::charset& fits) {
        const std::uint64_t n = scan(std::string_view(p, room), i, fits);
        looked = n + 1;
        return n;
    }
    // Whether the run that ends at n may go on beyond the ready characters.
    [[gnu::always_inline]] bool cut(std::uint64_t n) const { return n == room; }
    [[gnu::always_inline]] std::string_view text(std::uint64_t n) const {
        return {p, static_cast<std::size_t>(n)};
    }
    // Consumes the white space and the token's first n characters.
    [[gnu::always_inline]] void take(std::uint64_t n) {
        filereader& reader = t->reader;
        t->tokenstart = reader.offsetat(p);
        reader.moveto(p + n, p + looked);
    }
};

tokenizer::tokenizer(filereader&& r)
    : reader(std::move(r)), noblockend(nowhere), nolineend(nowhere), tokenstart(0), metavars{} {}

// The symbol of a word.
symbol tokenizer::word(std::string_view text) {
    symboltype type = wordtype(text.size(), [text](std::uint64_t i) { return text[i]; });
    // One symbol object on every path, so that it is built where the caller wants it.
    return type == sym_ID      ? symbol(sym_ID, text)
           : type == sym_CONST ? symbol(sym_CONST, text[0] == 't' || text[0] == 'T')
                               : symbol(type);
}

// A long name: handed over rather than copied where the reader holds it in storage of its own.
symbol tokenizer::longword(std::uint64_t n) {
    return symbol(sym_ID, reader.committext(n));
}

// The "*" of "/*" cannot serve as the "*" of "*/", so the search starts behind it. The length
// of the comment, or 0 if it does not end.
std::uint64_t tokenizer::blockcomment(lookahead& in) {
    const std::uint64_t front = reader.offset();
    for (std::uint64_t i = 2; front + i < noblockend; ++i) {
        if (!in.has(i)) break;
        if (in.at(i) != '*') continue;
        if (!in.has(i + 1)) break;
        if (in.at(i + 1) == '/') return i + 2;
    }
    noblockend = std::min(noblockend, front + 2);
    return 0;
}

std::uint64_t tokenizer::linecomment(lookahead& in) {
    const std::uint64_t front = reader.offset();
    for (std::uint64_t i = 2; front + i < nolineend; ++i) {
        if (!in.has(i)) break;
        if (in.at(i) == '\n') return i + 1;
    }
    nolineend = std::min(nolineend, front + 2);
    return 0;
}

// Skips the comment that starts at the front, a "/", if one does. If none does, nothing is
// consumed, but what the search looked at is taken from the stream.
bool tokenizer::comment() {
    lookahead in(*this);
    std::uint64_t n = 0;
    if (in.has(1)) n = in.at(1) == '*' ? blockcomment(in) : in.at(1) == '/' ? linecomment(in) : 0;
    // The "/" itself counts as seen.
    const char* p = reader.cursor();
    reader.moveto(p, p + std::max<std::uint64_t>(in.seen(), 1));
    if (n == 0) return false;
    reader.moveto(p + n, p + n);
    return true;
}

// Every kind of token is decided here, in one place, on the characters that `In` shows: by
// get() on the reader's ready characters, without a call, and by decide() on a lookahead that
// has the reader extend them, for the tokens that need more than are ready (and the rarer
// ones, which the cursor leaves to it as well).
template <typename In> [[gnu::always_inline]] inline symbol tokenizer::recognise() {
    for (;;) {
        In in(*this);
        const int more = in.begin(*this);
        if (more < 0) return slowget();
        if (more == 0) return symbol(sym_EOF);
        const unsigned char first = static_cast<unsigned char>(in.at(0));
        const opening kind = opened.kind[first];
        // Tested one by one, most frequent first: fewer steps than a jump table.
        if (kind == opening::alone) {
            in.take(1);
            return symbol(opened.alone[first]);
        }
        if (kind == opening::letter) {
            const std::uint64_t n = in.runend(1, wordchars);
            if (in.cut(n)) return slowget();
            if (n >= filereader::longtext) {
                if constexpr (In::readyonly)
                    return slowget();
                else {
                    in.hold();
                    return longword(n);
                }
            }
            // Taking the word leaves its characters where they are.
            const std::string_view text = in.text(n);
            in.take(n);
            // Only a word as long as a keyword may be one.
            if (n >= 3 && n <= 6) return word(text);
            return symbol(sym_ID, text);
        }
        if (kind == opening::others) {
            if (first == '-') {
                const int imp = in.is(1, '>');
                if (imp < 0) return slowget();
                in.take(imp ? 2 : 1);
                return symbol(imp ? sym_IMP : sym_ERROR);
            }
            if (first == '[') {
                const int box = in.is(1, ']');
                if (box < 0) return slowget();
                in.take(box ? 2 : 1);
                return symbol(box ? sym_BOX : sym_BOXSTART);
            }
            if (first == '<') {
                const int minus = in.is(1, '-');
                if (minus < 0) return slowget();
                if (minus) {
                    const int equiv = in.is(2, '>');
                    if (equiv < 0) return slowget();
                    in.take(equiv ? 3 : 1);
                    return symbol(equiv ? sym_EQUIV : sym_DIASTART);
                }
                const int dia = in.is(1, '>');
                in.take(dia ? 2 : 1);
                return symbol(dia ? sym_DIA : sym_DIASTART);
            }
            if constexpr (In::readyonly)
                return slowget();
            else {
                if (first == '$') {
                    if (in.has(1) && letter(in.at(1))) {
                        std::uint64_t n = in.runend(2, wordchars);
                        in.hold();
                        metavars[1] = metavars[0];
                        metavars[0] = {tokenline(), tokencolumn(), tokenstart};
                        return symbol(sym_METAVAR, reader.committext(n));
                    }
                } else if (first == '/') {
                    // The search goes on from the reader, which holds what it looked at
                    // afterwards.
                    if (comment()) continue;
                    in = In(*this);
                    in.has(0);
                }
                // A character that starts no token is one on its own.
                in.take(1);
                return symbol(sym_ERROR);
            }
        }
        if (kind == opening::zero) {
            in.take(1);
            return symbol(sym_NUMBER, std::uint32_t{0});
        }
        const std::uint64_t n = in.runend(1, digitchars);
        if (in.cut(n)) return slowget();
        const std::uint32_t value = numbervalue(in.text(n));
        in.take(n);
        return symbol(sym_NUMBER, value);
    }
}

// Everything that the cursor's paths call is inlined into them, so that get() keeps its
// registers and needs no frame of its own.
[[gnu::flatten]] symbol tokenizer::get() {
    return recognise<cursor>();
}

// A token that needs more than the ready characters, or a rare one. Cold, so that get() is
// laid out and given its registers for the cursor's paths.
[[gnu::noinline, gnu::cold]] symbol tokenizer::slowget() {
    return decide();
}

symbol tokenizer::decide() {
    return recognise<lookahead>();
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
    return reader.columnnumber() - (reader.offset() - tokenstart) + 1;
}

void tokenizer::print(std::ostream& out) const {
    out << "tokenizer: " << reader;
}

std::ostream& operator<<(std::ostream& out, const tokenizer& t) {
    t.print(out);
    return out;
}

} // namespace modal
