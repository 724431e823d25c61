// modalfmt as a user runs it: errors in their place, what reaches standard output, exit
// statuses, files and options.

#include "program.h"
#include "readers/notationtable.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file in a folder of the test's own, removed with it.
class scratch {
    std::filesystem::path folder;

  public:
    // mkdtemp writes the unique letters over the X's, so the name has to be an array that can be
    // changed and not a pointer to a literal. It also creates the folder, which gives each scratch
    // object one of its own.
    scratch() {
        char name[] = "/tmp/modalfmt-test-XXXXXX";
        folder = mkdtemp(name);
    }
    // This also runs when a failed ASSERT leaves the test early. The object has to live as long as
    // any run that is given one of its paths.
    ~scratch() { std::filesystem::remove_all(folder); }
    std::string file(const std::string& name, const std::string& text) {
        // The stream is a temporary: it is closed at the end of this statement, so the text is on
        // disk before the path is returned and a program is started on it. An existing file of
        // that name is replaced.
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }
    // Creates nothing, so a name not passed to file() gives the path of a file that does not
    // exist. An empty name gives the folder itself with a slash at its end.
    std::string path(const std::string& name) const { return (folder / name).string(); }
};

// One run of the program: what names the case in a failure, input goes to standard input, and the
// other three are compared in full with what the run gave. An empty err therefore demands that
// nothing at all was reported.
struct session {
    const char* what;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

// All sessions of one call share the arguments, but each is a run of its own, so no meta-variable
// carries over from one to the next.
void expectsessions(const std::vector<session>& sessions,
                    const std::vector<std::string>& arguments = {}) {
    for (const session& s : sessions) {
        // The checks below are the same lines for all sessions, so a failure needs this note to
        // tell which session it belongs to.
        SCOPED_TRACE(s.what);
        commandrun run = modalfmt(arguments, s.input);
        EXPECT_EQ(run.err, s.err);
        EXPECT_EQ(run.out, s.out);
        EXPECT_EQ(run.status, s.status);
    }
}

TEST(ModalfmtErrors, PlaceLineAndCaret) {
    // The place counts bytes, while the caret line is made to stand under the right character. For
    // "\tp\t& ;" the place is column 6, and the caret line repeats both tabs and puts a blank for
    // each other byte. With the two-byte character the place is column 12, but 10 blanks come
    // before the caret instead of 11.
    expectsessions({
        {"an error", "p q;\n", "",
         "<stdin>:1:3: error: expected a connective or ';' before 'q'\np q;\n  ^\n", 1},
        {"after a comment over two lines", "/* a\n  comment */ p & ;\nq;\n", "q\n",
         "<stdin>:2:18: error: expected a formula after '&'\n  comment */ p & ;\n                 "
         "^\n",
         1},
        {"on a CRLF line, shown without its carriage return", "p;\r\nq & ;\r\nr;\r\n", "p\nr\n",
         "<stdin>:2:5: error: expected a formula after '&'\nq & ;\n    ^\n", 1},
        {"after tabs, which the caret line keeps", "\tp\t& ;\n", "",
         "<stdin>:1:6: error: expected a formula after '&'\n\tp\t& ;\n\t \t  ^\n", 1},
        {"at the end of the input", "p &", "",
         "<stdin>:1:4: error: expected a formula after '&'\np &\n   ^\n", 1},
        {"at the end of the input, after a line end", "p &\n", "",
         "<stdin>:2:1: error: expected a formula after '&'\n\n^\n", 1},
        {"at a #", "p & # q;", "",
         "<stdin>:1:5: error: expected a formula after '&'\np & # q;\n    ^\n", 1},
        {"a character that starts no token", "p % q;\n", "",
         "<stdin>:1:3: error: unexpected '%'\np % q;\n  ^\n", 1},
        {"an undefined meta-variable", "$x = p;\n$x & $y;\n", "",
         "<stdin>:2:6: error: undefined meta-variable $y\n$x & $y;\n     ^\n", 1},
        // The caret counts bytes that continue a UTF-8 character as no column.
        {"after a UTF-8 character", "/* \xC3\xA4 */ p q;\n", "",
         "<stdin>:1:12: error: expected a connective or ';' before 'q'\n/* \xC3\xA4 */ p q;\n      "
         "    ^\n",
         1},
    });
}

// Each kind of message, with its place and its caret: a character named as it stands, what
// the place wanted after what came before it, and a bracket that the command or the input
// ends inside, pointed at where it opens.
TEST(ModalfmtErrors, MessagesInTheUsersWords) {
    // error leaves out the "<stdin>:" in front and the last line end, which the loop below adds.
    // It still holds the whole message: the place, the text, the line shown and its caret.
    struct example {
        std::string input;
        std::string error;
    } examples[] = {
        {"p % q;", "1:3: error: unexpected '%'\np % q;\n  ^"},
        {"p & \xC3\xA9;", "1:5: error: unexpected '\xC3\xA9'\np & \xC3\xA9;\n    ^"},
        {"p );", "1:3: error: unexpected ')'\np );\n  ^"},
        // The parse takes a closing bracket at the start of a command in, and fails after it.
        {"p;\n  ) q;", "2:3: error: unexpected ')'\n  ) q;\n  ^"},
        {"] q;", "1:1: error: unexpected ']'\n] q;\n^"},
        {"p & ;", "1:5: error: expected a formula after '&'\np & ;\n    ^"},
        {"p ->\n", "2:1: error: expected a formula after '->'\n\n^"},
        {"~);", "1:2: error: expected a formula after '~'\n~);\n ^"},
        {"$x = ;", "1:6: error: expected a formula after '='\n$x = ;\n     ^"},
        {"[a] ;", "1:5: error: expected a formula after '[a]'\n[a] ;\n    ^"},
        {"[]3;", "1:4: error: expected a formula after '[]3'\n[]3;\n   ^"},
        {"[a p;", "1:4: error: expected ']' after '[a'\n[a p;\n   ^"},
        {"< ;", "1:3: error: expected an agent after '<'\n< ;\n  ^"},
        {"NNF p;", "1:5: error: expected '(' after 'NNF'\nNNF p;\n    ^"},
        {"& p;", "1:1: error: expected a formula before '&'\n& p;\n^"},
        {"p q;", "1:3: error: expected a connective or ';' before 'q'\np q;\n  ^"},
        {"(p TRUE);", "1:4: error: expected a connective or ')' before 'TRUE'\n(p TRUE);\n   ^"},
        {"p", "1:2: error: expected a connective or ';' at the end of the input\np\n ^"},
        {"p <-> q <-> r;",
         "1:9: error: '<->' after '<->' needs parentheses\np <-> q <-> r;\n        ^"},
        // The input ends inside a bracket, or the command does where only the closer is missing.
        {"p;\n ((q &\n  [a] r", "2:3: error: '(' without a matching ')'\n ((q &\n  ^"},
        {"(p) & [a](q", "1:10: error: '(' without a matching ')'\n(p) & [a](q\n         ^"},
        {"(p | q;", "1:1: error: '(' without a matching ')'\n(p | q;\n^"},
        {"[a;", "1:1: error: '[' without a matching ']'\n[a;\n^"},
        {"<a", "1:1: error: '<' without a matching '>'\n<a\n^"},
        // The rest of the input is a comment: nothing after it is read.
        {"p & /* no end; q;", "1:5: error: unterminated comment\np & /* no end; q;\n    ^"},
        {"p; // no line end", "1:4: error: unterminated comment: a '//' comment needs a line end\n"
                              "p; // no line end\n   ^"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.input);
        commandrun run = modalfmt({}, e.input);
        // The whole error output is compared, so a second message for the same input fails the
        // case as well.
        EXPECT_EQ(run.err, "<stdin>:" + e.error + "\n");
        EXPECT_EQ(run.status, 1);
    }
    // The command with the unterminated comment gives nothing, nor do those after it.
    commandrun run = modalfmt({}, "p;\nq /* a; r; s & ;");
    EXPECT_EQ(run.out, "p\n");
    EXPECT_EQ(run.err, "<stdin>:2:3: error: unterminated comment\nq /* a; r; s & ;\n  ^\n");
}

TEST(ModalfmtErrors, ALongLineIsShownAroundTheCaret) {
    // The 100 repeats take 400 bytes, at 0 to 399. Then q is at 400, a blank at 401 and the second
    // q at 402, which makes it column 403 counted from 1. The comment at the end makes the line
    // long enough to be cut on the right too.
    const std::string line = repeat("p & ", 100) + "q q; //" + repeat(" x", 100);
    const std::size_t caret = 402; // the second q, from 0
    commandrun run = modalfmt({}, line + "\n");
    // Shown are 200 bytes, from 100 before the caret to 99 after it, with dots on both sides
    // because both ends are cut. The caret line has 103 blanks: 100 for the bytes and 3 for the
    // dots in front. The line end added to the input closes the // comment, which would be an
    // error without it.
    EXPECT_EQ(run.err, "<stdin>:1:403: error: expected a connective or ';' before 'q'\n..." +
                           line.substr(caret - 100, 200) + "...\n" + repeat(" ", 103) + "^\n");
}

TEST(ModalfmtErrors, EachBadCommandOneMessageAndNoOutput) {
    // After an error the rest of the command is skipped up to its ';', and the next command is
    // read as usual. A bad assignment does not touch the old value, so $x still gives p. In the
    // long command the caret is at offset 2 and the line is cut 100 bytes on: 3 for "p q", 96 for
    // 24 repeats and 3 for " & " make the 102 bytes shown.
    expectsessions({
        // The second error follows the first closely, but in a command of its own.
        {"two bad commands in a row", "&;\n&;\np;\n", "p\n",
         "<stdin>:1:1: error: expected a formula before '&'\n&;\n^\n"
         "<stdin>:2:1: error: expected a formula before '&'\n&;\n^\n",
         1},
        {"one typo, one message", "(p q) r & s;\nt;\n", "t\n",
         "<stdin>:1:4: error: expected a connective or ')' before 'q'\n(p q) r & s;\n   ^\n", 1},
        {"good commands before and after a bad one", "a;\n(b & ) | c;\nNNF(d &) & e;\nf;\n",
         "a\nf\n",
         "<stdin>:2:6: error: expected a formula after '&'\n(b & ) | c;\n     ^\n"
         "<stdin>:3:8: error: expected a formula after '&'\nNNF(d &) & e;\n       ^\n",
         1},
        {"recovery goes on to the end of a long command", "p q" + repeat(" & r", 300) + ";\ns;\n",
         "s\n",
         "<stdin>:1:3: error: expected a connective or ';' before 'q'\np q" + repeat(" & r", 24) +
             " & ...\n  ^\n",
         1},
        {"a bad assignment leaves the meta-variable as it was", "$x = p;\n$x = (q &);\n$x;\n",
         "p\n", "<stdin>:2:10: error: expected a formula after '&'\n$x = (q &);\n         ^\n", 1},
        {"a meta-variable whose only assignment was bad stays undefined", "$y = q q;\n$y;\n", "",
         "<stdin>:1:8: error: expected a connective or ';' before 'q'\n$y = q q;\n       ^\n"
         "<stdin>:2:1: error: undefined meta-variable $y\n$y;\n^\n",
         1},
        {"a RETURN with an error writes nothing and ends the file", "p;\nRETURN (q &);\nr;\n",
         "p\n", "<stdin>:2:12: error: expected a formula after '&'\nRETURN (q &);\n           ^\n",
         1},
    });
}

TEST(ModalfmtSessions, CommandsWithoutErrors) {
    // An assignment writes nothing, so the four commands of the first session give three lines.
    // Its last line is the normal form of ~p -> q: the arrow turns into ~~p | q, and the double
    // negation goes away. RETURN writes its own formula before it ends the file, whereas nothing
    // after a # is read.
    expectsessions({
        {"echo, assignment, normal form", "p & [a]q;\n$x = ~p -> q;\n$x;\nNNF($x);\n",
         "&( p, [ a ]( q ) )\n->( ~( p ), q )\n|( p, q )\n", "", 0},
        {"RETURN ends the file", "p;\nRETURN <3>q;\nr;\n", "p\n< #3 >( q )\n", "", 0},
        {"# ends the file", "p; # q;\n", "p\n", "", 0},
        {"empty input", "", "", "", 0},
    });
}

// No expected formulas are spelled out here: the output of modalfmt is held against what the
// interactive program echoes for the same input. A change to how either of them writes a formula
// has to be made in both.
TEST(ModalfmtSessions, PrefixIsWhatTheSessionEchoes) {
    const std::string input = "~p & q | r -> s <-> t;\n[]a p; <>3 q; [4294967297]r;\n"
                              "$f = ~(p | [b]~q); NNF($f); $f & NNF(p <-> q);\n"
                              "True; nnf; RETURNED; (((p)));\n";
    commandrun fmt = modalfmt({}, input);
    programrun repl = runprogram(input);
    std::string echoed;
    std::istringstream lines(repl.out);
    // Of all that the session prints, just the lines that begin with "    formula: " are kept.
    // That mark is 13 characters long, four blanks and nine more, so substr(13) leaves the
    // formula. rfind with position 0 looks at the start of the line and nowhere else.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("    formula: ", 0) == 0) echoed += line.substr(13) + "\n";
    EXPECT_EQ(fmt.out, echoed);
    EXPECT_EQ(fmt.status, 0);
}

TEST(ModalfmtSessions, NegationNormalForms) {
    // The negation moves inwards: ~(p -> []q) becomes p & ~[]q and then p & <>~q. Negating p <-> q
    // gives the two cases in which the sides differ. The option applies to each formula written,
    // without NNF( ) in the input.
    expectsessions({{"prefix", "~(p -> []q);\n$x = p <-> q;\n~$x;\n",
                     "&( p, < #1 >( ~( q ) ) )\n|( &( ~( p ), q ), &( p, ~( q ) ) )\n", "", 0}},
                   {"--nnf"});
    // The same formula in infix form, where agent 1 is left out of the modality; the prefix form
    // above spells it as #1.
    expectsessions({{"infix", "~(p -> []q);\n", "p & <>~q\n", "", 0}}, {"--nnf", "--to=infix"});
}

// The two formulas are a million levels deep, so a writer that called itself for each level could
// run out of stack in any of the notations.
TEST(ModalfmtSessions, MillionLevelsInEveryNotation) {
    const int depth = 1000000;
    const std::string input = repeat("~", depth) + "p;\n" + repeat("[a]", depth) + "q;\n";
    for (const char* to :
         {"prefix", "infix", "unicode", "latex", "dot", "json", "modal", "intohylo"}) {
        SCOPED_TRACE(to);
        commandrun run = modalfmt({std::string("--to=") + to}, input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // Each level has to leave at least one byte in the output, and the two formulas together
        // have two million levels. This lower bound shows that nothing was cut off without fixing
        // the text of each notation.
        EXPECT_GT(run.out.size(), std::size_t(2 * depth));
    }
    // A problem for a prover in each output: one formula at a time.
    for (const char* to : {"tptp", "fol"}) {
        // Each formula gets a run of its own, so the bound on the size below is one depth and not
        // two.
        for (const std::string& one :
             {repeat("~", depth) + "p;\n", repeat("[a]", depth) + "q;\n"}) {
            SCOPED_TRACE(to);
            commandrun run = modalfmt({std::string("--to=") + to}, one);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_GT(run.out.size(), std::size_t(depth));
        }
    }
    commandrun infix = modalfmt({"--to=infix"}, input);
    // Prefix operators need no brackets in infix form, so the output is the input without its
    // semicolons. The comparison stands inside EXPECT_TRUE so that a failure does not print some
    // four megabytes twice.
    EXPECT_TRUE(infix.out == repeat("~", depth) + "p\n" + repeat("[a]", depth) + "q\n");
}

TEST(ModalfmtFiles, SeveralFilesEachASessionOfItsOwn) {
    scratch s;
    const std::string first = s.file("first.txt", "$x = p;\n$x;\n");
    const std::string second = s.file("second.txt", "q;\n\n $x;\n");
    // The output follows the order of the arguments, with standard input between the two files.
    // The $x set in the first file is unknown in the second, and the place 3:2 counts lines from
    // the start of that file. Its q is written all the same.
    commandrun run = modalfmt({first, "-", second}, "r;\n");
    EXPECT_EQ(run.out, "p\nr\nq\n");
    EXPECT_EQ(run.err, second + ":3:2: error: undefined meta-variable $x\n $x;\n ^\n");
    EXPECT_EQ(run.status, 1);
}

TEST(ModalfmtFiles, UnreadableFilesAreReportedAndTheOthersRead) {
    scratch s;
    const std::string good = s.file("good.txt", "p;\n");
    const std::string bad = s.file("bad.txt", "p q;\n");
    const std::string missing = s.path("missing.txt");
    // The folder exists, but it cannot be read as a file. It stands for a path that fails for
    // another reason than a missing name, so the system's own message has to differ.
    const std::string folder = s.path("");
    struct example {
        std::vector<std::string> files;
        std::string out;
        std::string err;
        int status;
    } examples[] = {
        {{missing, good}, "p\n", "modalfmt: " + missing + ": No such file or directory\n", 2},
        {{good, folder}, "p\n", "modalfmt: " + folder + ": Is a directory\n", 2},
        // A file that cannot be read weighs more than one with an error.
        {{bad, missing},
         "",
         bad + ":1:3: error: expected a connective or ';' before 'q'\np q;\n  ^\n" +
             "modalfmt: " + missing + ": No such file or directory\n",
         2},
        {{good, bad, good},
         "p\np\n",
         bad + ":1:3: error: expected a connective or ';' before 'q'\np q;\n  ^\n",
         1},
        {{good, good}, "p\np\n", "", 0},
    };
    // The rows try the unreadable path both before and after a file that can be read: the run goes
    // on in either case. The status is the worst one met, 2 for an unreadable file over 1 for a
    // bad command. A file named twice is read twice.
    for (const example& e : examples) {
        commandrun run = modalfmt(e.files);
        EXPECT_EQ(run.out, e.out) << e.files[0];
        EXPECT_EQ(run.err, e.err) << e.files[0];
        EXPECT_EQ(run.status, e.status) << e.files[0];
    }
}

TEST(ModalfmtFiles, StandardInputByDefaultAndForADash) {
    EXPECT_EQ(modalfmt({}, "p;\n").out, "p\n");
    EXPECT_EQ(modalfmt({"-"}, "p;\n").out, "p\n");
    // A second - reads on after the # that ended the first, counting lines afresh.
    commandrun twice = modalfmt({"-", "-"}, "p; #\nq &;\n");
    EXPECT_EQ(twice.out, "p\n");
    EXPECT_EQ(twice.err, "<stdin>:2:4: error: expected a formula after '&'\nq &;\n   ^\n");
}

TEST(ModalfmtOptions, NotationsAndTheirSpellings) {
    const std::string input = "~p & [a]q;\n";
    const std::string infix = "~p & [a]q\n";
    // A value may follow after '=' or as the next argument, and --t is accepted as a short form of
    // --to. Options may come after a file, here the dash, and the last of several --to counts.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--to=infix"},
                                               {"--to", "infix"},
                                               {"--t=infix"},
                                               {"--t", "infix"},
                                               {"-", "--to=infix"},
                                               {"--to=latex", "--to=infix"}}) {
        commandrun run = modalfmt(arguments, input);
        EXPECT_EQ(run.out, infix) << arguments[0];
        EXPECT_EQ(run.status, 0) << arguments[0];
    }
    EXPECT_EQ(modalfmt({"--to=unicode"}, input).out, "¬p ∧ [a]q\n");
    EXPECT_EQ(modalfmt({"--to=latex"}, input).out, "\\neg p \\land \\Box_{a} q\n");
    EXPECT_EQ(modalfmt({"--to=json"}, "p;").out, "{\"op\":\"var\",\"name\":\"p\"}\n");
    EXPECT_EQ(modalfmt({"--to=tptp", "--role", "axiom"}, "p;").out,
              "tff(modal_k, logic, $modal == [ $constants == $rigid, $quantification == "
              "$constant, $modalities == $modal_system_K ] ).\n"
              "tff(formula_1, axiom, p).\n");
    // Without --role the formula is a conjecture. The line end at the front of the text searched
    // for makes sure that it starts a line of the output.
    EXPECT_NE(modalfmt({"--to=tptp"}, "p;").out.find("\ntff(formula_1, conjecture, p).\n"),
              std::string::npos);
}

