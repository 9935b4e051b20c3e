# Turns the for-sale sign's artwork (src/props/art/, made by scripts/make-sign-art.py) into a C++
# source: each file's bytes become one array, a string literal of hexadecimal escapes, so that
# every byte arrives exactly as the file holds it.
#
# cmake -DOUTPUT=<file.cpp> -DMESH=<sign_mesh.bin> -DCOLOUR=<mw_sale.png> -DNORMAL=<mw_bump.png>
#       -DSPECULAR=<mw_spec.png> -P embed_art.cmake

function(embed_literal path variable)
    file(READ "${path}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    # Twenty bytes to a line of the source.
    set(twenty "")
    foreach(unused RANGE 1 20)
        string(APPEND twenty "\\\\x[0-9a-f][0-9a-f]")
    endforeach()
    string(REGEX REPLACE "(${twenty})" "\\1\"\n    \"" escaped "${escaped}")
    set(${variable} "${escaped}" PARENT_SCOPE)
endfunction()

embed_literal("${MESH}" mesh)
embed_literal("${COLOUR}" colour)
embed_literal("${NORMAL}" normal)
embed_literal("${SPECULAR}" specular)

set(source "// Made at build time from src/props/art/ by embed_art.cmake; scripts/make-sign-art.py
// makes the art.
#include <cstdint>
#include <span>

#include \"props/geometry/sign_mesh.hpp\"
#include \"props/sign_props_textures.hpp\"

namespace marrowick {
namespace {

constexpr unsigned char kMesh[] =
    \"${mesh}\";
constexpr unsigned char kColour[] =
    \"${colour}\";
constexpr unsigned char kNormal[] =
    \"${normal}\";
constexpr unsigned char kSpecular[] =
    \"${specular}\";

template <size_t N>
std::span<const uint8_t> bytes_of(const unsigned char (&literal)[N]) {
    return {literal, N - 1};
}

}  // namespace

std::span<const uint8_t> built_in_sign_mesh() {
    return bytes_of(kMesh);
}

std::span<const uint8_t> built_in_sign_picture(SignPicture picture) {
    switch (picture) {
        case SignPicture::Colour:
            return bytes_of(kColour);
        case SignPicture::Normal:
            return bytes_of(kNormal);
        case SignPicture::Specular:
            return bytes_of(kSpecular);
    }
    return {};
}

}  // namespace marrowick
")

# Rewrite only on a change, so that unchanged art does not rebuild the library.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL source)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
