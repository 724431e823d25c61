// The example sessions of the user guide (README.md and docs/*.md) and of the manual pages,
// run through the built programs: each documented output must be exactly what the program
// prints.
//
// README.md and docs/*.md: an example is a fenced block with the info string "modal-input",
// followed (with nothing but blank lines in between) by a fenced block with the info string
// "modal-output". An output block that starts with the banner line is the complete output; any
// other output block is what the program prints after the banner.
//
// modalrepl.1: an example is a ".EX"/".EE" block preceded by the comment line
// `.\" modal-input`, followed by a ".EX"/".EE" block preceded by `.\" modal-output`; the output
// never shows the banner. The roff escapes in these blocks are turned back into the characters
// they stand for; any other escape or request inside them is a defect of the example.

#include "program.h"
#include "readers/notationtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct example {
    std::size_t line; // line of the input block's first line of text, counting from 1
    std::string input;
    std::string output; // the complete expected output, banner included
};

struct extraction {
    std::vector<example> examples;
    std::vector<std::string> problems; // one message per malformed example
};

std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string where(const std::string& file, std::size_t line) {
    return file + ":" + std::to_string(line);
}

// The banner is part of an output block only when the block says so by starting with it.
std::string completeoutput(const std::string& documented) {
    return documented.rfind("tokenizer: ", 0) == 0 ? documented : banner + documented;
}

// ---- README.md ----

struct fencedblock {
    std::string info;
    std::size_t firstline; // first line of the block's text
    std::string text;      // every line followed by "\n"
    std::size_t closingline;
};

std::vector<fencedblock> fencedblocks(const std::vector<std::string>& lines,
                                      const std::string& file, std::vector<std::string>& problems) {
    std::vector<fencedblock> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("```", 0) != 0) continue;
        fencedblock block{lines[i].substr(3), i + 2, "", 0};
        std::size_t j = i + 1;
        while (j < lines.size() && lines[j] != "```")
            block.text += lines[j++] + "\n";
        if (j == lines.size()) {
            problems.push_back(where(file, i + 1) + ": fenced block is never closed");
            break;
        }
        block.closingline = j + 1;
        blocks.push_back(std::move(block));
        i = j;
    }
    return blocks;
}

// Whether only blank lines stand between two blocks.
bool adjacent(const std::vector<std::string>& lines, const fencedblock& first,
              const fencedblock& second) {
    for (std::size_t l = first.closingline; l + 1 < second.firstline - 1; ++l)
        if (!lines[l].empty()) return false;
    return true;
}

extraction readmeexamples(const std::string& markdown, const std::string& file = "README.md") {
    const std::vector<std::string> lines = splitlines(markdown);
    extraction result;
    std::vector<fencedblock> blocks = fencedblocks(lines, file, result.problems);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const fencedblock& block = blocks[k];
        if (block.info == "modal-output") {
            result.problems.push_back(where(file, block.firstline - 1) +
                                      ": output block without an input block before it");
            continue;
        }
        if (block.info != "modal-input") continue;
        bool paired = k + 1 < blocks.size() && blocks[k + 1].info == "modal-output" &&
                      adjacent(lines, block, blocks[k + 1]);
        if (!paired) {
            result.problems.push_back(where(file, block.firstline - 1) +
                                      ": input block not followed by an output block");
            continue;
        }
        result.examples.push_back(
            {block.firstline, block.text, completeoutput(blocks[k + 1].text)});
        ++k;
    }
    return result;
}

// ---- modalrepl.1 ----

