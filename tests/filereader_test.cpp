/*
 * Checks how a reader passes characters from a stream to a tokenizer, and what it does at the end
 * of the input, on errors and when moved. Characters go through three stages: extend() makes them
 * ready, possibly while they are still in the stream's buffer; moveto() takes them from the stream
 * and consumes them, up to two separate places; committext() consumes them and returns their text.
 * extend() has to succeed before the cursor is moved over the characters it was asked for. Most
 * checks compare the printed reader, which shows its name, line and column counted from 0, the
 * characters taken but not yet consumed, and its state. Stream buffers that count, delay or fail
 * make visible when the stream is really touched.
 */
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
    // No put area is ever set, so each character written arrives here. not_eof() turns the
    // argument into a value that is not the end marker, which tells the stream that the write
    // succeeded.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            pending += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    // Reached when the stream is flushed. It counts a flush with nothing pending too, which lets a
    // test compare the number of flushes with the number of reads.
    int sync() override {
        ++syncs;
        written += pending;
        pending.clear();
        return 0;
    }
};

// Gives out its text and then throws instead of reporting the end. The get area points into the
// member `text`, not into the constructor's argument, so it lasts as long as the buffer.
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

// The message of the runtime_error that `f` throws, or "no exception". An exception of another
// type passes through and fails the test.
template <typename F> std::string failure(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no exception";
}

// The protocol as a tokenizer uses it: has n characters ready and looks at them, which takes
// them from the stream; consumes n; shows what is ready.
bool look(filereader& r, std::uint64_t n) {
    // The two places given to moveto() differ: consuming stops at the cursor, so nothing is
    // consumed, while taking goes on for n characters. If fewer than n are available, nothing is
    // moved.
    if (!r.extend(n)) return false;
    r.moveto(r.cursor(), r.cursor() + n);
    return true;
}

// Does not check that n characters are ready; the caller must have extended that far.
void consume(filereader& r, std::uint64_t n) {
    r.moveto(r.cursor() + n, r.cursor() + n);
}

// May be longer than the last extend() asked for, because what already lies in the stream's buffer
// counts as ready; hence the tests that cut it with substr(). It is a view, so it has to be
// fetched again after the reader moves.
std::string_view ready(const filereader& r) {
    return {r.cursor(), static_cast<std::size_t>(r.ready())};
}

TEST(Filereader, FreshReaderPrintsNameAndPosition) {
    std::istringstream in("abc");
    filereader r(&in, "stdin");
    EXPECT_EQ(printed(r), "filereader( stdin, 0, 0 ) : \n");
    EXPECT_TRUE(r.good());
    EXPECT_FALSE(r.eof());
}

// Zero characters are ready even where the input is empty, and asking for them must not find that
// out: the end stays unseen and the reader good.
TEST(Filereader, ExtendingToZeroReadsNothing) {
    chunkbuf source("abc");
    std::istream in(&source);
    filereader r(&in, "t");
    EXPECT_TRUE(r.extend(0));
    EXPECT_EQ(source.underflows, 0);
    EXPECT_EQ(source.taken(), 0u);

    std::istringstream empty("");
    filereader e(&empty, "t");
    EXPECT_TRUE(e.extend(0));
    EXPECT_TRUE(e.good());
}

// The end is noticed by the failed extend(1). After that extend(0) still succeeds, since it needs
// no character.
TEST(Filereader, EmptyInput) {
    std::istringstream in("");
    filereader r(&in, "t");
    EXPECT_FALSE(r.extend(1));
    EXPECT_TRUE(r.eof());
    EXPECT_FALSE(r.good());
    EXPECT_TRUE(in.fail()) << "the end sets failbit as the stream's own read would";
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) :  (end of file)\n");
    EXPECT_FALSE(r.extend(1));
    EXPECT_TRUE(r.extend(0));
}

// The source hands out chunks of 4. After "abc" is taken and "ab" consumed, one character is still
// held, so look(1) takes nothing and look(2) takes just the d, which makes 4. The failing
// extend(5) finds only "cdef", yet it takes all of it, so the count ends at 6.
TEST(Filereader, ReadsOnlyWhatIsAsked) {
    chunkbuf source("abcdef", 4);
    std::istream in(&source);
    filereader r(&in, "t");
    ASSERT_TRUE(r.extend(3));
    EXPECT_EQ(source.taken(), 0u) << "ready is not taken";
    ASSERT_TRUE(look(r, 3));
    EXPECT_EQ(source.taken(), 3u);
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : abc\n");
    ASSERT_TRUE(look(r, 2));
    EXPECT_EQ(source.taken(), 3u);
    consume(r, 2);
    EXPECT_TRUE(look(r, 1));
    EXPECT_EQ(source.taken(), 3u);
    ASSERT_TRUE(look(r, 2));
    EXPECT_EQ(source.taken(), 4u);
    EXPECT_EQ(ready(r).substr(0, 2), "cd");
    EXPECT_FALSE(r.extend(5));
    EXPECT_EQ(source.taken(), 6u);
    EXPECT_EQ(ready(r), "cdef");
    EXPECT_EQ(printed(r), "filereader( t, 0, 2 ) : cdef (end of file)\n");
}

