#ifndef MODALREPL_NOTATION_H
#define MODALREPL_NOTATION_H

#include "../formulas/agent.h"
#include "../formulas/annotation.h"
#include "../formulas/form.h"
#include "../formulas/formwalk.h"
#include "../formulas/textout.h"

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
    void write(const form& f, std::ostream& out);

    // What the input said of the formula written next: its name and role, as TPTP's annotated
    // formulas have them, both empty for a formula without them, and its logic. The notations
    // that can carry them keep them; the others pass them over.
    virtual void annotate(const annotation& about) { (void)about; }

    // Whether the notation can say that a formula is meant in logic `l`: a notation that
    // cannot writes formulas of K alone, since anything else would change their meaning.
    virtual bool expresses(const logic& l) const { return l.isK(); }

    // Whether names that the notation cannot write as they are come out in the escape of
    // names.h, which names::unescapednames undoes on what is read back.
    virtual bool escapes() const { return false; }

    // Whether each formula is a problem of its own for a prover, so that two formulas in one
    // output would be taken for one problem.
    virtual bool problems() const { return false; }

    // Why the notation cannot write `f`, or empty if it can.
    virtual std::string refuses(const form& f) const {
        (void)f;
        return {};
    }

    // Ends an output: what comes after starts a new one. A notation that writes something
    // around its formulas writes its end here, if it has written its start.
    virtual void finish(std::ostream& out) { (void)out; }

    // Writes `f` as write does and gives it up, freeing its nodes as they are written.
    void writeandrelease(form&& f, std::ostream& out);

  protected:
    // Writes `f` into `out`; with `release`, gives `f` up and frees the nodes that it alone
    // holds as they are written (formwalk::walkrelease).
    virtual void print(form& f, bool release, textout& out) = 0;

    // What a walk writes with: a textout borrowed from `owner` (textout::borrow), which the
    // walk holds in its own frame, and the way to let a function out of line write for a while.
    // No function out of line may be handed `out` itself, or its cursor leaves the registers.
    class walkout {
        textout& owner;

      public:
        textout out;

        explicit walkout(textout& o) : owner(o), out(o.borrow()) {}
        walkout(const walkout&) = delete;
        walkout& operator=(const walkout&) = delete;

        // Calls write(textout&) with the owner, and goes on after what it wrote.
        template <typename Write> void aside(Write write) {
            owner.takeback(out);
            try {
                write(owner);
            } catch (...) {
                out.takeback(owner);
                throw;
            }
            out.takeback(owner);
        }
        // Writes `text` between double quotes, as it is if `plain`, and otherwise aside as
        // quote(text, textout&) writes it, quotes and all.
        template <typename Quote> void quoted(std::string_view text, bool plain, Quote quote) {
            if (!plain) {
                aside([text, quote](textout& to) { quote(text, to); });
                return;
            }
            out.put('"');
            out.put(text);
            out.put('"');
        }
        // Gives the owner what was written.
        void giveback() { owner.takeback(out); }
    };

    // Walks `f` with `v`, releasing it with `release`, compiled into the caller
    // (formwalk::inlinewalk), so that a visitor that is a local there stays one.
    template <typename Visitor>
    [[gnu::always_inline]] static inline void walk(form& f, bool release, Visitor& v,
                                                   typename Visitor::context c = {}) {
        if (release)
            formwalk::inlinewalk<true>(f, v, c);
        else
            formwalk::inlinewalk<false>(f, v, c);
    }
    // The same for a visitor that writes with `w`, which has what was written at the end, a
    // fault too.
    template <typename Visitor>
    [[gnu::always_inline]] static inline void walk(form& f, bool release, Visitor& v, walkout& w,
                                                   typename Visitor::context c = {}) {
        try {
            walk(f, release, v, c);
        } catch (...) {
            w.giveback();
            throw;
        }
        w.giveback();
    }
};

} // namespace modal

#endif
