// Writes a session of commands of every common kind to standard output, the same one on every
// run: the input on which an instrumented build of the program records which branches it
// takes, for the optimised build that follows. It needs to be typical, not large.

#include <cstdint>
#include <iostream>
#include <random>
#include <string>

namespace {

class session {
    std::mt19937 random{20261222};
    std::string text;
    bool assigning = false;

    // The raw generator only: its output is the same everywhere, a distribution's is not.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); }
    bool chance(std::uint32_t percent) { return below(100) < percent; }

    void blank() {
        switch (below(8)) {
        case 0: break;
        case 1: text += "\n  "; break;
        default: text += ' '; break;
        }
    }

    void atom() {
        static const char* const names[] = {"p", "q", "r", "s", "goal", "ready_2", "x_1", "TRUE1"};
        switch (below(100)) {
        case 0:
            // Not in the formula assigned to $x, which would double with every assignment.
            text += assigning ? "$y" : "$x";
            break;
        case 1:
        case 2:
        case 3:
        case 4: text += chance(50) ? "TRUE" : "false"; break;
        default:
            text += names[below(8)];
            if (chance(50)) text += std::to_string(below(30));
            break;
        }
    }

    void modality() {
        static const char* const spellings[] = {"[]",  "<>",   "[a]",  "<b>",
                                                "[3]", "<12>", "[]c ", "<>2 "};
        text += spellings[below(8)];
    }

    // A formula of about `size` operands, with the operators' precedences deciding most of
    // its shape and parentheses the rest; a parenthesised part takes its operands from `size`.
    void formula(std::uint32_t size) {
        static const char* const connectives[] = {" & ", " | ", " -> ", "&"};
        for (bool first = true; size > 0; first = false) {
            if (!first) text += connectives[below(4)];
            std::uint32_t prefixes = below(4);
            for (std::uint32_t k = 0; k < prefixes; ++k)
                if (chance(50))
                    text += '~';
                else
                    modality();
            if (size > 2 && chance(20)) {
                std::uint32_t part = below(size / 2) + 1;
                text += '(';
                formula(part);
                text += ')';
                size -= part;
            } else if (chance(3)) {
                // Two equivalences at one level are a syntax error: each gets parentheses.
                text += '(';
                atom();
                text += " <-> ";
                atom();
                text += ')';
                --size;
            } else {
                atom();
                --size;
            }
            blank();
        }
    }

  public:
    const std::string& build() {
        for (int command = 0; command < 2000; ++command) {
            std::uint32_t size = chance(90) ? below(30) + 1 : below(1500) + 30;
            std::uint32_t kind = below(20);
            bool normalform = kind == 1 || kind == 2;
            assigning = kind == 0;
            if (assigning) text += "$x = ";
            if (normalform) text += "NNF(";
            if (kind == 3) text += "// a comment\n";
            formula(size);
            if (normalform) text += ')';
            text += ";\n";
        }
        // A few formulas nested deeper than the parser's stacks keep at hand, so that the
        // profile sees them move to their deep part and back.
        for (const char* open : {"~", "(p -> ", "[a]", "(~<>"}) {
            for (int level = 0; level < 20000; ++level)
                text += open;
            text += 'q';
            if (open[0] == '(') text += std::string(20000, ')');
            text += ";\n";
        }
        // A session may end by returning a formula, which is printed and kept, not released.
        text += "RETURN ";
        formula(1500);
        text += ";\n";
        return text;
    }
};

} // namespace

int main() {
    session s;
    std::cout << s.build();
    return std::cout.good() ? 0 : 1;
}
