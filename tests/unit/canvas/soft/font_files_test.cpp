/*
 * Checks how font files on disk become the fonts of the canvas slots. The walk and map tests build
 * small folder trees in temporary folders and compare the resulting map from file name to path;
 * their files hold placeholder text, since the map goes by name alone. The slot test then carries
 * one real font from a replaced folder list through the map and the slots to shaped text. That
 * last path uses a map kept for the whole process, so the folders must be replaced before anything
 * asks for it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "canvas/soft/font_files.hpp"
#include "canvas/soft/font_set.hpp"
#include "canvas/soft/text_shaping.hpp"
#include "lib/files.hpp"
#include "support/temp_dir.hpp"

namespace marrowick {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Depth counts from the starting folder as 0: folder 1 is at depth 1 and folder 5 at depth 5, the
// last one read. Folder 6 would be at depth 6, so six.ttf is left out.
TEST(FontFilesTest, WalkFindsFilesFiveLevelsDownAndNoDeeper) {
    testing_support::TempDir dir;
    dir.write("top.ttf", "x");
    dir.write("readme.txt", "x");  // every file counts, whatever its extension
    dir.write("1/2/3/4/5/five.ttf", "x");
    dir.write("1/2/3/4/5/6/six.ttf", "x");
    dir.write("other/Mixed-Case.TTF", "x");
    dir.write("\xff\xfe.ttf", "x");  // not UTF-8: passed over
    testing_support::TempDir linked;
    linked.write("linked.ttf", "x");
    fs::create_directory_symlink(linked.path(), dir.file("link"));

    FontFileMap map;
    walk_font_folder(dir.path(), 0, map);
    EXPECT_EQ(map.at("top.ttf"), dir.file("top.ttf"));
    EXPECT_EQ(map.at("readme.txt"), dir.file("readme.txt"));
    EXPECT_EQ(map.at("five.ttf"), dir.file("1/2/3/4/5/five.ttf"));
    EXPECT_FALSE(map.contains("six.ttf"));
    // Keys are lower-cased so that lookups ignore case, while the path keeps the spelling on disk,
    // which a case-sensitive file system needs to open it.
    EXPECT_EQ(map.at("mixed-case.ttf"), dir.file("other/Mixed-Case.TTF"));
    // The link is followed, and the path runs through the link rather than its target.
    EXPECT_EQ(map.at("linked.ttf"), dir.file("link/linked.ttf"));
    EXPECT_EQ(map.size(), 5u);

    // Starting deeper leaves less room below.
    FontFileMap from_one;
    // Folder 1 now counts as depth 2, which puts folder 5 at depth 6, out of reach. Folders 1 to 4
    // hold no files themselves, hence the empty map.
    walk_font_folder(dir.file("1"), 2, from_one);
    EXPECT_FALSE(from_one.contains("five.ttf"));
    EXPECT_TRUE(from_one.empty());
    // A folder that cannot be read adds nothing.
    FontFileMap none;
    walk_font_folder(dir.file("missing"), 0, none);
    walk_font_folder(dir.file("top.ttf"), 0, none);
    EXPECT_TRUE(none.empty());
}

TEST(FontFilesTest, FirstFileFoundUnderANameWins) {
    testing_support::TempDir first, second;
    second.write("dejavusans.ttf", "second");
    first.write("deep/DejaVuSans.ttf", "first");
    second.write("only-here.ttf", "x");
    // List order decides, not depth: the first folder's file wins although it lies deeper. The
    // missing folder between the two does not stop the walk from reaching the third.
    const FontFileMap map =
        build_font_file_map({first.path(), second.file("missing"), second.path()});
    EXPECT_EQ(map.at("dejavusans.ttf"), first.file("deep/DejaVuSans.ttf"));
    EXPECT_EQ(map.at("only-here.ttf"), second.file("only-here.ttf"));
    // In the other order the other file wins.
    EXPECT_EQ(build_font_file_map({second.path(), first.path()}).at("dejavusans.ttf"),
              second.file("dejavusans.ttf"));
}

// Sets or unsets an environment variable for the life of the object.
class ScopedVariable {
public:
    // A null value unsets the variable, while an empty string sets it to empty. The old value is
    // copied before the change, because setenv may invalidate the pointer getenv returned.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Not copied, so the name must outlive the object; the string literals used here do.
    const char* name_;
    // Empty when the variable was unset before, which the destructor must tell apart from a
    // variable set to an empty string.
    std::optional<std::string> old_;
};

TEST(FontFilesTest, DefaultFoldersInOrder) {
    {
        ScopedVariable home("HOME", "/home/ann");
        ScopedVariable data("XDG_DATA_HOME", "/data/ann");
        ScopedVariable windows("SystemRoot", "C:/Windows");
        // The order matters because the first file found under a name wins: system folders come
        // before the user's own.
        EXPECT_EQ(default_font_folders(),
                  (std::vector<std::string>{"/usr/share/fonts", "/usr/local/share/fonts",
                                            "/home/ann/.local/share/fonts", "/home/ann/.fonts",
                                            "/data/ann/fonts", "C:/Windows/Fonts"}));
    }
    {
        ScopedVariable home("HOME", nullptr);
        ScopedVariable data("XDG_DATA_HOME", "");  // empty counts as unset
        ScopedVariable windows("SystemRoot", nullptr);
        EXPECT_EQ(default_font_folders(),
                  (std::vector<std::string>{"/usr/share/fonts", "/usr/local/share/fonts"}));
    }
}

TEST(FontFilesTest, ReplacedFoldersFeedTheSlots) {
    ASSERT_TRUE(fs::exists(kDejaVu)) << "this test needs " << kDejaVu;
    testing_support::TempDir dir;
    // The first regular candidate is not a font: it is passed over for the next one.
    dir.write("SegoeUI.ttf", "not a font");
    dir.write("fonts/DejaVuSans.ttf", *read_file(kDejaVu, FileKind::Picture));
    ASSERT_TRUE(replace_font_folders({dir.path()}));
    EXPECT_EQ(font_folders(), std::vector<std::string>{dir.path()});

    const FontFileMap& map = find_system_fonts();
    // The map counts SegoeUI.ttf too; contents are only checked when a slot loads its font.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_FALSE(replace_font_folders({"/elsewhere"}));  // too late: the map is built
    EXPECT_EQ(&find_system_fonts(), &map);

    const int regular[] = {kRegularSlot};
    const FontList fonts = load_canvas_fonts(regular);
    ASSERT_EQ(fonts.count, 1u);
    // Units per em show that the real font was loaded.
    EXPECT_EQ(fonts.fonts[0]->units_per_em(), 2048.0f);
    // Loaded once and kept.
    EXPECT_EQ(load_canvas_fonts(regular).fonts[0], fonts.fonts[0]);

    // No semibold, display or CJK candidate: those slots stay empty.
    const int others[] = {kSemiboldSlot, kDisplaySlot, kCjkSlot};
    EXPECT_EQ(load_canvas_fonts(others).count, 0u);
    FontOrder semibold_only;
    // The order is filled by hand because font_order adds fallback slots after the wanted one, and
    // the regular slot would then supply a font and hide the error.
    semibold_only.slots[0] = kSemiboldSlot;
    semibold_only.count = 1;
    auto shaped = shape_text("Hello", semibold_only, 16);
    ASSERT_FALSE(shaped);
    EXPECT_EQ(
        shaped.error(),
        "no font: install a Noto Sans, DejaVu Sans or Liberation Sans font (docs/wyndrel.md)");
    // The order falls through to the slot that has a font.
    EXPECT_TRUE(shape_text("Hello", font_order(true, true, Script::Latin), 16));
}

TEST(FontSetTest, CandidateLists) {
    EXPECT_EQ(font_slot_candidates(kRegularSlot).size(), 10u);
    EXPECT_EQ(font_slot_candidates(kSemiboldSlot).size(), 11u);
    EXPECT_EQ(font_slot_candidates(kDisplaySlot).size(), 6u);
    EXPECT_EQ(font_slot_candidates(kCjkSlot).size(), 12u);
    // An index past the last slot gives an empty list.
    EXPECT_TRUE(font_slot_candidates(4).empty());
    // Position is preference, as a slot takes the first candidate that loads.
    EXPECT_EQ(font_slot_candidates(kRegularSlot)[3], "dejavusans.ttf");
    EXPECT_EQ(font_slot_candidates(kCjkSlot)[5], "wqy-microhei.ttc");
    for (int slot = 0; slot < kFontSlotCount; ++slot) {
        // Map keys are lower-case, so a candidate with a capital letter would never match a file.
        for (std::string_view name : font_slot_candidates(slot)) {
            for (char c : name)
                EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
        }
    }
}

}  // namespace
}  // namespace marrowick
