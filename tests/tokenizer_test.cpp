/*
 * Feeds literal inputs, long generated ones and inputs cut into chunks to the tokenizer and
 * compares the symbols it returns with expected text. shown() turns a symbol into a string,
 * tokens() joins those strings up to the first EOF, and check() runs a table of rows through
 * tokens(). Other tests call get() themselves because they look at state between calls: how much
 * of the stream is taken, the position the reader prints, or what giveback() leaves. The tokenizer
 * reads through a filereader built on a pointer to the stream, so the stream has to outlive it.
 * The timed tests count symbols with tokenize(), which gives up once a time bound is passed.
 */
#include "chunkbuf.h"
#include "repeat.h"
#include "syntax/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

using namespace modal;

namespace {

// The printed form, except that a number shows its value.
std::string shown(const symbol& s) {
    // A NUMBER would otherwise print as "NUMBER((no print))", which hides a wrong value. The
    // attribute is checked first because tokens() also calls this to describe a symbol whose
    // attribute is wrong; such a symbol falls through to the printed form.
    if (s.type == sym_NUMBER && s.has_right_attribute())
        return "NUMBER=" + std::to_string(s.get<std::uint32_t>());
    std::ostringstream out;
    out << s;
    return out.str();
}

// All symbols up to the first EOF, separated by blanks. At the end of the input (not at a
// "#") EOF must then repeat.
std::string tokens(const std::string& input) {
    std::istringstream in(input);
    tokenizer tok(filereader(&in, "t"));
    std::string result;
    // A symbol other than EOF uses up at least one character, so size + 1 calls are enough to
    // reach EOF: "<-" gives DIASTART, ERROR and then EOF on the third call, at n = 2. A tokenizer
    // that stops advancing ends in the failure below instead of looping for ever.
    for (std::size_t n = 0; n <= input.size(); ++n) {
        symbol s = tok.get();
        EXPECT_TRUE(s.has_right_attribute()) << shown(s);
        if (s.type == sym_EOF) {
            // Any "#" in the input turns the repeat check off, since a further get() goes on
            // behind it: after the EOF of "p#q" comes q, not another EOF.
            if (input.find('#') == std::string::npos) {
                for (int again = 0; again < 3; ++again)
                    EXPECT_EQ(tok.get().type, sym_EOF);
            }
            return result;
        }
        if (!result.empty()) result += ' ';
        result += shown(s);
    }
    // ADD_FAILURE records the failure and carries on; the fatal macros return without a value and
    // so cannot be used in a function that returns a string.
    ADD_FAILURE() << "more symbols than characters";
    return result;
}

struct row {
    std::string input;
    std::string expected;
};

// EXPECT_EQ lets the remaining rows run after one has failed. PrintToString escapes control
// characters, so inputs that differ only in a newline or tab can be told apart in the message.
void check(const std::vector<row>& rows) {
    for (const row& r : rows)
        EXPECT_EQ(tokens(r.input), r.expected) << "input " << testing::PrintToString(r.input);
}

// The longest operator wins, and a prefix that comes to nothing is taken apart again. In "<-->"
// the "<-" is not followed by ">", so "<" alone is DIASTART; the first "-" is then an ERROR
// because another "-" follows it, and the rest is "->", IMP.
TEST(Tokenizer, Operators) {
    check({
        {"p&q", "ID(\"p\") AND() ID(\"q\")"},
        {"[]p", "BOX() ID(\"p\")"},
        {"[ ]", "BOXSTART() BOXEND()"},
        {"[a]", "BOXSTART() ID(\"a\") BOXEND()"},
        {"[", "BOXSTART()"},
        {"<->", "EQUIV()"},
        {"<>", "DIA()"},
        {"<-p", "DIASTART() ERROR() ID(\"p\")"},
        {"<-", "DIASTART() ERROR()"},
        {"<", "DIASTART()"},
        {"<a>", "DIASTART() ID(\"a\") DIAEND()"},
        {"<<>>", "DIASTART() DIA() DIAEND()"},
        {"<-->", "DIASTART() ERROR() IMP()"},
        {"->", "IMP()"},
        {"-", "ERROR()"},
        {"- >", "ERROR() DIAEND()"},
        {"~(p|q);=", "NOT() LEFTPAR() ID(\"p\") OR() ID(\"q\") RIGHTPAR() SEMICOLON() BECOMES()"},
        {"]>", "BOXEND() DIAEND()"},
    });
}

// A keyword counts only as a whole word in the exact case: TRUE, true, FALSE and false are
// constants, but NNF and RETURN have no lower-case form. A "$" needs a letter right behind it to
// start a METAVAR, so "$1" is an ERROR and then a number. Bytes outside ASCII are an ERROR one by
// one, which is why a two-byte letter gives two.
TEST(Tokenizer, WordsAndKeywords) {
    check({
        {"TRUE true FALSE false", "CONST(true) CONST(true) CONST(false) CONST(false)"},
        {"True TRUE1 TRUEx tRUE", "ID(\"True\") ID(\"TRUE1\") ID(\"TRUEx\") ID(\"tRUE\")"},
        {"NNF(", "NNF() LEFTPAR()"},
        {"NNFx nnf NNF_2 NN", "ID(\"NNFx\") ID(\"nnf\") ID(\"NNF_2\") ID(\"NN\")"},
        {"RETURN RETURNED return RETURNS",
         "RETURN() ID(\"RETURNED\") ID(\"return\") ID(\"RETURNS\")"},
        {"a_b9_", "ID(\"a_b9_\")"},
        {"_a", "ERROR() ID(\"a\")"},
        {"x$y", "ID(\"x\") METAVAR(\"$y\")"},
        {"$x1_", "METAVAR(\"$x1_\")"},
        {"$1", "ERROR() NUMBER=1"},
        {"$_a", "ERROR() ERROR() ID(\"a\")"},
        {"$", "ERROR()"},
        {"$ a", "ERROR() ID(\"a\")"},
        {"$$a", "ERROR() METAVAR(\"$a\")"},
        {"\xC3\xA9t\xC3\xA9", "ERROR() ERROR() ID(\"t\") ERROR() ERROR()"},
        {"a\xE9", "ID(\"a\") ERROR()"},
    });
}

// A leading 0 is a number by itself, so "007" is three symbols. Other digits run together, and the
// value wraps modulo 2^32 without an error: 4294967297 is 2^32 + 1 and gives 1, and 2^64 - 1 gives
// 2^32 - 1.
TEST(Tokenizer, Numbers) {
    check({
        {"007", "NUMBER=0 NUMBER=0 NUMBER=7"},
        {"12ab", "NUMBER=12 ID(\"ab\")"},
        {"a12", "ID(\"a12\")"},
        {"4294967295", "NUMBER=4294967295"},
        {"4294967296", "NUMBER=0"},
        {"4294967297", "NUMBER=1"},
        {"18446744073709551615", "NUMBER=4294967295"},
        {"18446744073709551616", "NUMBER=0"},
        {"18446744073709551617", "NUMBER=1"},
        // 10^30 = 2^30 * 5^30, and 5^30 mod 2^2 = 1, so 10^30 mod 2^32 = 2^30.
        {"1" + std::string(30, '0'), "NUMBER=1073741824"},
        // 10^99 is a multiple of 2^32; 10^99 + 5 leaves 5.
        {"1" + std::string(98, '0') + "5", "NUMBER=5"},
        {"0x1", "NUMBER=0 ID(\"x1\")"},
        {"10", "NUMBER=10"},
    });
}

TEST(Tokenizer, WhiteSpaceAndComments) {
    check({
        {" \t\n\v\f\rp\r\n", "ID(\"p\")"},
        {"/* a */p", "ID(\"p\")"},
        {"// a\np", "ID(\"p\")"},
        {"/**/p", "ID(\"p\")"},
        {"/*/*/p", "ID(\"p\")"},
        {"/***/p", "ID(\"p\")"},
        {"/* a * / b */p", "ID(\"p\")"},
        {"/*/", "ERROR() ERROR() ERROR()"},
        {"/*", "ERROR() ERROR()"},
        {"/* a", "ERROR() ERROR() ID(\"a\")"},
        {"/* a*", "ERROR() ERROR() ID(\"a\") ERROR()"},
        {"// a", "ERROR() ERROR() ID(\"a\")"},
        {"//", "ERROR() ERROR()"},
        {"/", "ERROR()"},
        {"/a", "ERROR() ID(\"a\")"},
        {"p/*x*/q//y\nr", "ID(\"p\") ID(\"q\") ID(\"r\")"},
        {"/* // */p", "ID(\"p\")"},
        {"// /* x\n*/ y", "ERROR() ERROR() ID(\"y\")"},
        {"/* a /* b", "ERROR() ERROR() ID(\"a\") ERROR() ERROR() ID(\"b\")"},
        {"/* a */ /* b", "ERROR() ERROR() ID(\"b\")"},
        {"/* a */ /* b */p", "ID(\"p\")"},
        {"// a\n// b\np", "ID(\"p\")"},
        {"/* a //x\n y", "ERROR() ERROR() ID(\"a\") ID(\"y\")"},
        {"// a /* b */ c", "ERROR() ERROR() ID(\"a\") ID(\"c\")"},
        {"/* a // b", "ERROR() ERROR() ID(\"a\") ERROR() ERROR() ID(\"b\")"},
        {"///", "ERROR() ERROR() ERROR()"},
        {"///\n", ""},
        {"//*", "ERROR() ERROR() ERROR()"},
        {"/* x\n*/\n#p", ""},
    });
}

TEST(Tokenizer, EndOfInput) {
    check({
        {"", ""},
        {"   ", ""},
        {"#", ""},
        {"p#q", "ID(\"p\")"},
        {"a", "ID(\"a\")"},
        {"12", "NUMBER=12"},
        {"0", "NUMBER=0"},
        {"$a", "METAVAR(\"$a\")"},
        {"TRUE", "CONST(true)"},
    });

    // "#" ends the input for the parser only: asked again, the tokenizer goes on behind it.
    std::istringstream in("#p#");
    tokenizer tok(filereader(&in, "t"));
    EXPECT_EQ(shown(tok.get()), "EOF()");
    EXPECT_EQ(shown(tok.get()), "ID(\"p\")");
    // This EOF comes from the second "#", the next one from the true end of the input.
    EXPECT_EQ(shown(tok.get()), "EOF()");
    EXPECT_EQ(shown(tok.get()), "EOF()");
}

TEST(Tokenizer, EveryByteAlone) {
    // Characters that are a whole token by themselves. "-", "/" and "$" are left out because alone
    // they are ERRORs; "<" and "[" have branches of their own. The zero byte is not found here
    // either, as the string does not include the literal's terminator.
    const std::string tokenstarts = "#&()~|;=>]";
    // The counter is an int because a char could not reach 256 to end the loop. Where char is
    // signed, the upper half becomes negative and so matches none of the letter or digit ranges
    // below.
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        std::string expected;
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ' || c == '#')
            expected = "";
        else if (letter)
            expected = "ID(\"" + std::string(1, c) + "\")";
        else if (c >= '0' && c <= '9')
            expected = "NUMBER=" + std::string(1, c);
        else if (c == '<')
            expected = "DIASTART()";
        else if (c == '[')
            expected = "BOXSTART()";
        else if (tokenstarts.find(c) == std::string::npos)
            expected = "ERROR()";
        else
            expected = "(a one-character token)";
        if (expected == "(a one-character token)") {
            std::string got = tokens(std::string(1, c));
            // tokens() puts a blank between symbols, so text without a blank means exactly one
            // symbol. Which symbol it is gets checked in the Operators table.
            EXPECT_TRUE(got.find(' ') == std::string::npos && !got.empty() && got != "ERROR()")
                << "byte " << b << ": " << got;
        } else {
            EXPECT_EQ(tokens(std::string(1, c)), expected) << "byte " << b;
        }
        // An ERROR must take one byte and leave the next alone. "$" is excluded because "$a" is a
        // METAVAR.
        if (expected == "ERROR()" && c != '$') {
            EXPECT_EQ(tokens(std::string(1, c) + "a"), "ERROR() ID(\"a\")") << "byte " << b;
        }
    }
}

