#include "tokenizer.h"

#include <iostream>

int main() {
    filereader reader(&std::cin, "stdin");
    tokenizer tok(std::move(reader));
    std::cout << tok << "\n";
    std::cout << "type a modal formula followed by (;), or # to quit\n\n";
    tok.test();
    return 0;
}
