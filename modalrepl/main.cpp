#include "input/fdinbuf.h"
#include "input/fdoutbuf.h"
#include "syntax/parser.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <unistd.h>

using namespace modal;

namespace {

void report(const char* what, int error) {
    std::cerr << "modalrepl: " << what << ": " << std::strerror(error) << "\n";
}

} // namespace

int main() {
    // Our own buffers over the descriptors: a write that fails, an input or output that would
    // block, a read error and the offset of a seekable input are then ours to deal with.
    fdoutbuf output(STDOUT_FILENO);
    fdinbuf input(STDIN_FILENO, &output);
    std::ostream out(&output);
    std::istream in(&input);
    // The reader flushes the output before a read that could wait.
    in.tie(&out);

    varstore<form> store;
    tokenizer tok(filereader(&in, "stdin"));
    out << tok << "\n";
    out << "type a modal formula followed by (;), or # to quit\n\n";

    try {
        parser p(tok, store, out);
        p.tracelevel = 0;
        symbol result = p.parse(sym_Session);
        out << "parser returned " << result << "\n";
    } catch (const std::exception& e) {
        // Only a broken invariant or exhausted memory gets here: say so instead of aborting.
        out.flush();
        std::cerr << "modalrepl: internal error: " << e.what() << "\n";
        return 1;
    }
    out.flush();
    if (output.failure() != 0) {
        report("write error", output.failure());
        return 1;
    }
    if (input.failure() != 0) {
        report("read error", input.failure());
        return 1;
    }
    // Whoever reads the input after us goes on just past the last token that we took.
    tok.giveback();
    return 0;
}