TEST(Tokenizer, GivesBackWhatFollowsTheLastToken) {
    struct row {
        std::string input;
        int tokens; // taken before the tokenizer gives back
        std::string rest;
    };
    // In "p; # q;" the third symbol is the EOF at "#", so the text behind it is left. For
    // "abc;def" the ";" had to be read to see that the word ended, and for "<-x" both "-" and "x"
    // were read in vain; these must return to the stream.
    const row rows[] = {
        {"p; # q;", 3, " q;"}, {"abc;def", 1, ";def"}, {"<-x", 1, "-x"},
        {"/* a */", 2, ""},    {"x", 1, ""},
    };
    for (const row& r : rows) {
        std::istringstream in(r.input);
        tokenizer tok(filereader(&in, "t"));
        for (int i = 0; i < r.tokens; ++i)
            tok.get();
        tok.giveback();
        in.clear();
        // The iterator takes characters straight from the stream's buffer, where >> would skip the
        // blank that starts " q;".
        std::string rest(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(rest, r.rest) << "input " << testing::PrintToString(r.input);
    }
}

TEST(Tokenizer, AttributesOfTheSymbols) {
    std::istringstream in("$mv id TRUE false 42 NNF");
    tokenizer tok(filereader(&in, "t"));
    symbol mv = tok.get();
    // The type is asserted before the attribute is read, so a wrong symbol ends the test rather
    // than being asked for a value it does not hold.
    ASSERT_EQ(mv.type, sym_METAVAR);
    EXPECT_EQ(mv.get<std::string>(), "$mv");
    symbol id = tok.get();
    ASSERT_EQ(id.type, sym_ID);
    EXPECT_EQ(id.get<std::string>(), "id");
    symbol t = tok.get();
    ASSERT_EQ(t.type, sym_CONST);
    EXPECT_TRUE(t.get<bool>());
    symbol f = tok.get();
    ASSERT_EQ(f.type, sym_CONST);
    EXPECT_FALSE(f.get<bool>());
    symbol n = tok.get();
    ASSERT_EQ(n.type, sym_NUMBER);
    EXPECT_EQ(n.get<std::uint32_t>(), 42u);
    symbol k = tok.get();
    EXPECT_EQ(k.type, sym_NNF);
    // A keyword such as NNF carries no value, which the attribute variant expresses as monostate.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(k.attr));
}

// After each get(): the symbol and how many characters the stream has given away.
struct readahead {
    std::string input;
    // The counts are running totals, not characters per symbol, and a row may stop before EOF.
    std::vector<std::pair<std::string, std::size_t>> steps;
};

TEST(Tokenizer, ReadsNoFurtherThanTheTokenNeeds) {
    const std::vector<readahead> rows = {
        {"", {{"EOF()", 0}}},
        {"#x", {{"EOF()", 1}}},
        {"&&", {{"AND()", 1}, {"AND()", 2}, {"EOF()", 2}}},
        {"(x", {{"LEFTPAR()", 1}}},
        {")x", {{"RIGHTPAR()", 1}}},
        {"05", {{"NUMBER=0", 1}, {"NUMBER=5", 2}, {"EOF()", 2}}},
        {";x", {{"SEMICOLON()", 1}}},
        {"=x", {{"BECOMES()", 1}}},
        {">x", {{"DIAEND()", 1}}},
        {"]x", {{"BOXEND()", 1}}},
        {"|x", {{"OR()", 1}}},
        {"~x", {{"NOT()", 1}}},
        {"->x", {{"IMP()", 2}}},
        {"<>x", {{"DIA()", 2}}},
        {"<->x", {{"EQUIV()", 3}}},
        {"[]x", {{"BOX()", 2}}},
        {"/* c */;x", {{"SEMICOLON()", 8}}},
        {"// c\n;x", {{"SEMICOLON()", 6}}},
        {"/**/;x", {{"SEMICOLON()", 5}}},
        {"ab;x", {{"ID(\"ab\")", 3}, {"SEMICOLON()", 3}}},
        {"ab", {{"ID(\"ab\")", 2}, {"EOF()", 2}}},
        {"TRUE;", {{"CONST(true)", 5}}},
        {"NNF(x", {{"NNF()", 4}, {"LEFTPAR()", 4}}},
        {"RETURN x", {{"RETURN()", 7}}},
        {"123;x", {{"NUMBER=123", 4}, {"SEMICOLON()", 4}}},
        {"$ab;x", {{"METAVAR(\"$ab\")", 4}}},
        {"  \n;x", {{"SEMICOLON()", 4}}},
        {"p;  \nq;", {{"ID(\"p\")", 2}, {"SEMICOLON()", 2}, {"ID(\"q\")", 7}}},
        {"[ax", {{"BOXSTART()", 2}}},
        {"<ax", {{"DIASTART()", 2}}},
        {"<-ax", {{"DIASTART()", 3}, {"ERROR()", 3}, {"ID(\"ax\")", 4}}},
        {"<-", {{"DIASTART()", 2}, {"ERROR()", 2}, {"EOF()", 2}}},
        {"<", {{"DIASTART()", 1}, {"EOF()", 1}}},
        {"$1x", {{"ERROR()", 2}, {"NUMBER=1", 3}}},
        {"$", {{"ERROR()", 1}, {"EOF()", 1}}},
        {"-ax", {{"ERROR()", 2}}},
        {"/ax", {{"ERROR()", 2}}},
        {"/* abc", {{"ERROR()", 6}, {"ERROR()", 6}}},
        {"// abc", {{"ERROR()", 6}}},
        {"!abc", {{"ERROR()", 1}}},
        {"_abc", {{"ERROR()", 1}}},
        {"\x80"
         "abc",
         {{"ERROR()", 1}}},
        {std::string("\0abc", 4), {{"ERROR()", 1}}},
    };
    // The counts must not depend on how much the stream has ready; 1000 is longer than any input
    // in the table.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
        for (const readahead& r : rows) {
            chunkbuf source(r.input, chunk, true);
            std::istream in(&source);
            tokenizer tok(filereader(&in, "t"));
            for (std::size_t i = 0; i < r.steps.size(); ++i) {
                std::string got = shown(tok.get());
                EXPECT_EQ(got, r.steps[i].first)
                    << testing::PrintToString(r.input) << " step " << i;
                EXPECT_EQ(source.taken(), r.steps[i].second)
                    << testing::PrintToString(r.input) << " after " << got << ", chunks of "
                    << chunk;
            }
        }
    }
}

