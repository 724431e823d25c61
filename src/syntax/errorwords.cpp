#include "errorwords.h"

#include "../formulas/precedence.h"
#include "../input/utf8.h"
#include "tokenwalk.h"

#include <functional>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace modal {

namespace {

constexpr std::uint64_t bit(symboltype t) {
    return std::uint64_t{1} << t;
}

constexpr std::uint64_t nonterminals = bit(sym_recover) | bit(sym_Session) | bit(sym_Var) |
                                       bit(sym_Formula) | bit(sym_Index) | bit(sym_Command) |
                                       bit(sym_WHITESPACE) | bit(sym_COMMENT);
constexpr std::uint64_t connectives = bit(sym_AND) | bit(sym_OR) | bit(sym_IMP) | bit(sym_EQUIV);
constexpr std::uint64_t enders =
    bit(sym_RIGHTPAR) | bit(sym_BOXEND) | bit(sym_DIAEND) | bit(sym_SEMICOLON) | bit(sym_EOF);

// The text of a token that has one text; null for the others.
const char* spelling(symboltype t) {
    switch (t) {
    case sym_AND: return "&";
    case sym_OR: return "|";
    case sym_IMP: return "->";
    case sym_EQUIV: return "<->";
    case sym_NOT: return "~";
    case sym_BOX: return "[]";
    case sym_DIA: return "<>";
    case sym_BOXSTART: return "[";
    case sym_BOXEND: return "]";
    case sym_DIASTART: return "<";
    case sym_DIAEND: return ">";
    case sym_LEFTPAR: return "(";
    case sym_RIGHTPAR: return ")";
    case sym_SEMICOLON: return ";";
    case sym_BECOMES: return "=";
    case sym_RETURN: return "RETURN";
    case sym_NNF: return "NNF";
    default: return nullptr;
    }
}

symboltype closerof(symboltype open) {
    return open == sym_LEFTPAR ? sym_RIGHTPAR : open == sym_BOXSTART ? sym_BOXEND : sym_DIAEND;
}

logop operatorof(symboltype t) {
    return t == sym_AND ? op_and : t == sym_OR ? op_or : t == sym_IMP ? op_imp : op_equiv;
}

std::string quoted(std::string_view text) {
    std::string q = "'";
    q += text;
    q += '\'';
    return q;
}

// The token as the input has it; `source` holds the bytes at its place, if they are at hand.
std::string written(const symbol& s, const std::string& source) {
    switch (s.type) {
    case sym_ID:
    case sym_METAVAR: return s.get<std::string>();
    case sym_NUMBER: {
        std::size_t n = 0;
        while (n < source.size() && source[n] >= '0' && source[n] <= '9')
            ++n;
        return n > 0 ? source.substr(0, n) : std::to_string(s.get<std::uint32_t>());
    }
    case sym_CONST: {
        const std::size_t n = s.get<bool>() ? 4 : 5;
        return source.size() >= n ? source.substr(0, n) : s.get<bool>() ? "TRUE" : "FALSE";
    }
    default: return spelling(s.type) ? spelling(s.type) : getcstring(s.type);
    }
}

// A character that starts no token: a comment that never ends, or the character itself. A
// byte that starts no printable character is named by its value, as the other notations'
// readers name it.
std::string badcharacter(const std::string& bytes, bool& restiscomment) {
    if (bytes.empty()) return "unexpected character";
    // Only a comment without its end gives its first '/' back as a character.
    if (bytes.starts_with("/*") || bytes.starts_with("//")) {
        restiscomment = true;
        return bytes[1] == '*' ? "unterminated comment"
                               : "unterminated comment: a '//' comment needs a line end";
    }
    const int first = static_cast<unsigned char>(bytes[0]);
    const std::uint64_t length = controlbyte(first) ? 0 : utf8length([&](std::uint64_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    });
    if (length == 0) return "unexpected " + bytename(first);
    return "unexpected " + quoted(bytes.substr(0, length));
}

// The operator or modality on top of the stack, which wants more after it, as the input has
// it; empty if the top is none.
std::string pending(const errorreport::standing& s) {
    const auto modality = [](symboltype t) {
        return t == sym_BOX || t == sym_DIA || t == sym_BOXSTART || t == sym_DIASTART;
    };
    switch (s.top[0]) {
    case sym_Index: return modality(s.top[1]) ? spelling(s.top[1]) + s.agent : std::string();
    case sym_BOXEND:
    case sym_DIAEND:
        return s.top[1] == sym_Index && modality(s.top[2])
                   ? spelling(s.top[2]) + s.agent + spelling(s.top[0])
                   : std::string();
    case sym_RIGHTPAR:
    case sym_SEMICOLON: return {};
    default: return spelling(s.top[0]) ? spelling(s.top[0]) : std::string();
    }
}

// "a formula", "a connective or ';'": what the bits of `wanted` ask for.
std::string described(std::uint64_t wanted) {
    std::vector<std::string> parts;
    if ((wanted & bit(sym_ID)) && (wanted & bit(sym_LEFTPAR)))
        parts.emplace_back("a formula");
    else if (wanted & (bit(sym_ID) | bit(sym_NUMBER)))
        parts.emplace_back("an agent");
    else if (wanted & bit(sym_LEFTPAR))
        parts.emplace_back("'('");
    if (wanted & connectives) parts.emplace_back("a connective");
    for (symboltype t : {sym_BECOMES, sym_RIGHTPAR, sym_BOXEND, sym_DIAEND, sym_SEMICOLON})
        if (wanted & bit(t)) parts.push_back(quoted(spelling(t)));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " or " : ", ") + parts[i];
    return text;
}