// A failed extend() loses nothing: the two characters stay ready. The end is remembered, so asking
// again does not go back to the device, where a terminal could wait for more input.
TEST(Filereader, ShortInputKeepsWhatWasRead) {
    chunkbuf source("ab");
    std::istream in(&source);
    filereader r(&in, "t");
    EXPECT_FALSE(r.extend(5));
    int underflows = source.underflows;
    EXPECT_TRUE(r.extend(2));
    EXPECT_FALSE(r.extend(3));
    EXPECT_EQ(source.underflows, underflows) << "no read after the end was seen";
    EXPECT_EQ(ready(r), "ab");
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : ab (end of file)\n");
}

// The check has to come before any change. One character is ready and two are asked for, and the
// printed state must be the same after the exception as before it.
TEST(Filereader, CommitTextBeyondTheReadyOnesLeavesTheStateAlone) {
    std::istringstream in("a\nb");
    filereader r(&in, "t");
    ASSERT_TRUE(look(r, 3));
    consume(r, 2);
    std::string before = printed(r);
    EXPECT_EQ(before, "filereader( t, 1, 0 ) : b\n");
    EXPECT_EQ(failure([&] { r.committext(2); }), "filereader: commit beyond what is ready");
    EXPECT_EQ(printed(r), before);
    EXPECT_EQ(r.committext(0), "");
    EXPECT_EQ(printed(r), before);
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
        ASSERT_TRUE(look(reader, r.input.size()));
        for (std::size_t i = 0; i < r.commits.size(); ++i) {
            consume(reader, r.commits[i]);
            std::string text = printed(reader);
            // The position is compared without the characters that follow it, as the whole input
            // was looked at and the rest is still printed.
            EXPECT_EQ(text.substr(0, text.find(" ) : ")), "filereader( t, " + r.positions[i])
                << "input " << testing::PrintToString(r.input) << " commit " << i;
        }
    }
}

// moveto() consumes up to one place and takes from the stream up to another, which may lie
// beyond what it consumes.
TEST(Filereader, MovetoConsumesAndTakesWhatWasLookedAt) {
    // Both counts start at the cursor before the step. For "ab;c" the step {2, 3} consumes "ab"
    // and also takes the ";", which is then printed as held; {1, 2} consumes the ";" and takes the
    // c. A step with n = 0 takes more without changing the position.
    struct step {
        std::uint64_t n, looked;
        std::string printed;
    };
    struct row {
        std::string input;
        std::vector<step> steps;
    };
    const row rows[] = {
        {"ab;c", {{2, 3, "0, 2 ) : ;"}, {1, 2, "0, 3 ) : c"}}},
        {" \n x;", {{3, 4, "1, 1 ) : x"}, {1, 1, "1, 2 ) : "}}},
        {"\n\n p;", {{3, 4, "2, 1 ) : p"}, {0, 2, "2, 1 ) : p;"}}},
        {"a\n\nb", {{3, 4, "2, 0 ) : b"}}},
    };
    for (const row& r : rows) {
        // Ready in one chunk, and extended from chunks of one character.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{100}}) {
            chunkbuf source(r.input, chunk, true);
            std::istream in(&source);
            filereader reader(&in, "t");
            std::uint64_t committed = 0;
            for (std::size_t i = 0; i < r.steps.size(); ++i) {
                const step& s = r.steps[i];
                ASSERT_TRUE(reader.extend(s.looked));
                reader.moveto(reader.cursor() + s.n, reader.cursor() + s.looked);
                committed += s.n;
                std::string text = printed(reader);
                EXPECT_EQ(text.substr(0, text.find('\n')), "filereader( t, " + s.printed)
                    << testing::PrintToString(r.input) << " step " << i << ", chunks of " << chunk;
                EXPECT_EQ(reader.offset(), committed);
                // What left the stream is either consumed or still held, whatever the size of the
                // chunks.
                EXPECT_EQ(source.taken(), committed + reader.held());
            }
        }
    }
}

// Bytes below 0x20, 0x7F and those from 0x80 up appear as two upper-case hex digits in braces. A
// brace in the input is printed as it is, so the output cannot always be turned back into the
// bytes.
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
        ASSERT_TRUE(look(reader, r.input.size()));
        EXPECT_EQ(printed(reader), "filereader( f, 0, 0 ) : " + r.shown + "\n");
    }
}

