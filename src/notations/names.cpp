/*
 * Turns names into the shared escape and back, and decides which names need it. The classifiers
 * accept ASCII alone, whatever the locale, and both escaping functions spell each byte through one
 * helper, so the string and the stream form agree. Decoding reverses this byte by byte and yields
 * nothing as soon as the text breaks the pattern. The formula walk applies that decoding to the
 * names of atoms and agents, keeping a name that does not decode, and builds a new formula while
 * the given one stays unchanged.
 */
#include "names.h"

#include "../input/utf8.h"

#include <cstdint>
#include <vector>

namespace modal::names {

namespace {

constexpr std::string_view prefix = escapeprefix;
constexpr char hex[] = "0123456789ABCDEF";

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}
int hexvalue(char c) {
    if (digit(c)) return c - '0';
    // Upper case alone counts, as that is what the escape writes: q___2f is no escape and stays a
    // name as it stands.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool word(std::string_view name) {
    if (name.empty() || !letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !digit(c) && c != '_') return false;
    return true;
}

bool plain(std::string_view name, std::initializer_list<std::string_view> keywords) {
    if (!word(name) || name.starts_with(prefix)) return false;
    // A word is never empty; its first character tells most keywords apart at once.
    for (std::string_view k : keywords)
        if (k.size() == name.size() && k[0] == name[0] && k == name) return false;
    return true;
}

namespace {

// Writes the escape of the byte `c` at `to`: a letter or a digit as it is, else _ and two hex
// digits. Gives its length.
std::size_t escapebyte(char c, char* to) {
    if (letter(c) || digit(c)) {
        *to = c;
        return 1;
    }
    // Unsigned first, since a byte above 0x7F may be a negative char, and the shift would then
    // index outside the table.
    const auto byte = static_cast<unsigned char>(c);
    to[0] = '_';
    to[1] = hex[byte >> 4];
    to[2] = hex[byte & 15];
    return 3;
}

} // namespace

std::string escaped(std::string_view name) {
    std::string text(prefix);
    char e[3];
    for (char c : name)
        text.append(e, escapebyte(c, e));
    return text;
}

void escape(textout& out, std::string_view name) {
    out.put(prefix);
    char e[3];
    for (char c : name)
        out.put(std::string_view(e, escapebyte(c, e)));
}

std::optional<std::string> unescaped(std::string_view text) {
    if (!text.starts_with(prefix)) return std::nullopt;
    std::string name;
    for (std::size_t i = prefix.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (letter(c) || digit(c)) {
            name += c;
            continue;
        }
        // Both digits must lie inside the text, so an underscore among the last two characters
        // ends the decoding with none.
        if (c != '_' || i + 2 >= text.size() || hexvalue(text[i + 1]) < 0 ||
            hexvalue(text[i + 2]) < 0)
            return std::nullopt;
        // For q___233 the digits 2 and 3 give 2 * 16 + 3 = 35, which is #, and the last 3 follows
        // as it is: #3.
        name += static_cast<char>(hexvalue(text[i + 1]) * 16 + hexvalue(text[i + 2]));
        i += 2;
    }
    return name;
}

std::string spelled(std::string_view name, std::initializer_list<std::string_view> keywords) {
    return plain(name, keywords) ? std::string(name) : escaped(name);
}

std::size_t character(std::string_view text) {
    if (text.empty() || controlbyte(static_cast<unsigned char>(text[0]))) return 0;
    return static_cast<std::size_t>(utf8length([&](std::uint64_t k) {
        // The -1 past the end cannot be mistaken for a byte, so a sequence cut short is seen as
        // such.
        return k < text.size() ? static_cast<unsigned char>(text[k]) : -1;
    }));
}

// Rebuilt from the bottom up on stacks of its own, so that any depth is rebuilt.
form unescapednames(const form& f) {
    struct frame {
        const form* f;
        bool expanded;
    };
    std::vector<frame> todo{{&f, false}};
    std::vector<form> done;
    auto name = [](const std::string& text) { return unescaped(text).value_or(text); };
    while (!todo.empty()) {
        frame& top = todo.back();
        const form& g = *top.f;
        if (!top.expanded) {
            // Set before any push, which may move the frames and leave `top` dangling; `g` lies in
            // the formula and stays valid.
            top.expanded = true;
            if (const unary* u = g.get<unary>()) {
                todo.push_back({&u->sub, false});
                continue;
            }
            if (const binary* b = g.get<binary>()) {
                // The right operand goes in first so that the left is taken, and finished, first.
                todo.push_back({&b->right, false});
                todo.push_back({&b->left, false});
                continue;
            }
            if (const modal* m = g.get<modal>()) {
                todo.push_back({&m->sub, false});
                continue;
            }
        }
        todo.pop_back();
        if (const variable* v = g.get<variable>()) {
            done.emplace_back(name(v->name));
        } else if (const nullary* c = g.get<nullary>()) {
            done.emplace_back(c->op);
        } else if (const unary* u = g.get<unary>()) {
            done.back() = form(u->op, std::move(done.back()));
        } else if (const binary* b = g.get<binary>()) {
            // The right result therefore lies on top of `done`, with the left just below it.
            form right = std::move(done.back());
            done.pop_back();
            done.back() = form(b->op, std::move(done.back()), std::move(right));
        } else if (const modal* m = g.get<modal>()) {
            done.back() = form(m->op, agent(name(m->ag.getstring())), std::move(done.back()));
        }
    }
    return std::move(done.back());
}

} // namespace modal::names