// The text that a line of a no-fill example block stands for, or an explanation in `problem`.
std::string unescaperoff(const std::string& line, std::string& problem) {
    static const std::array<std::pair<const char*, char>, 7> named = {{
        {"ti", '~'},
        {"ba", '|'},
        {"ha", '^'},
        {"aq", '\''},
        {"dq", '"'},
        {"rs", '\\'},
        {"at", '@'},
    }};
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        if (i + 1 == line.size()) {
            problem = "backslash at the end of a line";
            return text;
        }
        char c = line[++i];
        if (c == '-') {
            text += '-';
        } else if (c == 'e') {
            text += '\\';
        } else if (c == '&') {
        } else if (c == '[' && line.compare(i + 1, 1, "u") == 0 &&
                   line.find(']', i) != std::string::npos) {
            // \[uXXXX]: the character of that code point, in UTF-8.
            std::size_t close = line.find(']', i);
            unsigned long code = std::stoul(line.substr(i + 2, close - i - 2), nullptr, 16);
            if (code < 0x80) {
                text += static_cast<char>(code);
            } else if (code < 0x800) {
                text += static_cast<char>(0xC0 | code >> 6);
                text += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | code >> 12);
                text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                text += static_cast<char>(0x80 | (code & 0x3F));
            }
            i = close;
        } else if (c == '(' && i + 2 < line.size()) {
            std::string name = line.substr(i + 1, 2);
            bool known = false;
            for (const auto& [roffname, character] : named) {
                if (name == roffname) {
                    text += character;
                    known = true;
                }
            }
            if (!known) {
                problem = "unknown character escape \\(" + name;
                return text;
            }
            i += 2;
        } else {
            problem = std::string("unexpected escape \\") + c;
            return text;
        }
    }
    return text;
}

// A no-fill block of a manual page under a marker line `.\" NAME`.
struct markedblock {
    std::string marker;
    std::size_t firstline; // first line of the block's text
    std::string text;      // unescaped, every line followed by "\n"
};

std::vector<markedblock> manpageblocks(const std::vector<std::string>& lines,
                                       const std::string& file,
                                       const std::vector<std::string>& markers,
                                       std::vector<std::string>& problems) {
    std::vector<markedblock> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool marked =
            lines[i].rfind(".\\\" ", 0) == 0 &&
            std::find(markers.begin(), markers.end(), lines[i].substr(4)) != markers.end();
        if (!marked) continue;
        const std::size_t marker = i + 1;
        if (i + 1 >= lines.size() || lines[i + 1] != ".EX") {
            problems.push_back(where(file, marker) + ": marker not followed by .EX");
            continue;
        }
        std::string text;
        std::size_t j = i + 2;
        for (; j < lines.size() && lines[j] != ".EE"; ++j) {
            std::string problem;
            if (lines[j].rfind(".", 0) == 0 || lines[j].rfind("'", 0) == 0)
                problem = "request inside an example";
            std::string plain = unescaperoff(lines[j], problem);
            if (!problem.empty()) problems.push_back(where(file, j + 1) + ": " + problem);
            text += plain + "\n";
        }
        if (j == lines.size()) {
            problems.push_back(where(file, marker) + ": .EX without .EE");
            break;
        }
        blocks.push_back({lines[i].substr(4), marker + 2, text});
        i = j;
    }
    return blocks;
}

extraction manpageexamples(const std::string& roff, const std::string& file = "modalrepl.1") {
    extraction result;
    bool haveinput = false;
    example pending{0, "", ""};
    for (const markedblock& block :
         manpageblocks(splitlines(roff), file, {"modal-input", "modal-output"}, result.problems)) {
        if (block.marker == "modal-input") {
            if (haveinput)
                result.problems.push_back(where(file, pending.line) +
                                          ": input example without output");
            pending = {block.firstline, block.text, ""};
            haveinput = true;
        } else if (!haveinput) {
            result.problems.push_back(where(file, block.firstline - 2) +
                                      ": output example without input");
        } else {
            pending.output = banner + block.text;
            result.examples.push_back(pending);
            haveinput = false;
        }
    }
    if (haveinput)
        result.problems.push_back(where(file, pending.line) + ": input example without output");
    return result;
}

// ---- modalfmt examples ----
//
// An input block (README.md: info string "modalfmt-input"; a manual page: marker
// `.\" modalfmt-input`) starts with the command line, "$ modalfmt" and its arguments, and
// goes on with what standard input holds. An output block ("modalfmt-output") follows with
// everything written to standard output, and may be followed by an errors block
// ("modalfmt-errors") with everything written to standard error; the exit status is then 1,
// and 0 without it. In README.md the blocks stand one after the other with nothing but blank
// lines between them; in a manual page any text may stand between them.

struct fmtexample {
    std::size_t line;
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    std::string err;
    bool haserrors;
};

struct fmtextraction {
    std::vector<fmtexample> examples;
    std::vector<std::string> problems;
};