// Tokens that straddle the stream's chunks, served from one storage that each refill
// overwrites: the same symbols and positions as from a string, for every chunk size.
TEST(Tokenizer, TokensAcrossRefillsOfTheStreamBuffer) {
    const std::string input = "alpha_1 & ~(beta -> [12]gamma) <-> <>x | []y; $mv = "
                              "<3>long_variable_name_x;\n/* c */ 4294967297 TRUE\t// e\nRETURN q;";
    const std::string expected = tokens(input);
    // The input has over 100 characters, so even the largest chunk needs a second refill, and with
    // chunks of 1 no token of several characters arrives in one piece.
    for (std::size_t chunk = 1; chunk <= 70; ++chunk) {
        chunkbuf source(input, chunk, true);
        std::istream in(&source);
        tokenizer tok(filereader(&in, "t"));
        std::string got;
        for (symbol s = tok.get(); s.type != sym_EOF; s = tok.get())
            got += (got.empty() ? "" : " ") + shown(s);
        EXPECT_EQ(got, expected) << "chunks of " << chunk;
        std::ostringstream printed;
        printed << tok;
        // Lines and columns count from 0: two newlines have passed, and "RETURN q;" is 9
        // characters.
        EXPECT_EQ(printed.str(), "tokenizer: filereader( t, 2, 9 ) :  (end of file)\n")
            << "chunks of " << chunk;
    }
}

