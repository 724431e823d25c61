/*
 * Recognises prefix notation in one pass from left to right, without building a formula. Each
 * opening operator pushes onto a stack what it still needs, and each finished operand settles
 * entries from the top until a right operand is due or the stack is empty. The first mismatch ends
 * the pass with a message and its offset.
 */
#include "prefixnotation.h"

#include "referencetokenizer.h"

#include <vector>

using namespace modal;

namespace fuzz {
namespace {

bool isidentifier(std::string_view s) {
    if (s.empty() || !isletter(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!isword(static_cast<unsigned char>(c))) return false;
    return true;
}

bool isagentname(std::string_view s) {
    if (s == "ERROR" || s == "NOT FOUND" || s == "wrong NNF") return true;
    if (isidentifier(s)) return true;
    if (s.size() < 2 || s[0] != '#') return false;
    // A number has no leading zero: "#0" is a name, "#01" is not.
    if (s[1] == '0') return s.size() == 2;
    for (char c : s.substr(1))
        if (!isdigit09(static_cast<unsigned char>(c))) return false;
    return s.size() <= 11; // at most 4294967295
}

} // namespace

// Iterative, so that deep formulas cost no call stack.
std::string prefixproblem(std::string_view s) {
    std::vector<char> owed; // 'c': " )" is owed; 'b': ", " right operand, then " )"
    std::size_t i = 0;
    // Moves i only on a match, so that alternatives can be tried in turn at one place. For the
    // same reason i never passes the end, where substr would throw.
    auto eat = [&](std::string_view lit) {
        if (s.substr(i, lit.size()) != lit) return false;
        i += lit.size();
        return true;
    };
    auto where = [&](const char* what) {
        return std::string(what) + " at offset " + std::to_string(i);
    };
    for (;;) {
        // One formula starts at i.
        if (eat("~( ")) {
            owed.push_back('c');
            continue;
        }
        if (eat("&( ") || eat("|( ") || eat("->( ") || eat("<->( ")) {
            owed.push_back('b');
            continue;
        }
        if (s.substr(i, 2) == "[ " || s.substr(i, 2) == "< ") {
            const std::string_view close = s[i] == '[' ? " ]( " : " >( ";
            // In "[ a ]( p )" the closing part is found at 3, the name is the "a" between, and i
            // goes on to 7, where the operand starts.
            std::size_t end = s.find(close, i + 2);
            if (end == std::string_view::npos) return where("modality without its operand");
            if (!isagentname(s.substr(i + 2, end - i - 2))) return where("bad agent name");
            i = end + close.size();
            owed.push_back('c');
            continue;
        }
        std::size_t e = i;
        while (e < s.size() && isword(static_cast<unsigned char>(s[e])))
            ++e;
        if (!isidentifier(s.substr(i, e - i))) return where("no formula");
        i = e;
        // A complete formula: pay what is owed up to the next right operand.
        for (;;) {
            if (owed.empty())
                return i == s.size() ? std::string() : where("text after the formula");
            if (owed.back() == 'c') {
                if (!eat(" )")) return where("missing \" )\"");
                owed.pop_back();
                continue;
            }
            if (!eat(", ")) return where("missing \", \"");
            // The entry stays and now owes only its end. In "&( p, q )" the comma after p turns
            // 'b' into 'c', and the " )" after q removes it, with i at 9, the end of the text.
            owed.back() = 'c';
            break;
        }
    }
}

} // namespace fuzz
