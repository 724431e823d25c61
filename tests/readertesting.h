#ifndef MODALREPL_TESTS_READERTESTING_H
#define MODALREPL_TESTS_READERTESTING_H

// Helpers of the tests of the formula readers.

#include "readers/formulareader.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// A formula in the prefix form that modalrepl echoes.
inline std::string prefixof(const modal::form& f) {
    std::string text;
    f.appendprefix(text);
    return text;
}

// What a reader made of an input: each formula in prefix form, and each error as
// "LINE:COLUMN: MESSAGE", in the order in which they came.
struct readout {
    std::vector<std::string> formulas;
    std::vector<std::string> errors;
    // For TPTP: "NAME ROLE" of each formula.
    std::vector<std::string> labels;
    std::vector<modal::textplace> places; // of the errors
};

// The number of bytes before line `line`, column `column` of `text`.
inline std::uint64_t byteoffset(const std::string& text, modal::textplace at) {
    std::uint64_t offset = 0;
    for (std::uint64_t line = 1; line < at.line; ++line)
        offset = text.find('\n', offset) + 1;
    return offset + at.column - 1;
}

template <typename Reader> readout readall(std::istream& input) {
    Reader reader(input, "test");
    readout out;
    reader.onerror = [&](const modal::readerror& e) {
        out.errors.push_back(std::to_string(e.at.line) + ":" + std::to_string(e.at.column) + ": " +
                             e.message);
        out.places.push_back(e.at);
    };
    while (auto e = reader.next()) {
        out.formulas.push_back(prefixof(e->formula));
        out.labels.push_back(e->name + " " + e->role);
    }
    return out;
}

template <typename Reader> readout readall(const std::string& text) {
    std::istringstream input(text);
    return readall<Reader>(input);
}

// One input and what is read from it.
struct readcase {
    std::string input;
    std::vector<std::string> formulas;
    std::vector<std::string> errors = {};
};

template <typename Reader> void expectreads(const std::vector<readcase>& cases) {
    for (const readcase& c : cases) {
        SCOPED_TRACE(c.input);
        readout got = readall<Reader>(c.input);
        EXPECT_EQ(got.formulas, c.formulas);
        EXPECT_EQ(got.errors, c.errors);
        // Each error knows its byte offset as well, for a front end that quotes its line.
        for (const modal::textplace& at : got.places)
            EXPECT_EQ(at.offset, byteoffset(c.input, at)) << at.line << ":" << at.column;
    }
}

// An input of a header and then `copies` times the same piece, made as it is read, which
// counts how much of it has been handed out.
class repeatingbuf : public std::streambuf {
    std::string header;
    std::string piece;
    std::uint64_t left;

  public:
    std::uint64_t handedout = 0;

    repeatingbuf(std::string h, std::string p, std::uint64_t copies)
        : header(std::move(h)), piece(std::move(p)), left(copies) {}

  protected:
    int_type underflow() override {
        std::string& next = !header.empty() && handedout == 0 ? header : piece;
        if (&next == &piece && left-- == 0) return traits_type::eof();
        handedout += next.size();
        setg(next.data(), next.data(), next.data() + next.size());
        return traits_type::to_int_type(next[0]);
    }
};

// Reads the first formulas of a long input and checks that the reader took no more of the
// input than a few formulas: a reader must go formula by formula.
template <typename Reader>
void expectstreams(const std::string& header, const std::string& piece,
                   const std::string& expected) {
    repeatingbuf buffer(header, piece, 1000000);
    std::istream input(&buffer);
    Reader reader(input, "test");
    std::vector<std::string> errors;
    reader.onerror = [&](const modal::readerror& e) { errors.push_back(e.message); };
    for (int i = 0; i < 3; ++i) {
        auto e = reader.next();
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(prefixof(e->formula), expected);
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_LT(buffer.handedout, header.size() + 100 * piece.size());
}

} // namespace

#endif