// One documented block: its kind ("input", "output" or "errors"), and whether it stands
// right after the block before it.
struct fmtblock {
    std::string kind;
    std::size_t firstline;
    std::string text;
    bool follows;
};

fmtextraction fmtexamples(const std::vector<fmtblock>& blocks, const std::string& file,
                          const std::string& program) {
    fmtextraction result;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const fmtblock& block = blocks[k];
        if (block.kind != "input") {
            result.problems.push_back(where(file, block.firstline - 1) + ": " + block.kind +
                                      " block without an input block before it");
            continue;
        }
        const std::string prompt = "$ " + program;
        const std::size_t lineend = block.text.find('\n');
        const std::string command = block.text.substr(0, lineend);
        if (command != prompt && command.rfind(prompt + " ", 0) != 0) {
            result.problems.push_back(where(file, block.firstline) +
                                      ": input block does not start with \"" + prompt + "\"");
            continue;
        }
        if (k + 1 == blocks.size() || blocks[k + 1].kind != "output" || !blocks[k + 1].follows) {
            result.problems.push_back(where(file, block.firstline - 1) +
                                      ": input block not followed by an output block");
            continue;
        }
        fmtexample e{block.firstline,    {}, block.text.substr(lineend + 1),
                     blocks[k + 1].text, "", false};
        std::istringstream words(command.substr(prompt.size()));
        for (std::string word; words >> word;)
            e.arguments.push_back(word);
        ++k;
        if (k + 1 < blocks.size() && blocks[k + 1].kind == "errors" && blocks[k + 1].follows) {
            e.err = blocks[k + 1].text;
            e.haserrors = true;
            ++k;
        }
        result.examples.push_back(std::move(e));
    }
    return result;
}

fmtextraction readmefmtexamples(const std::string& markdown, const std::string& file = "README.md",
                                const std::string& program = "modalfmt") {
    const std::vector<std::string> lines = splitlines(markdown);
    std::vector<std::string> problems;
    std::vector<fmtblock> blocks;
    const fencedblock* previous = nullptr;
    for (const fencedblock& block : fencedblocks(lines, file, problems)) {
        const std::string prefix = program + "-";
        if (block.info.rfind(prefix, 0) == 0)
            blocks.push_back({block.info.substr(prefix.size()), block.firstline, block.text,
                              previous && adjacent(lines, *previous, block)});
        previous = &block;
    }
    fmtextraction result = fmtexamples(blocks, file, program);
    result.problems.insert(result.problems.begin(), problems.begin(), problems.end());
    return result;
}

fmtextraction manpagefmtexamples(const std::string& roff, const std::string& file,
                                 const std::string& program = "modalfmt") {
    std::vector<std::string> problems;
    std::vector<fmtblock> blocks;
    for (const markedblock& block :
         manpageblocks(splitlines(roff), file,
                       {program + "-input", program + "-output", program + "-errors"}, problems))
        blocks.push_back(
            {block.marker.substr(program.size() + 1), block.firstline, block.text, true});
    fmtextraction result = fmtexamples(blocks, file, program);
    result.problems.insert(result.problems.begin(), problems.begin(), problems.end());
    return result;
}

// ---- running the examples ----

void expectrunsasdocumented(const std::vector<example>& examples, const std::string& file) {
    for (std::size_t k = 0; k < examples.size(); ++k) {
        const example& e = examples[k];
        SCOPED_TRACE("example " + std::to_string(k + 1) + " of " + std::to_string(examples.size()) +
                     ", input at " + where(file, e.line));
        programrun run = runprogram(e.input);
        EXPECT_EQ(run.out, e.output);
        EXPECT_EQ(run.status, 0);
    }
}

void expectrunsasdocumented(const std::vector<fmtexample>& examples, const std::string& file,
                            const std::string& program = MODALFMT_PATH) {
    for (std::size_t k = 0; k < examples.size(); ++k) {
        const fmtexample& e = examples[k];
        SCOPED_TRACE(program + " example " + std::to_string(k + 1) + " of " +
                     std::to_string(examples.size()) + ", input at " + where(file, e.line));
        commandrun run = runcommand(program, e.arguments, e.input);
        EXPECT_EQ(run.out, e.out);
        EXPECT_EQ(run.err, e.err);
        EXPECT_EQ(run.status, e.haserrors ? 1 : 0);
    }
}

