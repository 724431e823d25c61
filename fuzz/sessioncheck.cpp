/*
 * Runs one input as a session and checks it in stages: first that the output is well formed in
 * itself and agrees with the returned symbol, then that it equals what the reference reading
 * predicts, then that no more input was read than each echo needed, and last that the formulas
 * left in the store are sound. The early stages sort the output into complete lines and an open
 * rest, which the comparison with the reference uses again.
 */
#include "sessioncheck.h"

#include "failure.h"
#include "formulacheck.h"
#include "inputscan.h"
#include "prefixnotation.h"
#include "referencereading.h"

#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace fuzz {
namespace {

// Terminal symbols that the tokenizer delivers to the parser: only they can be unexpected.
bool isdeliveredtoken(std::string_view name) {
    // Reports carry the printed name of a symbol, so the comparison is by text. Nonterminals are
    // left out, and a report that names one fails.
    static const symboltype delivered[] = {
        sym_AND,   sym_SEMICOLON, sym_NUMBER,  sym_ID,      sym_IMP,      sym_NOT,
        sym_NNF,   sym_BOXSTART,  sym_EOF,     sym_CONST,   sym_OR,       sym_ERROR,
        sym_BOX,   sym_RETURN,    sym_LEFTPAR, sym_DIA,     sym_DIASTART, sym_RIGHTPAR,
        sym_EQUIV, sym_BOXEND,    sym_DIAEND,  sym_BECOMES, sym_METAVAR};
    for (symboltype t : delivered)
        if (name == getcstring(t)) return true;
    return false;
}

} // namespace

// `unclosed` is an offset into `input`: up to it, reading must stop right at a semicolon; beyond
// it, the tokenizer must have read everything.
std::optional<sessionrun> checksession(std::string_view input, std::size_t unclosed) {
    varstore<form> store;
    std::optional<sessionrun> run = runsession(
        input, chunkfor(input), store,
        [](parser& p) {
            p.tracelevel = 0;
            // As the program runs it: no checks, so the untraced loop does the work. The
            // tokenizer pass has checked every attribute.
            p.checkattributes = 0;
        },
        "the parse never throws");
    // A session cut short at the output limit has no complete output to judge, so the empty result
    // is passed on unchecked.
    if (!run) return run;
    const symbol& result = run->result;
    const std::string& out = run->output;

    std::ostringstream printed;
    printed << result;
    const std::string last = printed.str();
    check(last == "Session()" || last == "Command((no print))" || last == "_recover_()",
          "the parse returns Session, Command or _recover_", out, last);

    // Every complete line is an echo or an error report; only a returned command leaves its
    // line open.
    std::size_t echoes = 0, errors = 0, start = 0;
    // Tested before it is set for the current line, so the report of EOF itself passes and any
    // complete line after it fails.
    bool eofreported = false;
    std::vector<std::string_view> lines;
    // When the loop ends, `start` is just behind the last newline, so whatever remains is the open
    // line.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(out.data() + start, end - start);
        lines.push_back(line);
        check(!eofreported, "nothing follows an error at the end of the input", out);
        // rfind with position 0 only tests for a prefix. The prefix has 13 characters, and what
        // follows it must be the formula.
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
        // The formula is written out again only up to this size, which bounds the cost of the
        // comparison; checkformula below runs for every size.
        if (measure(returned).tree <= 65536)
            check(text(returned) == rest.substr(10), "the returned command carries its formula",
                  out);
        checkformula(returned, "the returned formula", out);
    } else {
        check(rest.empty(), "only a returned command leaves a line open", out);
    }
    // The comparison adds one for a returned command, whose echo is not among the complete lines.
    // Semicolons may outnumber echoes: "$x = p; $x;" has two and echoes once, since an assignment
    // prints nothing.
    check(echoes + (result.type == sym_Command) <= occurrences(input, ";"),
          "every echo has a semicolon of its own", out);
    // This holds in one direction only, as a session is also given up after 100 tokens skipped in
    // vain, without any report of EOF.
    if (eofreported)
        check(result.type == sym_recover, "an error at the end of the input ends the session", out);
    if (result.type == sym_recover)
        check(errors > 0, "a session given up reports an error first", out);

    // The session prints what the reference says, and ends as it says.
    const expectedsession want = referencesession(input);
    // `i` may lie past the last expected line, as it does when the program printed too much; the
    // message then says that no line was expected.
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
        // Runs one step past the expected lines: with two of them, steps 0 and 1 compare texts and
        // step 2 demands that exactly two were printed.
        for (std::size_t i = 0; i <= want.lines.size(); ++i)
            check(i < want.lines.size() ? i < lines.size() && lines[i] == want.lines[i]
                                        : lines.size() == want.lines.size(),
                  "the output is that of the reference parser", out, mismatch(i));
        // The unknown ending was handled above, so what is neither accepted nor returned here is
        // abandoned.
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
        // `pulled` is a count, so the last character read is at pulled - 1: for "p;q" the echo
        // must begin with 2 characters read.
        return pulled <= unclosed ? pulled > 0 && input[pulled - 1] == ';' : pulled == input.size();
    };
    // The open line of a returned command has an entry here too. `line` runs on to the end of the
    // output, which is enough for testing prefixes. Error reports are not held to this rule.
    for (auto [offset, pulled] : run->linestarts) {
        std::string_view line(out.data() + offset, out.size() - offset);
        if (line.rfind("    formula: ", 0) == 0 || line.rfind("returning ", 0) == 0)
            check(rightafter(pulled), "an echo is written right after its semicolon is read", out,
                  "input read: " + std::to_string(pulled));
    }
    // "#" counts as the end of the input, so "p;#q" is accepted with 3 characters read and the q
    // untouched.
    if (result.type == sym_Session)
        check(run->pulled == input.size() || (run->pulled > 0 && input[run->pulled - 1] == '#'),
              "a session is accepted at the end of the input or at #", out);
    // The loop above looked at the moment the echo began; this looks at the count after the parse
    // has finished.
    if (result.type == sym_Command)
        check(rightafter(run->pulled), "RETURN reads nothing after its semicolon", out);

    // The formulas that the session left behind.
    for (const std::string& name : metavariables(input, 8))
        if (const form* f = store.lookup(name)) checkformula(*f, name.c_str(), out);
    return run;
}

} // namespace fuzz
