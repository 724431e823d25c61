#ifndef MODALREPL_PREFIXNOTATION_H
#define MODALREPL_PREFIXNOTATION_H

#include "notation.h"

namespace modal {

// The fully parenthesised prefix form that the session echoes: &( p, [ a ]( q ) ).
class prefixnotation : public notation {
  public:
    void write(const form& f, std::ostream& out) override;
    void writeandrelease(form&& f, std::ostream& out) override;
};

} // namespace modal

#endif