std::string commandoutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "cannot run: " + command;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    int status = pclose(pipe);
    if (status != 0) out += "exit status " + std::to_string(status) + " of: " + command + "\n";
    return out;
}

bool haveprogram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

const std::string readmepath = std::string(SOURCE_DIR) + "/README.md";
const std::string manpagepath = std::string(SOURCE_DIR) + "/modalrepl.1";
const std::string fmtmanpagepath = std::string(SOURCE_DIR) + "/modalfmt.1";
const std::string provemanpagepath = std::string(SOURCE_DIR) + "/modalprove.1";

// The user guide: README.md, then the documents of docs/ in the order of their names, each
// named relative to the source folder.
struct document {
    std::string name;
    std::string text;
};

std::vector<document> documents() {
    std::vector<document> docs{{"README.md", readfile(readmepath)}};
    std::vector<std::string> names;
    const std::filesystem::path folder = std::filesystem::path(SOURCE_DIR) / "docs";
    if (std::filesystem::is_directory(folder))
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".md")
                names.push_back("docs/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        docs.push_back({name, readfile(std::string(SOURCE_DIR) + "/" + name)});
    return docs;
}

// The text of the document that has the line `heading`, or "" if none has it.
std::string documentwith(const std::string& heading) {
    for (const document& d : documents())
        if (d.text.find("\n" + heading + "\n") != std::string::npos) return d.text;
    return "";
}

// ---- the extractors themselves ----

TEST(ReadmeExtraction, FindsPairsWithAndWithoutBanner) {
    const std::string markdown = "# title\n"             // 1
                                 "```sh\n"               // 2
                                 "not an example\n"      // 3
                                 "```\n"                 // 4
                                 "```modal-input\n"      // 5
                                 "p;\n"                  // 6
                                 "```\n"                 // 7
                                 "\n"                    // 8
                                 "```modal-output\n"     // 9
                                 "    formula: p\n"      // 10
                                 "```\n"                 // 11
                                 "text\n"                // 12
                                 "```modal-input\n"      // 13
                                 "q;\n"                  // 14
                                 "r;\n"                  // 15
                                 "```\n"                 // 16
                                 "```modal-output\n"     // 17
                                 "tokenizer: whatever\n" // 18
                                 "```\n";                // 19
    extraction found = readmeexamples(markdown);
    EXPECT_TRUE(found.problems.empty());
    ASSERT_EQ(found.examples.size(), 2u);
    EXPECT_EQ(found.examples[0].line, 6u);
    EXPECT_EQ(found.examples[0].input, "p;\n");
    EXPECT_EQ(found.examples[0].output, banner + "    formula: p\n");
    EXPECT_EQ(found.examples[1].line, 14u);
    EXPECT_EQ(found.examples[1].input, "q;\nr;\n");
    EXPECT_EQ(found.examples[1].output, "tokenizer: whatever\n");
}

TEST(ReadmeExtraction, ReportsMalformedExamples) {
    // Text between the blocks breaks the pair: both blocks are then reported.
    extraction separated =
        readmeexamples("```modal-input\np;\n```\ntext\n```modal-output\nx\n```\n");
    EXPECT_EQ(separated.problems.size(), 2u) << "text between input and output";
    EXPECT_TRUE(separated.examples.empty());
    EXPECT_EQ(readmeexamples("```modal-input\np;\n```\n").problems.size(), 1u)
        << "input without output";
    EXPECT_EQ(readmeexamples("```modal-output\np\n```\n").problems.size(), 1u)
        << "output without input";
    EXPECT_EQ(readmeexamples("```modal-input\np;\n").problems.size(), 1u) << "unclosed block";
    EXPECT_TRUE(readmeexamples("no examples at all\n").examples.empty());
}

TEST(ManpageExtraction, CharactersByTheirCodePoints) {
    std::string problem;
    EXPECT_EQ(unescaperoff("\\[u00AC]\\[u25A1]p \\[u2227] q \\[u0041]", problem), "¬□p ∧ q A");
    EXPECT_EQ(problem, "");
}

