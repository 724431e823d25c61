#ifndef MODALREPL_NOTATION_H
#define MODALREPL_NOTATION_H

#include "../formulas/agent.h"
#include "../formulas/form.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace modal {

// A way of writing formulas down, for a program or a person that reads them: each formula on
// a line of its own. A notation may keep state from one formula to the next (a running
// number, a header written once).
class notation {
  public:
    virtual ~notation() = default;

    // Writes `f` without a line end after it.
    virtual void write(const form& f, std::ostream& out) = 0;

    // The name and the role that the input gave the formula written next, as TPTP's annotated
    // formulas have them, both empty for a formula without them. The notations that can
    // carry them keep them; the others pass them over.
    virtual void annotate(const std::string& name, const std::string& role) {
        (void)name;
        (void)role;
    }

    // Writes `f` as write does and gives it up, so that a notation that can free the nodes
    // as it writes them does so.
    virtual void writeandrelease(form&& f, std::ostream& out) {
        form last(std::move(f));
        write(last, out);
    }

  protected:
    // The digits of an agent that the input named by a number (the agent #3 of [3]p), empty
    // for an agent named by an identifier.
    static std::string_view agentnumber(const agent& a);
    // The agent of [] and <>.
    static bool defaultagent(const agent& a) { return a.getstring() == "#1"; }
};

} // namespace modal

#endif
