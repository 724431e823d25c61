#include "sessionjson.h"

#include "formtree.h"
#include "json.h"
#include "notations/infixnotation.h"
#include "syntax/parser.h"

#include <cstdint>
#include <exception>
#include <sstream>
#include <streambuf>
#include <vector>

using namespace modal;

namespace {

// Beyond these the page shows the program's output alone: a pasted benchmark input has
// millions of commands, and a tree of thousands of nodes is no longer a picture.
constexpr std::size_t commandlimit = 500;
constexpr std::uint64_t treelimit = 2000;
constexpr std::uint64_t nnflimit = 100000;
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

// The input language with the fewest parentheses.
std::string infixform(const form& f) {
    std::ostringstream text;
    infixnotation().write(f, text);
    return text.str();
}

// What a session adds to the program's output, collected while it runs.
struct collected {
    std::string commands; // JSON objects, comma-separated
    std::size_t described = 0;
    std::size_t left = 0;
    std::string errors; // JSON objects, comma-separated
};

void describecommand(collected& c, const form& f, bool returned, const tokenizer& tok) {
    if (c.described == commandlimit) {
        ++c.left;
        return;
    }
    std::string& out = c.commands;
    if (c.described++ > 0) out += ',';
    out += '{';
    // The place of the last token read: the command's ';'.
    json::appendkey(out, "line", true);
    json::appendnumber(out, tok.tokenline());
    json::appendkey(out, "column");
    json::appendnumber(out, tok.tokencolumn());
    json::appendkey(out, "returned");
    json::appendbool(out, returned);
    json::appendkey(out, "prefix");
    std::string prefix;
    f.appendprefix(prefix);
    json::appendstring(out, prefix);
    json::appendkey(out, "infix");
    json::appendstring(out, infixform(f));

    form nnf = f.nnf(1);
    std::uint64_t nnfnodes = formtree::countnodes(nnf, nnflimit);
    json::appendkey(out, "nnfnodes");
    json::appendnumber(out, nnfnodes);
    if (nnfnodes <= nnflimit) {
        std::string text;
        nnf.appendprefix(text);
        json::appendkey(out, "nnf");
        json::appendstring(out, text);
        json::appendkey(out, "nnfinfix");
        json::appendstring(out, infixform(nnf));
    } else {
        json::appendkey(out, "nnf");
        out += "null";
        json::appendkey(out, "nnfinfix");
        out += "null";
    }

    std::uint64_t nodes = formtree::countnodes(f, treelimit);
    json::appendkey(out, "nodes");
    json::appendnumber(out, nodes);
    json::appendkey(out, "tree");
    if (nodes <= treelimit)
        formtree::appendnodes(out, f);
    else
        out += "null";
    out += '}';
}

void describeerror(collected& c, const errorreport& e) {
    std::string& out = c.errors;
    if (!out.empty()) out += ',';
    out += '{';
    json::appendkey(out, "kind", true);
    json::appendstring(out, e.what == errorreport::kind::syntax ? "syntax" : "undefined");
    json::appendkey(out, "message");
    json::appendstring(out, e.message);
    json::appendkey(out, "token");
    if (e.offending)
        json::appendstring(out, getcstring(e.offending->type));
    else
        out += "null";
    json::appendkey(out, "line");
    json::appendnumber(out, e.line);
    json::appendkey(out, "column");
    json::appendnumber(out, e.column);
    json::appendkey(out, "quiet");
    json::appendbool(out, e.quiet);
    out += '}';
}

// One whole session as the program runs it, with its output sent to `out`, and what it
// echoes and reports collected in `c` when that is given.
void runsession(std::string_view text, std::ostream& out, unsigned tracelevel, collected* c) {
    std::istringstream in{std::string(text)};
    tokenizer tok(filereader(&in, "stdin"));
    // What the program prints before it reads anything.
    out << tok << "\n";
    out << "type a modal formula followed by (;), or # to quit\n\n";
    varstore<form> store;
    parser p(tok, store, out);
    p.tracelevel = static_cast<std::uint16_t>(tracelevel);
    if (c) {
        p.onecho = [&](const form& f, bool returned) { describecommand(*c, f, returned, tok); };
        // A report given to a handler is not printed: print it as the program does.
        p.onerror = [&](const errorreport& e) {
            describeerror(*c, e);
            if (e.what == errorreport::kind::syntax && !e.quiet) out << e.message << "\n";
        };
    }
    symbol result = p.parse(sym_Session);
    out << "parser returned " << result << "\n";
}

} // namespace

std::string sessionjson(std::string_view text, unsigned tracelevel) {
    std::string json;
    json += '{';
    try {
        std::ostringstream output;
        collected c;
        runsession(text, output, 0, &c);
        json::appendkey(json, "output", true);
        json::appendstring(json, output.str());
        json::appendkey(json, "commands");
        json += '[' + c.commands + ']';
        json::appendkey(json, "commandsleft");
        json::appendnumber(json, c.left);
        json::appendkey(json, "errors");
        json += '[' + c.errors + ']';
        if (tracelevel > 0) {
            // Traced apart from the run above, with the library's own error lines.
            cappedbuf trace(tracelimit);
            std::ostream traceout(&trace);
            runsession(text, traceout, tracelevel > 3 ? 3 : tracelevel, nullptr);
            json::appendkey(json, "trace");
            json::appendstring(json, trace.str());
            json::appendkey(json, "tracecut");
            json::appendbool(json, trace.wascut());
        }
    } catch (const std::exception& e) {
        // Only a broken invariant or exhausted memory gets here, as in the program.
        json = "{";
        json::appendkey(json, "failure", true);
        json::appendstring(json, e.what());
    }
    json += '}';
    return json;
}