TEST(ManpageExtraction, UnescapesAndPairs) {
    const std::string roff = ".SH EXAMPLES\n"
                             ".\\\" modal-input\n"
                             ".EX\n"
                             "\\(tip \\-> q \\(ba r;\n"
                             ".EE\n"
                             "prints\n"
                             ".\\\" modal-output\n"
                             ".EX\n"
                             "    formula: \\&x\n"
                             ".EE\n";
    extraction found = manpageexamples(roff);
    EXPECT_TRUE(found.problems.empty());
    ASSERT_EQ(found.examples.size(), 1u);
    EXPECT_EQ(found.examples[0].line, 4u);
    EXPECT_EQ(found.examples[0].input, "~p -> q | r;\n");
    EXPECT_EQ(found.examples[0].output, banner + "    formula: x\n");
}

TEST(ManpageExtraction, ReportsMalformedExamples) {
    EXPECT_EQ(manpageexamples(".\\\" modal-input\n.EX\np \\fBq\n.EE\n"
                              ".\\\" modal-output\n.EX\nx\n.EE\n")
                  .problems.size(),
              1u)
        << "unknown escape";
    EXPECT_EQ(manpageexamples(".\\\" modal-input\n.EX\np;\n.EE\n").problems.size(), 1u)
        << "input without output";
    EXPECT_EQ(manpageexamples(".\\\" modal-output\n.EX\np\n.EE\n").problems.size(), 1u)
        << "output without input";
    EXPECT_EQ(manpageexamples(".\\\" modal-input\np;\n").problems.size(), 1u) << "no .EX";
}

TEST(ReadmeExtraction, ModalfmtExamplesWithAndWithoutErrors) {
    const std::string markdown = "```modalfmt-input\n"       // 1
                                 "$ modalfmt --to=infix -\n" // 2
                                 "p & q;\n"                  // 3
                                 "```\n"                     // 4
                                 "\n"                        // 5
                                 "```modalfmt-output\n"      // 6
                                 "p & q\n"                   // 7
                                 "```\n"                     // 8
                                 "text\n"                    // 9
                                 "```modalfmt-input\n"       // 10
                                 "$ modalfmt\n"              // 11
                                 "p q;\n"                    // 12
                                 "```\n"                     // 13
                                 "```modalfmt-output\n"      // 14
                                 "```\n"                     // 15
                                 "```modalfmt-errors\n"      // 16
                                 "<stdin>:1:3: error: x\n"   // 17
                                 "```\n";                    // 18
    fmtextraction found = readmefmtexamples(markdown);
    EXPECT_TRUE(found.problems.empty());
    ASSERT_EQ(found.examples.size(), 2u);
    EXPECT_EQ(found.examples[0].line, 2u);
    EXPECT_EQ(found.examples[0].arguments, (std::vector<std::string>{"--to=infix", "-"}));
    EXPECT_EQ(found.examples[0].input, "p & q;\n");
    EXPECT_EQ(found.examples[0].out, "p & q\n");
    EXPECT_FALSE(found.examples[0].haserrors);
    EXPECT_TRUE(found.examples[1].arguments.empty());
    EXPECT_EQ(found.examples[1].out, "");
    EXPECT_EQ(found.examples[1].err, "<stdin>:1:3: error: x\n");
    EXPECT_TRUE(found.examples[1].haserrors);
}

TEST(ReadmeExtraction, ReportsMalformedModalfmtExamples) {
    const std::string output = "```modalfmt-output\nx\n```\n";
    EXPECT_EQ(readmefmtexamples("```modalfmt-input\np;\n```\n" + output).problems.size(), 2u)
        << "no command line: the output block is left over too";
    EXPECT_EQ(readmefmtexamples("```modalfmt-input\n$ modalfmt\np;\n```\n").problems.size(), 1u)
        << "input without output";
    EXPECT_EQ(
        readmefmtexamples("```modalfmt-input\n$ modalfmt\n```\ntext\n" + output).problems.size(),
        2u)
        << "text between input and output";
    EXPECT_EQ(readmefmtexamples("```modalfmt-errors\nx\n```\n").problems.size(), 1u)
        << "errors without input";
}

