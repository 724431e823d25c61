#ifndef MODALFMT_FORMATTER_H
#define MODALFMT_FORMATTER_H

#include "fdoutbuf.h"
#include "notation.h"
#include "sourcewindow.h"

#include <iosfwd>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

class commandline;

// Reads inputs one after the other, each a session of its own, writes the formula of every
// command without an error in the chosen notation and reports every error in its place.
class formatter {
  public:
    // Thrown when the output cannot be written: nothing more can be done then.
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

    // Throws writeerror if `output` has failed to write.
    static void checkoutput(const fdoutbuf& output);

  private:
    std::unique_ptr<notation> writer;
    bool nnf;
    fdoutbuf& output;
    std::ostream out;
    std::ostream& errors;
    int in;
    // Standard input, kept over its sessions: a "-" after another one reads on where the
    // first one stopped.
    std::unique_ptr<sourcewindow> stdinwindow;

    int session(sourcewindow& window, const std::string& name);
    void write(form&& f);
};

#endif
