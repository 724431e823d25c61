// The Python module modallogic: the library's one call to parse, and its formulas as values.
// Nothing here walks a formula: children are made when they are asked for, one level at a
// time, and every conversion is the library's, which needs no recursion at any depth.

#include "decision/decider.h"
#include "formulas/formview.h"
#include "readers/parse.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace py = pybind11;
using namespace modal;

namespace {

// The agent as the JSON notation writes it: a number for an agent that the input numbered, a
// string for one it named.
py::object agentvalue(const agent& a) {
    // An empty number() marks an agent that the input named, and getstring() then gives the str.
    // Digits such as "3" become the int 3, so Python code can tell the two sorts of agent apart by
    // type.
    const std::string_view digits = a.number();
    if (digits.empty()) return py::str(a.getstring());
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return py::int_(value);
}

// Indexed by the numeric value of `answer`, so the order here must follow that enum in decider.h:
// answer::timeout is 2 and reads "timeout". A value added there needs its name at the same place
// here, or Decision.answer and its repr would show the wrong word or read past the end.
constexpr const char* answernames[] = {"yes", "no", "timeout", "memoryout", "stopped", "error"};

// The match is exact, case included. Any other name becomes a ValueError in Python, and as
// decide() takes the question as an argument, that happens before a search starts.
question questionnamed(std::string_view name) {
    if (name == "valid") return question::valid;
    if (name == "satisfiable") return question::satisfiable;
    throw py::value_error("no question '" + std::string(name) + "': ask valid or satisfiable");
}

// The model as its JSON writes it: worlds, root, the atoms true at each world, and the pairs of
// each agent's relation by the agent's name in prefix notation.
py::dict modelvalue(const kripkemodel& k) {
    // The result is built from new Python objects each time the property is read, so a caller who
    // changes the dict leaves the decision's own model as it was.
    py::dict model;
    model["worlds"] = k.worlds;
    model["root"] = k.root;
    py::list atoms;
    for (const std::vector<std::string>& world : k.true_atoms)
        atoms.append(py::cast(world));
    model["true"] = atoms;
    py::dict edges;
    // The keys are str for every agent, even for one that Formula.agent gives as an int, so an int
    // has to be converted before it is looked up here.
    for (const auto& [name, pairs] : k.edges) {
        py::list list;
        for (const auto& [from, to] : pairs)
            list.append(py::make_tuple(from, to));
        edges[py::str(name)] = list;
    }
    model["edges"] = edges;
    return model;
}

std::string describe(const readerror& e) {
    return "line " + std::to_string(e.at.line) + ", column " + std::to_string(e.at.column) + ": " +
           e.message;
}

// ModalSyntaxError(text) with the error's fields as attributes.
py::object errorobject(const py::object& type, const readerror& e) {
    // Calling the class makes an instance without raising it, which lets parse collect one for
    // each error and choose which to raise.
    py::object error = type(describe(e));
    error.attr("line") = e.at.line;
    error.attr("column") = e.at.column;
    error.attr("message") = e.message;
    return error;
}

} // namespace

