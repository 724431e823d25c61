#include "sessionjson.h"

#include "formtree.h"
#include "json.h"
#include "notations/infixnotation.h"
#include "syntax/parser.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <ios>
#include <sstream>
#include <streambuf>

using namespace modal;

namespace {

// Beyond these the page shows the program's output alone: a pasted benchmark input has
// millions of commands, and a tree of thousands of nodes is no longer a picture.
constexpr std::size_t commandlimit = 500;
constexpr std::size_t errorlimit = 500;
constexpr std::uint64_t treelimit = 2000;
constexpr std::uint64_t nnflimit = 100000;
// What the page lays out at once: a text of a formula, the output, the trace, and all that
// the commands add up to. A 280-byte session that doubles a meta-variable echoes megabytes.
constexpr std::size_t formulashown = 2000;
constexpr std::size_t textshown = 16 << 10;
constexpr std::size_t describedlimit = 2 << 20;
// A text in full, for copying or a page of its own.
constexpr std::size_t wholelimit = 64 << 20;

// Keeps the first `limit` bytes written to it. Beyond them it either drops the rest, for a
// session that has to run to its end, or fails, so that a stream with badbit among its
// exceptions stops the writer at once.
class cappedbuf : public std::streambuf {
    std::string text;
    std::size_t limit;
    bool failwhenfull;
    bool cut = false;

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char one = traits_type::to_char_type(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::size_t room = limit - text.size();
        std::size_t count = static_cast<std::size_t>(n);
        if (count <= room) {
            text.append(s, count);
            return n;
        }
        cut = true;
        text.append(s, room);
        return failwhenfull ? static_cast<std::streamsize>(room) : n;
    }

