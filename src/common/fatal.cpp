#include "common/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace common {

void fatal(std::string_view invariant) {
    std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(invariant.size()), invariant.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace common
