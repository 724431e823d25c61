#include "chunkbuf.h"
#include "input/filereader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

using namespace modal;

namespace {

// Output that stays pending until the stream is flushed.
class pendingbuf : public std::streambuf {
  public:
    std::string pending;
    std::string written;
    int syncs = 0;

  protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            pending += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    int sync() override {
        ++syncs;
        written += pending;
        pending.clear();
        return 0;
    }
};

class throwingbuf : public std::streambuf {
    std::string text;

  public:
    explicit throwingbuf(std::string t) : text(std::move(t)) {
        setg(text.data(), text.data(), text.data() + text.size());
    }

  protected:
    int_type underflow() override { throw std::runtime_error("device failure"); }
};

std::string printed(const filereader& r) {
    std::ostringstream out;
    out << r;
    return out.str();
}

template <typename F> std::string failure(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no exception";
}

TEST(Filereader, FreshReaderPrintsNameAndPosition) {
    std::istringstream in("abc");
    filereader r(&in, "stdin");
    EXPECT_EQ(printed(r), "filereader( stdin, 0, 0 ) : \n");
    EXPECT_TRUE(r.good());
    EXPECT_FALSE(r.eof());
}

TEST(Filereader, HasZeroReadsNothing) {
    chunkbuf source("abc");
    std::istream in(&source);
    filereader r(&in, "t");
    EXPECT_TRUE(r.has(0));
    EXPECT_EQ(source.underflows, 0);
    EXPECT_EQ(source.taken(), 0u);

    std::istringstream empty("");
    filereader e(&empty, "t");
    EXPECT_TRUE(e.has(0));
    EXPECT_TRUE(e.good());
}

TEST(Filereader, EmptyInput) {
    std::istringstream in("");
    filereader r(&in, "t");
    EXPECT_FALSE(r.has(1));
    EXPECT_TRUE(r.eof());
    EXPECT_FALSE(r.good());
    EXPECT_TRUE(in.fail()) << "the end sets failbit as the stream's own read would";
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) :  (end of file)\n");
    EXPECT_FALSE(r.has(1));
    EXPECT_TRUE(r.has(0));
}

TEST(Filereader, ReadsOnlyWhatIsAsked) {
    chunkbuf source("abcdef", 4);
    std::istream in(&source);
    filereader r(&in, "t");
    ASSERT_TRUE(r.has(3));
    EXPECT_EQ(source.taken(), 3u);
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : abc\n");
    ASSERT_TRUE(r.has(2));
    EXPECT_EQ(source.taken(), 3u);
    r.commit(2);
    EXPECT_TRUE(r.has(1));
    EXPECT_EQ(source.taken(), 3u);
    ASSERT_TRUE(r.has(2));
    EXPECT_EQ(source.taken(), 4u);
    EXPECT_EQ(r.view(2), "cd");
    EXPECT_FALSE(r.has(5));
    EXPECT_EQ(source.taken(), 6u);
    EXPECT_EQ(printed(r), "filereader( t, 0, 2 ) : cdef (end of file)\n");
}

TEST(Filereader, ShortInputKeepsWhatWasRead) {
    chunkbuf source("ab");
    std::istream in(&source);
    filereader r(&in, "t");
    EXPECT_FALSE(r.has(5));
    int underflows = source.underflows;
    EXPECT_TRUE(r.has(2));
    EXPECT_FALSE(r.has(3));
    EXPECT_EQ(source.underflows, underflows) << "no read after the end was seen";
    EXPECT_EQ(r.peek(0), 'a');
    EXPECT_EQ(r.peek(1), 'b');
    std::string before = printed(r);
    EXPECT_EQ(before, "filereader( t, 0, 0 ) : ab (end of file)\n");
    EXPECT_EQ(failure([&] { r.peek(2); }), "filereader: peek outside of buffer");
    EXPECT_EQ(printed(r), before);
}

