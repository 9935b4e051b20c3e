// The editor's refusals in the log: each text that the session or the placement shows the
// player is logged once as "home: refused {}" while it is among the last four distinct texts
// logged, so that a pointer resting on a spot that refuses does not fill the log.
// Threads: any thread (one mutex, taken alone).
#pragma once

#include <string_view>

namespace marrowick {

void log_home_refusal(std::string_view text);

}  // namespace marrowick