// Calls `each` with the tokens of the command from its start up to the error, until it
// returns false, and then with EOF, `passes` times over; false if the command's text is no
// longer at hand.
bool commandtokens(textplace start, std::uint64_t end, const inputtext& text,
                   const std::function<bool(symboltype, textplace)>& each, int passes = 1) {
    const std::string command = text(start.offset, end);
    if (command.size() != end - start.offset) return false;
    std::istringstream in(command);
    for (int k = 0; k < passes; ++k) {
        in.clear();
        in.seekg(0);
        walktokens(in, start, [&](const symbol& s, textplace at) { return each(s.type, at); });
        each(sym_EOF, start);
    }
    return true;
}

// Where the innermost bracket that the command leaves open stands, if it is of the kind
// `open` that the parse has open. A closer closes the innermost bracket of its kind only.
// Two passes, which keep a byte for each open bracket and not its place: the first finds how
// deep the brackets are open at the end, the second where the innermost of them opened.
std::optional<textplace> openingplace(symboltype open, textplace start, std::uint64_t end,
                                      const inputtext& text) {
    std::vector<symboltype> opened;
    std::size_t depth = 0;
    std::optional<textplace> found;
    bool first = true;
    const auto pass = [&](symboltype t, textplace at) {
        if (t == sym_EOF) {
            // The end of a pass: the second one looks for the depth that the first ends at.
            if (first && !opened.empty() && opened.back() == open) depth = opened.size();
            first = false;
            opened.clear();
        } else if (t == sym_LEFTPAR || t == sym_BOXSTART || t == sym_DIASTART) {
            opened.push_back(t);
            if (opened.size() == depth) found = at;
        } else if ((t == sym_RIGHTPAR || t == sym_BOXEND || t == sym_DIAEND) && !opened.empty() &&
                   closerof(opened.back()) == t) {
            opened.pop_back();
        }
        return true;
    };
    if (!commandtokens(start, end, text, pass, 2) || depth == 0) return std::nullopt;
    return found;
}

} // namespace

wordederror inwords(const errorreport& e, textplace commandstart, const inputtext& text) {
    wordederror w{e, false};
    if (e.what != errorreport::kind::syntax || !e.context || !e.offending) return w;
    const errorreport::standing& s = *e.context;
    const symbol& next = *e.offending;
    const symboltype t = next.type;
    errorreport& r = w.report;
    const auto at = [&r](textplace p) {
        r.line = p.line;
        r.column = p.column;
        r.offset = p.offset;
    };

    if (t == sym_ERROR) {
        r.message = badcharacter(text(e.offset, e.offset + 4), w.restiscomment);
        return w;
    }
    const std::string token = t == sym_EOF ? "" : written(next, text(e.offset, e.offset + 24));

    // A connective of one level after another that allows no chain of them.
    if ((bit(t) & connectives) && s.top[0] == sym_Formula && (bit(s.top[1]) & connectives) &&
        s.top[2] == sym_Formula &&
        decide(operatorof(s.top[1]), bindingof(operatorof(t)).level) < 0) {
        r.message = quoted(token) + " after " + quoted(spelling(s.top[1])) + " needs parentheses";
        return w;
    }

    // What the state takes, less what closes something that is not open: a ')' only inside
    // '(', a ';' only outside every bracket.
    std::uint64_t wanted = s.expected & ~nonterminals & ~enders;
    wanted |= s.expected & bit(s.open == sym_recover ? sym_SEMICOLON : closerof(s.open));

    // The command or the input ends inside a bracket: the bracket is where to look.
    if (s.open != sym_recover &&
        (t == sym_EOF || (t == sym_SEMICOLON && (wanted & bit(closerof(s.open))))))
        if (const auto place = openingplace(s.open, commandstart, e.offset, text)) {
            r.message = quoted(spelling(s.open)) + " without a matching " +
                        quoted(spelling(closerof(s.open)));
            at(*place);
            return w;
        }

    // A command that starts with a closing bracket: the parse takes it in and fails after it.
    if ((s.top[0] == sym_RIGHTPAR || s.top[0] == sym_BOXEND) && s.top[1] == sym_Session) {
        std::optional<textplace> first;
        commandtokens(commandstart, e.offset, text, [&](symboltype type, textplace place) {
            if (type == s.top[0]) first = place;
            return false;
        });
        if (first) {
            r.message = "unexpected " + quoted(spelling(s.top[0]));
            at(*first);
            return w;
        }
    }

    if (const std::string before = pending(s); !before.empty() && wanted) {
        r.message = "expected " + described(wanted) + " after " + quoted(before);
        return w;
    }
    const bool closer = t == sym_RIGHTPAR || t == sym_BOXEND || t == sym_DIAEND;
    if (wanted && !(wanted & bit(t)) && !closer) {
        r.message = "expected " + described(wanted) +
                    (t == sym_EOF ? " at the end of the input" : " before " + quoted(token));
        return w;
    }
    r.message = t == sym_EOF ? "unexpected end of the input" : "unexpected " + quoted(token);
    return w;
}

} // namespace modal
