#ifndef MODALREPL_MODALNOTATION_H
#define MODALREPL_MODALNOTATION_H

#include "infixnotation.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace modal {

// The language of modalrepl itself: the infix notation with each formula ended by ;, so that
// what is written is a session that modalrepl (or modalfmt) reads back, command by command.
class modalnotation : public infixnotation {
  protected:
    void print(form& f, bool release, textout& out) override;
};

// The Logics Workbench: ~ & v -> <->, true and false, box and dia for agent #1 and box3 and
// dia3 for the numbered agents. LWB has no named agents: a formula with one is refused. A name
// that LWB would read as a keyword (v, box2, true, ...) or not at all is written in the escape
// of names.h.
class lwbnotation : public infixnotation {
  public:
    lwbnotation();
    std::string refuses(const form& f) const override;

    std::size_t openmodality(const modal& m, textout& out) const;

  protected:
    void print(form& f, bool release, textout& out) override;
};

// The input files of the hybrid-logic provers: begin, then each formula ended by ;, then end,
// with ~ & | -> <->, true and false, and [r]F and <r>F for the relation r, the agent's name.
// An agent or a name that is no word of the notation, or one of its keywords (v, A, E, down,
// the nominals n1, ...), is written in the escape of names.h; so are the numbered agents, #3 as
// q___233, since the notation has no numbers for them.
class intohylonotation : public infixnotation {
    bool started = false;

  public:
    intohylonotation();
    void finish(std::ostream& out) override;

    std::size_t openmodality(const modal& m, textout& out) const;

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
