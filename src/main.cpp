#include "parser.h"

#include <exception>
#include <iostream>

int main() {
    // Our own buffering on both streams; the reader flushes the output before it could block.
    std::ios::sync_with_stdio(false);

    varstore<form> store;
    tokenizer tok(filereader(&std::cin, "stdin"));
    std::cout << tok << "\n";
    std::cout << "type a modal formula followed by (;), or # to quit\n\n";

    try {
        parser p(tok, store);
        p.tracelevel = 0;
        symbol result = p.parse(sym_Session);
        std::cout << "parser returned " << result << "\n";
    } catch (const std::exception& e) {
        // Only a broken invariant or exhausted memory gets here: say so instead of aborting.
        std::cout.flush();
        std::cerr << "modalrepl: internal error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
