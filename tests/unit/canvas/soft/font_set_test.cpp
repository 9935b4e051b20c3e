// The font slots: bad files under the names of a slot's candidates are passed over without
// waiting, and the slot takes the first candidate that is a font.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "canvas/soft/font_files.hpp"
#include "canvas/soft/font_set.hpp"
#include "lib/files.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace marrowick {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A FIFO among the candidates once held up every painter for ever.
TEST(FontSetTest, BadCandidatesArePassedOverWithoutWaiting) {
    ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "this test needs " << kDejaVu;
    testing_support::TempDir dir;
    const auto candidates = font_slot_candidates(kRegularSlot);
    const size_t bad_count = std::size(testing_support::kBadFiles);
    ASSERT_GT(candidates.size(), bad_count);
    for (size_t i = 0; i < bad_count; ++i) {
        testing_support::put_bad_file(dir.file(std::string(candidates[i])),
                                      testing_support::kBadFiles[i],
                                      size_limit_of(FileKind::Picture));
    }
    dir.write(std::string(candidates[bad_count]), *read_file(kDejaVu, FileKind::Picture));
    ASSERT_TRUE(replace_font_folders({dir.path()}));

    const int regular[] = {kRegularSlot};
    const FontList fonts = load_canvas_fonts(regular);
    ASSERT_EQ(fonts.count, 1u);
    EXPECT_EQ(fonts.fonts[0]->units_per_em(), 2048.0f);
}

}  // namespace
}  // namespace marrowick
