// Whatever the bytes, a session must end in one of its three ways, print only lines of the
// kinds the program writes, and never throw. Each input goes through three passes:
//
//  1. the tokenizer alone, compared token by token with a plain reference tokenizer written
//     straight from the token table, including how far ahead it has read from the stream and
//     what the reader reports about line, column and buffered characters;
//  2. a whole session as the program runs it, compared line by line with a plain
//     recursive-descent reading of the same tokens that repairs syntax errors as the program
//     does, with further checks on every output line (well-formed prefix notation, error lines
//     naming a token, echoes written as soon as their ";" has been read) and on the formulas
//     left in the meta-variables and in a returned command (both normal forms against their
//     definition, and a normal form normalised again);
//  3. for short inputs, the same session with full tracing, which must print the same echoes
//     and error lines and end the same way.
//
// Inputs are fed to the program one character at a time, as a terminal would, so reading
// further ahead than a decision needs shows up as a failed check.

#include "parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Plumbing: a stream that hands out its text in chunks of a given size per read, and an output
// sink with a limit.

class dripfeed : public std::streambuf {
    std::string_view data;
    std::size_t chunk;
    std::size_t pos = 0;
    bool sawend = false;
    std::string storage;

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (pos >= data.size()) {
            sawend = true;
            return traits_type::eof();
        }
        // Served from one storage that is scribbled over first, as a file's stream buffer
        // refills its one buffer: characters that the reader kept pointing to would change.
        std::size_t n = std::min(chunk, data.size() - pos);
        storage.assign(n, '@');
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(pos),
                  data.begin() + static_cast<std::ptrdiff_t>(pos + n), storage.begin());
        char* p = storage.data();
        setg(p, p, p + n);
        pos += n;
        return traits_type::to_int_type(*p);
    }

  public:
    explicit dripfeed(std::string_view d, std::size_t chunksize = 1) : data(d), chunk(chunksize) {}
    // Characters handed to the reader so far.
    std::size_t pulled() const { return pos - static_cast<std::size_t>(egptr() - gptr()); }
    bool atend() const { return sawend; }
};

// The reader and the tokenizer take the common tokens straight from the stream's buffer when
// it holds them, and one character at a time otherwise: inputs are fed either way, the choice
// following from the input so that a failure replays.
std::size_t chunkfor(std::string_view input) {
    static constexpr std::size_t sizes[] = {1, 3, 64, std::size_t(1) << 30};
    std::size_t h = input.size();
    for (char c : input.substr(0, 8))
        h = h * 31 + static_cast<unsigned char>(c);
    return sizes[h % std::size(sizes)];
}

// Thrown by the sink once an input makes the program print more than a sane session of that
// size could: nested meta-variables legitimately double a formula per assignment. The stream
// may turn it into a failure of its own on the way out; the sink remembers that it was full.
struct outputlimit {};

class capture : public std::streambuf {
    std::string out;
    std::size_t limit;
    const dripfeed* in;
    // For every line begun: where it starts in `out` and how much input had been read then.
    std::vector<std::pair<std::size_t, std::size_t>> linestarts;
    bool overflowed = false;

    void add(const char* s, std::size_t n) {
        if (overflowed || out.size() + n > limit) {
            overflowed = true;
            throw outputlimit{};
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (out.empty() || out.back() == '\n')
                linestarts.emplace_back(out.size(), in->pulled());
            const void* nl = std::memchr(s + i, '\n', n - i);
            std::size_t upto =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - s) + 1 : n;
            out.append(s + i, upto - i);
            i = upto - 1;
        }
    }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        add(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        add(s, static_cast<std::size_t>(n));
        return n;
    }

  public:
    capture(std::size_t limit, const dripfeed* in) : limit(limit), in(in) {}
    const std::string& text() const { return out; }
    bool full() const { return overflowed; }
    const std::vector<std::pair<std::size_t, std::size_t>>& starts() const { return linestarts; }
};

// Points std::cout at a sink for one pass and lets the sink's limit through as an exception.
class redirect {
    std::streambuf* saved;
    std::ios::iostate savedmask;

  public:
    explicit redirect(std::streambuf* sink)
        : saved(std::cout.rdbuf(sink)), savedmask(std::cout.exceptions()) {
        std::cout.clear();
        std::cout.exceptions(std::ios::badbit);
    }
    ~redirect() {
        std::cout.exceptions(std::ios::goodbit);
        std::cout.rdbuf(saved);
        std::cout.clear();
        std::cout.exceptions(savedmask);
    }
};

[[noreturn]] void fail(const char* what, std::string_view detail, const std::string& output) {
    // Standard output may still be redirected and in a failed state.
    std::cout.exceptions(std::ios::goodbit);
    const std::size_t shown = std::min<std::size_t>(output.size(), 4000);
    std::fprintf(stderr, "check failed: %s\n%.*s\noutput%s:\n%.*s\n", what,
                 static_cast<int>(detail.size()), detail.data(),
                 shown < output.size() ? " (its end)" : "", static_cast<int>(shown),
                 output.data() + output.size() - shown);
    std::abort();
}

void check(bool condition, const char* what, const std::string& output,
           std::string_view detail = {}) {
    if (!condition) fail(what, detail, output);
}

// ---------------------------------------------------------------------------------------------
// Pass 1: the tokenizer against a reference written from the token table.