TEST(ModalfmtOptions, WrongCommandLines) {
    struct example {
        std::vector<std::string> arguments;
        std::string err;
    } examples[] = {
        {{"--frobnicate"}, "modalfmt: unknown option '--frobnicate' (see modalfmt --help)\n"},
        {{"-x"}, "modalfmt: unknown option '-x' (see modalfmt --help)\n"},
        {{"--to=rtf"},
         "modalfmt: unknown notation 'rtf': choose modal, prefix, infix, unicode, latex, tptp, "
         "dot, json, fol, lwb or intohylo (see modalfmt --help)\n"},
        {{"--from=latex"},
         "modalfmt: unknown notation 'latex': choose modal, prefix, unicode, tptp, json, lwb or "
         "intohylo (see modalfmt --help)\n"},
        {{"-o"}, "modalfmt: option '--output' needs a value (see modalfmt --help)\n"},
        {{"--output="},
         "modalfmt: option '--output' needs a file or a folder (see modalfmt "
         "--help)\n"},
        {{"--from"}, "modalfmt: option '--from' needs a value (see modalfmt --help)\n"},
        {{"--to"}, "modalfmt: option '--to' needs a value (see modalfmt --help)\n"},
        {{"--nnf=yes"}, "modalfmt: option '--nnf' takes no value (see modalfmt --help)\n"},
        {{"--role=boss"}, "modalfmt: unknown role 'boss' (see modalfmt --help)\n"},
        // Everything is checked before any file is read.
        {{"-", "--bad"}, "modalfmt: unknown option '--bad' (see modalfmt --help)\n"},
    };
    // The input p; is valid, so an empty output shows that a wrong command line stops the run
    // before anything is read. The messages give the long name of an option even when the short
    // one was typed, as for -o. Status 2 is the one used for unreadable files too.
    for (const example& e : examples) {
        commandrun run = modalfmt(e.arguments, "p;\n");
        EXPECT_EQ(run.err, e.err) << e.arguments[0];
        EXPECT_EQ(run.out, "") << e.arguments[0];
        EXPECT_EQ(run.status, 2) << e.arguments[0];
    }
    // After --, everything is a file.
    commandrun dashed = modalfmt({"--", "--to=infix"});
    EXPECT_EQ(dashed.err, "modalfmt: --to=infix: No such file or directory\n");
    EXPECT_EQ(dashed.status, 2);
}

