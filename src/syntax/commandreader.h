#ifndef MODALREPL_COMMANDREADER_H
#define MODALREPL_COMMANDREADER_H

#include "../formulas/form.h"
#include "../input/textplace.h"
#include "errorreport.h"
#include "errorwords.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace modal {

// Reads a session in the modal language as a file of formulas: the formula of each echo,
// RETURN and NNF command, meta-variables stored and used on the way, and the errors as a
// person fixing the file wants them. Nothing is written anywhere.
//
// `command` is called at the end of every command with where its `;` stands, whether the
// command had an error, and, for a command without one that gives a formula, that formula,
// which it may take; null for the others. `error` is called for the first syntax error of each
// command, not for the errors that follow it, and for every undefined meta-variable; a
// command with an error gives no formula. An error for which `ignored` holds counts for
// nothing. Returns whether there was an error.
//
// The errors are worded as the parser words them (modalrepl's messages), or, given
// `usertext`, which gives back the text of the input, as the person who wrote it reads them
// (errorwords.h); then a comment that never ends is the rest of the input, and nothing
// after its error is read as commands.
bool readcommands(std::istream& input, const std::string& name,
                  const std::function<void(form* formula, bool failed, textplace end)>& command,
                  const std::function<void(const errorreport& e)>& error,
                  const std::function<bool(const errorreport& e)>& ignored = {},
                  const inputtext& usertext = {});

} // namespace modal

#endif