PYBIND11_MODULE(modallogic, m) {
    m.doc() = "Formulas of multi-agent modal logic: parse, convert, normalise.";

    // A ValueError, so that code that catches bad input in general catches this too.
    static py::exception<readerror> syntaxerror(m, "ModalSyntaxError", PyExc_ValueError);
    syntaxerror.doc() = "The text has a syntax error: line, column (both from 1, the column "
                        "in bytes) and message of the first one, and errors, every one.";

    // Registered before Formula, so that the signature pybind11 writes into the help of
    // Formula.decide names the Python class Decision and not the C++ type.
    py::class_<decision>(m, "Decision", "What deciding a formula found.")
        .def_property_readonly(
            "answer",
            [](const decision& d) { return answernames[static_cast<std::size_t>(d.result)]; },
            "'yes' or 'no' to the question; 'timeout', 'memoryout', 'stopped' or 'error' "
            "without an answer.")
        .def_property_readonly(
            "model",
            [](const decision& d) -> py::object {
                // Only a satisfiable formula or one that is not valid comes with a model, so the
                // test has to stand before the dereference below.
                if (!d.model) return py::none();
                return modelvalue(*d.model);
            },
            "A model of a satisfiable formula, a countermodel of one that is not valid, as a "
            "dict of worlds, root, true (the atoms true at each world) and edges (each agent's "
            "pairs of worlds); else None.")
        .def_readonly("reason", &decision::reason, "Why there is no answer, or ''.")
        .def("__repr__", [](const decision& d) {
            return std::string("<Decision ") + answernames[static_cast<std::size_t>(d.result)] +
                   ">";
        });

    // No binding here changes a form. Keep it so: __hash__ is defined, and a Formula that serves
    // as a dict key must keep its hash and its equality while it is in the dict.
    py::class_<form>(m, "Formula", "A formula of multi-agent modal logic; immutable.")
        .def_property_readonly(
            "kind", [](const form& f) { return std::string(kindname(kindof(f))); },
            "The top operator: 'var', 'true', 'false', 'not', 'and', 'or', 'imp', 'equiv', "
            "'box' or 'dia'.")
        .def_property_readonly(
            "children",
            [](const form& f) {
                // A new tuple of size n starts with empty slots that Python code must not see, so
                // the loop has to fill all n of them before the tuple is returned.
                const std::size_t n = arity(f);
                py::tuple operands(n);
                for (std::size_t i = 0; i < n; ++i)
                    operands[i] = py::cast(operand(f, i));
                return operands;
            },
            "The operands, left to right.")
        .def_property_readonly(
            "name",
            [](const form& f) -> py::object {
                // The kind is tested first, so nameof is called for variables alone and every
                // other formula answers None instead of raising.
                if (kindof(f) != formkind::variable) return py::none();
                return py::str(nameof(f));
            },
            "The name of a variable, else None.")
        .def_property_readonly(
            "agent",
            [](const form& f) -> py::object {
                // Both modal operators carry an agent, so both kinds must pass this test before
                // agentof is called.
                const formkind k = kindof(f);
                if (k != formkind::box && k != formkind::diamond) return py::none();
                return agentvalue(agentof(f));
            },
            "The agent of a box or a diamond: an int for a numbered one ([3]p, and 1 for "
            "[]p), a str for a named one; else None.")
        .def(
            "to", [](const form& f, std::string_view notation) { return to_string(f, notation); },
            py::arg("notation"),
            "The formula in an output notation: prefix, infix, unicode, latex, tptp, dot, "
            "json, fol, modal, lwb or intohylo, whole (intohylo's begin and end included). "
            "ValueError for a notation that is not written or cannot write the formula.")
        .def(
            "nnf", [](const form& f) { return nnf(f); }, "The negation normal form.")
        .def(
            "decide",
            [](const form& f, std::string_view asked, double seconds) {
                // Only the time limit comes from Python. The other settings keep their defaults:
                // no memory limit, no stop flag and every technique switched on. With the default
                // of 0 seconds the decision has no limit at all.
                decidersettings settings;
                settings.seconds = seconds;
                return decider(settings).decide(f, questionnamed(asked));
            },
            py::arg("question") = "valid", py::arg("seconds") = 0.0,
            "Decides in K_n whether the formula is valid (or, with question='satisfiable', "
            "satisfiable), within `seconds` of wall-clock time (0: no limit).")
        .def("__str__", [](const form& f) { return to_string(f, "infix"); })
        .def("__repr__", [](const form& f) { return "<Formula " + to_string(f, "infix") + ">"; })
        .def(
            "__eq__", [](const form& a, const form& b) { return a == b; }, py::is_operator())
        .def("__hash__", [](const form& f) { return hashof(f); });

    m.def(
        "parse",
        [](std::string_view text, std::string_view notation) {
            // A result that tests false holds the errors, one that tests true the formulas. Text
            // with an error therefore yields no partial list, even if some of its formulas could
            // be read.
            parseresult result = parse(text, notation);
            if (!result) {
                py::list all;
                for (const readerror& e : result.errors())
                    all.append(errorobject(syntaxerror, e));
                // The exception to raise is a second object made from the first error, not the one
                // already in `all`. Its `errors` list thus holds an equal twin and not the
                // exception itself, which would make a reference cycle. front() relies on a failed
                // result having at least one error.
                py::object first = errorobject(syntaxerror, result.errors().front());
                first.attr("errors") = all;
                // The instance is set as Python's current error by hand, because it carries
                // attributes that a plain C++ throw would not bring along. This must come before
                // error_already_set is constructed, as that picks up the error pending at that
                // moment.
                PyErr_SetObject(syntaxerror.ptr(), first.ptr());
                throw py::error_already_set();
            }
            py::list formulas;
            for (const formulareader::entry& e : result.formulas())
                formulas.append(py::cast(e.formula));
            return formulas;
        },
        py::arg("text"), py::arg("notation") = "modal",
        "The formulas of a text in an input notation (modal, tptp, lwb, intohylo, unicode), "
        "as a list; raises ModalSyntaxError for a text with an error. In the modal language a "
        "single formula needs no ';'.");
}
