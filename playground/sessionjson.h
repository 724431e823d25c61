#ifndef MODALREPL_PLAYGROUND_SESSIONJSON_H
#define MODALREPL_PLAYGROUND_SESSIONJSON_H

#include "formulas/form.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The page's view of one session over `text`, as a JSON object:
//   "output"   everything the program prints for that input, byte for byte;
//   "commands" per command that echoes a formula: the line of its ';', whether it was
//              RETURN, its prefix and infix forms, its negation normal form in both, and
//              its tree (see formtree.h);
//   "errors"   each error report: kind, message, line, column, token and whether the
//              program kept quiet about it;
//   "trace"    at a trace level from 1 to 3, what the library prints at that level.
// The page has to show all of it without stalling, so every long text comes cut at a few
// thousand bytes (with "...cut": true beside it), and the lists stop after a few hundred
// entries (with "...left": how many more); sessionwhole gives any one text in full.
std::string sessionjson(std::string_view text, unsigned tracelevel);

// One text of the session in full, or as far as a limit of many MiB, as a JSON object
// {"text": ..., "cut": bool}. `what` names it: "output", "trace", or for the echoed command
// number `index` (from 0) "prefix", "infix", "nnf" or "nnfinfix". An unknown name or index
// gives an empty text.
std::string sessionwhole(std::string_view text, unsigned tracelevel, std::string_view what,
                         std::size_t index);

// The formulas that the session echoes, as the description lists them: the first few hundred,
// placeholders of errors included.
std::vector<modal::form> sessionformulas(std::string_view text);

#endif
