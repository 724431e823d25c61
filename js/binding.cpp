// The npm package's entry into the library: formulas live here, in a table of handles that
// the JavaScript side holds by number and gives back when its objects are collected. Every
// call that makes a string leaves it in one buffer, valid until the next such call.

#include "decision/decider.h"
#include "formulas/formview.h"
#include "readers/parse.h"

#include <cstddef>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../playground/json.h"
#include "../playground/sessionjson.h"

using namespace modal;

namespace {

std::vector<form> handles;
std::vector<std::uint32_t> unused;
std::string lastresult;

std::uint32_t keep(form f) {
    if (unused.empty()) {
        handles.push_back(std::move(f));
        return static_cast<std::uint32_t>(handles.size() - 1);
    }
    std::uint32_t id = unused.back();
    unused.pop_back();
    handles[id] = std::move(f);
    return id;
}

const char* result(std::string text) {
    lastresult = std::move(text);
    return lastresult.c_str();
}

// {"error": ...} for a call that failed, as JSON.
const char* failure(std::string_view kind, const std::exception& e) {
    std::string out = "{";
    json::appendkey(out, kind, true);
    json::appendstring(out, e.what());
    out += '}';
    return result(std::move(out));
}

} // namespace

extern "C" {

// {"formulas":[HANDLE,...]}, {"errors":[{"line":L,"column":C,"message":M},...]}, or
// {"notation": why} for a notation that is not read.
EMSCRIPTEN_KEEPALIVE const char* modal_parse(const char* text, std::size_t length,
                                             const char* notation) {
    try {
        parseresult r = parse(std::string_view(text, length), notation);
        std::string out = "{";
        if (r) {
            json::appendkey(out, "formulas", true);
            out += '[';
            for (std::size_t i = 0; i < r.formulas().size(); ++i) {
                if (i > 0) out += ',';
                json::appendnumber(out, keep(r.formulas()[i].formula));
            }
        } else {
            json::appendkey(out, "errors", true);
            out += '[';
            bool first = true;
            for (const readerror& e : r.errors()) {
                if (!first) out += ',';
                first = false;
                out += '{';
                json::appendkey(out, "line", true);
                json::appendnumber(out, e.at.line);
                json::appendkey(out, "column");
                json::appendnumber(out, e.at.column);
                json::appendkey(out, "message");
                json::appendstring(out, e.message);
                out += '}';
            }
        }
        out += "]}";
        return result(std::move(out));
    } catch (const std::invalid_argument& e) {
        return failure("notation", e);
    } catch (const std::exception& e) {
        return failure("failure", e);
    }
}

// {"formulas":[HANDLE,...]}: the formulas that a session of the modal language echoes, as the
// playground lists them, errors or not.
EMSCRIPTEN_KEEPALIVE const char* modal_sessionformulas(const char* text, std::size_t length) {
    try {
        std::string out = "{";
        json::appendkey(out, "formulas", true);
        out += '[';
        bool first = true;
        for (form& f : sessionformulas(std::string_view(text, length))) {
            if (!first) out += ',';
            first = false;
            json::appendnumber(out, keep(std::move(f)));
        }
        out += "]}";
        return result(std::move(out));
    } catch (const std::exception& e) {
        return failure("failure", e);
    }
}

EMSCRIPTEN_KEEPALIVE void modal_release(std::uint32_t id) {
    handles[id] = form(op_true);
    unused.push_back(id);
}

// The kind's number, in the order of formkind.
EMSCRIPTEN_KEEPALIVE int modal_kind(std::uint32_t id) {
    return static_cast<int>(kindof(handles[id]));
}

EMSCRIPTEN_KEEPALIVE const char* modal_kindname(int kind) {
    return result(std::string(kindname(static_cast<formkind>(kind))));
}

EMSCRIPTEN_KEEPALIVE int modal_arity(std::uint32_t id) {
    return static_cast<int>(arity(handles[id]));
}

// A new handle to operand `which`.
EMSCRIPTEN_KEEPALIVE std::uint32_t modal_operand(std::uint32_t id, int which) {
    return keep(operand(handles[id], static_cast<std::size_t>(which)));
}

EMSCRIPTEN_KEEPALIVE const char* modal_name(std::uint32_t id) {
    return result(nameof(handles[id]));
}

// The agent of a box or a diamond: its digits for a numbered agent, else its name after a
// space, so that the two cannot be confused.
EMSCRIPTEN_KEEPALIVE const char* modal_agent(std::uint32_t id) {
    agent a = agentof(handles[id]);
    std::string_view digits = a.number();
    return result(digits.empty() ? " " + a.getstring() : std::string(digits));
}

// {"text": ...}, or {"notation": why} for a notation that is not written or that cannot write
// the formula.
EMSCRIPTEN_KEEPALIVE const char* modal_to(std::uint32_t id, const char* notation) {
    try {
        std::string out = "{";
        json::appendkey(out, "text", true);
        json::appendstring(out, to_string(handles[id], notation));
        out += '}';
        return result(std::move(out));
    } catch (const std::invalid_argument& e) {
        return failure("notation", e);
    } catch (const std::domain_error& e) {
        return failure("notation", e);
    } catch (const std::exception& e) {
        return failure("failure", e);
    }
}

EMSCRIPTEN_KEEPALIVE std::uint32_t modal_nnf(std::uint32_t id) {
    return keep(nnf(handles[id]));
}

EMSCRIPTEN_KEEPALIVE int modal_equal(std::uint32_t a, std::uint32_t b) {
    return handles[a] == handles[b] ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t modal_hash(std::uint32_t id) {
    return static_cast<std::uint32_t>(hashof(handles[id]));
}

// Decides whether the formula is valid (`valid` not 0) or satisfiable, within `seconds` (0
// for no limit): {"answer": "yes"|"no"|"timeout"|"memoryout"|"stopped"|"error", "reason":
// ..., "model": the model's JSON or null, "worlds": N, "branches": N}.
EMSCRIPTEN_KEEPALIVE const char* modal_decide(std::uint32_t id, int valid, double seconds) {
    try {
        decidersettings settings;
        settings.seconds = seconds;
        decision d =
            decider(settings).decide(handles[id], valid ? question::valid : question::satisfiable);
        static constexpr const char* answers[] = {"yes",       "no",      "timeout",
                                                  "memoryout", "stopped", "error"};
        std::string out = "{";
        json::appendkey(out, "answer", true);
        json::appendstring(out, answers[static_cast<int>(d.result)]);
        json::appendkey(out, "reason");
        json::appendstring(out, d.reason);
        json::appendkey(out, "model");
        if (d.model) {
            std::ostringstream model;
            d.model->writejson(model);
            out += model.str();
        } else {
            out += "null";
        }
        json::appendkey(out, "worlds");
        json::appendnumber(out, d.worlds);
        json::appendkey(out, "branches");
        json::appendnumber(out, d.branches);
        out += '}';
        return result(std::move(out));
    } catch (const std::exception& e) {
        return failure("failure", e);
    }
}
}
