/*
 * Reads formulas written as JSON objects, with stacks of its own instead of recursion, so that
 * deep nesting does not use up the call stack. read runs a small state machine: head takes the
 * exact spelling of modalfmt in one step, member reads one key and its value in any other
 * spelling, and close makes a form of the object on top. The open objects are the first depth
 * entries of objects. Their finished operands share one stack, operands, and each object remembers
 * where its own begin.
 */
#include "jsonreader.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

namespace modal {

namespace {

constexpr filereader::charset digitchars = scanner::charsetof(scanner::digit);
constexpr filereader::charset wordchars = scanner::charsetof(scanner::wordchar);
// The bytes of a string that stand for themselves: printable ASCII but the quote and the
// backslash.
constexpr filereader::charset plainchars =
    scanner::charsetof([](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
constexpr filereader::charset notlineend = scanner::charsetof([](char c) { return c != '\n'; });

// The first byte carries the top bits and the length, each later one six bits: 0x20AC gives E2 82
// AC.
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
// The order sets the operator codes, which are indices into this table: not is 2, and varop is one
// past the last, 9.
constexpr operatorname operatornames[] = {
    {"false", op_false, 0}, {"true", op_true, 0}, {"not", op_not, 1},
    {"and", op_and, 2},     {"or", op_or, 2},     {"imp", op_imp, 2},
    {"equiv", op_equiv, 2}, {"box", op_box, 1},   {"dia", op_dia, 1},
};
// What "op" names besides the operators: nothing yet, a variable, or a name that is none.
constexpr int noop = -1;
constexpr int varop = static_cast<int>(std::size(operatornames));
constexpr int unknownop = varop + 1;

constexpr int operatorcode(std::string_view name) {
    // An empty name counts as no operator, and so meets the same error as an object without "op".
    if (name.empty()) return noop;
    if (name == "var") return varop;
    for (std::size_t i = 0; i < std::size(operatornames); ++i)
        if (operatornames[i].name == name) return static_cast<int>(i);
    return unknownop;
}

// What modalfmt writes after the '{' of an object, by operator: the whole of a constant, a
// variable up to its name, a modality up to its agent, and any other operator up to the '{' of
// its first operand.
struct writtenhead {
    scanner::widetext text;
    int op;
};
constexpr writtenhead writtenheads[] = {
    {scanner::widetext(R"("op":"false"})"), operatorcode("false")},
    {scanner::widetext(R"("op":"true"})"), operatorcode("true")},
    {scanner::widetext(R"("op":"not","args":[{)"), operatorcode("not")},
    {scanner::widetext(R"("op":"and","args":[{)"), operatorcode("and")},
    {scanner::widetext(R"("op":"or","args":[{)"), operatorcode("or")},
    {scanner::widetext(R"("op":"imp","args":[{)"), operatorcode("imp")},
    {scanner::widetext(R"("op":"equiv","args":[{)"), operatorcode("equiv")},
    {scanner::widetext(R"("op":"box","agent":)"), operatorcode("box")},
    {scanner::widetext(R"("op":"dia","agent":)"), operatorcode("dia")},
    {scanner::widetext(R"("op":"var","name":")"), varop},
};
// The head that the first letter of the operator's name picks, after `{"op":"`, counted from 1;
// 0 for a letter that starts none. The first letters differ.
constexpr std::array<std::uint8_t, 256> headbyletter = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < std::size(writtenheads); ++i) {
        // The text before the name, "op":", is six bytes long, so the letter is byte 6 of the
        // first word: bits 48 to 55 where the lowest byte comes first, bits 8 to 15 where the
        // highest does.
        const std::uint64_t word = writtenheads[i].text.word[0];
        const auto letter = static_cast<unsigned char>(
            std::endian::native == std::endian::little ? word >> 48 : word >> 8);
        // A throw while a constant is computed stops the build, so a new head whose letter is
        // already in use cannot go unnoticed.
        if (table[letter] != 0) throw "two heads with one letter";
        table[letter] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}();

// The keys of an object.
enum key : int {
    key_op,
    key_args,
    key_name,
    key_agent,
    key_role,
    key_logic,
    key_formula,
    key_other
};

int keycode(std::string_view name) {
    static constexpr std::string_view keys[] = {"op",   "args",  "name",   "agent",
                                                "role", "logic", "formula"};
    for (std::size_t i = 0; i < std::size(keys); ++i)
        if (keys[i] == name) return static_cast<int>(i);
    return key_other;
}

// What a formula of no annotated object says of itself: where it starts.
annotation placed(textplace at) {
    annotation about;
    about.at = at;
    return about;
}

} // namespace

jsonreader::jsonreader(std::istream& stream, const std::string& filename) : in(stream, filename) {}

void jsonreader::skipmore() {
    for (int c = in.at(0); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = in.at(0)) {
        if (c == '\n')
            in.take(1);
        else
            in.takeplain(1);
    }
}

void jsonreader::expect(char c, const char* what) {
    skipblank();
    if (in.at(0) != static_cast<unsigned char>(c))
        fail(std::string("expected ") + what, in.place());
    in.takeplain(1);
}

// Reads the escape whose u is at position i, adds what it stands for to `text` and returns the
// position after it. Nothing is taken from the input.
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
    // The four digits start after the u; a second escape, if there is one, has its backslash at i
    // + 5 and its digits at i + 7.
    const std::uint32_t first = code(i + 1);
    if (first >= 0xD800 && first < 0xDC00) {
        if (in.at(i + 5) != '\\' || in.at(i + 6) != 'u')
            fail("a high surrogate without its low one", at);
        const std::uint32_t second = code(i + 7);
        if (second < 0xDC00 || second >= 0xE000) fail("a high surrogate without its low one", at);
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is
        // 0x1F600.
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

// The position of the closing quote where the string at the front is plain throughout, otherwise
// 0. The opening quote is at 0, so 0 is free to mean no; an empty string gives 1. Nothing is
// taken.
std::uint64_t jsonreader::plainend() {
    if (in.at(0) != '"') return 0;
    const std::uint64_t end = in.runend(1, plainchars);
    return in.at(end) == '"' ? end : 0;
}

std::string jsonreader::string() {
    skipblank();
    // A plain string is copied in one piece; escapes, bytes beyond ASCII and errors go through the
    // loop below.
    if (const std::uint64_t end = plainend()) {
        std::string text(in.text(end).substr(1));
        in.takeplain(end + 1);
        return text;
    }
    const textplace at = in.place();
    if (in.at(0) != '"') fail("expected a string", at);
    std::string text;
    std::uint64_t i = 1;
    for (;;) {
        // Takes each run of plain bytes at once, so that the tests below see only a byte that ends
        // such a run.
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
            // The two strings pair by position: n is at 5 in the first, the line feed at 5 in the
            // second. The end of the input is negative and is not looked up.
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
    // The string is taken only when it is complete; i is at its closing quote.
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
    // Only the first turn accepts a '}' in place of a key, so {} is a logic but a comma before the
    // '}' is an error.
    for (bool firstkey = true;; firstkey = false) {
        skipblank();
        if (in.at(0) == '}' && firstkey) break;
        const std::string key = string();
        expect(':', "':' after the key");
        skipblank();
        // Noted before the value is read, so that an error about it points to its start.
        const textplace at = in.place();
        if (key == "all") {
            // A repeated "all" replaces the earlier one, while a repeated "some" adds to the list.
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

// Takes a key and its colon and leaves the value at the front. Only the code is returned, so the
// text of an unknown key is kept in unknownkey for the message in member.
int jsonreader::key() {
    skipblank();
    int code;
    if (const std::uint64_t end = plainend()) {
        const std::string_view text = in.text(end).substr(1);
        code = keycode(text);
        if (code == key_other) unknownkey = text;
        in.takeplain(end + 1);
    } else {
        std::string text = string();
        code = keycode(text);
        if (code == key_other) unknownkey = std::move(text);
    }
    expect(':', "':' after the key");
    skipblank();
    return code;
}

void jsonreader::deeper() {
    objects.emplace_back();
}

void jsonreader::open(textplace at) {
    // objects is not shrunk when an object closes, so it grows only at a depth not reached before.
    if (depth == objects.size()) [[unlikely]]
        deeper();
    object& o = objects[depth++];
    // The entry may be left from an earlier object, so its fields are set anew. The agent is not:
    // it counts only while hasagent is true.
    o.at = at;
    o.op = noop;
    // The operands of this object are those from here to the end of the stack once it closes.
    o.first = operands.size();
    o.hasname = false;
    o.hasagent = false;
    o.inargs = false;
}

jsonreader::gave jsonreader::head() {
    // The place of the formula is that of its '{', an operand's the one after it.
    auto here = [&] { return depth == 0 ? start : in.place(); };
    // With modalfmt's spelling, byte 6 is the first letter of the operator. It only picks the
    // candidate; the comparison of the whole head decides.
    const std::uint8_t k = headbyletter[static_cast<unsigned char>(in.at(6))];
    if (k == 0 || !in.startswith(writtenheads[k - 1].text)) {
        // Nothing has been taken so far, so an object with a blank or another order of keys is
        // read by member from its start.
        open(here());
        return gave::fresh;
    }
    const int op = writtenheads[k - 1].op;
    const std::uint64_t length = writtenheads[k - 1].text.length;
    if (op == varop) {
        // Most names are words, which are known to be when their end is found.
        std::uint64_t end = in.runend(length, wordchars);
        // Word characters up to the quote with a letter in front make a word, which needs only the
        // cheaper check of wordname.
        const bool word = in.at(end) == '"' && scanner::letter(static_cast<char>(in.at(length)));
        // The word characters are plain ones too, so the search can go on from where it stopped.
        if (!word) end = in.runend(end, plainchars);
        // An escape in the name, or anything but '}' right after it, sends the object the general
        // way, still untaken.
        if (in.at(end) != '"' || in.at(end + 1) != '}') {
            open(here());
            return gave::fresh;
        }
        const std::string_view name = in.text(end).substr(length);
        if (word)
            wordname(name);
        else
            anyname(name);
        operands.emplace_back(std::string(name));
        // Takes the closing quote and the '}' as well: the variable is complete and never gets an
        // entry in objects.
        in.takeplain(end + 2);
        return gave::operand;
    }
    in.takeplain(length);
    const operatorname& n = operatornames[op];
    // The head of a constant includes its '}', so it too is complete here.
    if (n.operands == 0) {
        operands.emplace_back(n.op);
        return gave::operand;
    }
    open(here());
    // Fetched after open, which may have made objects grow.
    object& o = objects[depth - 1];
    o.op = op;
    if (n.op == op_box || n.op == op_dia) {
        agentvalue(o);
        // Where the operand does not follow in modalfmt's spelling, the agent counts as a value
        // just read and the other members are read one by one.
        if (!taken(",\"args\":[{")) return gave::value;
    }
    o.inargs = true;
    return gave::brace;
}

void jsonreader::namevalue(object& o, std::string& name) {
    if (const std::uint64_t end = plainend()) {
        name = in.text(end).substr(1);
        in.takeplain(end + 1);
    } else {
        name = string();
    }
    o.hasname = true;
}

void jsonreader::agentvalue(object& o) {
    // A bare number goes through the cache of numbered; a string names the agent and is checked as
    // a name.
    if (scanner::digit(static_cast<char>(in.at(0)))) {
        const std::uint64_t n = in.runend(1, digitchars);
        o.ag = numbered(in.text(n));
        in.takeplain(n);
    } else {
        std::string text = string();
        anyname(text);
        o.ag = agent(text);
    }
    o.hasagent = true;
}

jsonreader::gave jsonreader::member() {
    const int key = this->key();
    const textplace at = in.place();
    // open may make objects grow, but the one case that calls it does not use o afterwards.
    object& o = objects[depth - 1];
    switch (key) {
    case key_op:
        // The operator's name as it stands, when it has no escapes.
        if (const std::uint64_t end = plainend()) {
            const std::string_view name = in.text(end).substr(1);
            o.op = operatorcode(name);
            // The name is kept only for the error message in closeother, before it is taken from
            // the input.
            if (o.op == unknownop) textsof(depth - 1).unknown = name;
            in.takeplain(end + 1);
        } else {
            std::string name = string();
            o.op = operatorcode(name);
            if (o.op == unknownop) textsof(depth - 1).unknown = std::move(name);
        }
        break;
    case key_name: namevalue(o, textsof(depth - 1).name); break;
    case key_role: {
        std::string text = string();
        // A role, like a logic below, is read at any depth but kept only from the outermost
        // object.
        if (depth == 1) role = std::move(text);
        break;
    }
    case key_agent: agentvalue(o); break;
    case key_logic: {
        std::shared_ptr<const logic> value = logicvalue();
        if (depth == 1) declared = std::move(value);
        break;
    }
    case key_args:
        expect('[', "'[' before the operands");
        skipblank();
        // An empty list is accepted here; close then compares the count of 0 with what the
        // operator takes.
        if (in.at(0) == ']') {
            in.takeplain(1);
            return gave::value;
        }
        o.inargs = true;
        expect('{', "'{' before an operand");
        return gave::brace;
    case key_formula:
        // So the formula's object is always the second on the stack. The outer one has inargs
        // false, by which read tells this value from an operand.
        if (depth > 1) fail("a formula inside a formula", at);
        expect('{', "'{' before the formula");
        open(in.place());
        return gave::fresh;
    default: fail("unknown key '" + unknownkey + "'", at);
    }
    return gave::value;
}

form jsonreader::close() {
    // The entry stays in place after depth goes down, so o can still be read.
    object& o = objects[--depth];
    const std::size_t count = operands.size() - o.first;
    // False for a missing operator, a variable and an unknown name. Entry 0 then only keeps the
    // index within the table, since closeother is called before n counts.
    const bool known = o.op >= 0 && o.op < varop;
    const operatorname& n = operatornames[known ? o.op : 0];
    const bool modality = n.op == op_box || n.op == op_dia;
    // All objects that are not a plain application of an operator go to closeother: variables, and
    // everything that is an error.
    if (!known || count != n.operands || (o.hasagent && !modality)) return closeother(o, count);
    if (n.operands == 0) return form(n.op);
    form made =
        modality ? form(n.op, o.hasagent ? o.ag : agent::unindexed(), std::move(operands.back()))
        : n.operands == 1 ? form(n.op, std::move(operands.back()))
                          : form(n.op, std::move(operands[o.first]), std::move(operands.back()));
    // The operands have been moved from by now; removing them leaves the stack as it was when the
    // object was opened, ready for the result.
    operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(o.first), operands.end());
    return made;
}

// Makes a variable or fails. close has already lowered depth, so texts[depth] belongs to the
// object being closed.
form jsonreader::closeother(const object& o, std::size_t count) {
    if (o.op == varop) {
        if (!o.hasname || count != 0) fail("a variable has a name and no operands", o.at);
        const std::string& name = texts[depth].name;
        anyname(name);
        return form(name);
    }
    if (o.op == noop) fail("an object without \"op\"", o.at);
    if (o.op == unknownop) fail("unknown operator '" + texts[depth].unknown + "'", o.at);
    const operatorname& n = operatornames[o.op];
    // close sends a known operator here for a wrong count or a misplaced agent, so with the right
    // count it is the agent.
    if (count == n.operands) fail("only a modality has an agent", o.at);
    std::string message = "'";
    message.append(n.name).append("' takes ").append(std::to_string(n.operands));
    fail(message + " operands", o.at);
}

std::optional<formulareader::entry> jsonreader::read() {
    // A formula with an error may have left open objects, operands and annotations behind; all are
    // dropped here.
    depth = 0;
    operands.clear();
    formula.reset();
    role.reset();
    declared.reset();
    skipblank();
    if (in.at(0) == scanner::end) return std::nullopt;
    start = in.place();
    expect('{', "'{' at the start of a formula");
    // What the front follows: the '{' of the formula or of an operand of the object on top
    // (brace), the '{' of an object whose members follow (fresh: it may close at once, to be an
    // error there), a value (a ',' or the '}' that closes its object follows), a ',' after a
    // value (key: a member follows), or an operand on `operands` (a ',' and the next operand
    // follow, or the ']' after the last).
    gave state = gave::brace;
    // For and over p and true in modalfmt's spelling: head opens the and object, then takes p
    // whole; the comma and '{' lead to head again for true; ']' gives a value, and the '}' closes
    // with two operands. A break from the switch means that something is complete, a continue that
    // more follows.
    for (;;) {
        switch (state) {
        case gave::brace:
            state = head();
            // With no object open, the operand is the whole formula.
            if (state == gave::operand && depth == 0) break;
            continue;
        case gave::key: state = member(); continue;
        case gave::fresh:
            skipblank();
            if (in.at(0) == '}') break;
            state = member();
            continue;
        case gave::value:
            skipblank();
            if (in.at(0) == ',') {
                in.takeplain(1);
                state = gave::key;
                continue;
            }
            if (in.at(0) != '}') fail("expected ',' or '}' after a value", in.place());
            break;
        case gave::operand:
            skipblank();
            if (in.at(0) == ',') {
                in.takeplain(1);
                // A '{' right after the comma is taken directly; expect handles blanks before it
                // and the error.
                if (in.at(0) == '{')
                    in.takeplain(1);
                else
                    expect('{', "'{' before an operand");
                state = gave::brace;
                continue;
            }
            if (in.at(0) != ']') fail("expected ',' or ']' after an operand", in.place());
            in.takeplain(1);
            // After the list, an object that closes under this one is no longer an operand.
            objects[depth - 1].inargs = false;
            state = gave::value;
            continue;
        }
        // A formula that is a constant or a variable as modalfmt writes it.
        if (depth == 0) return entry(std::move(operands.back()), placed(start));
        // The object on top is complete.
        in.takeplain(1);
        if (depth == 1) {
            const object& top = objects[0];
            annotation about = placed(start);
            // Without a "formula" member the outermost object is itself the formula.
            if (!formula) return entry(close(), std::move(about));
            // Otherwise it is only a wrapper, which may hold a name, a role and a logic.
            if (top.op != noop || top.hasagent || operands.size() > top.first)
                fail("an annotated formula has no operator of its own", start);
            // texts[0] may hold the name of an earlier formula, so it counts only with hasname.
            if (top.hasname) about.name = texts[0].name;
            about.role = role.value_or("");
            if (declared) about.logic = declared;
            depth = 0;
            return entry(std::move(*formula), std::move(about));
        }
        // close lowers depth, so depth - 1 is the parent from here on.
        form made = close();
        // A parent that is not inside its operands was waiting for the value of "formula".
        if (!objects[depth - 1].inargs) {
            formula = std::move(made);
            state = gave::value;
            continue;
        }
        operands.push_back(std::move(made));
        state = gave::operand;
    }
}

// The rest of the line: formulas are written one per line.
void jsonreader::skipformula() {
    // The line end is taken too, and read clears the stacks before the next formula.
    skippast(in, notlineend);
}

} // namespace modal
