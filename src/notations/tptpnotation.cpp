/*
 * Writes formulas as TPTP tff statements: printwith walks the tree, and the code here supplies the
 * connectives, the spelling of modalities and names, and the frame around each formula. annotate
 * stores what the input said of a formula, and the print after it takes name and role from there.
 * The first print of a problem also writes the logic line, from the logic of that same annotation.
 * finish clears the flag, so that the next problem declares its logic again.
 */
#include "tptpnotation.h"

#include "../input/charclass.h"
#include "infixwalk.h"
#include "names.h"

#include <utility>

namespace modal {

namespace {

bool lowerword(std::string_view text) {
    if (text.empty() || !charclass::lower(text[0])) return false;
    for (char c : text)
        if (!charclass::wordchar(c)) return false;
    return true;
}

// A lower word as it is, anything else as a single-quoted atom. TPTP's quotes hold printable
// characters alone, so a name with any other byte is written in the escape of names.h, a
// lower word too; so is a lower word that could be taken for that escape.
void writeatom(std::string_view text, textout& out) {
    // The test for q__ keeps a plain word from being read back as an escaped name.
    if (lowerword(text) && !text.starts_with("q__")) {
        out.put(text);
        return;
    }
    bool quotable = !text.empty() && !text.starts_with("q__");
    // Steps by whole characters: a length of 0 marks one that cannot stand in quotes, and ends the
    // loop.
    for (std::size_t i = 0; quotable && i < text.size();) {
        const std::size_t n = names::character(text.substr(i));
        quotable = n > 0;
        i += n;
    }
    if (!quotable) {
        names::escape(out, text);
        return;
    }
    out.put('\'');
    for (char c : text) {
        // A quote or a backslash gets a backslash in front: it's is written 'it\'s'.
        if (c == '\'' || c == '\\') out.put('\\');
        out.put(c);
    }
    out.put('\'');
}

// The modality of agent `a` as the logic line names it.
void writemodality(std::string_view box, const agent& a, textout& out) {
    out.put('{');
    out.put(box);
    // An unindexed agent gives {$box}, agent number 3 gives {$box(#3)}, and a named one
    // {$box(#a)}, its name quoted where writeatom needs it.
    if (!a.isunindexed()) {
        const std::string_view number = a.number();
        out.put("(#");
        if (!number.empty())
            out.put(number);
        else
            writeatom(a.getstring(), out);
        out.put(')');
    }
    out.put('}');
}

// TPTP gives its connectives no precedence.
constexpr bool parenthesised(logop op, int which, logop sub) {
    if (op == op_box) return false; // its own parentheses are part of its spelling
    if (sub == op_box) return true;
    if (sub == op_not) return false;
    // Operand 0 under the same & or | stays bare, so (p & q) & r is written p & q & r, while p &
    // (q & r) keeps its parentheses.
    const bool chain = which == 0 && sub == op && (op == op_and || op == op_or);
    return !chain;
}
constexpr infixnotation::parentheses parentheses = infixnotation::tableof(parenthesised);

// The bracket strings are empty because openmodality writes the whole modality itself.
const infixnotation::style tptp = {{"$false", "$true", "~ ", " & ", " | ", " => ", " <=> "},
                                   {"", "", "", "", "", ""},
                                   {},
                                   parentheses};

} // namespace

bool tptpnotation::validrole(std::string_view role) {
    for (std::string_view known :
         {"axiom", "hypothesis", "definition", "assumption", "lemma", "theorem", "corollary",
          "conjecture", "negated_conjecture", "plain", "unknown"})
        if (role == known) return true;
    return false;
}

// A name that starts with an upper-case letter is quoted.
tptpnotation::tptpnotation(std::string role) : infixnotation(tptp), role(std::move(role)) {
    suspect("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

void tptpnotation::annotate(const annotation& about) {
    // Replaces all of the earlier annotation, so no name or role of the last formula is left over.
    next = about;
}

void tptpnotation::writename(std::string_view name, textout& out) {
    bool integer = !name.empty();
    for (char c : name)
        integer = integer && charclass::digit(c);
    if (integer)
        out.put(name);
    else
        writeatom(name, out);
}

void tptpnotation::writelogic(const logic& l, textout& out) {
    std::string label = "modal_";
    // The label is put in lower case: a system named S4 gives modal_s4.
    for (char c : l.all.name)
        label += charclass::upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    out.put("tff(");
    out.put(label);
    out.put(", logic, $modal == [ $constants == $rigid, $quantification == $constant, "
            "$modalities == ");
    // Without agents of their own system the value is one name; otherwise it is a list, the common
    // system first and then one entry for each such agent.
    if (l.some.empty()) {
        out.put("$modal_system_");
        out.put(l.all.name);
    } else {
        out.put("[ $modal_system_");
        out.put(l.all.name);
        for (const auto& [who, system] : l.some) {
            out.put(", ");
            writemodality("$box", who, out);
            out.put(" == $modal_system_");
            out.put(system.name);
        }
        out.put(" ]");
    }
    out.put(" ] ).");
}

void tptpnotation::finish(std::ostream&) {
    // The count in written goes on, so formula numbers do not start again with a new problem.
    started = false;
}

void tptpnotation::print(form& f, bool release, textout& out) {
    if (!started) {
        writelogic(*next.logic, out);
        out.put('\n');
        started = true;
    }
    // Named formulas count too: after two named ones, the first without a name is formula_3.
    ++written;
    out.put("tff(");
    if (next.name.empty()) {
        out.put("formula_");
        out.number(written);
    } else {
        writename(next.name, out);
    }
    out.put(", ");
    out.put(next.role.empty() ? role : next.role);
    out.put(", ");
    printwith(*this, f, release, out);
    out.put(").");
}

void tptpnotation::name(std::string_view variable, textout& out) const {
    if (plainword(variable))
        out.put(variable);
    else
        writeatom(variable, out);
}

std::size_t tptpnotation::openmodality(const modal& m, textout& out) const {
    writemodality(m.op == op_box ? "$box" : "$dia", m.ag, out);
    out.put(" @ (");
    return 1;
}

} // namespace modal