TEST(ModalfmtOptions, HelpAndVersion) {
    // --help comes first and wins: the unknown option after it is not reported, and the status is
    // 0.
    commandrun help = modalfmt({"--help", "--frobnicate"});
    EXPECT_EQ(help.out.rfind("Usage: modalfmt [OPTION]... [FILE]...\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--to=NOTATION"), std::string::npos);
    EXPECT_NE(help.out.find("--from=NOTATION"), std::string::npos);
    // A line for each notation: its name, whether --from and --to take it, and its help.
    for (const modal::notationrow& row : modal::notationtable()) {
        std::string line = std::string("\n  ") + std::string(row.name);
        // The 13 characters are the line end, two blanks and a name column of ten. The next column
        // holds "from " or five blanks, then "to" or two blanks, so the help texts line up. A name
        // longer than ten letters would be cut here and the search would fail.
        line.resize(13, ' ');
        line += std::string(row.readable() ? "from " : "     ") + (row.writable() ? "to" : "  ");
        EXPECT_NE(help.out.find(line + "  " + std::string(row.help) + "\n"), std::string::npos)
            << row.name;
    }
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--version", "-V"}) {
        commandrun version = modalfmt({option}, "p;");
        EXPECT_EQ(version.out,
                  "modalfmt 1.0.0\n"
                  "Copyright (C) 2026 the modalrepl authors\n"
                  "License MIT: <https://opensource.org/licenses/MIT>\n"
                  "This is free software: you are free to change and redistribute it.\n"
                  "There is NO WARRANTY, to the extent permitted by law.\n");
        EXPECT_EQ(version.status, 0);
    }
    // -h has to give the same text as --help, byte for byte.
    EXPECT_EQ(modalfmt({"-h"}, "").out, help.out);
}

