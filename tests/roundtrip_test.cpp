// Random formulas written with the fewest parentheses that precedence and associativity allow
// must parse back to themselves.

#include "randomformula.h"
#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

using namespace modal;

namespace {

// Binding strength in the input language: higher binds tighter.
enum level { equiv_level = 1, imp_level, or_level, and_level, prefix_level, atom_level };

level levelof(const form& f) {
    if (const binary* b = f.get<binary>()) {
        switch (b->op) {
        case op_and: return and_level;
        case op_or: return or_level;
        case op_imp: return imp_level;
        default: return equiv_level;
        }
    }
    if (f.get<unary>() || f.get<::modal::modal>()) return prefix_level;
    return atom_level;
}

class writer {
    std::mt19937& random;

  public:
    explicit writer(std::mt19937& random) : random(random) {}

    // Writes `f`, in parentheses only if it binds looser than `needed`.
    void write(const form& f, int needed, std::string& out) {
        bool parens = levelof(f) < needed;
        if (parens) out += "(";
        if (const variable* v = f.get<variable>())
            out += v->name;
        else if (const nullary* n = f.get<nullary>())
            out += n->op == op_true ? (random() % 2 ? "TRUE" : "true")
                                    : (random() % 2 ? "FALSE" : "false");
        else if (const unary* u = f.get<unary>()) {
            out += "~";
            write(u->sub, prefix_level, out);
        } else if (const ::modal::modal* m = f.get<::modal::modal>()) {
            writemodality(*m, out);
            write(m->sub, prefix_level, out);
        } else if (const binary* b = f.get<binary>()) {
            int l = levelof(f);
            // & and | group to the left, -> to the right, <-> not at all.
            int left = b->op == op_and || b->op == op_or ? l : l + 1;
            int right = b->op == op_imp ? l : l + 1;
            write(b->left, left, out);
            out += random() % 2 ? " " : "";
            out += getcstring(b->op);
            out += " ";
            write(b->right, right, out);
        }
        if (parens) out += ")";
    }

  private:
    void writemodality(const ::modal::modal& m, std::string& out) {
        const std::string& name = m.ag.getstring();
        bool box = m.op == op_box;
        bool number = name[0] == '#';
        std::string index = number ? name.substr(1) : name;
        switch (random() % 3) {
        case 0:
            if (name == "#1") {
                out += box ? "[]" : "<>";
                return;
            }
            [[fallthrough]];
        case 1: out += (box ? "[" : "<") + index + (box ? "]" : ">"); return;
        default: out += (box ? "[]" : "<>") + index + " "; return;
        }
    }
};

TEST(RoundTrip, MinimalParenthesesParseBackToTheSameFormula) {
    std::mt19937 random(20261222);
    writer w(random);
    std::string input, expected;
    for (int i = 0; i < 3000; ++i) {
        form f = randomformula(random, 1 + i % 7);
        w.write(f, 0, input);
        input += ";\n";
        expected += "    formula: ";
        f.appendprefix(expected);
        expected += "\n";
    }

    std::istringstream in(input);
    varstore<form> store;
    tokenizer tok(filereader(&in, "random"));
    std::ostringstream out;
    parser p(tok, store, out);
    symbol result = p.parse(sym_Session);

    EXPECT_EQ(result.type, sym_Session);
    // Compare line by line so that a failure shows the formula that went wrong.
    std::istringstream inputlines(input), got(out.str()), want(expected);
    std::string line, gotline, wantline;
    while (std::getline(want, wantline)) {
        std::getline(inputlines, line);
        ASSERT_TRUE(std::getline(got, gotline)) << "no echo for " << line;
        ASSERT_EQ(gotline, wantline) << "input: " << line;
    }
    EXPECT_FALSE(std::getline(got, gotline)) << "extra output: " << gotline;
}

} // namespace