TEST(Filereader, RangeErrorsLeaveTheStateAlone) {
    std::istringstream in("a\nb");
    filereader r(&in, "t");
    ASSERT_TRUE(r.has(3));
    r.commit(2);
    std::string before = printed(r);
    EXPECT_EQ(before, "filereader( t, 1, 0 ) : b\n");
    EXPECT_EQ(failure([&] { r.peek(1); }), "filereader: peek outside of buffer");
    EXPECT_EQ(failure([&] { r.view(2); }), "filereader: view outside of buffer");
    EXPECT_EQ(failure([&] { r.commit(2); }), "filereader: commit beyond buffer");
    EXPECT_EQ(printed(r), before);
    EXPECT_EQ(r.view(0), "");
    EXPECT_EQ(r.view(1), "b");
    r.commit(0);
    EXPECT_EQ(printed(r), before);

    std::istringstream two("ab");
    filereader s(&two, "t");
    ASSERT_TRUE(s.has(2));
    EXPECT_EQ(failure([&] { s.commit(3); }), "filereader: commit beyond buffer");
    EXPECT_EQ(printed(s), "filereader( t, 0, 0 ) : ab\n");
}

TEST(Filereader, CountsLinesAndColumns) {
    struct row {
        std::string input;
        std::vector<std::uint64_t> commits;
        std::vector<std::string> positions;
    };
    const row rows[] = {
        {"a\nbc\n", {4, 1}, {"1, 2", "2, 0"}},
        {"x\r\n", {2, 1}, {"0, 2", "1, 0"}},
        {"\n\n\n", {3}, {"3, 0"}},
        {"ab\ncd\nef", {8}, {"2, 2"}},
        {"abc", {1, 1, 1}, {"0, 1", "0, 2", "0, 3"}},
        {"\t\v\f", {3}, {"0, 3"}},
    };
    for (const row& r : rows) {
        std::istringstream in(r.input);
        filereader reader(&in, "t");
        ASSERT_TRUE(reader.has(r.input.size()));
        for (std::size_t i = 0; i < r.commits.size(); ++i) {
            reader.commit(r.commits[i]);
            std::string text = printed(reader);
            EXPECT_EQ(text.substr(0, text.find(" ) : ")), "filereader( t, " + r.positions[i])
                << "input " << testing::PrintToString(r.input) << " commit " << i;
        }
    }
}

// pass() counts newlines only in its first `lined` characters, and holds what it was told
// was taken even beyond what it commits.
TEST(Filereader, PassCommitsAndHoldsInOneStep) {
    struct step {
        std::uint64_t lined, n, taken;
        std::string printed;
    };
    struct row {
        std::string input;
        std::vector<step> steps;
    };
    const row rows[] = {
        {"ab;c", {{0, 2, 3, "0, 2 ) : ;"}, {0, 1, 2, "0, 3 ) : c"}}},
        {" \n x;", {{2, 3, 4, "1, 1 ) : x"}, {0, 1, 1, "1, 2 ) : "}}},
        {"\n\n p;", {{2, 3, 4, "2, 1 ) : p"}, {0, 0, 2, "2, 1 ) : p;"}}},
        {"a\n\nb", {{3, 3, 4, "2, 0 ) : b"}}},
    };
    for (const row& r : rows) {
        // Taken from the window of one chunk, and through has() from chunks of one character.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{100}}) {
            chunkbuf source(r.input, chunk, true);
            std::istream in(&source);
            filereader reader(&in, "t");
            std::uint64_t committed = 0;
            for (std::size_t i = 0; i < r.steps.size(); ++i) {
                const step& s = r.steps[i];
                if (reader.window().size() < s.taken) {
                    ASSERT_TRUE(reader.has(s.taken));
                }
                reader.pass(s.lined, s.n, s.taken);
                committed += s.n;
                std::string text = printed(reader);
                EXPECT_EQ(text.substr(0, text.find('\n')), "filereader( t, " + s.printed)
                    << testing::PrintToString(r.input) << " step " << i << ", chunks of " << chunk;
                EXPECT_EQ(reader.offset(), committed);
                EXPECT_EQ(source.taken(), committed + reader.buffered());
            }
        }
    }
}

TEST(Filereader, PrintsUnprintableBytesInHex) {
    struct row {
        std::string input;
        std::string shown;
    };
    const row rows[] = {
        {"p\t;", "p{09};"},
        {"a\nb", "a{0A}b"},
        {std::string("\0", 1), "{00}"},
        {"\x7F\x1F", "{7F}{1F}"},
        {"\xE9\x80\xFF", "{E9}{80}{FF}"},
        {" ~!{", " ~!{"},
        {"\r\x0B\x0C", "{0D}{0B}{0C}"},
    };
    for (const row& r : rows) {
        std::istringstream in(r.input);
        filereader reader(&in, "f");
        ASSERT_TRUE(reader.has(r.input.size()));
        EXPECT_EQ(printed(reader), "filereader( f, 0, 0 ) : " + r.shown + "\n");
    }
}

