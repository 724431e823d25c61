// Prints the page's description of the session on standard input, computed natively, so that
// the browser test can compare the page with the library as the program links it; with `what`
// and `index`, one of its texts in full instead (see sessionjson.h).
//
//     sessionjson [tracelevel [what [index]]] < session

#include "sessionjson.h"

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    unsigned tracelevel = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 0;
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    if (argc > 2) {
        std::size_t index = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
        std::cout << sessionwhole(text, tracelevel, argv[2], index) << "\n";
    } else {
        std::cout << sessionjson(text, tracelevel) << "\n";
    }
    return 0;
}
