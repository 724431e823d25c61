#include "referencereading.h"

#include "referencetokenizer.h"
#include "syntax/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

using namespace modal;

namespace fuzz {
namespace {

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
    referencetokenizer ref(input);
    for (;;) {
        reftoken t = ref.next();
        tv.push_back({t.type, input.substr(t.begin, t.end - t.begin)});
        if (t.type == sym_EOF) return tv;
    }
}

} // namespace

expectedsession referencesession(std::string_view input) {
    return referenceparser(sessiontokens(input)).run();
}

} // namespace fuzz