TEST(Tokenizer, PrintsItsReader) {
    std::istringstream in("p ;\n\tq");
    tokenizer tok(filereader(&in, "stdin"));
    std::ostringstream fresh;
    fresh << tok;
    EXPECT_EQ(fresh.str(), "tokenizer: filereader( stdin, 0, 0 ) : \n");
    tok.get();
    std::ostringstream afterid;
    afterid << tok;
    // The blank read to end the word is held but not yet counted: the column is 1, and the blank
    // itself shows after the colon.
    EXPECT_EQ(afterid.str(), "tokenizer: filereader( stdin, 0, 1 ) :  \n");
    tok.get();
    tok.get();
    std::ostringstream afterq;
    tok.print(afterq);
    EXPECT_EQ(afterq.str(), "tokenizer: filereader( stdin, 1, 2 ) :  (end of file)\n");
}

TEST(Tokenizer, PrintsAnEmptiedReader) {
    std::istringstream in("x");
    filereader r(&in, "stdin");
    tokenizer tok(std::move(r));
    std::ostringstream out;
    // r is printed after the move on purpose: a reader whose stream has gone to the tokenizer must
    // still print, and the tokenizer must still read that stream.
    out << r;
    EXPECT_EQ(out.str(), "filereader( nofile )");
    EXPECT_EQ(shown(tok.get()), "ID(\"x\")");
}

