#ifndef MODALREPL_SOURCEWINDOW_H
#define MODALREPL_SOURCEWINDOW_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace modal {

// A stream buffer between an input and the reader of a session that keeps the latest text
// the reader has taken, so that an error can be shown in its line with a caret under it.
// Only a bounded window is kept, however long the input or its lines are: an error whose
// place has left it is reported without its line.
//
// It reads from a file descriptor straight into the window, as much as one read gives, so that
// no character is copied on its way to the reader and an interactive input is taken as it
// comes. A read that fails (on a directory, a device error) ends the input, and the reason is
// kept.
class sourcewindow : public std::streambuf {
  public:
    // How much taken text is kept before what the reader has not taken yet, and how much of a
    // line a quote shows on each side of its caret.
    static constexpr std::size_t kept = 4 * 1024;
    static constexpr std::size_t shown = 100;

    // Reads from `fd`, which stays open.
    explicit sourcewindow(int fd);

    // The line of the place `offset` bytes from the start of the input, `column` bytes from
    // the start of its line (counted from 1), as two lines each ending in "\n": its text and
    // a caret under the place. A line longer than the quote shows is cut, the cuts marked
    // with "...". Empty if the place is no longer kept. May read ahead in the input, up to the
    // end of the line.
    std::string quote(std::uint64_t offset, std::uint64_t column);
    // At most `most` bytes of the input from `offset` on, up to the end of their line; empty if
    // the place is no longer kept. May read ahead as quote does.
    std::string textat(std::uint64_t offset, std::size_t most);
    // The input's bytes in [from, to), as far as they are kept, and then read ahead up to the
    // end of the line where they have not reached it; empty if `from` is no longer kept.
    std::string between(std::uint64_t from, std::uint64_t to);

    // Why the source failed to read; empty while it has not.
    const std::string& failure() const { return failed; }

    // Starts the input afresh at the next character, for another session on the rest of it.
    void restart();

    // Flushes `s` before each read of the input, which may wait: what is held back for a
    // write in one piece is out before the program waits for more.
    void flushbeforeread(std::ostream& s) { flushed = &s; }

  protected:
    int_type underflow() override;

  private:
    int fd;
    static constexpr std::size_t capacity = 256 * kept;
    // [0, egptr()) holds the kept text and then the text not yet taken; it never moves while
    // the reader may hold pointers into it, between two calls of underflow.
    std::unique_ptr<char[]> text;
    // What quote read beyond the text, to be handed out next.
    std::string ahead;
    // Where text[0] is in the input.
    std::uint64_t first = 0;
    bool ended = false;
    std::string failed;
    std::ostream* flushed = nullptr;

    std::size_t size() const { return static_cast<std::size_t>(egptr() - eback()); }
    // Reads what one read gives, at most `room` characters; 0 once the input has ended.
    std::size_t fetch(char* to, std::size_t room);
    // Forgets the first n characters of text.
    void drop(std::size_t n);
    // The text from `from` on up to the end of its line or `limit` characters, reading ahead
    // as far as needed.
    std::string restofline(std::size_t from, std::size_t limit);
};

} // namespace modal

#endif
