#ifndef MODALFMT_FORMATTER_H
#define MODALFMT_FORMATTER_H

#include "notation.h"
#include "sourcewindow.h"

#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <streambuf>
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

    // Writes formulas to `out`, errors to `errors`; standard input is `in`.
    formatter(const commandline& settings, std::ostream& out, std::ostream& errors,
              std::streambuf& in);

    // Formats the file `path`, or standard input for "-"; returns 0, inputerror or unreadable.
    int formatfile(const std::string& path);

    // Throws writeerror if `out` has failed to write.
    static void checkoutput(std::ostream& out);

  private:
    std::unique_ptr<notation> writer;
    bool nnf;
    std::ostream& out;
    std::ostream& errors;
    std::streambuf& in;
    // Standard input, kept over its sessions: a "-" after another one reads on where the
    // first one stopped.
    std::unique_ptr<sourcewindow> stdinwindow;

    int session(sourcewindow& window, const std::string& name);
    void write(form&& f);
};

#endif