std::string testoutput(std::istream& in) {
    tokenizer tok(filereader(&in, "t"));
    std::ostringstream captured;
    tok.test(captured);
    return captured.str();
}

TEST(Tokenizer, TestWritesSymbolsUpToTheSemicolon) {
    std::istringstream in("p & q; r");
    // The semicolon ends the output without being printed, and the closing line is the same as at
    // the real end of the input.
    EXPECT_EQ(testoutput(in), "ID(\"p\")\nAND()\nID(\"q\")\nthat's the end of the file\n");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, " r") << "the blank and r stay unread";

    std::istringstream noend("$a 7 !");
    EXPECT_EQ(testoutput(noend),
              "METAVAR(\"$a\")\nNUMBER((no print))\nERROR()\nthat's the end of the file\n");

    std::istringstream empty("");
    EXPECT_EQ(testoutput(empty), "that's the end of the file\n");
}

// Each of these inputs takes well under a second when every character is looked at a bounded
// number of times, and hours when each failing comment search runs to the end of the input
// again or each commit moves the rest of the buffer. The bound leaves room for slow machines;
// a run that exceeds it stops early instead of hanging.
constexpr double generous = 30.0;
constexpr std::size_t million = 1000000;

// Counts the symbols of an input and how long that took.
struct run {
    std::size_t errors = 0;
    std::size_t ids = 0;
    // Symbols that are neither ERROR nor ID, numbers and operators alike; the final EOF is not
    // counted.
    std::size_t others = 0;
    double seconds = 0;
};