TEST(ManpageExtraction, ModalfmtExamples) {
    const std::string roff = ".\\\" modalfmt-input\n"
                             ".EX\n"
                             "$ modalfmt \\-\\-nnf\n"
                             "\\(ti(p \\-> q);\n"
                             ".EE\n"
                             "writes\n"
                             ".\\\" modalfmt-output\n"
                             ".EX\n"
                             "&( p, \\(ti( q ) )\n"
                             ".EE\n";
    fmtextraction found = manpagefmtexamples(roff, "modalfmt.1");
    EXPECT_TRUE(found.problems.empty());
    ASSERT_EQ(found.examples.size(), 1u);
    EXPECT_EQ(found.examples[0].line, 3u);
    EXPECT_EQ(found.examples[0].arguments, std::vector<std::string>{"--nnf"});
    EXPECT_EQ(found.examples[0].input, "~(p -> q);\n");
    EXPECT_EQ(found.examples[0].out, "&( p, ~( q ) )\n");
    EXPECT_EQ(manpagefmtexamples(".\\\" modalfmt-output\n.EX\nx\n.EE\n", "m").problems.size(), 1u)
        << "output without input";
}

// ---- the documents ----

TEST(Readme, ExamplesAreWellFormed) {
    std::size_t examples = 0;
    for (const document& d : documents()) {
        extraction found = readmeexamples(d.text, d.name);
        for (const std::string& problem : found.problems)
            ADD_FAILURE() << problem;
        examples += found.examples.size();
    }
    ASSERT_GT(examples, 0u) << "no example sessions found in README.md or docs";
}

TEST(Readme, FirstExampleShowsTheBanner) {
    // The first output block itself must hold the banner, not only the text the test adds.
    const std::string markdown = readfile(readmepath);
    const std::string opening = "```modal-output\n";
    std::size_t first = markdown.find(opening);
    ASSERT_NE(first, std::string::npos) << "no output block found in " << readmepath;
    EXPECT_EQ(markdown.substr(first + opening.size(), banner.size()), banner)
        << "the first example in README.md should show the complete output, banner included";
}

TEST(Readme, ExamplesRunAsDocumented) {
    std::size_t examples = 0;
    for (const document& d : documents()) {
        std::vector<example> found = readmeexamples(d.text, d.name).examples;
        expectrunsasdocumented(found, d.name);
        examples += found.size();
    }
    ASSERT_GT(examples, 0u) << "no example sessions found in README.md or docs";
}

TEST(Manpage, ExamplesAreWellFormed) {
    extraction found = manpageexamples(readfile(manpagepath));
    for (const std::string& problem : found.problems)
        ADD_FAILURE() << problem;
    ASSERT_FALSE(found.examples.empty()) << "no example sessions found in " << manpagepath;
}

TEST(Manpage, ExamplesRunAsDocumented) {
    std::vector<example> examples = manpageexamples(readfile(manpagepath)).examples;
    ASSERT_FALSE(examples.empty()) << "no example sessions found in " << manpagepath;
    expectrunsasdocumented(examples, "modalrepl.1");
}

TEST(Manpage, FormatsWithoutWarnings) {
    if (!haveprogram("groff")) GTEST_SKIP() << "groff is not installed";
    EXPECT_EQ(commandoutput("groff -ww -z -man '" + manpagepath + "' 2>&1"), "");
    EXPECT_EQ(commandoutput("groff -t -ww -z -man '" + manpagepath + "' 2>&1"), "");
}

TEST(Manpage, LintsCleanly) {
    if (!haveprogram("mandoc")) GTEST_SKIP() << "mandoc is not installed";
    EXPECT_EQ(commandoutput("mandoc -T lint '" + manpagepath + "' 2>&1"), "");
}

// The examples of `program` (modalfmt or modalprove) in README.md and docs/.
void expectprogramexamplesrun(const std::string& program, const std::string& path) {
    std::size_t examples = 0;
    for (const document& d : documents()) {
        fmtextraction found = readmefmtexamples(d.text, d.name, program);
        for (const std::string& problem : found.problems)
            ADD_FAILURE() << problem;
        expectrunsasdocumented(found.examples, d.name, path);
        examples += found.examples.size();
    }
    ASSERT_GT(examples, 0u) << "no " << program << " examples found in README.md or docs";
}

TEST(Readme, ModalfmtExamplesRunAsDocumented) {
    expectprogramexamplesrun("modalfmt", MODALFMT_PATH);
}