TEST(Filereader, MovedFromReaderIsEmpty) {
    std::istringstream in("a\nbc");
    filereader r(&in, "name");
    ASSERT_TRUE(r.has(4));
    r.commit(3);
    filereader moved(std::move(r));
    EXPECT_EQ(printed(r), "filereader( nofile )");
    EXPECT_FALSE(r.has(1));
    EXPECT_TRUE(r.has(0));
    EXPECT_EQ(printed(moved), "filereader( name, 1, 1 ) : c\n");
    EXPECT_EQ(moved.peek(0), 'c');

    std::istringstream other("xyz");
    filereader target(&other, "other");
    ASSERT_TRUE(target.has(2));
    target = std::move(moved);
    EXPECT_EQ(printed(moved), "filereader( nofile )");
    EXPECT_EQ(printed(target), "filereader( name, 1, 1 ) : c\n");
    EXPECT_FALSE(target.has(2));
    EXPECT_EQ(printed(target), "filereader( name, 1, 1 ) : c (end of file)\n");

    // A moved-from reader can be assigned to again.
    std::istringstream third("q");
    r = filereader(&third, "third");
    ASSERT_TRUE(r.has(1));
    EXPECT_EQ(printed(r), "filereader( third, 0, 0 ) : q\n");
}

TEST(Filereader, GivesBackWhatItHoldsToAStreamThatCanSeek) {
    std::istringstream in("ab;cd");
    filereader r(&in, "t");
    ASSERT_TRUE(r.has(4));
    r.commit(2);
    EXPECT_TRUE(r.giveback());
    EXPECT_EQ(printed(r), "filereader( t, 0, 2 ) : \n");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, ";cd");

    // A stream that cannot seek keeps what was read, and so does the reader.
    chunkbuf source("ab;cd", 3);
    std::istream unseekable(&source);
    filereader s(&unseekable, "t");
    ASSERT_TRUE(s.has(4));
    s.commit(2);
    EXPECT_FALSE(s.giveback());
    EXPECT_EQ(printed(s), "filereader( t, 0, 2 ) : ;c\n");
    EXPECT_EQ(source.taken(), 4u);
}

TEST(Filereader, CommitTextGivesTheCommittedCharacters) {
    struct row {
        std::string input;
        std::size_t chunk;
        std::uint64_t n;
        std::string position; // after the commit
    };
    const std::string longtext = std::string(5000, 'x') + "\n" + std::string(5000, 'y');
    const row rows[] = {
        {"abc;", 100, 3, "0, 3"},
        {"a\nbc;", 2, 4, "1, 2"},
        {longtext + ";", 1000, longtext.size(), "1, 5000"},
        {longtext + ";", 100000, longtext.size(), "1, 5000"},
        {longtext + std::string(500, ';'), 1000, longtext.size(), "1, 5000"},
    };
    for (const row& r : rows) {
        chunkbuf source(r.input, r.chunk, true);
        std::istream in(&source);
        filereader reader(&in, "t");
        ASSERT_TRUE(reader.has(r.input.size()));
        EXPECT_EQ(reader.committext(r.n), r.input.substr(0, r.n));
        EXPECT_EQ(printed(reader),
                  "filereader( t, " + r.position + " ) : " + r.input.substr(r.n) + "\n")
            << "chunks of " << r.chunk;
        EXPECT_EQ(failure([&] { reader.committext(r.input.size() - r.n + 1); }),
                  "filereader: commit beyond buffer");
        EXPECT_TRUE(reader.has(r.input.size() - r.n));
        EXPECT_EQ(reader.view(r.input.size() - r.n), r.input.substr(r.n));
    }
}

TEST(Filereader, StreamErrorIsNotGood) {
    throwingbuf source("ab");
    std::istream in(&source);
    filereader r(&in, "t");
    EXPECT_TRUE(r.has(2));
    EXPECT_FALSE(r.has(3));
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(r.eof());
    EXPECT_FALSE(r.good());
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : ab(file is not good)\n");
    EXPECT_FALSE(r.has(3));
    EXPECT_EQ(r.peek(1), 'b');
}