// Peak resident size in KB of modalfmt --to=`to` on `input`, as /usr/bin/time reports it.
long peakkilobytes(const std::string& to, const std::string& input) {
    commandrun run =
        runcommand("/usr/bin/time", {"-f", "%M", MODALFMT_PATH, "--to=" + to}, input, "/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    // Takes the last line of the error output. The search starts at size - 2 to step over the
    // final line end. For "5120\n" it finds no other one, and npos + 1 wraps round to 0, so the
    // whole text is converted; stol stops at the line end.
    return std::stol(run.err.substr(run.err.find_last_of('\n', run.err.size() - 2) + 1));
}

TEST(ModalfmtMemory, BoundedByTheLargestCommandNotByTheInput) {
#ifdef MODAL_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory in quarantine";
#endif
    if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/time";
    // The assignment replaces the value of $x in each repeat, so the formula held before has to be
    // given back for the peak to stay level.
    const std::string command = "$x = p & [a]q; $x | ~<3>$x;";
    // tptp and fol write one formula to an output: they are not run on many.
    for (const char* to : {"prefix", "infix", "unicode", "latex", "dot", "json", "modal"}) {
        // The first run sets the base: it includes what the program needs for itself and for a
        // short input.
        long small = peakkilobytes(to, repeat(command + "\n", 10000));
        // Twenty times as many commands make 5.6 million bytes of input. Keeping them all would go
        // well past the 2048 KB of slack allowed below, while small differences between runs stay
        // within it.
        long large = peakkilobytes(to, repeat(command + "\n", 200000));
        // All on one line: the line is not kept whole.
        long oneline = peakkilobytes(to, repeat(command, 200000));
        EXPECT_LE(large, small + 2048) << to << ": peak in KB " << small << " then " << large;
        EXPECT_LE(oneline, small + 2048) << to << ": peak in KB " << small << " then " << oneline;
    }
}

TEST(ModalfmtOutput, AWriteErrorIsReportedAndEndsTheRun) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // The syntax error at the end is never reached: the run stops at the first failed write.
    commandrun run =
        runcommand(MODALFMT_PATH, {}, repeat("p & q;\n", 200000) + "p q;\n", "/dev/full");
    // Writing to /dev/full fails as if the disk were full. The formulas come to some two million
    // bytes, so a write fails long before the last command is reached, and the absence of its
    // syntax error shows that the run stopped there.
    EXPECT_EQ(run.err, "modalfmt: write error: No space left on device\n");
    EXPECT_EQ(run.status, 1);
    // The help text is short and may sit in a buffer until the program ends, so a failure to write
    // it may show up as late as the last flush.
    commandrun help = runcommand(MODALFMT_PATH, {"--help"}, "", "/dev/full");
    EXPECT_EQ(help.err, "modalfmt: write error: No space left on device\n");
    EXPECT_EQ(help.status, 1);
}

