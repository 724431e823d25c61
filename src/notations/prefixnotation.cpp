#include "prefixnotation.h"

namespace modal {

void prefixnotation::write(const form& f, std::ostream& out) {
    f.printprefix(out);
}

void prefixnotation::writeandrelease(form&& f, std::ostream& out) {
    std::move(f).printprefixandrelease(out);
}

} // namespace modal