// Position, name and held characters go with the move: after "a\nb" is consumed the new reader
// stands at 1, 1 and holds the c. The old one has no stream, so extend(1) fails while extend(0)
// still succeeds. Assigning to a reader that holds characters drops them along with its stream.
TEST(Filereader, MovedFromReaderIsEmpty) {
    std::istringstream in("a\nbc");
    filereader r(&in, "name");
    ASSERT_TRUE(look(r, 4));
    consume(r, 3);
    filereader moved(std::move(r));
    EXPECT_EQ(printed(r), "filereader( nofile )");
    EXPECT_FALSE(r.extend(1));
    EXPECT_TRUE(r.extend(0));
    EXPECT_EQ(printed(moved), "filereader( name, 1, 1 ) : c\n");
    EXPECT_EQ(ready(moved), "c");

    std::istringstream other("xyz");
    filereader target(&other, "other");
    ASSERT_TRUE(look(target, 2));
    target = std::move(moved);
    EXPECT_EQ(printed(moved), "filereader( nofile )");
    EXPECT_EQ(printed(target), "filereader( name, 1, 1 ) : c\n");
    EXPECT_FALSE(target.extend(2));
    EXPECT_EQ(printed(target), "filereader( name, 1, 1 ) : c (end of file)\n");

    // Characters in own storage move with it, a short string's too.
    chunkbuf chunks("ab\ncdef", 2, true);
    std::istream chunked(&chunks);
    // A short std::string keeps its characters inside the object itself, so a cursor into it
    // cannot simply be copied on a move. The check after the move reads through the new cursor,
    // and the next look() must continue with the stream's remaining characters.
    filereader own(&chunked, "own");
    ASSERT_TRUE(look(own, 5));
    consume(own, 3);
    filereader ownmoved(std::move(own));
    EXPECT_EQ(ready(ownmoved).substr(0, 2), "cd");
    EXPECT_EQ(printed(ownmoved), "filereader( own, 1, 0 ) : cd\n");
    ASSERT_TRUE(look(ownmoved, 4));
    EXPECT_EQ(ready(ownmoved), "cdef");
    EXPECT_EQ(chunks.taken(), 7u);

    // A moved-from reader can be assigned to again.
    std::istringstream third("q");
    r = filereader(&third, "third");
    ASSERT_TRUE(look(r, 1));
    EXPECT_EQ(printed(r), "filereader( third, 0, 0 ) : q\n");
}

// Four characters were taken and two consumed, so ";c" goes back and the next getline() on the
// stream reads ";cd". The position stays at 0, 2, since only unconsumed characters are returned.
TEST(Filereader, GivesBackWhatItHoldsToAStreamThatCanSeek) {
    std::istringstream in("ab;cd");
    filereader r(&in, "t");
    ASSERT_TRUE(look(r, 4));
    consume(r, 2);
    EXPECT_TRUE(r.giveback());
    EXPECT_EQ(printed(r), "filereader( t, 0, 2 ) : \n");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, ";cd");

    // A stream that cannot seek keeps what was read, and so does the reader.
    chunkbuf source("ab;cd", 3);
    std::istream unseekable(&source);
    filereader s(&unseekable, "t");
    ASSERT_TRUE(look(s, 4));
    consume(s, 2);
    EXPECT_FALSE(s.giveback());
    EXPECT_EQ(printed(s), "filereader( t, 0, 2 ) : ;c\n");
    EXPECT_EQ(source.taken(), 4u);
}

// The same text of 10001 characters comes in chunks of 1000 and in one chunk, so the returned
// string has to be right both when it is gathered from several reads and when it lies in one
// buffer.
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
        ASSERT_TRUE(look(reader, r.input.size()));
        EXPECT_EQ(reader.committext(r.n), r.input.substr(0, r.n));
        EXPECT_EQ(printed(reader),
                  "filereader( t, " + r.position + " ) : " + r.input.substr(r.n) + "\n")
            << "chunks of " << r.chunk;
        // One more than what is left: for "abc;" one character remains and two are asked for. The
        // refusal must leave that remainder ready.
        EXPECT_EQ(failure([&] { reader.committext(r.input.size() - r.n + 1); }),
                  "filereader: commit beyond what is ready");
        EXPECT_EQ(ready(reader), r.input.substr(r.n));
    }
}

// The exception from the stream buffer does not reach the caller. It becomes badbit on the stream,
// which is kept apart from the end of the input: eof() and good() are both false. The two
// characters read before the failure remain ready.
TEST(Filereader, StreamErrorIsNotGood) {
    throwingbuf source("ab");
    std::istream in(&source);
    filereader r(&in, "t");
    EXPECT_TRUE(look(r, 2));
    EXPECT_FALSE(r.extend(3));
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(r.eof());
    EXPECT_FALSE(r.good());
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : ab(file is not good)\n");
    EXPECT_FALSE(r.extend(3));
    EXPECT_EQ(ready(r), "ab");
}