// What a pipe brings within a generous time, read until it holds `expected` or it ends: only a
// program that waits with its output held back fails, however slow the machine.
std::string readuntil(int fd, const std::string& expected) {
    std::string text;
    // The steady clock is not moved when the system time is set, so the limit stays 60 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (text.find(expected) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // poll waits one second at most, so the deadline is looked at again even when nothing
        // arrives. A timeout and an interrupted call are both simply tried again.
        if (poll(&p, 1, 1000) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(fd, chunk, sizeof chunk);
        // A result of 0 means that the program has closed its end; what came until then is
        // returned, and the caller's comparison shows how far it got.
        if (n <= 0) break;
        // A chunk is added whole, so anything sent behind the expected text is returned too and
        // fails the caller's comparison.
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(ModalfmtOutput, AnInteractiveUserSeesEachAnswerBeforeTypingOn) {
    int in[2], out[2], err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    // In the child, the pipes take the places of the three standard streams. All six original
    // descriptors are then closed: if the child kept in[1], its own input would never come to an
    // end.
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        execl(MODALFMT_PATH, MODALFMT_PATH, static_cast<char*>(nullptr));
        // Reached when execl fails. _exit leaves without running the exit handlers or flushing the
        // buffers copied from the test process.
        _exit(127);
    }
    // The parent gives up the ends that belong to the child, so that reading from out and err
    // comes to an end once the child is gone.
    for (int fd : {in[0], out[1], err[1]})
        close(fd);
    auto type = [&](const std::string& line) {
        ASSERT_EQ(write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    };
    // The input stays open: each answer has to come while modalfmt waits for more.
    type("p q;\n");
    EXPECT_EQ(readuntil(err[0], "^\n"),
              "<stdin>:1:3: error: expected a connective or ';' before 'q'\np q;\n  ^\n");
    type("[a]p;\n");
    // The second answer follows an error on the first line, so the session goes on after it.
    // Waiting for a line end is enough, as the formula is one line.
    EXPECT_EQ(readuntil(out[0], "\n"), "[ a ]( p )\n");
    type("r &;\n");
    EXPECT_EQ(readuntil(err[0], "^\n"),
              "<stdin>:3:4: error: expected a formula after '&'\nr &;\n   ^\n");
    // Closing the input is what lets modalfmt finish; without it waitpid would wait for ever. The
    // status is 1 because two of the three commands were bad, even though the last answers came in
    // time.
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    close(out[0]);
    close(err[0]);
}

} // namespace