bool isletter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isdigit09(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isword(unsigned char c) {
    return isletter(c) || isdigit09(c) || c == '_';
}
bool iswhite(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

struct reftoken {
    symboltype type;
    std::size_t begin, end; // the token's characters
    std::size_t maxread;    // how far the tokenizer may have read when it returns the token
};

class reference {
    std::string_view s;
    std::size_t i = 0;
    // nextclose[j]: the smallest k >= j with s[k] == '*' and s[k+1] == '/', or npos;
    // nextnewline[j]: the smallest k >= j with s[k] == '\n', or npos.
    std::vector<std::size_t> nextclose, nextnewline;

  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit reference(std::string_view text)
        : s(text), nextclose(text.size() + 2, npos), nextnewline(text.size() + 2, npos) {
        for (std::size_t j = s.size(); j-- > 0;) {
            nextclose[j] =
                j + 1 < s.size() && s[j] == '*' && s[j + 1] == '/' ? j : nextclose[j + 1];
            nextnewline[j] = s[j] == '\n' ? j : nextnewline[j + 1];
        }
    }

    reftoken next() {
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
            auto error = [&](std::size_t maxread) {
                i = b + 1;
                return reftoken{sym_ERROR, b, b + 1, cap(maxread)};
            };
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
};

std::uint32_t numbervalue(std::string_view digits) {
    std::uint32_t v = 0;
    for (char c : digits)
        v = v * 10u + static_cast<std::uint32_t>(c - '0');
    return v;
}

char hexdigit(unsigned v) {
    return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10));
}

// What the tokenizer prints after its reader has consumed `text[0, consumed)` and read
// `text[0, pulled)` from the stream.
std::string expectedprintout(std::string_view text, std::size_t consumed, std::size_t pulled,
                             std::uint64_t line, std::uint64_t column, bool atend) {
    std::string e = "tokenizer: filereader( fuzz, " + std::to_string(line) + ", " +
                    std::to_string(column) + " ) : ";
    for (std::size_t k = consumed; k < pulled; ++k) {
        unsigned char c = static_cast<unsigned char>(text[k]);
        if (c >= 0x20 && c < 0x7F) {
            e += static_cast<char>(c);
        } else {
            e += '{';
            e += hexdigit(c >> 4);
            e += hexdigit(c & 0x0F);
            e += '}';
        }
    }
    if (atend) e += " (end of file)";
    e += '\n';
    return e;
}

std::string describe(const reftoken& t, std::string_view text) {
    std::ostringstream d;
    d << "reference token " << getcstring(t.type) << " at " << t.begin << ".." << t.end
      << " (may read up to " << t.maxread << ") \""
      << text.substr(t.begin, std::min<std::size_t>(t.end - t.begin, 40)) << "\"";
    return d.str();
}

// Returns where the first comment that is never closed starts (the size of the input if there
// is none): from there on the tokenizer may have read the whole input.
std::size_t tokenizerpass(std::string_view text) {
    dripfeed feed(text, chunkfor(text));
    std::istream in(&feed);
    tokenizer tok(filereader(&in, "fuzz"));
    reference ref(text);
    const std::string none;
    std::size_t consumed = 0;
    std::uint64_t line = 0, column = 0;
    std::size_t before = 0; // characters read from the stream before this token
    std::size_t unclosed = text.size();
    for (std::size_t count = 0;; ++count) {
        reftoken want = ref.next();
        symbol got = tok.get();
        auto expect = [&](bool condition, const char* what, const std::string& more = {}) {
            if (!condition)
                fail(what, describe(want, text) + ", token number " + std::to_string(count) + more,
                     none);
        };
        expect(got.type == want.type, "the tokenizer agrees with the token table",
               std::string(", got ") + getcstring(got.type));
        expect(got.has_right_attribute(), "a token carries the attribute of its type");
        std::string_view spelled = text.substr(want.begin, want.end - want.begin);
        switch (want.type) {
        case sym_ID:
        case sym_METAVAR:
            expect(got.get<std::string>() == spelled, "a word's attribute is its text");
            break;
        case sym_NUMBER:
            expect(got.get<std::uint32_t>() == numbervalue(spelled),
                   "a number's attribute is its value modulo 2^32");
            break;
        case sym_CONST:
            expect(got.get<bool>() == (spelled[0] == 't' || spelled[0] == 'T'),
                   "a constant's attribute is its truth value");
            break;
        default: break;
        }
        const std::size_t pulled = feed.pulled();
        expect(pulled >= want.end, "the tokenizer has read the whole token",
               ", read " + std::to_string(pulled));
        // What was read for an earlier decision (an unclosed comment reads to the end) stays
        // read; beyond that only what this token's decision needs.
        expect(pulled <= std::max(want.maxread, before),
               "the tokenizer reads no further ahead than it must",
               ", read " + std::to_string(pulled));
        before = pulled;
        if (want.type == sym_ERROR && want.maxread == text.size() && text[want.begin] == '/' &&
            want.begin + 1 < text.size() &&
            (text[want.begin + 1] == '*' || text[want.begin + 1] == '/'))
            unclosed = std::min(unclosed, want.begin);

        for (; consumed < want.end; ++consumed) {
            if (text[consumed] == '\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
        // The printout lists the buffered characters; keep the check linear, and cheap by
        // looking at every eighth token (line and column errors do not go away).
        const bool last = want.type == sym_EOF && want.begin == text.size();
        if (pulled - consumed <= 16 && (count % 8 == 0 || last)) {
            std::ostringstream printed;
            printed << tok;
            std::string expected =
                expectedprintout(text, consumed, pulled, line, column, feed.atend());
            expect(printed.str() == expected, "the reader's printout shows where it stands",
                   "\nexpected: " + expected + "printed:  " + printed.str());
        }
        if (last) {
            symbol again = tok.get();
            expect(again.type == sym_EOF, "the end of the input stays the end");
            return unclosed;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Checks on printed formulas.

bool isidentifier(std::string_view s) {
    if (s.empty() || !isletter(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!isword(static_cast<unsigned char>(c))) return false;
    return true;
}

bool isagentname(std::string_view s) {
    if (s == "ERROR" || s == "NOT FOUND" || s == "wrong NNF") return true;
    if (isidentifier(s)) return true;
    if (s.size() < 2 || s[0] != '#') return false;
    if (s[1] == '0') return s.size() == 2;
    for (char c : s.substr(1))
        if (!isdigit09(static_cast<unsigned char>(c))) return false;
    return s.size() <= 11; // at most 4294967295
}

// Checks that `s` is exactly one formula in prefix notation: a variable or constant, "~( f )",
// "op( f, g )" for the four binary operators, "[ agent ]( f )" or "< agent >( f )".
// Iterative, so that deep formulas cost no call stack. Returns an empty string or what is wrong.
std::string prefixproblem(std::string_view s) {
    std::vector<char> owed; // 'c': " )" is owed; 'b': ", " right operand, then " )"
    std::size_t i = 0;
    auto eat = [&](std::string_view lit) {
        if (s.substr(i, lit.size()) != lit) return false;
        i += lit.size();
        return true;
    };
    auto where = [&](const char* what) {
        return std::string(what) + " at offset " + std::to_string(i);
    };
    for (;;) {
        // One formula starts at i.
        if (eat("~( ")) {
            owed.push_back('c');
            continue;
        }
        if (eat("&( ") || eat("|( ") || eat("->( ") || eat("<->( ")) {
            owed.push_back('b');
            continue;
        }
        if (s.substr(i, 2) == "[ " || s.substr(i, 2) == "< ") {
            const std::string_view close = s[i] == '[' ? " ]( " : " >( ";
            std::size_t end = s.find(close, i + 2);
            if (end == std::string_view::npos) return where("modality without its operand");
            if (!isagentname(s.substr(i + 2, end - i - 2))) return where("bad agent name");
            i = end + close.size();
            owed.push_back('c');
            continue;
        }
        std::size_t e = i;
        while (e < s.size() && isword(static_cast<unsigned char>(s[e])))
            ++e;
        if (!isidentifier(s.substr(i, e - i))) return where("no formula");
        i = e;
        // A complete formula: pay what is owed up to the next right operand.
        for (;;) {
            if (owed.empty())
                return i == s.size() ? std::string() : where("text after the formula");
            if (owed.back() == 'c') {
                if (!eat(" )")) return where("missing \" )\"");
                owed.pop_back();
                continue;
            }
            if (!eat(", ")) return where("missing \", \"");
            owed.back() = 'c';
            break;
        }
    }
}

// Terminal symbols that the tokenizer delivers to the parser: only they can be unexpected.
bool isdeliveredtoken(std::string_view name) {
    static const symboltype delivered[] = {
        sym_AND,   sym_SEMICOLON, sym_NUMBER,  sym_ID,      sym_IMP,      sym_NOT,
        sym_NNF,   sym_BOXSTART,  sym_EOF,     sym_CONST,   sym_OR,       sym_ERROR,
        sym_BOX,   sym_RETURN,    sym_LEFTPAR, sym_DIA,     sym_DIASTART, sym_RIGHTPAR,
        sym_EQUIV, sym_BOXEND,    sym_DIAEND,  sym_BECOMES, sym_METAVAR};
    for (symboltype t : delivered)
        if (name == getcstring(t)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Checks on formulas as trees: the negation normal form and its dual.

// Identity of a node: the address of its alternative.
const void* nodeof(const form& f) {
    if (auto* p = f.get<variable>()) return p;
    if (auto* p = f.get<nullary>()) return p;
    if (auto* p = f.get<unary>()) return p;
    if (auto* p = f.get<binary>()) return p;
    return f.get<modal>();
}

constexpr std::uint64_t toobig = 1u << 20;

std::uint64_t sat(std::uint64_t a) {
    return a < toobig ? a : toobig;
}

// Bounds of the sizes of the tree behind a (shared) formula and of its normal form, counted
// over the tree with shared parts repeated, saturating at `toobig`.
struct sizes {
    std::uint64_t tree, normal;
};

sizes measure(const form& root) {
    std::unordered_map<const void*, sizes> done;
    std::vector<std::pair<const form*, bool>> todo{{&root, false}};
    while (!todo.empty()) {
        auto [f, expanded] = todo.back();
        const void* id = nodeof(*f);
        if (done.count(id)) {
            todo.pop_back();
            continue;
        }
        std::vector<const form*> subs;
        if (auto* u = f->get<unary>()) subs = {&u->sub};
        if (auto* m = f->get<modal>()) subs = {&m->sub};
        if (auto* b = f->get<binary>()) subs = {&b->left, &b->right};
        if (!expanded) {
            todo.back().second = true;
            for (const form* s : subs)
                if (!done.count(nodeof(*s))) todo.emplace_back(s, false);
            continue;
        }
        todo.pop_back();
        sizes r{1, 2};
        if (f->get<unary>() || f->get<modal>()) {
            sizes a = done.at(nodeof(*subs[0]));
            r = {sat(1 + a.tree), sat(1 + a.normal)};
        } else if (auto* b = f->get<binary>()) {
            sizes a = done.at(nodeof(*subs[0])), c = done.at(nodeof(*subs[1]));
            std::uint64_t n =
                b->op == op_equiv ? 3 + 2 * (a.normal + c.normal) : 1 + a.normal + c.normal;
            r = {sat(1 + a.tree + c.tree), sat(n)};
        }
        done.emplace(id, r);
    }
    return done.at(nodeof(root));
}

std::string text(const form& f) {
    std::string s;
    f.appendprefix(s);
    return s;
}

// Negations only on variables; no implication or equivalence.
bool isnormal(const form& root) {
    std::vector<const form*> todo{&root};
    while (!todo.empty()) {
        const form* f = todo.back();
        todo.pop_back();
        if (auto* u = f->get<unary>()) {
            if (u->op != op_not || !u->sub.get<variable>()) return false;
        } else if (auto* b = f->get<binary>()) {
            if (b->op != op_and && b->op != op_or) return false;
            todo.push_back(&b->left);
            todo.push_back(&b->right);
        } else if (auto* m = f->get<modal>()) {
            if (m->op != op_box && m->op != op_dia) return false;
            todo.push_back(&m->sub);
        } else if (auto* c = f->get<nullary>()) {
            if (c->op != op_true && c->op != op_false) return false;
        } else if (!f->get<variable>()) {
            return false;
        }
    }
    return true;
}

// The normal form's text straight from its definition, as a work list of text pieces and
// formulas still to normalise, so that deep formulas cost no call stack.
std::string referencenormalform(const form& root, bool positive) {
    struct piece {
        const form* f; // null: `text` is written as it is
        bool positive;
        std::string_view text;
    };
    std::string out;
    std::vector<piece> todo{{&root, positive, {}}};
    auto later = [&todo](std::initializer_list<piece> pieces) {
        todo.insert(todo.end(), std::rbegin(pieces), std::rend(pieces));
    };
    while (!todo.empty()) {
        piece p = todo.back();
        todo.pop_back();
        if (!p.f) {
            out += p.text;
            continue;
        }
        const bool pos = p.positive;
        if (auto* v = p.f->get<variable>()) {
            if (!pos) out += "~( ";
            out += v->name;
            if (!pos) out += " )";
        } else if (auto* c = p.f->get<nullary>()) {
            out += (c->op == op_true) == pos ? "TRUE" : "FALSE";
        } else if (auto* u = p.f->get<unary>()) {
            todo.push_back({&u->sub, !pos, {}});
        } else if (auto* b = p.f->get<binary>()) {
            const form *a = &b->left, *c2 = &b->right;
            switch (b->op) {
            case op_and:
            case op_or:
                later({{nullptr, pos, (b->op == op_and) == pos ? "&( " : "|( "},
                       {a, pos, {}},
                       {nullptr, pos, ", "},
                       {c2, pos, {}},
                       {nullptr, pos, " )"}});
                break;
            case op_imp:
                later({{nullptr, pos, pos ? "|( " : "&( "},
                       {a, !pos, {}},
                       {nullptr, pos, ", "},
                       {c2, pos, {}},
                       {nullptr, pos, " )"}});
                break;
            default: {
                std::string_view outer = pos ? "&( " : "|( ", inner = pos ? "|( " : "&( ";
                later({{nullptr, pos, outer},
                       {nullptr, pos, inner},
                       {a, false, {}},
                       {nullptr, pos, ", "},
                       {c2, true, {}},
                       {nullptr, pos, " ), "},
                       {nullptr, pos, inner},
                       {a, true, {}},
                       {nullptr, pos, ", "},
                       {c2, false, {}},
                       {nullptr, pos, " ) )"}});
                break;
            }
            }
        } else if (auto* m = p.f->get<modal>()) {
            const bool box = (m->op == op_box) == pos;
            out += box ? "[ " : "< ";
            out += m->ag.getstring();
            later(
                {{nullptr, pos, box ? " ]( " : " >( "}, {&m->sub, pos, {}}, {nullptr, pos, " )"}});
        }
    }
    return out;
}

void checkformula(const form& f, const char* where, const std::string& output) {
    sizes s = measure(f);
    // Formulas of every shape come in small sizes; big ones only cost time.
    if (s.tree > 4096 || s.normal > 16384) return;
    const std::string t = text(f);
    std::ostringstream streamed;
    f.printprefix(streamed);
    check(streamed.str() == t, "printing to a stream and to a string give the same text", output,
          where);
    std::string problem = prefixproblem(t);
    check(problem.empty(), "a formula prints as well-formed prefix notation", output,
          std::string(where) + ": " + problem + "\n" + t);

    form positive = f.nnf(1);
    form negative = f.nnf(-1);
    check(isnormal(positive), "the normal form has negations only on variables and no -> or <->",
          output, std::string(where) + ": " + text(positive));
    check(isnormal(negative), "the normal form of the negation is a normal form", output,
          std::string(where) + ": " + text(negative));
    const std::string want = referencenormalform(f, true);
    check(text(positive) == want, "the normal form follows its definition", output,
          std::string(where) + ":\n" + text(positive) + "\ninstead of\n" + want);
    const std::string wantnegative = referencenormalform(f, false);
    check(text(negative) == wantnegative, "the normal form with polarity -1 follows its definition",
          output, std::string(where) + ":\n" + text(negative) + "\ninstead of\n" + wantnegative);
    check(text(positive.nnf(1)) == text(positive), "the normal form of a normal form is itself",
          output, where);
    check(text(form(op_not, f).nnf(1)) == text(negative), "polarity -1 normalises the negation",
          output, where);
}

// Meta-variable names in the input, in order of first occurrence.
std::vector<std::string> metavariables(std::string_view s, std::size_t most) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < s.size() && names.size() < most; ++i) {
        if (s[i] != '$' || !isletter(static_cast<unsigned char>(s[i + 1]))) continue;
        std::size_t e = i + 2;
        while (e < s.size() && isword(static_cast<unsigned char>(s[e])))
            ++e;
        std::string name(s.substr(i, e - i));
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || n == name;
        if (!seen) names.push_back(std::move(name));
        i = e - 1;
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// A reference for the whole output of a session: the commands parsed by plain recursive descent
// with the binding strengths of the language, syntax errors reported and repaired as the
// program does, formulas kept as trees of their own, meta-variables and normal forms worked out
// on those trees.

struct rnode;
using rform = std::shared_ptr<const rnode>;

struct rnode {
    char kind;           // 'v' variable, 'c' constant, 'n' negation, 'b' binary, 'm' modality
    std::string name;    // the variable, or the agent of a modality
    std::string_view op; // the binary operator; "[]" or "<>" for a modality
    bool truth = false;
    rform a, b;
    std::uint64_t size = 1; // nodes of the tree with shared parts repeated
};

// The reference stops comparing rather than spend much time or stack on one input.
struct givingup {};

constexpr std::uint64_t referencebudget = 1u << 17;

rform make(rnode n) {
    n.size = 1 + (n.a ? n.a->size : 0) + (n.b ? n.b->size : 0);
    if (n.size > referencebudget) throw givingup{};
    return std::make_shared<const rnode>(std::move(n));
}
rform variableof(std::string name) {
    return make({'v', std::move(name), {}, false, {}, {}});
}
rform constantof(bool truth) {
    return make({'c', {}, {}, truth, {}, {}});
}
rform negation(rform a) {
    return make({'n', {}, {}, false, std::move(a), {}});
}
rform binaryof(std::string_view op, rform a, rform b) {
    return make({'b', {}, op, false, std::move(a), std::move(b)});
}
rform modalityof(std::string_view op, std::string agent, rform a) {
    return make({'m', std::move(agent), op, false, std::move(a), {}});
}
rform placeholderof(const char* agent) {
    return modalityof("<>", agent, constantof(false));
}

rform referencennf(const rform& f, bool pos, unsigned depth) {
    if (depth > 1000) throw givingup{};
    switch (f->kind) {
    case 'v': return pos ? f : negation(f);
    case 'c': return constantof(f->truth == pos);
    case 'n': return referencennf(f->a, !pos, depth + 1);
    case 'm':
        return modalityof(pos ? f->op : (f->op == "[]" ? "<>" : "[]"), f->name,
                          referencennf(f->a, pos, depth + 1));
    default: break;
    }
    const rform &a = f->a, &b = f->b;
    if (f->op == "&" || f->op == "|")
        return binaryof((f->op == "&") == pos ? "&" : "|", referencennf(a, pos, depth + 1),
                        referencennf(b, pos, depth + 1));
    if (f->op == "->")
        return binaryof(pos ? "|" : "&", referencennf(a, !pos, depth + 1),
                        referencennf(b, pos, depth + 1));
    std::string_view outer = pos ? "&" : "|", inner = pos ? "|" : "&";
    rform x = binaryof(inner, referencennf(a, false, depth + 1), referencennf(b, true, depth + 1));
    rform y = binaryof(inner, referencennf(a, true, depth + 1), referencennf(b, false, depth + 1));
    return binaryof(outer, std::move(x), std::move(y));
}

std::string referencetext(const rform& root) {
    std::string out;
    // Pieces still to write: a formula, or (null) a literal text.
    std::vector<std::pair<const rnode*, std::string_view>> todo{{root.get(), {}}};
    while (!todo.empty()) {
        auto [f, lit] = todo.back();
        todo.pop_back();
        if (!f) {
            out += lit;
            continue;
        }
        switch (f->kind) {
        case 'v': out += f->name; break;
        case 'c': out += f->truth ? "TRUE" : "FALSE"; break;
        case 'n':
            out += "~( ";
            todo.push_back({nullptr, " )"});
            todo.push_back({f->a.get(), {}});
            break;
        case 'b':
            out += f->op;
            out += "( ";
            todo.push_back({nullptr, " )"});
            todo.push_back({f->b.get(), {}});
            todo.push_back({nullptr, ", "});
            todo.push_back({f->a.get(), {}});
            break;
        default:
            out += f->op[0];
            out += ' ';
            out += f->name;
            out += ' ';
            out += f->op[1];
            out += "( ";
            todo.push_back({nullptr, " )"});
            todo.push_back({f->a.get(), {}});
            break;
        }
    }
    return out;
}

struct rtoken {
    symboltype type;
    std::string_view text;
};

struct expectedsession {
    std::vector<std::string> lines; // complete lines, each without its "\n"
    std::string rest;               // the open line of a returned command
    enum { accepted, returned, abandoned, unknown } ending = unknown;
};

// Syntax errors are repaired as the program does: tokens are skipped until a ";", which drops
// the command, or a ")" that closes a parenthesis open at the error, which becomes a
// placeholder; the end of the input, or 100 tokens tried in vain, end the session.
class referenceparser {
    const std::vector<rtoken>& tv;
    std::size_t k = 0;
    std::map<std::string, rform, std::less<>> store;
    expectedsession e;
    // The parentheses open at this point: 'p' for "(", 'n' for "NNF(".
    std::vector<char> open;
    // Tokens taken since the last repair: errors closer than three are not reported.
    std::uint64_t taken = 99999999;

    // Thrown to the frame that a repair resumes in; `frame` indexes `open`, or is npos for the
    // command level.
    struct repaired {
        std::size_t frame;
    };
    struct sessionover {};

    symboltype peek(std::size_t ahead = 0) const {
        return tv[std::min(k + ahead, tv.size() - 1)].type;
    }
    const rtoken& current() const { return tv[std::min(k, tv.size() - 1)]; }
    void advance() {
        ++k;
        ++taken;
    }
    void expect(symboltype t) {
        if (peek() != t) error();
        advance();
    }

    [[noreturn]] void error() {
        if (taken + 1 > 3) e.lines.push_back(std::string("unexpected ") + getcstring(peek()));
        taken = 0;
        for (unsigned tries = 0;; ++tries, ++k) {
            const symboltype t = peek();
            if (tries >= 100 || t == sym_EOF) throw sessionover{};
            if (t == sym_SEMICOLON || (t == sym_RIGHTPAR && !open.empty())) {
                ++k;
                throw repaired{t == sym_SEMICOLON ? std::string::npos : open.size() - 1};
            }
        }
    }

    static bool startsformula(symboltype t) {
        switch (t) {
        case sym_ID:
        case sym_NOT:
        case sym_NNF:
        case sym_BOXSTART:
        case sym_CONST:
        case sym_BOX:
        case sym_LEFTPAR:
        case sym_DIA:
        case sym_DIASTART:
        case sym_METAVAR: return true;
        default: return false;
        }
    }
    std::string index() {
        const rtoken& t = current();
        if (t.type == sym_ID) {
            advance();
            return std::string(t.text);
        }
        if (t.type == sym_NUMBER) {
            advance();
            return "#" + std::to_string(numbervalue(t.text));
        }
        error();
    }

    rform prefix(unsigned depth) {
        if (depth > 300) throw givingup{};
        switch (peek()) {
        case sym_NOT: advance(); return negation(prefix(depth + 1));
        case sym_BOX:
        case sym_DIA: {
            std::string_view op = peek() == sym_BOX ? "[]" : "<>";
            advance();
            // A number is always an index; an identifier only when a formula follows it.
            if (peek() == sym_NUMBER || (peek() == sym_ID && startsformula(peek(1)))) {
                std::string agent = index();
                return modalityof(op, std::move(agent), prefix(depth + 1));
            }
            return modalityof(op, "#1", prefix(depth + 1));
        }
        case sym_BOXSTART:
        case sym_DIASTART: {
            bool box = peek() == sym_BOXSTART;
            advance();
            std::string agent = index();
            expect(box ? sym_BOXEND : sym_DIAEND);
            return modalityof(box ? "[]" : "<>", std::move(agent), prefix(depth + 1));
        }
        default: return atom(depth);
        }
    }
    // The formula in parentheses after an opening parenthesis of the given kind.
    rform parenthesised(char kind, unsigned depth) {
        const std::size_t me = open.size();
        open.push_back(kind);
        try {
            rform f = formula(depth + 1);
            expect(sym_RIGHTPAR);
            open.pop_back();
            return kind == 'n' ? referencennf(f, true, 0) : f;
        } catch (const repaired& r) {
            if (r.frame != me) throw;
            open.resize(me);
            taken = 0;
            return placeholderof(kind == 'n' ? "wrong NNF" : "ERROR");
        }
    }
    rform atom(unsigned depth) {
        const rtoken& t = current();
        switch (t.type) {
        case sym_ID: advance(); return variableof(std::string(t.text));
        case sym_CONST: advance(); return constantof(t.text[0] == 't' || t.text[0] == 'T');
        case sym_METAVAR: {
            advance();
            auto it = store.find(t.text);
            return it == store.end() ? placeholderof("NOT FOUND") : it->second;
        }
        case sym_LEFTPAR: advance(); return parenthesised('p', depth);
        case sym_NNF:
            advance();
            expect(sym_LEFTPAR);
            return parenthesised('n', depth);
        default: error();
        }
    }
    rform conjunction(unsigned depth) {
        rform l = prefix(depth);
        while (peek() == sym_AND) {
            advance();
            l = binaryof("&", l, prefix(depth));
        }
        return l;
    }
    rform disjunction(unsigned depth) {
        rform l = conjunction(depth);
        while (peek() == sym_OR) {
            advance();
            l = binaryof("|", l, conjunction(depth));
        }
        return l;
    }
    rform implication(unsigned depth) {
        rform l = disjunction(depth);
        if (peek() != sym_IMP) return l;
        advance();
        if (depth > 300) throw givingup{};
        return binaryof("->", l, implication(depth + 1));
    }
    rform formula(unsigned depth) {
        rform l = implication(depth);
        if (peek() != sym_EQUIV) return l;
        advance();
        rform r = implication(depth);
        if (peek() == sym_EQUIV) error(); // <-> does not chain
        return binaryof("<->", l, r);
    }

    // One command; false once the session is over.
    bool command() {
        switch (peek()) {
        case sym_EOF: e.ending = expectedsession::accepted; return false;
        // Only the error phrases begin with these, so the next token is wrong whatever it is.
        case sym_RIGHTPAR:
        case sym_BOXEND: advance(); error();
        case sym_RETURN: {
            advance();
            rform f = formula(0);
            expect(sym_SEMICOLON);
            e.rest = "returning " + referencetext(f);
            e.ending = expectedsession::returned;
            return false;
        }
        default: break;
        }
        if (peek() == sym_METAVAR && peek(1) == sym_BECOMES) {
            std::string_view name = current().text;
            advance();
            advance();
            rform f = formula(0);
            expect(sym_SEMICOLON);
            store[std::string(name)] = f;
            return true;
        }
        rform f = formula(0);
        expect(sym_SEMICOLON);
        e.lines.push_back("    formula: " + referencetext(f));
        return true;
    }

  public:
    explicit referenceparser(const std::vector<rtoken>& tokens) : tv(tokens) {}

    expectedsession run() {
        try {
            for (;;) {
                try {
                    if (!command()) return e;
                } catch (const repaired&) {
                    open.clear();
                    taken = 0;
                }
            }
        } catch (const sessionover&) {
            e.ending = expectedsession::abandoned;
        } catch (const givingup&) {
            e.ending = expectedsession::unknown;
        }
        return e;
    }
};

// The tokens of a session up to and including the first end of input.
std::vector<rtoken> sessiontokens(std::string_view input) {
    std::vector<rtoken> tv;
    reference ref(input);
    for (;;) {
        reftoken t = ref.next();
        tv.push_back({t.type, input.substr(t.begin, t.end - t.begin)});
        if (t.type == sym_EOF) return tv;
    }
}

// ---------------------------------------------------------------------------------------------
// Pass 2 and 3: whole sessions.

// A session prints a bounded amount per input character, except through meta-variables that
// repeat a stored formula; far beyond that the formula has been doubled over and over.
std::size_t outputcap(std::string_view input) {
    return (std::size_t(1) << 18) + 64 * input.size();
}

std::size_t count(std::string_view s, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t i = s.find(what); i != std::string_view::npos; i = s.find(what, i + 1))
        ++n;
    return n;
}

// False if the session was cut short at the output limit, which says nothing about it.
bool checksession(std::string_view input, std::size_t unclosed) {
    dripfeed feed(input, chunkfor(input));
    std::istream in(&feed);
    capture sink(outputcap(input), &feed);
    symbol result(sym_ERROR);
    varstore<form> store;
    {
        redirect to(&sink);
        tokenizer tok(filereader(&in, "fuzz"));
        parser p(tok, store);
        p.tracelevel = 0;
        // As the program runs it: no checks, so the untraced loop does the work. The tokenizer
        // pass has checked every attribute.
        p.checkattributes = 0;
        try {
            result = p.parse(sym_Session);
        } catch (const std::exception& e) {
            if (sink.full()) return false;
            fail("the parse never throws", e.what(), sink.text());
        } catch (...) {
            if (sink.full()) return false;
            fail("the parse never throws", "(not a std::exception)", sink.text());
        }
    }
    const std::string& out = sink.text();

    std::ostringstream printed;
    printed << result;
    const std::string last = printed.str();
    check(last == "Session()" || last == "Command((no print))" || last == "_recover_()",
          "the parse returns Session, Command or _recover_", out, last);

    // Every complete line is an echo or an error report; only a returned command leaves its
    // line open.
    std::size_t echoes = 0, errors = 0, start = 0;
    bool eofreported = false;
    std::vector<std::string_view> lines;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(out.data() + start, end - start);
        lines.push_back(line);
        check(!eofreported, "nothing follows an error at the end of the input", out);
        if (line.rfind("    formula: ", 0) == 0) {
            std::string problem = prefixproblem(line.substr(13));
            check(problem.empty(), "an echo is one formula in prefix notation", out,
                  std::string(line) + "\n" + problem);
            ++echoes;
        } else if (line.rfind("unexpected ", 0) == 0) {
            check(isdeliveredtoken(line.substr(11)), "an error report names a token type", out,
                  line);
            eofreported = line.substr(11) == "EOF";
            ++errors;
        } else {
            fail("every line is an echo or an error report", line, out);
        }
    }
    std::string_view rest(out.data() + start, out.size() - start);
    if (result.type == sym_Command) {
        check(rest.rfind("returning ", 0) == 0, "a returned command ends with its echo", out);
        std::string problem = prefixproblem(rest.substr(10));
        check(problem.empty(), "the returned formula is in prefix notation", out, problem);
        const form& returned = result.get<form>();
        if (measure(returned).tree <= 65536)
            check(text(returned) == rest.substr(10), "the returned command carries its formula",
                  out);
        checkformula(returned, "the returned formula", out);
    } else {
        check(rest.empty(), "only a returned command leaves a line open", out);
    }
    check(echoes + (result.type == sym_Command) <= count(input, ";"),
          "every echo has a semicolon of its own", out);
    if (eofreported)
        check(result.type == sym_recover, "an error at the end of the input ends the session", out);
    if (result.type == sym_recover)
        check(errors > 0, "a session given up reports an error first", out);

    // The session prints what the reference says, and ends as it says.
    const expectedsession want = referenceparser(sessiontokens(input)).run();
    auto mismatch = [&](std::size_t i) {
        std::string d = "line " + std::to_string(i + 1) + ": expected ";
        d += i < want.lines.size() ? want.lines[i] : std::string("(no line)");
        d += "\ninput: ";
        d += input.substr(0, 2000);
        return d;
    };
    if (want.ending == expectedsession::unknown) {
        // The reference gave up on a deep or big formula; what it printed before holds.
        for (std::size_t i = 0; i < want.lines.size(); ++i)
            check(i < lines.size() && lines[i] == want.lines[i],
                  "the output is that of the reference parser", out, mismatch(i));
    } else {
        for (std::size_t i = 0; i <= want.lines.size(); ++i)
            check(i < want.lines.size() ? i < lines.size() && lines[i] == want.lines[i]
                                        : lines.size() == want.lines.size(),
                  "the output is that of the reference parser", out, mismatch(i));
        const symboltype ending = want.ending == expectedsession::accepted   ? sym_Session
                                  : want.ending == expectedsession::returned ? sym_Command
                                                                             : sym_recover;
        check(result.type == ending, "the session ends as the reference parser says", out,
              std::string("expected ") + getcstring(ending) + "\n" + mismatch(lines.size()));
        check(rest == want.rest, "the returned command is that of the reference parser", out,
              "expected " + want.rest);
    }

    // An echo is written as soon as its ";" has been read, before anything after it; only a
    // comment that is never closed has made the tokenizer read to the end before.
    auto rightafter = [&](std::size_t pulled) {
        return pulled <= unclosed ? pulled > 0 && input[pulled - 1] == ';' : pulled == input.size();
    };
    for (auto [offset, pulled] : sink.starts()) {
        std::string_view line(out.data() + offset, out.size() - offset);
        if (line.rfind("    formula: ", 0) == 0 || line.rfind("returning ", 0) == 0)
            check(rightafter(pulled), "an echo is written right after its semicolon is read", out,
                  "input read: " + std::to_string(pulled));
    }
    if (result.type == sym_Session)
        check(feed.pulled() == input.size() ||
                  (feed.pulled() > 0 && input[feed.pulled() - 1] == '#'),
              "a session is accepted at the end of the input or at #", out);
    if (result.type == sym_Command)
        check(rightafter(feed.pulled()), "RETURN reads nothing after its semicolon", out);

    // The formulas that the session left behind.
    for (const std::string& name : metavariables(input, 8))
        if (const form* f = store.lookup(name)) checkformula(*f, name.c_str(), out);

    // Short sessions once more with every trace message: the same echoes, errors and result.
    if (input.size() > 128) return true;
    dripfeed feed2(input);
    std::istream in2(&feed2);
    capture sink2(outputcap(input), &feed2);
    symbol traced(sym_ERROR);
    {
        redirect to(&sink2);
        tokenizer tok(filereader(&in2, "fuzz"));
        varstore<form> fresh;
        parser p(tok, fresh);
        p.tracelevel = 3;
        p.checkattributes = 1;
        p.checkmovable = 1;
        // Tracing every step of a blown-up formula says nothing new.
        try {
            traced = p.parse(sym_Session);
        } catch (const std::exception& e) {
            if (sink2.full()) return true;
            fail("a traced parse never throws", e.what(), sink2.text());
        } catch (...) {
            if (sink2.full()) return true;
            fail("a traced parse never throws", "(not a std::exception)", sink2.text());
        }
    }
    const std::string& tout = sink2.text();
    check(traced.type == result.type, "tracing does not change how the session ends", tout,
          "untraced output:\n" + out);
    std::string kept;
    start = 0;
    for (std::size_t end; (end = tout.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(tout.data() + start, end + 1 - start);
        if (line.rfind("    formula: ", 0) == 0 || line.rfind("unexpected ", 0) == 0) kept += line;
    }
    check(kept == out.substr(0, out.size() - rest.size()),
          "tracing prints the same echoes and error reports", tout, "untraced output:\n" + out);
    if (!rest.empty())
        check(tout.find("\n" + std::string(rest)) != std::string::npos,
              "tracing prints the same returned command", tout, "untraced output:\n" + out);
    check(tout.find("tokenizer created symbol with incorrect attribute") == std::string::npos,
          "the tokenizer gives every symbol the right attribute", tout);
    return true;
}

// Inputs whose negation normal forms grow exponentially by design: nested equivalences and
// meta-variables used twice each double what a normal form has to build.
bool explosive(std::string_view input) {
    if (input.size() <= 64 || input.find("NNF") == std::string_view::npos) return false;
    return count(input, "$") + count(input, "<->") > 12;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t unclosed = tokenizerpass(input);
    if (explosive(input)) return -1;
    return checksession(input, unclosed) ? 0 : -1;
}
