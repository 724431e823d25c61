#ifndef MODALFMT_FORMATTER_H
#define MODALFMT_FORMATTER_H

#include "input/fdoutbuf.h"
#include "input/sourcewindow.h"
#include "input/textplace.h"
#include "notations/notation.h"

#include <iosfwd>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

using namespace modal;

class commandline;

// Reads inputs one after the other, each a session of its own in the modal language or a file
// of formulas in another notation, writes every formula without an error in the chosen
// notation and reports every error in its place.
class formatter {
  public:
    // Thrown when the output cannot be written, or would pass its limit: nothing more can be
    // done then. The message says which, after "modalfmt: ".
    struct writeerror : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The exit statuses: an error in a formula; a file that cannot be read.
    static constexpr int inputerror = 1;
    static constexpr int unreadable = 2;

    // Writes formulas to `output`, errors to `errors`; standard input is the descriptor `in`.
    formatter(const commandline& settings, fdoutbuf& output, std::ostream& errors, int in);

    // Formats the file `path`, or standard input for "-"; returns 0, inputerror or unreadable.
    int formatfile(const std::string& path);

    // Throws writeerror if `output` has failed to write or has stopped at its limit.
    static void checkoutput(const fdoutbuf& output);

  private:
    std::unique_ptr<notation> writer;
    // The notation of the input, and whether it is read as sessions of commands.
    bool sessions;
    std::string notationname;
    std::string from;
    bool nnf;
    fdoutbuf& output;
    std::ostream out;
    // The formulas go out here, where the first write that fails throws: a formula whose tree
    // is far larger than its nodes (a shared normal form) stops there instead of being walked
    // to its end for nothing.
    std::ostream formulas;
    std::ostream& errors;
    int in;
    // Standard input, kept over its sessions: a "-" after another one reads on where the
    // first one stopped.
    std::unique_ptr<sourcewindow> stdinwindow;

    int session(sourcewindow& window, const std::string& name);
    // Read `input`, the text of `window`, and write its formulas; true if it had an error.
    bool readcommands(std::istream& input, sourcewindow& window, const std::string& name);
    bool readformulas(std::istream& input, sourcewindow& window, const std::string& name);
    // The one way out for an error in an input: its place, its message, its line and a caret.
    void report(sourcewindow& window, const std::string& name, textplace at,
                const std::string& message);
    void write(form&& f);
};

#endif
