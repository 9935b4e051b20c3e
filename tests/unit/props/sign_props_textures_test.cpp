// The sign's three built-in textures: each a whole 8-bit RGB PNG file of its side under its
// 8-byte name, as the game is handed it; the colour map in the program's palette, the normal map
// pointing out of the board where it is flat.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "canvas/soft/picture_codecs.hpp"
#include "props/sign_props_textures.hpp"

namespace {

using marrowick::kPropTextures;

std::array<uint8_t, 4> pixel(const marrowick::RgbaImage& image, int32_t x, int32_t y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(SignPropsTextures, EachIsAWholeRgbPngOfItsSideUnderItsName) {
    const char* names[] = {"mw_sale", "mw_bump", "mw_spec"};
    for (size_t i = 0; i < kPropTextures.size(); ++i) {
        const marrowick::PropTexture& texture = kPropTextures[i];
        EXPECT_EQ(texture.text(), names[i]);
        EXPECT_EQ(texture.name.back(), '\0') << "NUL-padded in its 8 bytes";
        const std::span<const uint8_t> png = texture.png();
        ASSERT_GT(png.size(), 26u) << names[i];
        EXPECT_EQ(png[24], 8) << names[i] << ": 8-bit samples";
        EXPECT_EQ(png[25], 2) << names[i] << ": RGB";
        auto image = marrowick::decode_png(png);
        ASSERT_TRUE(image) << names[i] << ": " << image.error();
        EXPECT_EQ(image->width, static_cast<int32_t>(texture.side)) << names[i];
        EXPECT_EQ(image->height, static_cast<int32_t>(texture.side)) << names[i];
    }
    EXPECT_THAT(std::vector<uint32_t>(
                    {kPropTextures[0].side, kPropTextures[1].side, kPropTextures[2].side}),
                ::testing::ElementsAre(2048, 1024, 512));
}

TEST(SignPropsTextures, TheFaceIsInThePalettesColoursAndTheNormalMapFlatWhereTheBoardIs) {
    auto colour = marrowick::decode_png(kPropTextures[0].png());
    auto normal = marrowick::decode_png(kPropTextures[1].png());
    ASSERT_TRUE(colour && normal);
    using Pixel = std::array<uint8_t, 4>;
    EXPECT_EQ(pixel(*colour, 10, 10), (Pixel{0x21, 0x16, 0x29, 255})) << "the ink frame";
    EXPECT_EQ(pixel(*colour, 1024, 1200), (Pixel{0xFF, 0xF2, 0xD8, 255})) << "the cream field";
    EXPECT_EQ(pixel(*colour, 120, 300), (Pixel{0xFF, 0x78, 0x82, 255})) << "the coral band";
    EXPECT_EQ(pixel(*normal, 512, 600), (Pixel{128, 128, 255, 255})) << "flat, out of the board";
}

}  // namespace
