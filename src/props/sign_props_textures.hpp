// The sign's three built-in textures: the program's own artwork (src/props/art/, made by
// scripts/make-sign-art.py), 8-bit RGB PNG files that the program hands to the game unchanged,
// each under its 8-byte name: the colour map, the normal map and the specular map.
// Threads: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace marrowick {

enum class SignPicture : uint8_t { Colour, Normal, Specular };

// The picture's PNG bytes, embedded at build time.
std::span<const uint8_t> built_in_sign_picture(SignPicture picture);

struct PropTexture {
    std::array<char, 8> name;  // NUL-padded
    SignPicture picture;
    uint32_t side;  // pixels, square

    std::string_view text() const {
        const std::string_view field(name.data(), name.size());
        return field.substr(0, field.find('\0'));
    }
    std::span<const uint8_t> png() const { return built_in_sign_picture(picture); }
};

// In the order in which they are asked for.
inline constexpr std::array<PropTexture, 3> kPropTextures{{
    {{'m', 'w', '_', 's', 'a', 'l', 'e', '\0'}, SignPicture::Colour, 2048},
    {{'m', 'w', '_', 'b', 'u', 'm', 'p', '\0'}, SignPicture::Normal, 1024},
    {{'m', 'w', '_', 's', 'p', 'e', 'c', '\0'}, SignPicture::Specular, 512},
}};

}  // namespace marrowick
