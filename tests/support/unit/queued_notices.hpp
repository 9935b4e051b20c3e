// The notice queue as the tests compare it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// "Kind key: text / detail" of each queued notice, oldest first (the key in 8 hexadecimal
// digits; a hint detail as "(hint)").
std::vector<std::string> queued_notice_lines();

}  // namespace testing_support
