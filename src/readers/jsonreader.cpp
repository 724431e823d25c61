#include "jsonreader.h"

#include <utility>

namespace modal {

namespace {

constexpr filereader::charset digitchars = scanner::charsetof(scanner::digit);
// The bytes of a string that stand for themselves: printable ASCII but the quote and the
// backslash.
constexpr filereader::charset plainchars =
    scanner::charsetof([](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
constexpr filereader::charset notlineend = scanner::charsetof([](char c) { return c != '\n'; });

void appendutf8(std::uint32_t code, std::string& text) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The operators by their names in "op", and how many operands each takes.
struct operatorname {
    std::string_view name;
    logop op;
    std::size_t operands;
};
constexpr operatorname operatornames[] = {
    {"false", op_false, 0}, {"true", op_true, 0}, {"not", op_not, 1},
    {"and", op_and, 2},     {"or", op_or, 2},     {"imp", op_imp, 2},
    {"equiv", op_equiv, 2}, {"box", op_box, 1},   {"dia", op_dia, 1},
};

} // namespace

jsonreader::jsonreader(std::istream& stream, const std::string& filename) : in(stream, filename) {}

void jsonreader::skipblank() {
    for (;;) {
        const int c = in.at(0);
        if (c == '\n')
            in.take(1);
        else if (c == ' ' || c == '\t' || c == '\r')
            in.takeplain(1);
        else
            return;
    }
}

void jsonreader::expect(char c, const char* what) {
    skipblank();
    if (in.at(0) != static_cast<unsigned char>(c))
        fail(std::string("expected ") + what, in.place());
    in.takeplain(1);
}

std::uint64_t jsonreader::unicodeescape(std::uint64_t i, std::string& text, textplace at) {
    auto code = [&](std::uint64_t from) {
        int value = 0;
        for (std::uint64_t k = 0; k < 4; ++k) {
            const int digit = hexdigit(in.at(from + k));
            if (digit < 0) fail("expected four hex digits after '\\u'", at);
            value = value * 16 + digit;
        }
        return static_cast<std::uint32_t>(value);
    };
    const std::uint32_t first = code(i + 1);
    if (first >= 0xD800 && first < 0xDC00) {
        if (in.at(i + 5) != '\\' || in.at(i + 6) != 'u')
            fail("a high surrogate without its low one", at);
        const std::uint32_t second = code(i + 7);
        if (second < 0xDC00 || second >= 0xE000) fail("a high surrogate without its low one", at);
        appendutf8(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), text);
        return i + 11;
    }
    if (first >= 0xDC00 && first < 0xE000) {
        // A byte that was no character where it was written.
        if (first < 0xDC80 || first > 0xDCFF) fail("a low surrogate alone", at);
        text += static_cast<char>(first - 0xDC00);
        return i + 5;
    }
    appendutf8(first, text);
    return i + 5;
}

std::string jsonreader::string() {
    skipblank();
    const textplace at = in.place();
    if (in.at(0) != '"') fail("expected a string", at);
    std::string text;
    std::uint64_t i = 1;
    for (;;) {
        const std::uint64_t plain = in.runend(i, plainchars);
        if (plain > i) {
            text += in.text(plain).substr(i);
            i = plain;
        }
        const int c = in.at(i);
        const textplace here{at.line, at.column + i, at.offset + i}; // no line end is before
        if (c == scanner::end || c == '\n') fail("string without its closing '\"'", at);
        if (c == '"') break;
        if (c == '\\') {
            const int e = in.at(i + 1);
            static constexpr std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
            const std::size_t k = e >= 0 ? from.find(static_cast<char>(e)) : std::string_view::npos;
            if (e == 'u') {
                i = unicodeescape(i + 1, text, here);
            } else if (k != std::string_view::npos) {
                text += to[k];
                i += 2;
            } else {
                fail("unknown escape in a string", here);
            }
            continue;
        }
        // DEL stands for itself in JSON.
        if (c < 0x20) fail("control " + bytename(c) + " in a string", here);
        const std::uint64_t length = utf8character(in, i, here, "a string");
        text += in.text(i + length).substr(i);
        i += length;
    }
    in.take(i + 1);
    return text;
}

std::shared_ptr<const logic> jsonreader::logicvalue() {
    logic declaring;
    auto system = [&](const std::string& name, textplace at) {
        std::optional<modalsystem> s = modalsystem::named(name);
        if (!s) fail("unknown modal system '" + name + "'", at);
        return *s;
    };
    expect('{', "'{' before the logic");
    for (bool firstkey = true;; firstkey = false) {
        skipblank();
        if (in.at(0) == '}' && firstkey) break;
        const std::string key = string();
        expect(':', "':' after the key");
        skipblank();
        const textplace at = in.place();
        if (key == "all") {
            declaring.all = system(string(), at);
        } else if (key == "some") {
            expect('{', "'{' before the systems of the agents");
            skipblank();
            if (in.at(0) != '}') {
                for (;;) {
                    const std::string who = string();
                    expect(':', "':' after the agent");
                    skipblank();
                    const textplace where = in.place();
                    declaring.some.emplace_back(agent(who), system(string(), where));
                    skipblank();
                    if (in.at(0) == '}') break;
                    expect(',', "',' or '}' after the system of an agent");
                }
            }
            in.takeplain(1);
        } else {
            fail("unknown key '" + key + "' in the logic", at);
        }
        skipblank();
        if (in.at(0) == '}') break;
        expect(',', "',' or '}' after a value");
    }
    in.takeplain(1);
    return std::make_shared<const logic>(std::move(declaring));
}

std::string jsonreader::key() {
    skipblank();
    std::string text;
    const std::uint64_t end = in.at(0) == '"' ? in.runend(1, plainchars) : 0;
    if (end > 0 && in.at(end) == '"') {
        text = in.text(end).substr(1);
        in.takeplain(end + 1);
    } else {
        text = string();
    }
    expect(':', "':' after the key");
    skipblank();
    return text;
}

bool jsonreader::member() {
    const std::string key = this->key();
    const textplace at = in.place();
    object& o = objects.back();
    if (key == "op") {
        // The operator's name as it stands, when it has no escapes.
        const std::uint64_t end = in.at(0) == '"' ? in.runend(1, plainchars) : 0;
        if (end > 0 && in.at(end) == '"') {
            o.op = in.text(end).substr(1);
            in.takeplain(end + 1);
        } else {
            o.op = string();
        }
    } else if (key == "name") {
        o.name = string();
    } else if (key == "role") {
        o.role = string();
    } else if (key == "agent") {
        if (scanner::digit(static_cast<char>(in.at(0)))) {
            const std::uint64_t n = in.runend(1, digitchars);
            o.ag = numbered(in.text(n));
            in.takeplain(n);
        } else {
            o.ag = agent(string());
        }
    } else if (key == "logic") {
        o.declared = logicvalue();
    } else if (key == "args") {
        expect('[', "'[' before the operands");
        skipblank();
        if (in.at(0) == ']') {
            in.takeplain(1);
            return false;
        }
        o.inargs = true;
        expect('{', "'{' before an operand");
        objects.push_back({in.place(), {}, {}, {}, {}, false, {}, {}, {}});
        return true;
    } else if (key == "formula") {
        if (objects.size() > 1) fail("a formula inside a formula", at);
        expect('{', "'{' before the formula");
        objects.push_back({in.place(), {}, {}, {}, {}, false, {}, {}, {}});
        return true;
    } else {
        fail("unknown key '" + key + "'", at);
    }
    return false;
}

form jsonreader::close() {
    object o = std::move(objects.back());
    objects.pop_back();
    if (o.op == "var") {
        if (!o.name || !o.args.empty()) fail("a variable has a name and no operands", o.at);
        return form(std::move(*o.name));
    }
    for (const operatorname& n : operatornames) {
        if (n.name != o.op) continue;
        if (o.args.size() != n.operands)
            fail("'" + o.op + "' takes " + std::to_string(n.operands) + " operands", o.at);
        const bool modality = n.op == op_box || n.op == op_dia;
        if (o.ag && !modality) fail("only a modality has an agent", o.at);
        if (n.operands == 0) return form(n.op);
        if (modality) return form(n.op, o.ag ? *o.ag : agent::unindexed(), std::move(o.args[0]));
        if (n.operands == 1) return form(n.op, std::move(o.args[0]));
        return form(n.op, std::move(o.args[0]), std::move(o.args[1]));
    }
    fail(o.op.empty() ? "an object without \"op\"" : "unknown operator '" + o.op + "'", o.at);
}

std::optional<formulareader::entry> jsonreader::read() {
    objects.clear();
    skipblank();
    if (in.at(0) == scanner::end) return std::nullopt;
    const textplace start = in.place();
    expect('{', "'{' at the start of a formula");
    objects.push_back({start, {}, {}, {}, {}, false, {}, {}, {}});
    // Right after '{' an object may close at once (to be an error there); after a value, a
    // ',' or the '}' that closes it follows.
    bool fresh = true;
    bool aftervalue = false;
    for (;;) {
        skipblank();
        if (!aftervalue && !(fresh && in.at(0) == '}')) {
            fresh = member();
            aftervalue = !fresh;
            continue;
        }
        if (aftervalue && in.at(0) == ',') {
            in.takeplain(1);
            aftervalue = false;
            continue;
        }
        if (in.at(0) != '}') fail("expected ',' or '}' after a value", in.place());
        // The object on top is complete.
        in.takeplain(1);
        fresh = false;
        aftervalue = true;
        if (objects.size() == 1) {
            object& top = objects.back();
            annotation about;
            about.at = start;
            if (!top.formula) return entry(close(), std::move(about));
            if (!top.op.empty() || top.ag || !top.args.empty())
                fail("an annotated formula has no operator of its own", start);
            about.name = top.name.value_or("");
            about.role = top.role.value_or("");
            if (top.declared) about.logic = top.declared;
            form f = std::move(*top.formula);
            objects.clear();
            return entry(std::move(f), std::move(about));
        }
        form made = close();
        object& parent = objects.back();
        if (!parent.inargs) {
            parent.formula = std::move(made);
            continue;
        }
        parent.args.push_back(std::move(made));
        skipblank();
        if (in.at(0) == ',') {
            in.takeplain(1);
            expect('{', "'{' before an operand");
            objects.push_back({in.place(), {}, {}, {}, {}, false, {}, {}, {}});
            fresh = true;
            aftervalue = false;
            continue;
        }
        if (in.at(0) != ']') fail("expected ',' or ']' after an operand", in.place());
        in.takeplain(1);
        parent.inargs = false;
    }
}

// The rest of the line: formulas are written one per line.
void jsonreader::skipformula() {
    skippast(in, notlineend);
}

} // namespace modal