TEST(Filereader, StreamThatIsNotGoodIsNotRead) {
    chunkbuf source("abc");
    std::istream in(&source);
    in.setstate(std::ios::failbit);
    filereader r(&in, "t");
    EXPECT_FALSE(r.has(1));
    EXPECT_EQ(source.underflows, 0);
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : (file is not good)\n");
}

TEST(Filereader, FlushesTiedOutputOnlyBeforeItMayWait) {
    chunkbuf source("abcde", 2);
    pendingbuf sink;
    std::ostream out(&sink);
    std::istream in(&source);
    in.tie(&out);
    std::vector<std::string> pendingatread;
    source.onunderflow = [&] { pendingatread.push_back(sink.pending); };

    out << "prompt";
    filereader r(&in, "t");
    ASSERT_TRUE(r.has(2));
    EXPECT_EQ(sink.written, "prompt");
    out << " more";
    ASSERT_TRUE(r.has(2));
    EXPECT_EQ(sink.pending, " more") << "nothing read, nothing flushed";
    ASSERT_TRUE(r.has(3));
    EXPECT_EQ(sink.written, "prompt more");
    out << "!";
    ASSERT_TRUE(r.has(4)) << "the fourth character is ready in the stream buffer";
    EXPECT_EQ(sink.pending, "!");
    EXPECT_FALSE(r.has(6));
    EXPECT_EQ(sink.written, "prompt more!");
    EXPECT_EQ(source.underflows, 4);
    EXPECT_EQ(sink.syncs, source.underflows) << "one flush per read that may wait";
    for (const std::string& p : pendingatread)
        EXPECT_EQ(p, "") << "output pending at a read";
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : abcde (end of file)\n");
}

TEST(Filereader, ReadsWithoutTie) {
    chunkbuf source("xy", 1);
    std::istream in(&source);
    ASSERT_EQ(in.tie(), nullptr);
    filereader r(&in, "t");
    EXPECT_TRUE(r.has(2));
    EXPECT_EQ(r.view(2), "xy");
}

TEST(Filereader, CommitsFromALongBufferInLinearTime) {
    // Committing one character at a time from a buffer that holds the rest of the input must
    // not move the rest each time: 4 * 10^6 characters would then take minutes.
    const std::size_t n = 4000000;
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>(i % 7 == 6 ? '\n' : 'a' + i % 7);
    std::istringstream in(text);
    filereader r(&in, "t");
    auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(r.has(n));
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (r.peek(0) != text[i] || r.view(1)[0] != text[i]) ++mismatches;
        r.commit(1);
        if (i % 1024 == 0 && std::chrono::steady_clock::now() - began > std::chrono::seconds(20))
            break;
    }
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(mismatches, 0u);
    EXPECT_LT(seconds, 20.0);
    EXPECT_FALSE(r.has(1));
    EXPECT_EQ(printed(r), "filereader( t, " + std::to_string(n / 7) + ", " + std::to_string(n % 7) +
                              " ) :  (end of file)\n");
}

TEST(Filereader, PositionsStayRelativeToTheFirstUncommittedCharacter) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += static_cast<char>(i % 10 == 9 ? '\n' : '0' + i % 10);
    std::istringstream in(text);
    filereader r(&in, "t");
    ASSERT_TRUE(r.has(12000));
    r.commit(3);
    EXPECT_EQ(r.peek(0), '3');
    EXPECT_EQ(r.view(4), "3456");
    r.commit(6997);
    EXPECT_EQ(r.peek(0), text[7000]);
    EXPECT_EQ(r.view(5000), text.substr(7000, 5000));
    EXPECT_EQ(failure([&] { r.peek(5000); }), "filereader: peek outside of buffer");
    EXPECT_EQ(failure([&] { r.view(5001); }), "filereader: view outside of buffer");
    EXPECT_EQ(failure([&] { r.commit(5001); }), "filereader: commit beyond buffer");
    ASSERT_TRUE(r.has(13000));
    EXPECT_EQ(r.view(13000), text.substr(7000));
    r.commit(12999);
    EXPECT_EQ(printed(r), "filereader( t, 1999, 9 ) : {0A}\n");
    EXPECT_FALSE(r.has(2));
    r.commit(1);
    EXPECT_EQ(printed(r), "filereader( t, 2000, 0 ) :  (end of file)\n");
}

} // namespace
