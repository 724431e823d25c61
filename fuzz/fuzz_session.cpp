// Whatever the bytes, a session must end in one of its three ways and print only lines of the
// kinds the program writes.

#include "parser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

bool issymbolname(std::string_view name) {
    for (std::int32_t t = 0; t < number_of_symboltypes; ++t)
        if (name == getcstring(symboltype(t))) return true;
    return false;
}

void check(bool condition, const char* what, const std::string& output) {
    if (condition) return;
    std::cerr << "check failed: " << what << "\noutput:\n" << output << "\n";
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream output;
    std::streambuf* saved = std::cout.rdbuf(output.rdbuf());

    symboltype result;
    {
        varstore<form> store;
        tokenizer tok(filereader(&input, "fuzz"));
        parser p(tok, store);
        result = p.parse(sym_Session).type;
    }
    std::cout.rdbuf(saved);

    const std::string text = output.str();
    check(result == sym_Session || result == sym_Command || result == sym_recover,
          "the parse returns Session, Command or _recover_", text);

    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(text.data() + start, end - start);
        bool echo = line.rfind("    formula: ", 0) == 0 && line.size() > 13;
        bool error = line.rfind("unexpected ", 0) == 0 && issymbolname(line.substr(11));
        check(echo || error, "every line is an echo or an error report", text);
    }
    std::string_view rest(text.data() + start, text.size() - start);
    if (result == sym_Command)
        check(rest.rfind("returning ", 0) == 0 && rest.size() > 10,
              "a returned command ends the output with its unterminated echo", text);
    else
        check(rest.empty(), "only a returned command leaves a line open", text);
    return 0;
}
