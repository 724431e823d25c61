#include "sourcewindow.h"

#include "fdinbuf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace modal {

sourcewindow::sourcewindow(int fd) : fd(fd), text(new char[capacity]) {
    setg(text.get(), text.get(), text.get());
}

std::size_t sourcewindow::fetch(char* to, std::size_t room) {
    if (ended || room == 0) return 0;
    if (flushed) flushed->flush();
    int error = 0;
    std::ptrdiff_t n = fdinbuf::readonce(fd, to, room, error);
    if (n > 0) return static_cast<std::size_t>(n);
    ended = true;
    if (n < 0) failed = std::strerror(error);
    return 0;
}

void sourcewindow::drop(std::size_t n) {
    char* base = text.get();
    const std::size_t rest = size() - n;
    const std::size_t taken = static_cast<std::size_t>(gptr() - eback());
    std::memmove(base, base + n, rest);
    setg(base, base + (taken - std::min(taken, n)), base + rest);
    first += n;
}

sourcewindow::int_type sourcewindow::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // Everything handed out has been taken, and the reader has copied what it still holds.
    if (capacity - size() < kept) drop(size() - kept);
    char* end = egptr();
    const std::size_t room = capacity - size();
    std::size_t n;
    if (!ahead.empty()) {
        n = std::min(room, ahead.size());
        std::memcpy(end, ahead.data(), n);
        ahead.erase(0, n);
    } else {
        n = fetch(end, room);
    }
    if (n == 0) return traits_type::eof();
    setg(eback(), end, end + n);
    return traits_type::to_int_type(*gptr());
}

void sourcewindow::restart() {
    drop(static_cast<std::size_t>(gptr() - eback()));
    first = 0;
}

std::string sourcewindow::restofline(std::size_t from, std::size_t limit) {
    // Up to the line end or the limit, whichever comes first, in the text and then in what was
    // read ahead; reading on as long as neither has come.
    auto upto = [&](std::string& rest, const char* p, std::size_t n) {
        n = std::min(n, limit - rest.size());
        const void* end = std::memchr(p, '\n', n);
        std::size_t k = end ? static_cast<std::size_t>(static_cast<const char*>(end) - p) : n;
        rest.append(p, k);
        return end != nullptr || rest.size() == limit;
    };
    std::string rest;
    if (upto(rest, text.get() + from, size() - from)) return rest;
    for (std::size_t seen = 0;;) {
        if (seen == ahead.size()) {
            char more[512];
            std::size_t n = fetch(more, sizeof more);
            if (n == 0) return rest;
            ahead.append(more, n);
        }
        if (upto(rest, ahead.data() + seen, ahead.size() - seen)) return rest;
        seen = ahead.size();
    }
}

std::string sourcewindow::textat(std::uint64_t offset, std::size_t most) {
    if (offset < first || offset - first > size()) return {};
    return restofline(static_cast<std::size_t>(offset - first), most);
}

std::string sourcewindow::between(std::uint64_t from, std::uint64_t to) {
    if (from < first || from - first > size() || to <= from) return {};
    const std::size_t start = static_cast<std::size_t>(from - first);
    const std::size_t kept = std::min<std::size_t>(size() - start, to - from);
    std::string text(this->text.get() + start, kept);
    if (text.size() < to - from && text.find('\n') == std::string::npos)
        text += restofline(size(), to - from - text.size());
    return text;
}

std::string sourcewindow::quote(std::uint64_t offset, std::uint64_t column) {
    if (offset < first || column == 0 || offset - first > size()) return {};
    const char* base = text.get();
    const std::size_t caret = static_cast<std::size_t>(offset - first);
    // The line may have started before the kept text.
    const std::uint64_t linestart = offset - std::min(offset, column - 1);
    const std::size_t keptstart =
        linestart < first ? 0 : static_cast<std::size_t>(linestart - first);
    const bool startcut = caret - keptstart > shown || linestart < first;
    const std::size_t from = caret - std::min(caret - keptstart, shown);

    std::string rest = restofline(caret, shown + 1);
    const bool endcut = rest.size() > shown;
    if (endcut) rest.resize(shown);
    if (!endcut && !rest.empty() && rest.back() == '\r') rest.pop_back();

    // Control characters other than tabs are shown as blanks, which keeps every column.
    auto visible = [](char c) {
        return c == '\t' || static_cast<unsigned char>(c) >= 0x20 ? c : ' ';
    };
    // Both lines are written into one string made large enough at once, with its cuts.
    constexpr std::string_view cut = "...", undercut = "   ";
    const std::size_t before = caret - from;
    std::string quoted(2 * (cut.size() + before) + rest.size() + cut.size() + 3, ' ');
    char* p = quoted.data();
    if (startcut) p = std::copy(cut.begin(), cut.end(), p);
    p = std::transform(base + from, base + caret, p, visible);
    p = std::transform(rest.begin(), rest.end(), p, visible);
    if (endcut) p = std::copy(cut.begin(), cut.end(), p);
    *p++ = '\n';
    if (startcut) p = std::copy(undercut.begin(), undercut.end(), p);
    for (std::size_t i = from; i < caret; ++i) {
        const char c = base[i];
        const auto byte = static_cast<unsigned char>(c);
        // A tab under a tab keeps the caret in place however wide tabs are; the bytes that
        // continue a UTF-8 character take no column of their own.
        if (c == '\t')
            *p++ = '\t';
        else if (byte < 0x80 || byte >= 0xC0)
            *p++ = ' ';
    }
    *p++ = '^';
    *p++ = '\n';
    quoted.resize(static_cast<std::size_t>(p - quoted.data()));
    return quoted;
}

} // namespace modal
