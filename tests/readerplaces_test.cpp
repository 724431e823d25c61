// The places of errors far into an input, which the readers' scanner takes from its reader in
// many pieces: line, column and byte offset hold across all of them, within a long line too.

#include "chunkbuf.h"
#include "readers/jsonreader.h"
#include "readers/prefixreader.h"
#include "readers/tptpreader.h"
#include "readertesting.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

using namespace modal;

namespace {

std::string times(const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

// `input` has an error at each place of `expected`, "LINE:COLUMN: MESSAGE"; the offset of each
// is where that line and column are in the text. The input comes in chunks of a few sizes, each
// chunk in the storage of the one before, as a file's stream buffer refills.
template <typename Reader>
void expectplaces(const std::string& input, const std::vector<std::string>& expected) {
    for (std::size_t chunk : {7, 4096, 1 << 20}) {
        SCOPED_TRACE(chunk);
        chunkbuf buffer(input, chunk, true);
        std::istream stream(&buffer);
        readout got = readall<Reader>(stream);
        EXPECT_EQ(got.errors, expected);
        ASSERT_EQ(got.places.size(), expected.size());
        for (const textplace& at : got.places)
            EXPECT_EQ(at.offset, byteoffset(input, at)) << at.line << ":" << at.column;
    }
}

TEST(ReaderPlaces, HoldFarIntoTheInput) {
    // 30,000 formulas, 600 KB and more, before the first error.
    const std::string tptp = times("tff(f, axiom, p & ~ q).\n", 30000);
    const std::string bad = "tff(g, axiom, p & ).\n";
    expectplaces<tptpreader>(
        tptp + bad + tptp + "  " + bad,
        {"30001:19: missing formula before ')'", "60002:21: missing formula before ')'"});
    // One line of 400 KB, with a line end inside a comment on the way.
    expectplaces<tptpreader>(
        "tff(f, axiom, p" + times(" & p", 50000) + " /* a comment over\ntwo lines */" +
            times(" & p", 50000) + " & ).\n",
        {"2:" + std::to_string(12 + 4 * 50000 + 4) + ": missing formula before ')'"});

    const std::string json =
        times("{\"op\":\"not\",\"args\":[{\"op\":\"var\",\"name\":\"p\"}]}\n", 20000);
    expectplaces<jsonreader>(json + "{\"op\":\"not\",\"args\":[{\"op\":\"vax\"}]}\n" + json +
                                 "\n{\"op\":\"var\",\"name\":\"p\",}\n",
                             {"20001:22: unknown operator 'vax'", "40003:24: expected a string"});

    const std::string prefix = times("&( p, ~( q ) )\n", 40000);
    expectplaces<prefixreader>(prefix + "&( p, q, r )\n" + prefix,
                               {"40001:8: missing ')' after the operands"});
}

} // namespace
