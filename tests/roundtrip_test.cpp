// Random formulas written with the fewest parentheses that the precedence table allows must
// parse back to themselves: the parser and the table agree.

#include "formulas/precedence.h"
#include "randomformula.h"
#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

using namespace modal;

namespace {

// Turns a formula back into source text by recursion: each node decides whether its operands need
// parentheses and passes that decision down, so a call never looks at its parent. Spellings that
// should parse alike are picked at random.
class writer {
    // Shared by reference with the formula generator in the test, so an added or removed draw here
    // changes all later formulas under the same seed.
    std::mt19937& random;

  public:
    explicit writer(std::mt19937& random) : random(random) {}

    // Writes `f`, in parentheses if `parenthesised`, with the fewest parentheses inside that
    // the language's precedence allows.
    void write(const form& f, bool parenthesised, std::string& out) {
        if (parenthesised) out += "(";
        if (const variable* v = f.get<variable>())
            out += v->name;
        else if (const nullary* n = f.get<nullary>())
            out += n->op == op_true ? (random() % 2 ? "TRUE" : "true")
                                    : (random() % 2 ? "FALSE" : "false");
        else if (const unary* u = f.get<unary>()) {
            out += "~";
            write(u->sub, operand(u->op, 0, u->sub), out);
        } else if (const ::modal::modal* m = f.get<::modal::modal>()) {
            writemodality(*m, out);
            write(m->sub, operand(m->op, 0, m->sub), out);
        } else if (const binary* b = f.get<binary>()) {
            write(b->left, operand(b->op, 0, b->left), out);
            // Only the space before the operator is optional; the one after it is always written.
            out += random() % 2 ? " " : "";
            out += getcstring(b->op);
            out += " ";
            write(b->right, operand(b->op, 1, b->right), out);
        }
        if (parenthesised) out += ")";
    }

  private:
    // `which` is 0 for a left or sole operand and 1 for a right one. Inside `write` the name
    // `parenthesised` is the bool parameter, so the table's function is reached through this
    // helper.
    static bool operand(logop op, int which, const form& sub) {
        return parenthesised(op, which, levelof(sub));
    }

    void writemodality(const ::modal::modal& m, std::string& out) {
        const std::string& name = m.ag.getstring();
        bool box = m.op == op_box;
        bool number = name[0] == '#';
        // A numbered name drops its `#`: "#12" is written as [12], <12>, []12 or <>12.
        std::string index = number ? name.substr(1) : name;
        switch (random() % 3) {
        case 0:
            // Only "#1" may leave its index out; other names drawn here take the bracketed form
            // below.
            if (name == "#1") {
                out += box ? "[]" : "<>";
                return;
            }
            [[fallthrough]];
        case 1: out += (box ? "[" : "<") + index + (box ? "]" : ">"); return;
        // The trailing space keeps the index apart from an operand that starts with a letter or
        // digit.
        default: out += (box ? "[]" : "<>") + index + " "; return;
        }
    }
};

TEST(RoundTrip, MinimalParenthesesParseBackToTheSameFormula) {
    std::mt19937 random(20261222);
    writer w(random);
    std::string input, expected;
    for (int i = 0; i < 3000; ++i) {
        // The second argument cycles from 1 to 7.
        form f = randomformula(random, 1 + i % 7);
        w.write(f, false, input);
        input += ";\n";
        expected += "    formula: ";
        // Built from the formula itself, not its written text, so the random spellings don't
        // affect it.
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
    // One formula per line keeps the three streams in step.
    while (std::getline(want, wantline)) {
        std::getline(inputlines, line);
        ASSERT_TRUE(std::getline(got, gotline)) << "no echo for " << line;
        ASSERT_EQ(gotline, wantline) << "input: " << line;
    }
    // Output beyond the last expected line fails too.
    EXPECT_FALSE(std::getline(got, gotline)) << "extra output: " << gotline;
}

} // namespace