TEST(Filereader, StreamThatIsNotGoodIsNotRead) {
    chunkbuf source("abc");
    std::istream in(&source);
    in.setstate(std::ios::failbit);
    filereader r(&in, "t");
    EXPECT_FALSE(r.extend(1));
    EXPECT_EQ(source.underflows, 0);
    EXPECT_EQ(printed(r), "filereader( t, 0, 0 ) : (file is not good)\n");
}

// Reading straight from a stream buffer does not flush the tied stream, so the reader has to do it
// before each read that may wait. With chunks of 2, "ab", "cd" and "e" take three underflows and
// finding the end a fourth; looking again at ready characters, or at the d that came with the c,
// causes none.
TEST(Filereader, FlushesTiedOutputOnlyBeforeItMayWait) {
    chunkbuf source("abcde", 2);
    pendingbuf sink;
    std::ostream out(&sink);
    std::istream in(&source);
    in.tie(&out);
    std::vector<std::string> pendingatread;
    // Records the pending output at the moment of the read, which shows that the flush came before
    // it and not merely at some time during the call.
    source.onunderflow = [&] { pendingatread.push_back(sink.pending); };

    out << "prompt";
    filereader r(&in, "t");
    ASSERT_TRUE(look(r, 2));
    EXPECT_EQ(sink.written, "prompt");
    out << " more";
    ASSERT_TRUE(look(r, 2));
    EXPECT_EQ(sink.pending, " more") << "nothing read, nothing flushed";
    ASSERT_TRUE(look(r, 3));
    EXPECT_EQ(sink.written, "prompt more");
    out << "!";
    ASSERT_TRUE(look(r, 4)) << "the fourth character is ready in the stream buffer";
    EXPECT_EQ(sink.pending, "!");
    EXPECT_FALSE(r.extend(6));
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
    EXPECT_TRUE(r.extend(2));
    EXPECT_EQ(ready(r), "xy");
}

TEST(Filereader, ConsumesFromALongBufferInLinearTime) {
    // Consuming one character at a time from own storage that holds the rest of the input, and
    // extending it by one each time, must not move the rest each time: 4 * 10^6 characters
    // would then take minutes.
    const std::size_t n = 4000000;
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>(i % 7 == 6 ? '\n' : 'a' + i % 7);
    chunkbuf source(text, 4096, true);
    std::istream in(&source);
    filereader r(&in, "t");
    auto began = std::chrono::steady_clock::now();
    // Keeps a window of two million characters ahead of the cursor. In the loop it grows by one
    // for each character consumed until the input is used up: after step i, i + 1 + n / 2
    // characters are needed in all, which exist as long as i + n / 2 < n.
    ASSERT_TRUE(look(r, n / 2));
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (r.cursor()[0] != text[i]) ++mismatches;
        consume(r, 1);
        if (i + n / 2 < n && !look(r, n / 2)) ++mismatches;
        // The clock is read once in 1024 steps to keep its cost out of the measurement. Leaving
        // early makes a quadratic reader fail after about 20 seconds instead of running for
        // minutes.
        if (i % 1024 == 0 && std::chrono::steady_clock::now() - began > std::chrono::seconds(20))
            break;
    }
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(mismatches, 0u);
    EXPECT_LT(seconds, 20.0);
    EXPECT_FALSE(r.extend(1));
    EXPECT_EQ(printed(r), "filereader( t, " + std::to_string(n / 7) + ", " + std::to_string(n % 7) +
                              " ) :  (end of file)\n");
}

TEST(Filereader, PositionsStayRelativeToTheFirstUncommittedCharacter) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += static_cast<char>(i % 10 == 9 ? '\n' : '0' + i % 10);
    std::istringstream in(text);
    filereader r(&in, "t");
    ASSERT_TRUE(look(r, 12000));
    consume(r, 3);
    EXPECT_EQ(ready(r).substr(0, 4), "3456");
    consume(r, 6997);
    EXPECT_EQ(ready(r), text.substr(7000));
    EXPECT_EQ(r.offset(), 7000u);
    EXPECT_EQ(r.offsetat(r.readyend()), 20000u);
    ASSERT_TRUE(look(r, 13000));
    consume(r, 12999);
    EXPECT_EQ(printed(r), "filereader( t, 1999, 9 ) : {0A}\n");
    // Only one character is left. The failed call makes the reader see the end, which the last
    // printed state then shows.
    EXPECT_FALSE(r.extend(2));
    consume(r, 1);
    EXPECT_EQ(printed(r), "filereader( t, 2000, 0 ) :  (end of file)\n");
}

} // namespace
