/*
 * Cuts a text into tokens, one per call of next(), by looking at the first character and as few
 * others as decide the case. The position `i` is all that changes between calls; white space and
 * closed comments are passed over inside the loop. The constructor tabulates where comments end,
 * so a text full of comment openers is not searched again for each one. After a "#" a further call
 * would go on behind it, so a caller has to stop at the first sym_EOF itself.
 */
#include "referencetokenizer.h"

using namespace modal;

namespace fuzz {

// The two entries past the text stay npos: the loop below reads entry j + 1 for the last
// character, and next() reads entry b + 2 when the text ends in a bare comment opener.
referencetokenizer::referencetokenizer(std::string_view text)
    : s(text), nextclose(text.size() + 2, npos), nextnewline(text.size() + 2, npos) {
    for (std::size_t j = s.size(); j-- > 0;) {
        nextclose[j] = j + 1 < s.size() && s[j] == '*' && s[j + 1] == '/' ? j : nextclose[j + 1];
        nextnewline[j] = s[j] == '\n' ? j : nextnewline[j + 1];
    }
}

reftoken referencetokenizer::next() {
    const std::size_t n = s.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    auto has = [&](std::size_t k) { return k < n; };
    auto cap = [&](std::size_t k) { return k < n ? k : n; };
    for (;;) {
        if (i >= n) return {sym_EOF, n, n, n};
        const std::size_t b = i;
        const unsigned char c = at(b);
        auto single = [&](symboltype t) {
            i = b + 1;
            return reftoken{t, b, b + 1, b + 1};
        };
        // An error token covers one character however far the tokenizer looked, so "-x" gives an
        // error and then the identifier x.
        auto error = [&](std::size_t maxread) {
            i = b + 1;
            return reftoken{sym_ERROR, b, b + 1, cap(maxread)};
        };
        // The character that stops the run has been read too, hence e + 1: for "ab;" the token
        // ends at 2 and maxread is 3.
        auto run = [&](symboltype t, std::size_t from, bool (*fits)(unsigned char)) {
            std::size_t e = from;
            while (has(e) && fits(at(e)))
                ++e;
            i = e;
            return reftoken{t, b, e, cap(e + 1)};
        };
        if (iswhite(c)) {
            while (has(i) && iswhite(at(i)))
                ++i;
            continue;
        }
        switch (c) {
        case '#': return single(sym_EOF);
        case '&': return single(sym_AND);
        case '(': return single(sym_LEFTPAR);
        case ')': return single(sym_RIGHTPAR);
        case ';': return single(sym_SEMICOLON);
        case '=': return single(sym_BECOMES);
        case '>': return single(sym_DIAEND);
        case ']': return single(sym_BOXEND);
        case '|': return single(sym_OR);
        case '~': return single(sym_NOT);
        // A zero never starts a longer number: "012" is read as 0 and then 12.
        case '0': return single(sym_NUMBER);
        case '$':
            if (has(b + 1) && isletter(at(b + 1))) return run(sym_METAVAR, b + 2, isword);
            return error(b + 2);
        case '-':
            if (has(b + 1) && at(b + 1) == '>') {
                i = b + 2;
                return {sym_IMP, b, b + 2, b + 2};
            }
            return error(b + 2);
        case '/':
            if (has(b + 1) && at(b + 1) == '*') {
                std::size_t k = b + 2 <= n ? nextclose[b + 2] : npos;
                if (k != npos) {
                    i = k + 2;
                    continue;
                }
                return error(n);
            }
            if (has(b + 1) && at(b + 1) == '/') {
                // Without a newline to end it, a line comment is no comment: its first slash is an
                // error and the characters after it are read as tokens.
                std::size_t k = b + 2 <= n ? nextnewline[b + 2] : npos;
                if (k != npos) {
                    i = k + 1;
                    continue;
                }
                return error(n);
            }
            return error(b + 2);
        case '<':
            if (has(b + 1) && at(b + 1) == '-') {
                if (has(b + 2) && at(b + 2) == '>') {
                    i = b + 3;
                    return {sym_EQUIV, b, b + 3, b + 3};
                }
                // "<-" without ">" gives back the minus for the next token, though up to three
                // characters were looked at.
                i = b + 1;
                return {sym_DIASTART, b, b + 1, cap(b + 3)};
            }
            if (has(b + 1) && at(b + 1) == '>') {
                i = b + 2;
                return {sym_DIA, b, b + 2, b + 2};
            }
            i = b + 1;
            return {sym_DIASTART, b, b + 1, cap(b + 2)};
        case '[':
            if (has(b + 1) && at(b + 1) == ']') {
                i = b + 2;
                return {sym_BOX, b, b + 2, b + 2};
            }
            i = b + 1;
            return {sym_BOXSTART, b, b + 1, cap(b + 2)};
        default: break;
        }
        if (c >= '1' && c <= '9') return run(sym_NUMBER, b + 1, isdigit09);
        if (isletter(c)) {
            reftoken t = run(sym_ID, b + 1, isword);
            // Keywords are recognised only as whole words in these spellings, so "NNF1" and "True"
            // stay identifiers.
            std::string_view w = s.substr(t.begin, t.end - t.begin);
            if (w == "TRUE" || w == "true" || w == "FALSE" || w == "false")
                t.type = sym_CONST;
            else if (w == "NNF")
                t.type = sym_NNF;
            else if (w == "RETURN")
                t.type = sym_RETURN;
            return t;
        }
        return error(b + 1);
    }
}

// Expects digits only. Unsigned arithmetic wraps, so "4294967297" gives 1.
std::uint32_t numbervalue(std::string_view digits) {
    std::uint32_t v = 0;
    for (char c : digits)
        v = v * 10u + static_cast<std::uint32_t>(c - '0');
    return v;
}

} // namespace fuzz
