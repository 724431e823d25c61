#include "parse.h"

#include "../syntax/commandreader.h"
#include "../syntax/tokenwalk.h"
#include "notationtable.h"

#include <istream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <utility>

namespace modal {

namespace {

// The characters of a text and then of a few more after it, read where they are: the
// readers take them from the stream buffer's own storage, which they only read.
class textbuf : public std::streambuf {
    std::string_view pieces[2];
    std::size_t next = 0;

  protected:
    int_type underflow() override {
        while (next < std::size(pieces)) {
            const std::string_view piece = pieces[next++];
            if (piece.empty()) continue;
            char* begin = const_cast<char*>(piece.data());
            setg(begin, begin, begin + piece.size());
            return traits_type::to_int_type(*begin);
        }
        return traits_type::eof();
    }

  public:
    explicit textbuf(std::string_view text, std::string_view after = {}) : pieces{text, after} {}
};

const std::string inputname = "text";

// Where the first token at or after `from` (the place of text[from.offset]) stands: where a
// command that starts behind another one's `;` begins, past blanks and comments.
textplace firsttoken(std::string_view text, std::string_view after, textplace from) {
    textbuf rest(text.substr(from.offset), after);
    std::istream in(&rest);
    textplace first = from;
    walktokens(in, from, [&first](const symbol&, textplace at) {
        first = at;
        return false;
    });
    return first;
}

// A session of commands in the modal language, with `after` read behind the text.
parseresult readsession(std::string_view text, std::string_view after) {
    textbuf buffer(text, after);
    std::istream in(&buffer);
    std::vector<formulareader::entry> formulas;
    std::vector<readerror> errors;
    // Where the command being read starts to look for its first token.
    textplace from{1, 1, 0};
    readcommands(
        in, inputname,
        [&](form* f, bool, textplace end) {
            if (f && errors.empty()) {
                annotation about;
                about.at = firsttoken(text, after, from);
                formulas.emplace_back(std::move(*f), std::move(about));
            }
            from = {end.line, end.column + 1, end.offset + 1};
        },
        [&](const errorreport& e) {
            errors.push_back({e.message, {e.line, e.column, e.offset}});
        },
        {},
        [&](std::uint64_t from, std::uint64_t to) {
            std::string bytes;
            if (from < text.size()) bytes = text.substr(from, to - from);
            if (to > text.size()) {
                const std::uint64_t skip = from > text.size() ? from - text.size() : 0;
                if (skip < after.size()) bytes += after.substr(skip, to - text.size() - skip);
            }
            return bytes;
        });
    if (!errors.empty()) formulas.clear();
    return {std::move(formulas), std::move(errors)};
}

} // namespace

parseresult::parseresult(std::vector<formulareader::entry> formulas, std::vector<readerror> errors)
    : found(std::move(formulas)), wrong(std::move(errors)) {}

parseresult parse(std::string_view text, std::string_view notation) {
    const notationrow* row = findnotation(notation);
    if (!row || !row->readable())
        throw std::invalid_argument("no notation '" + std::string(notation) + "' is read");
    if (row->session) {
        parseresult plain = readsession(text, {});
        if (plain) return plain;
        // A text whose last command lacks only its `;`: read with one, and if that has no
        // error, that is what the text means. Otherwise the errors of the text as it is are
        // those that modalfmt reports.
        parseresult ended = readsession(text, "\n;");
        return ended ? ended : plain;
    }
    textbuf buffer(text);
    std::istream in(&buffer);
    std::unique_ptr<formulareader> reader = makereader(notation, in, inputname);
    std::vector<formulareader::entry> formulas;
    std::vector<readerror> errors;
    reader->onerror = [&](const readerror& e) { errors.push_back(e); };
    while (std::optional<formulareader::entry> e = reader->next())
        if (errors.empty()) formulas.push_back(std::move(*e));
    if (!errors.empty()) formulas.clear();
    return {std::move(formulas), std::move(errors)};
}

std::string to_string(const form& f, std::string_view notation) {
    const auto writer = makewriter(notation);
    // What the notation cannot write would come out meaning something else.
    if (std::string why = writer->refuses(f); !why.empty()) throw std::domain_error(why);
    std::ostringstream out;
    writer->write(f, out);
    // A notation that writes something around its formulas closes it, so that the text
    // reads back on its own.
    std::ostringstream end;
    writer->finish(end);
    std::string closing = std::move(end).str();
    if (!closing.empty()) {
        if (closing.back() == '\n') closing.pop_back();
        out << '\n' << closing;
    }
    return std::move(out).str();
}

} // namespace modal
