#ifndef MODALFMT_FORMATTER_H
#define MODALFMT_FORMATTER_H

#include "formulainput.h"
#include "notations/notation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_set>
#include <utility>

class commandline;

// Writes every formula of its inputs in the chosen notation: to standard output, to the file of
// -o FILE, or each to a file of its own in the folder of -o DIR.
class formatter : public formulainput {
    // A file that the formatter writes, and closes when it is done.
    struct ownfile {
        int fd;
        modal::fdoutbuf buffer;
        explicit ownfile(const std::string& path);
        ~ownfile();
        ownfile(const ownfile&) = delete;
        ownfile& operator=(const ownfile&) = delete;
    };

  public:
    // Writes formulas to `output`, errors to `errors`; standard input is the descriptor `in`.
    formatter(const commandline& settings, modal::fdoutbuf& output, std::ostream& errors, int in);

    // Formats the file `path`, or standard input for "-"; returns 0, inputerror or unreadable.
    int formatfile(const std::string& path) { return readfile(path); }
    // Ends the output after the last file; returns 0, or inputerror if the output could not
    // take every formula.
    int finish();

  protected:
    std::string take(modal::formulareader::entry&& e, const std::string& file,
                     bool annotated) override;

  private:
    std::unique_ptr<modal::notation> writer;
    std::string notationname;
    bool nnf;
    std::uint64_t maxoutput;
    // The file of -o FILE, which the output goes to instead of standard output.
    std::unique_ptr<ownfile> file;
    // The formulas go out here, where the first write that fails throws: a formula whose tree
    // is far larger than its nodes (a shared normal form) stops there instead of being walked
    // to its end for nothing.
    std::ostream formulas;
    // The folder of -o DIR, where each formula goes to a file of its own; empty for one output.
    std::string folder;
    std::uint64_t filed = 0;
    std::unordered_set<std::string> filenames;
    // The extension of those files, and the stream that writes each in turn: one whose buffer
    // changes from file to file, since making a stream costs a copy of the locale.
    std::string extension;
    std::ostream filestream{nullptr};
    // Where each formula is a problem of its own and all go to one output: the first, held
    // until it is known to be the only one.
    std::optional<std::pair<modal::form, modal::annotation>> held;
    bool toomany = false;
    // What is said of every formula of a session.
    modal::annotation sessionformula;

    void writeto(modal::form&& f, std::ostream& to);
    // Writes `f` to a file of its own in `folder`.
    void writefile(modal::form&& f, const modal::annotation& about);
};

#endif
