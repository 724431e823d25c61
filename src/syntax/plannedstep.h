#ifndef MODALREPL_PLANNEDSTEP_H
#define MODALREPL_PLANNEDSTEP_H

#include <cstddef>
#include <cstdint>
#include <limits>

namespace modal {

// A step of a parse, planned once for a state and the type of the lookahead: the conditions of
// the rules read nothing but that type, so the general loop would decide the same each time.
// Every parse follows the plan; a traced one takes each combined step below as the shifts and
// reductions it stands for. For a nonterminal, the shift is the goto that a reduction to it
// takes. One of
//   a shift to a state, which may also relabel: the target would at once reduce the shifted
//       ID to a Var (Var -> ID, whose action only passes the text on), so the step goes
//       straight to where the Var leads and relabels the symbol on the way; where the Var
//       would at once be reduced to a Formula too (Formula -> Var), the step goes on to where
//       the Formula leads, and the symbol becomes that Formula, made from the name;
//   a reduction of a rule, or of the plan's own rule beyond the grammar's, which takes Var -> ID
//       and then Formula -> Var as one step;
//   general: left to the general loop (errors, acceptance, anything the tables do not know);
//   by lookahead: read the lookahead first, then take the step planned for its type. Only a
//       state's first step, before a lookahead is read, is this.
// The code is one int32: a shift is its target (below 2^29), with `relabelbit` set to relabel
// and `formulabit` as well to make the Formula;
// a reduction of rule r is -r - 2; general is -1; by lookahead is the lowest int32. So the hot
// loop tells a shift by the sign alone.
class plannedstep {
  public:
    static constexpr plannedstep shift(std::size_t target) {
        return plannedstep(static_cast<std::int32_t>(target));
    }
    static constexpr plannedstep relabellingshift(std::size_t target) {
        return plannedstep(static_cast<std::int32_t>(target) | relabelbit);
    }
    static constexpr plannedstep formulashift(std::size_t target) {
        return plannedstep(static_cast<std::int32_t>(target) | relabelbit | formulabit);
    }
    static constexpr plannedstep reduction(std::size_t rule) {
        return plannedstep(-static_cast<std::int32_t>(rule) - 2);
    }
    static constexpr plannedstep general() { return plannedstep(-1); }
    static constexpr plannedstep bylookahead() {
        return plannedstep(std::numeric_limits<std::int32_t>::min());
    }

    constexpr bool isshift() const { return code >= 0; }
    constexpr bool relabels() const { return (code & relabelbit) != 0; }     // of a shift
    constexpr bool makesformula() const { return (code & formulabit) != 0; } // of a relabelling one
    // Tests the bit again rather than clearing them always: after a test of relabels(), the
    // compiler then clears them only where it is set.
    constexpr std::size_t target() const {
        return static_cast<std::size_t>(relabels() ? code & ~(relabelbit | formulabit) : code);
    }
    // The target of a shift that relabels nothing, as a goto never does.
    constexpr std::size_t gototarget() const { return static_cast<std::size_t>(code); }
    constexpr bool isgeneral() const { return code == -1; }
    constexpr bool isbylookahead() const {
        return code == std::numeric_limits<std::int32_t>::min();
    }
    constexpr bool isreduction() const { return code < -1 && !isbylookahead(); }
    constexpr std::size_t rule() const { return static_cast<std::size_t>(-(code + 2)); }

    constexpr bool operator==(const plannedstep&) const = default;

  private:
    static constexpr std::int32_t relabelbit = std::int32_t(1) << 30;
    static constexpr std::int32_t formulabit = std::int32_t(1) << 29;
    std::int32_t code;

    constexpr explicit plannedstep(std::int32_t encoded) : code(encoded) {}
};

} // namespace modal

#endif