  public:
    cappedbuf(std::size_t most, bool fail) : limit(most), failwhenfull(fail) {}
    bool wascut() const { return cut; }
    // The text, without a character that the limit cut in two.
    std::string take() {
        if (cut) {
            std::size_t end = text.size();
            std::size_t start = end;
            while (start > 0 && end - start < 4 && (text[start - 1] & 0xC0) == 0x80)
                --start;
            if (start > 0) {
                unsigned char lead = static_cast<unsigned char>(text[start - 1]);
                std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                if (end - (start - 1) < length) text.resize(start - 1);
            }
        }
        return std::move(text);
    }
};

struct cuttext {
    std::string text;
    bool cut;
};

// What `write` writes to a stream, as far as `limit` bytes: the writer is stopped there.
cuttext writecut(std::size_t limit, const std::function<void(std::ostream&)>& write) {
    cappedbuf buffer(limit, true);
    std::ostream out(&buffer);
    out.exceptions(std::ios::badbit);
    try {
        write(out);
    } catch (const std::ios_base::failure&) {
        if (!buffer.wascut()) throw;
    }
    return {buffer.take(), buffer.wascut()};
}

// The texts of a formula that the page shows, by the names that the description gives them.
cuttext formtext(const form& f, std::string_view what, std::size_t limit) {
    bool infix = what == "infix" || what == "nnfinfix";
    bool normal = what == "nnf" || what == "nnfinfix";
    if (normal && formtree::countnnfnodes(f, nnflimit) > nnflimit) return {{}, true};
    form shown = normal ? f.nnf(1) : f;
    return writecut(limit, [&](std::ostream& out) {
        if (infix)
            infixnotation().write(shown, out);
        else
            shown.printprefix(out);
    });
}

void appendcut(std::string& out, std::string_view key, const cuttext& t) {
    json::appendkey(out, key);
    json::appendstring(out, t.text);
    json::appendkey(out, std::string(key) + "cut");
    json::appendbool(out, t.cut);
}

// What a session adds to the program's output, collected while it runs.
struct collected {
    std::string commands; // JSON objects, comma-separated
    std::size_t described = 0;
    std::size_t commandsleft = 0;
    std::string errors; // JSON objects, comma-separated
    std::size_t errorsdescribed = 0;
    std::size_t errorsleft = 0;
};

void describecommand(collected& c, const form& f, bool returned, const tokenizer& tok) {
    if (c.described == commandlimit || c.commands.size() > describedlimit) {
        ++c.commandsleft;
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
    appendcut(out, "prefix", formtext(f, "prefix", formulashown));
    appendcut(out, "infix", formtext(f, "infix", formulashown));

    // Counted before it is built: a normal form too large to show is not made at all.
    std::uint64_t nnfnodes = formtree::countnnfnodes(f, nnflimit);
    json::appendkey(out, "nnfnodes");
    json::appendnumber(out, nnfnodes);
    if (nnfnodes <= nnflimit) {
        appendcut(out, "nnf", formtext(f, "nnf", formulashown));
        appendcut(out, "nnfinfix", formtext(f, "nnfinfix", formulashown));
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
    if (c.errorsdescribed == errorlimit) {
        ++c.errorsleft;
        return;
    }
    std::string& out = c.errors;
    if (c.errorsdescribed++ > 0) out += ',';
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

using echohandler = std::function<void(const form&, bool returned, const tokenizer&)>;
using errorhandler = std::function<void(const errorreport&)>;

// One whole session as the program runs it, with its output sent to `out`, and what it
// echoes and reports given to the handlers where they are given.
void runsession(std::string_view text, std::ostream& out, unsigned tracelevel,
                const echohandler& onecho, const errorhandler& onerror) {
    std::istringstream in{std::string(text)};
    tokenizer tok(filereader(&in, "stdin"));
    // What the program prints before it reads anything.
    out << tok << "\n";
    out << "type a modal formula followed by (;), or # to quit\n\n";
    varstore<form> store;
    parser p(tok, store, out);
    p.tracelevel = static_cast<std::uint16_t>(tracelevel > 3 ? 3 : tracelevel);
    if (onecho) p.onecho = [&](const form& f, bool returned) { onecho(f, returned, tok); };
    if (onerror) {
        // A report given to a handler is not printed: print it as the program does.
        p.onerror = [&](const errorreport& e) {
            onerror(e);
            if (e.what == errorreport::kind::syntax && !e.quiet) out << e.message << "\n";
        };
    }
    symbol result = p.parse(sym_Session);
    out << "parser returned " << result << "\n";
}

// The output of a whole session, traced or not, as far as `limit` bytes.
cuttext sessionoutput(std::string_view text, unsigned tracelevel, std::size_t limit,
                      const echohandler& onecho = nullptr, const errorhandler& onerror = nullptr) {
    cappedbuf buffer(limit, false);
    std::ostream out(&buffer);
    runsession(text, out, tracelevel, onecho, onerror);
    return {buffer.take(), buffer.wascut()};
}

// Only a broken invariant or exhausted memory gets here, as in the program.
std::string failure(const std::exception& e) {
    std::string json = "{";
    json::appendkey(json, "failure", true);
    json::appendstring(json, e.what());
    json += '}';
    return json;
}

} // namespace

std::string sessionjson(std::string_view text, unsigned tracelevel) {
    try {
        collected c;
        cuttext output = sessionoutput(
            text, 0, textshown,
            [&](const form& f, bool returned, const tokenizer& tok) {
                describecommand(c, f, returned, tok);
            },
            [&](const errorreport& e) { describeerror(c, e); });
        std::string json = "{";
        json::appendkey(json, "output", true);
        json::appendstring(json, output.text);
        json::appendkey(json, "outputcut");
        json::appendbool(json, output.cut);
        json::appendkey(json, "commands");
        json += '[' + c.commands + ']';
        json::appendkey(json, "commandsleft");
        json::appendnumber(json, c.commandsleft);
        json::appendkey(json, "errors");
        json += '[' + c.errors + ']';
        json::appendkey(json, "errorsleft");
        json::appendnumber(json, c.errorsleft);
        if (tracelevel > 0) {
            // Traced apart from the run above, with the library's own error lines.
            cuttext trace = sessionoutput(text, tracelevel, textshown);
            json::appendkey(json, "trace");
            json::appendstring(json, trace.text);
            json::appendkey(json, "tracecut");
            json::appendbool(json, trace.cut);
        }
        json += '}';
        return json;
    } catch (const std::exception& e) {
        return failure(e);
    }
}

std::string sessionwhole(std::string_view text, unsigned tracelevel, std::string_view what,
                         std::size_t index) {
    try {
        cuttext whole{{}, false};
        if (what == "output") {
            whole = sessionoutput(text, 0, wholelimit);
        } else if (what == "trace") {
            if (tracelevel > 0) whole = sessionoutput(text, tracelevel, wholelimit);
        } else if (what == "prefix" || what == "infix" || what == "nnf" || what == "nnfinfix") {
            std::size_t echoed = 0;
            cappedbuf none(0, false);
            std::ostream out(&none);
            runsession(
                text, out, 0,
                [&](const form& f, bool, const tokenizer&) {
                    if (echoed++ == index) whole = formtext(f, what, wholelimit);
                },
                nullptr);
        }
        std::string json = "{";
        json::appendkey(json, "text", true);
        json::appendstring(json, whole.text);
        json::appendkey(json, "cut");
        json::appendbool(json, whole.cut);
        json += '}';
        return json;
    } catch (const std::exception& e) {
        return failure(e);
    }
}

std::vector<form> sessionformulas(std::string_view text) {
    std::vector<form> echoed;
    cappedbuf none(0, false);
    std::ostream out(&none);
    runsession(
        text, out, 0,
        [&](const form& f, bool, const tokenizer&) {
            if (echoed.size() < commandlimit) echoed.push_back(f);
        },
        nullptr);
    return echoed;
}
