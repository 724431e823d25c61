/*
 * Reads a command line in two layers. readoptions() walks the arguments once, finds each option's
 * row and its value, and passes both to a handler whose verdict says whether to go on.
 * gnucommandline::read() supplies that handler: it answers help and version itself and leaves the
 * rest to the derived class's option(), which can check a notation's name with notation().
 * Failures travel back as false or `wrong`, with the reason in `problem`.
 */
#include "gnuoptions.h"

#include "readers/notationtable.h"

#include <string_view>

namespace {

// The option that `given` names, whole or abbreviated; null, with `problem` set, for none.
const optionspec* lookup(const std::string& given, std::span<const optionspec> specs,
                         std::string& problem) {
    const optionspec* found = nullptr;
    for (const optionspec& o : specs) {
        std::string_view name = o.name;
        if (name == given) return &o;
        // An empty name, as in "--=x", would begin every option's name, so it is kept from
        // matching. A whole name returns at once, even after one abbreviation has matched.
        if (!given.empty() && name.substr(0, given.size()) == given) {
            if (found) {
                problem = "option '--" + given + "' is ambiguous";
                return nullptr;
            }
            found = &o;
        }
    }
    if (!found) problem = "unknown option '--" + given + "'";
    return found;
}

} // namespace

bool readoptions(const std::vector<std::string>& arguments, std::span<const optionspec> specs,
                 const std::function<optionverdict(const std::string&, const std::string&)>& handle,
                 std::vector<std::string>& files, std::string& problem) {
    bool optionsend = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsend || argument == "-" || argument.empty() || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsend = true;
            continue;
        }
        const bool isshort = argument.rfind("--", 0) != 0;
        const optionspec* found = nullptr;
        std::size_t equals = std::string::npos;
        if (isshort) {
            // argument[1] exists here, since "-" alone was taken as a file above.
            for (const optionspec& o : specs)
                if (o.letter != 0 && o.letter == argument[1]) found = &o;
            // A value may follow the letter at once, as in -ofile.
            if (!found || (argument.size() > 2 && !found->hasvalue)) {
                problem = "unknown option '" + argument + "'";
                return false;
            }
            // Stands in for the place of "=", so that the value starts at 2: "-ofile" gives
            // "file", and "-o=file" gives "=file".
            if (argument.size() > 2) equals = 1;
        } else {
            equals = argument.find('=');
            // For "--from=tptp" `equals` is 6, so the name is the 4 characters from 2 on. Without
            // "=" the npos takes the rest.
            const std::string given =
                argument.substr(2, equals == std::string::npos ? equals : equals - 2);
            found = lookup(given, specs, problem);
            if (!found) return false;
        }
        const std::string name = found->name;
        std::string value;
        if (equals != std::string::npos) {
            if (!found->hasvalue) {
                problem = "option '--" + name + "' takes no value";
                return false;
            }
            value = argument.substr(equals + 1);
        } else if (found->hasvalue) {
            if (i + 1 >= arguments.size()) {
                problem = "option '--" + name + "' needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like, even "--" or another option;
            // moving `i` keeps it from being read again.
            value = arguments[++i];
        }
        switch (handle(name, value)) {
        case optionverdict::next: break;
        case optionverdict::wrong: return false;
        // Later arguments are not looked at, and `files` may stay empty.
        case optionverdict::stop: return true;
        }
    }
    if (files.empty()) files.push_back("-");
    return true;
}

std::string gnucommandline::joined(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three names the second gets ", " and the last " or "; a single name gets neither.
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

std::vector<std::string> gnucommandline::notations(bool written) {
    std::vector<std::string> names;
    for (const modal::notationrow& row : modal::notationtable())
        if (written ? row.writable() : row.readable()) names.emplace_back(row.name);
    return names;
}

void gnucommandline::read(const std::vector<std::string>& arguments,
                          std::span<const optionspec> specs) {
    // The handler calls the pure virtual option(), so read() must not run before the derived
    // class's part of the object is under construction. A wrong option ahead of --help still makes
    // the line wrong.
    const auto handle = [this](const std::string& name, const std::string& value) {
        if (name != "help" && name != "version") return option(name, value);
        what = name == "help" ? request::help : request::version;
        return optionverdict::stop;
    };
    if (!readoptions(arguments, specs, handle, files, problem)) what = request::wrong;
}

optionverdict gnucommandline::notation(const std::string& value, bool written, std::string& into) {
    const modal::notationrow* row = modal::findnotation(value);
    if (!row || !(written ? row->writable() : row->readable())) {
        problem = "unknown notation '" + value + "': choose " + joined(notations(written));
        return optionverdict::wrong;
    }
    // Reached only for an accepted name; a refused one leaves `into` as it was.
    into = value;
    return optionverdict::next;
}