run tokenize(const std::string& input) {
    std::istringstream in(input);
    tokenizer tok(filereader(&in, "t"));
    run result;
    // Started after the stream is built, so copying the input into it is not timed.
    auto began = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    std::size_t count = 0;
    for (symbol s = tok.get(); s.type != sym_EOF; s = tok.get()) {
        if (s.type == sym_ERROR)
            ++result.errors;
        else if (s.type == sym_ID)
            ++result.ids;
        else
            ++result.others;
        // Looks at the clock once in 1024 symbols to keep its cost out of the result. Stopping
        // here leaves seconds above the bound, so the caller's EXPECT_LT fails. A single long
        // get() is not interrupted.
        if (++count % 1024 == 0 && elapsed() > generous) break;
    }
    result.seconds = elapsed();
    return result;
}

TEST(Tokenizer, UnclosedBlockCommentsInLinearTime) {
    run r = tokenize(repeat("/* ", million));
    EXPECT_EQ(r.errors, 2 * million);
    EXPECT_EQ(r.ids + r.others, 0u);
    EXPECT_LT(r.seconds, generous);
}

TEST(Tokenizer, UnclosedLineCommentsInLinearTime) {
    run r = tokenize(std::string(million, '/'));
    EXPECT_EQ(r.errors, million);
    EXPECT_LT(r.seconds, generous);

    // Both kinds of opening alternate, so both searches fail over and over within one input. Each
    // copy gives four ERRORs, 2000000 in all.
    run mixed = tokenize(repeat("// /* ", million / 2));
    EXPECT_EQ(mixed.errors, 4 * (million / 2));
    EXPECT_LT(mixed.seconds, generous);
}

TEST(Tokenizer, TokensAfterAnUnclosedCommentInLinearTime) {
    // The failed search leaves the rest of the input in the buffer; every one-character
    // token behind it is then committed from the front of that buffer.
    run block = tokenize("/*" + std::string(2 * million, '~'));
    EXPECT_EQ(block.errors, 2u);
    EXPECT_EQ(block.others, 2 * million);
    EXPECT_LT(block.seconds, generous);

    run line = tokenize("//" + std::string(2 * million, '~'));
    EXPECT_EQ(line.errors, 2u);
    EXPECT_EQ(line.others, 2 * million);
    EXPECT_LT(line.seconds, generous);
}

TEST(Tokenizer, LongTokensInLinearTime) {
    // The blank is needed: digits straight after the letters would belong to the word, as in
    // "a12".
    run word = tokenize(std::string(4 * million, 'a') + " " + std::string(4 * million, '7'));
    EXPECT_EQ(word.ids, 1u);
    EXPECT_EQ(word.others, 1u);
    EXPECT_LT(word.seconds, generous);

    run comment = tokenize("/*" + std::string(4 * million, '*') + "/p");
    EXPECT_EQ(comment.ids, 1u);
    EXPECT_EQ(comment.errors, 0u);
    EXPECT_LT(comment.seconds, generous);
}

} // namespace
