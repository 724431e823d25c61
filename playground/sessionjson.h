#ifndef MODALREPL_PLAYGROUND_SESSIONJSON_H
#define MODALREPL_PLAYGROUND_SESSIONJSON_H

#include <string>
#include <string_view>

// The page's view of one session over `text`, as a JSON object:
//   "output"   everything the program prints for that input, byte for byte;
//   "commands" per command that echoes a formula: the line of its ';', whether it was
//              RETURN, its prefix and infix forms, its negation normal form in both, and
//              its tree (see formtree.h);
//   "errors"   each error report: kind, message, line, column, token and whether the
//              program kept quiet about it;
//   "trace"    at a trace level from 1 to 3, what the library prints at that level.
// Large sessions are cut short in what they describe beyond the output, and say so.
std::string sessionjson(std::string_view text, unsigned tracelevel);

#endif
