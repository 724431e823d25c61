#include "sessionjson.h"

#include "formtree.h"
#include "json.h"
#include "parser.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <sstream>
#include <streambuf>

namespace {

// A trace grows by hundreds of bytes per token; the page shows its start.
constexpr std::size_t tracelimit = 4 << 20;

// Keeps the first `limit` characters written to it and drops the rest.
class cappedbuf : public std::streambuf {
    std::string text;
    std::size_t limit;
    bool cut = false;

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (text.size() < limit)
            text += traits_type::to_char_type(c);
        else
            cut = true;
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::size_t room = limit - text.size();
        std::size_t count = static_cast<std::size_t>(n);
        if (count > room) cut = true;
        text.append(s, count < room ? count : room);
        return n;
    }

  public:
    explicit cappedbuf(std::size_t limit) : limit(limit) {}
    const std::string& str() const { return text; }
    bool wascut() const { return cut; }
};

// What the program prints before it reads anything.
void writebanner(std::ostream& out, const tokenizer& tok) {
    out << tok << "\n";
    out << "type a modal formula followed by (;), or # to quit\n\n";
}

// One whole session as the program runs it, with its output sent to `out`.
void runsession(std::string_view text, std::ostream& out, unsigned tracelevel) {
    std::istringstream in{std::string(text)};
    tokenizer tok(filereader(&in, "stdin"));
    writebanner(out, tok);
    varstore<form> store;
    // Until the library writes to a stream of the caller's choice, it writes to std::cout.
    std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
    try {
        parser p(tok, store);
        p.tracelevel = static_cast<std::uint16_t>(tracelevel);
        symbol result = p.parse(sym_Session);
        std::cout << "parser returned " << result << "\n";
    } catch (...) {
        std::cout.rdbuf(previous);
        throw;
    }
    std::cout.rdbuf(previous);
}

} // namespace

std::string sessionjson(std::string_view text, unsigned tracelevel) {
    std::string json;
    json += '{';
    try {
        std::ostringstream output;
        runsession(text, output, 0);
        json::appendkey(json, "output", true);
        json::appendstring(json, output.str());
        json::appendkey(json, "commands");
        json += "[]";
        json::appendkey(json, "errors");
        json += "[]";
        if (tracelevel > 0) {
            cappedbuf trace(tracelimit);
            std::ostream traceout(&trace);
            runsession(text, traceout, tracelevel > 3 ? 3 : tracelevel);
            json::appendkey(json, "trace");
            json::appendstring(json, trace.str());
            json::appendkey(json, "tracecut");
            json::appendbool(json, trace.wascut());
        }
    } catch (const std::exception& e) {
        // The page shows it as the program's own internal error would be shown.
        json = "{";
        json::appendkey(json, "failure", true);
        json::appendstring(json, e.what());
    }
    json += '}';
    return json;
}
