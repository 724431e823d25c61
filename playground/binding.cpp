// The page's entry into the library: the text of a session in, its description out.

#include "sessionjson.h"

#include <cstddef>
#include <emscripten/emscripten.h>
#include <string>
#include <string_view>

namespace {
std::string lastresult;
}

// The JSON of sessionjson, NUL-terminated, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* playground_session(const char* text, std::size_t length,
                                                               unsigned tracelevel) {
    lastresult = sessionjson(std::string_view(text, length), tracelevel);
    return lastresult.c_str();
}

// The JSON of sessionwhole, as playground_session.
extern "C" EMSCRIPTEN_KEEPALIVE const char* playground_whole(const char* text, std::size_t length,
                                                             unsigned tracelevel, const char* what,
                                                             std::size_t index) {
    lastresult = sessionwhole(std::string_view(text, length), tracelevel, what, index);
    return lastresult.c_str();
}
