// The name rule of the animals in the pet files.
// Threads: any thread.
#pragma once

#include <string_view>

namespace marrowick {

// 1 to 16 characters of letters, digits, spaces, apostrophes and hyphens, with at least one
// letter or digit and no white space at either end. The text must be UTF-8.
bool is_valid_pet_name(std::string_view name);

}  // namespace marrowick
