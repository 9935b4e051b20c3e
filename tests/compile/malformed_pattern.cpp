// Built only by the test `catalogue.malformed_pattern_fails_the_build`, to see that it does not
// build: a pattern of the code with a token that is not a byte ("0G") stops the build. Built
// with MARROWICK_WELL_FORMED, the same file builds.
#include "lib/patterns.hpp"

#ifdef MARROWICK_WELL_FORMED
inline constexpr marrowick::BytePattern kPattern{"48 8B 0D ? ? ? ?"};
#else
inline constexpr marrowick::BytePattern kPattern{"48 8B 0G ? ? ? ?"};
#endif

static_assert(kPattern.size() == 7);
