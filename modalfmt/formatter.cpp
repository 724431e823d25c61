#include "formatter.h"

#include "commandline.h"
#include "readers/notationtable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ios>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace modal;

namespace {

bool isfolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether -o PATH names a folder: always for the notations whose formulas are problems of their
// own, and for any other where PATH is a folder already or ends in a slash.
bool folderoutput(const commandline& settings, const notation& writer) {
    if (settings.output.empty()) return false;
    return settings.outputdir || writer.problems() || isfolder(settings.output) ||
           settings.output.back() == '/';
}

// A file name for a formula named `name`: its letters, digits and the characters . - _ as they
// are, any other byte as _, and never one that starts with a dot.
std::string filestem(const std::string& name) {
    std::string stem;
    for (char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        stem += kept ? c : '_';
    }
    if (!stem.empty() && stem[0] == '.') stem[0] = '_';
    return stem;
}

} // namespace

formatter::ownfile::ownfile(const std::string& path)
    : fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)), buffer(fd) {
    if (fd < 0) throw writeerror(path + ": " + std::strerror(errno));
}

formatter::ownfile::~ownfile() {
    buffer.pubsync();
    if (fd >= 0) ::close(fd);
}

// The output is standard output or the file of -o FILE; formulainput reports to it and ties
// the input to it, so that one is chosen before it is made.
formatter::formatter(const commandline& settings, fdoutbuf& standardoutput, std::ostream& errors,
                     int in)
    : formulainput("modalfmt", settings.from, standardoutput, errors, in, !settings.fromgiven),
      writer(makewriter(settings.notation, writeroptions{settings.role})),
      notationname(settings.notation), nnf(settings.nnf),
      maxoutput(settings.maxoutput == 0 ? UINT64_MAX : settings.maxoutput),
      file(settings.output.empty() || folderoutput(settings, *writer)
               ? nullptr
               : std::make_unique<ownfile>(settings.output)),
      formulas(file ? &file->buffer : &output) {
    output.limit(maxoutput);
    if (file) file->buffer.limit(maxoutput);
    formulas.exceptions(std::ios::badbit);
    sessionformula.words = true;
    if (folderoutput(settings, *writer)) {
        folder = settings.output;
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            throw writeerror(folder + ": " + std::strerror(errno));
        if (folder.back() != '/') folder += '/';
        extension = findnotation(notationname)->extension;
    }
}

std::string formatter::take(formulareader::entry&& e, const std::string&, bool annotated) {
    if (annotated && !writer->expresses(*e.logic))
        return "the formula is meant in the logic " + e.logic->describe() +
               ", which --to=" + notationname + " cannot say: write tptp, fol or json";
    if (std::string refusal = writer->refuses(e.formula); !refusal.empty()) return refusal;
    form f = std::move(e.formula);
    // A session's formulas say nothing of themselves, and their names are words.
    const annotation& about = annotated ? e : sessionformula;
    // Shared, so that a normal form as large as nested equivalences make it costs no more
    // memory than its input: the writers write its tree all the same.
    if (nnf) f = f.sharednnf(1);
    if (!folder.empty()) {
        writefile(std::move(f), about);
        return {};
    }
    if (writer->problems()) {
        // Two problems in one output would be read as one: the first waits to be the only one.
        if (toomany) return {};
        if (held) {
            errors << "modalfmt: more than one formula, and --to=" << notationname
                   << " writes each as a problem of its own: write them to a folder with -o DIR, "
                      "a file for each\n"
                   << std::flush;
            toomany = true;
            held.reset();
            return {};
        }
        held.emplace(std::move(f), about);
        return {};
    }
    writer->annotate(about);
    writeto(std::move(f), formulas);
    checkoutput(file ? file->buffer : output);
    return {};
}

void formatter::writeto(form&& f, std::ostream& to) {
    try {
        writer->writeandrelease(std::move(f), to);
        to << '\n';
    } catch (const std::ios_base::failure&) {
        // The output has failed, which checkoutput reports.
    }
}

void formatter::writefile(form&& f, const annotation& about) {
    ++filed;
    std::string stem =
        about.name.empty() ? "formula_" + std::to_string(filed) : filestem(about.name);
    // Two formulas of one name get files of their own all the same.
    for (const std::string base = stem; !filenames.insert(stem).second;)
        stem = base + "_" + std::to_string(filed);
    const std::string path = folder + stem + extension;
    ownfile target(path);
    target.buffer.limit(maxoutput);
    // The stream lets go of the file's buffer however the writing ends.
    struct attached {
        std::ostream& to;
        attached(std::ostream& s, std::streambuf& file) : to(s) {
            to.rdbuf(&file);
            to.exceptions(std::ios::badbit);
        }
        ~attached() {
            to.exceptions(std::ios::goodbit);
            to.rdbuf(nullptr);
        }
        attached(const attached&) = delete;
        attached& operator=(const attached&) = delete;
    } stream(filestream, target.buffer);
    std::ostream& to = stream.to;
    writer->annotate(about);
    writeto(std::move(f), to);
    try {
        writer->finish(to);
        to.flush();
    } catch (const std::ios_base::failure&) {
    }
    if (target.buffer.overran() || target.buffer.failure() != 0) {
        const std::string problem =
            target.buffer.overran()
                ? "it would pass --max-output=" + std::to_string(maxoutput) + " bytes"
                : std::strerror(target.buffer.failure());
        throw writeerror("write error: " + path + ": " + problem);
    }
}

int formatter::finish() {
    if (held) {
        writer->annotate(held->second);
        writeto(std::move(held->first), formulas);
        held.reset();
    }
    // A stream that has failed throws at its flush too; checkoutput says why.
    try {
        if (folder.empty()) writer->finish(formulas);
        formulas.flush();
    } catch (const std::ios_base::failure&) {
    }
    out.flush();
    checkoutput(file ? file->buffer : output);
    return toomany ? inputerror : 0;
}
