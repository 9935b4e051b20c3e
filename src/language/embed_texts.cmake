# Turns the translation texts into a C++ source: each file's bytes become one string literal of
# hexadecimal escapes, so that every byte (CR LF endings, UTF-8) arrives exactly as written.
#
# cmake -DOUTPUT=<file.cpp> -DTEXTS=<first.txt>,<second.txt>,... -P embed_texts.cmake
# The texts come in the order of the languages after English.

string(REPLACE "," ";" texts "${TEXTS}")
set(literals "")
set(table "        {},\n")
set(index 1)
foreach(path IN LISTS texts)
    file(READ "${path}" hex HEX)
    # Forty bytes to a line of the source.
    string(LENGTH "${hex}" length)
    set(escaped "")
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${hex}" ${at} 80 chunk)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" chunk "${chunk}")
        if(at GREATER 0)
            string(APPEND escaped "\"\n    \"")
        endif()
        string(APPEND escaped "${chunk}")
        math(EXPR at "${at} + 80")
    endwhile()
    get_filename_component(name "${path}" NAME)
    string(APPEND literals "// ${name}\nconstexpr char kText${index}[] =\n    \"${escaped}\";\n\n")
    string(APPEND table "        {kText${index}, sizeof kText${index} - 1},\n")
    math(EXPR index "${index} + 1")
endforeach()

set(source "// Made at build time from src/language/texts/ by embed_texts.cmake; edit the texts.
#include <array>

#include \"language/built_in_texts.hpp\"

namespace marrowick {
namespace {

${literals}}  // namespace

std::string_view built_in_text(UiLanguage language) {
    static constexpr std::array<std::string_view, ${index}> kTexts = {{
${table}    }};
    static_assert(kTexts.size() == kLanguageCount, \"a text for every language but English\");
    auto index = static_cast<size_t>(language);
    return index < kTexts.size() ? kTexts[index] : std::string_view{};
}

}  // namespace marrowick
")

# Rewrite only on a change, so that an unchanged text does not rebuild the library.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL source)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
