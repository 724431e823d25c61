#ifndef MODALFMT_FORMULAINPUT_H
#define MODALFMT_FORMULAINPUT_H

#include "gnuoptions.h"

#include "formulas/form.h"
#include "input/fdoutbuf.h"
#include "input/sourcewindow.h"
#include "input/textplace.h"
#include "readers/formulareader.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Reads inputs one after the other, each a session of its own in the modal language or a file
// of formulas in another notation, hands on every formula without an error and reports every
// error in its place, with the line and a caret under it. What becomes of the formulas is the
// business of the program: modalfmt writes them, modalprove decides them.
class formulainput {
  public:
    // Thrown when the output cannot be written, or would pass its limit: nothing more can be
    // done then. The message says which, after the program's name and ": ".
    struct writeerror : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The exit statuses: an error in a formula; a file that cannot be read, or a wrong
    // command line.
    static constexpr int inputerror = 1;
    static constexpr int unreadable = 2;

    // Reads the notation `from`; standard input is the descriptor `in`. Messages about a file
    // begin with `program`. With `byname`, a file is read in the notation that its name or
    // its first line says, and in `from` where they say none.
    formulainput(const std::string& program, const std::string& from, modal::fdoutbuf& output,
                 std::ostream& errors, int in, bool byname = false);
    virtual ~formulainput() = default;

    // Reads the file `path`, or standard input for "-"; returns 0, inputerror or unreadable.
    int readfile(const std::string& path);

    // What --version prints: the program's name and version, then its copyright and licence.
    static void writeversion(std::ostream& out, const char* program, const char* version);

    // Throws writeerror if `output` has failed to write or has stopped at its limit.
    static void checkoutput(const modal::fdoutbuf& output);

    // A program's whole main: reads the arguments after the program's name into `options` (a
    // gnucommandline with a usage()), answers --help, --version and a wrong command line, and
    // hands any other to `work`, which returns the exit status. Both outputs go through
    // buffers of our own: a write to standard output that fails is then ours to report, and
    // each message goes to standard error in one write. A failed write, and a broken invariant
    // or exhausted memory, are reported with `program`'s name and status 1 instead of aborting.
    template <class options>
    static int runmain(const char* program, const char* version, int argc, char** argv,
                       int (*work)(const options& settings, modal::fdoutbuf& output,
                                   std::ostream& errors)) {
        return guarded(program, argc, argv,
                       [&](const std::vector<std::string>& arguments, modal::fdoutbuf& output,
                           std::ostream& errors) {
                           const options settings(arguments);
                           std::ostream out(&output);
                           int status = 0;
                           switch (settings.what) {
                           case gnucommandline::request::wrong:
                               errors << program << ": " << settings.problem << " (see " << program
                                      << " --help)\n";
                               return unreadable;
                           case gnucommandline::request::help: out << options::usage(); break;
                           case gnucommandline::request::version:
                               writeversion(out, program, version);
                               break;
                           case gnucommandline::request::work:
                               status = work(settings, output, errors);
                               break;
                           }
                           out.flush();
                           checkoutput(output);
                           return status;
                       });
    }

  protected:
    modal::fdoutbuf& output;
    std::ostream out;
    std::ostream& errors;

    // One formula of the input `file` (as its messages name it), with what the input says of
    // it when `annotated` (a notation with its own reader, not a session of commands).
    // Returns an error to report at the formula's place, or "".
    virtual std::string take(modal::formulareader::entry&& e, const std::string& file,
                             bool annotated) = 0;
    // A formula of the input `file` that had an error, and so is not handed on: its message
    // has been written.
    virtual void rejected(const std::string& file) { (void)file; }
    // After the last formula of an input.
    virtual void endfile(const std::string& file) { (void)file; }

  private:
    // Runs `run` on the arguments after the program's name and both outputs, and reports what
    // it throws, as runmain says.
    using programrun = std::function<int(const std::vector<std::string>& arguments,
                                         modal::fdoutbuf& output, std::ostream& errors)>;
    static int guarded(const char* program, int argc, char** argv, const programrun& run);

    std::string program;
    // The notation of the input, or the one where a file's name says none.
    std::string from;
    bool byname;
    int in;
    // Standard input, kept over its sessions: a "-" after another one reads on where the
    // first one stopped.
    std::unique_ptr<modal::sourcewindow> stdinwindow;

    int session(modal::sourcewindow& window, const std::string& name, const std::string& notation);
    // Read `input`, the text of `window`, and hand on its formulas; true if it had an error.
    bool readcommands(std::istream& input, modal::sourcewindow& window, const std::string& name);
    bool readformulas(std::istream& input, modal::sourcewindow& window, const std::string& name,
                      const std::string& notation);
    // The one way out for an error in an input: its place, its message, its line and a caret.
    void report(modal::sourcewindow& window, const std::string& name, modal::textplace at,
                const std::string& message);
};

#endif