TEST(ModalfmtManpage, ExamplesRunAsDocumented) {
    fmtextraction found = manpagefmtexamples(readfile(fmtmanpagepath), "modalfmt.1");
    for (const std::string& problem : found.problems)
        ADD_FAILURE() << problem;
    ASSERT_FALSE(found.examples.empty()) << "no examples found in " << fmtmanpagepath;
    expectrunsasdocumented(found.examples, "modalfmt.1");
}

// The names of the entries (".TP", then ".B NAME") of the manual page's section `title`.
std::vector<std::string> manpageentries(const std::string& roff, const std::string& title) {
    std::vector<std::string> names;
    std::size_t at = roff.find("\n.SH " + title + "\n");
    if (at == std::string::npos) return {"no section " + title};
    const std::size_t end = roff.find("\n.SH ", at + 1);
    const std::string entry = "\n.TP\n.B ";
    while ((at = roff.find(entry, at)) < end) {
        at += entry.size();
        names.push_back(roff.substr(at, roff.find_first_of(" \n", at) - at));
    }
    return names;
}

// The names in the first column (| `NAME` ...) of the README's table below `heading`.
std::vector<std::string> readmetablenames(const std::string& markdown, const std::string& heading) {
    std::vector<std::string> names;
    std::size_t at = markdown.find("\n" + heading + "\n");
    if (at == std::string::npos) return {"no heading " + heading};
    std::istringstream lines(markdown.substr(at + 1));
    std::string line;
    bool intable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("| `", 0) == 0) {
            intable = true;
            names.push_back(line.substr(3, line.find('`', 3) - 3));
        } else if (intable && line.rfind("|", 0) != 0) {
            break;
        }
    }
    return names;
}

// Every list of the notations, in the manual page and in the README, is the notation table's.
TEST(ModalfmtManpage, ListsTheNotationsOfTheTable) {
    std::vector<std::string> read, written;
    for (const modal::notationrow& row : modal::notationtable()) {
        if (row.readable()) read.emplace_back(row.name);
        if (row.writable()) written.emplace_back(row.name);
    }
    const std::string roff = readfile(fmtmanpagepath);
    EXPECT_EQ(manpageentries(roff, "NOTATIONS"), written);
    EXPECT_EQ(manpageentries(roff, "INPUT NOTATIONS"), read);
    EXPECT_EQ(readmetablenames(documentwith("### Notations"), "### Notations"), written);
    EXPECT_EQ(readmetablenames(documentwith("### Reading other notations"),
                               "### Reading other notations"),
              read);
}

TEST(ModalfmtManpage, FormatsWithoutWarnings) {
    if (!haveprogram("groff")) GTEST_SKIP() << "groff is not installed";
    EXPECT_EQ(commandoutput("groff -ww -z -man '" + fmtmanpagepath + "' 2>&1"), "");
    EXPECT_EQ(commandoutput("groff -t -ww -z -man '" + fmtmanpagepath + "' 2>&1"), "");
}

TEST(ModalfmtManpage, LintsCleanly) {
    if (!haveprogram("mandoc")) GTEST_SKIP() << "mandoc is not installed";
    EXPECT_EQ(commandoutput("mandoc -T lint '" + fmtmanpagepath + "' 2>&1"), "");
}

// modalprove's examples, in the README and in its manual page, as modalfmt's are written.
TEST(Readme, ModalproveExamplesRunAsDocumented) {
    expectprogramexamplesrun("modalprove", MODALPROVE_PATH);
}

TEST(ModalproveManpage, ExamplesRunAsDocumented) {
    fmtextraction found =
        manpagefmtexamples(readfile(provemanpagepath), "modalprove.1", "modalprove");
    for (const std::string& problem : found.problems)
        ADD_FAILURE() << problem;
    ASSERT_FALSE(found.examples.empty()) << "no examples found in " << provemanpagepath;
    expectrunsasdocumented(found.examples, "modalprove.1", MODALPROVE_PATH);
}

TEST(ModalproveManpage, FormatsAndLintsCleanly) {
    if (haveprogram("groff")) {
        EXPECT_EQ(commandoutput("groff -ww -z -man '" + provemanpagepath + "' 2>&1"), "");
    }
    if (haveprogram("mandoc")) {
        EXPECT_EQ(commandoutput("mandoc -T lint '" + provemanpagepath + "' 2>&1"), "");
    }
}

} // namespace
