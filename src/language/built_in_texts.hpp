// The translation texts compiled into the library from src/language/texts/.
// Threads: any thread.
#pragma once

#include <string_view>

#include "language/ui_language.hpp"

namespace marrowick {

// The language's text as its file holds it; empty for English.
std::string_view built_in_text(UiLanguage language);

}  // namespace marrowick
