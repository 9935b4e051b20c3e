// The editor's three panels as the player sees them, each painted at its place on a screen of
// 1920 by 1080 and of 3840 by 2160 over a plain dark backdrop, compared pixel for pixel with
// the pictures kept in tests/golden (support/unit/golden_images.hpp): the shelf over the shipped
// designs' pictures in English, the home's settings page in English at 3840 by 2160, and the
// selection bar and the placing bar in Japanese. The README shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "home/browser/design_catalogue.hpp"
#include "home/paint/editor_painting.hpp"
#include "language/ui_language.hpp"
#include "support/unit/golden_images.hpp"

namespace {

using marrowick::Canvas;
using marrowick::EditorAction;
using marrowick::SessionView;
using marrowick::ShelfRow;
using marrowick::ShelfState;
namespace editor_action = marrowick::editor_action;

// Fully opaque, so the screen stays opaque after every panel: a panel pixel of alpha a leaves a +
// 255 × (255 − a) / 255 = 255.
constexpr uint32_t kBackdrop = 0xFF35404A;

// The panel's premultiplied pixels over the screen's, source over.
void composite(Canvas& screen, const marrowick::EditorPicture& picture) {
    for (int32_t y = 0; y < picture.rect.height; ++y) {
        const int32_t sy = picture.rect.y + y;
        // Rows and, further down, columns beyond the screen are left out, so a panel that reaches
        // over an edge is cut off and doesn't write outside the pixel array.
        if (sy < 0 || sy >= screen.height) continue;
        for (int32_t x = 0; x < picture.rect.width; ++x) {
            const int32_t sx = picture.rect.x + x;
            if (sx < 0 || sx >= screen.width) continue;
            const uint32_t top =
                picture.canvas.pixels[static_cast<size_t>(y) * picture.rect.width + x];
            uint32_t& under = screen.pixels[static_cast<size_t>(sy) * screen.width + sx];
            // The share of the lower pixel that stays. The upper colour already has its alpha
            // multiplied in and is added whole: with alpha 128, a channel of 100 over 64 gives 100
            // + (64 × 127 + 127) / 255 = 132.
            const uint32_t keep = 255 - (top >> 24);
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t a = (top >> shift) & 0xFF;
                const uint32_t b = (under >> shift) & 0xFF;
                // Adding 127 before the division rounds to the nearest value. The limit of 255
                // keeps a sum that is too large from carrying into the next channel's bits.
                out |= std::min<uint32_t>(255, a + (b * keep + 127) / 255) << shift;
            }
            under = out;
        }
    }
}

Canvas paint_screen(const SessionView& views, std::optional<EditorAction> hover, uint32_t width,
                    uint32_t height) {
    auto screen = marrowick::make_canvas(static_cast<int32_t>(width), static_cast<int32_t>(height));
    EXPECT_TRUE(screen);
    std::fill(screen->pixels.begin(), screen->pixels.end(), kBackdrop);
    for (const auto* view : {&views.first, &views.second, &views.third}) {
        if (!*view) continue;
        // The hover goes only to the panel that lists an equal action; the other panels are
        // painted as if the pointer were elsewhere.
        std::optional<EditorAction> own_hover;
        for (const auto& control : marrowick::list_panel_controls(**view)) {
            if (hover && marrowick::editor_actions_equal(control.action, *hover)) own_hover = hover;
        }
        // No picture is to be found at this path, so the title shows its word in place of the
        // picture, and the goldens don't depend on an installed file.
        auto picture = marrowick::paint_home_editor(**view, own_hover, width, height,
                                                    "/nowhere/marrowick.png");
        // ASSERT can't be used in a function that returns a value, so the failure is recorded and
        // the check below keeps a failed picture from being read.
        EXPECT_TRUE(picture) << picture.error();
        if (picture) composite(*screen, *picture);
    }
    return std::move(*screen);
}

SessionView with_title(std::optional<marrowick::EditorView> third, uint32_t due = 0,
                       uint8_t save_state = 0) {
    SessionView views;
    views.first = marrowick::TitleView{"14 Larkspur Rise"};
    marrowick::ToolbarView bar;
    bar.amount_due = due;
    bar.save_state = save_state;
    bar.can_undo = true;
    bar.settings_enabled = true;
    // Has to be worked out before third is moved into the views. It keeps the toolbar's button in
    // step with the page beside it.
    bar.settings_open = third && std::holds_alternative<marrowick::SettingsPageView>(*third);
    views.second = bar;
    views.third = std::move(third);
    return views;
}

// The shelf over the shipped designs: the first six of "All", the second with its variants.
marrowick::ShelfView shipped_shelf() {
    // The designs must be loaded before the catalogue is read, since the rows are taken from it.
    marrowick::load_designs(std::string(MARROWICK_SOURCE_DIR) + "/data");
    const marrowick::DesignCatalogue& catalogue = marrowick::design_catalogue();
    ShelfState state;
    for (const marrowick::Design& design : catalogue.designs) {
        // Seven rows are taken though a page shows six, so the picture also proves that the
        // surplus row isn't drawn.
        if (state.rows.size() == 7) break;
        ShelfRow row;
        row.label = design.label;
        row.category = design.category;
        row.model = design.variants.front();
        row.variants = static_cast<uint32_t>(design.variants.size());
        // Prices follow the place in the list, 180, 275, 370 and so on, because the size is read
        // before the row is added.
        row.price = 180 + 95 * static_cast<uint32_t>(state.rows.size());
        state.rows.push_back(row);
    }
    // The whole catalogue is counted, so shipping more designs can change the page number in the
    // golden picture.
    state.total = static_cast<uint32_t>(catalogue.designs.size());
    state.search = "ch";
    return marrowick::ShelfView{"", std::make_shared<const ShelfState>(std::move(state))};
}

TEST(EditorGolden, TheShelfInEnglish) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::English);
    const marrowick::ShelfView shelf = shipped_shelf();
    // The second card is hovered, which needs at least two designs in the catalogue.
    const EditorAction hover =
        marrowick::make_id_action(editor_action::kPickDesign, shelf.shelf->rows[1].model);
    testing_support::expect_golden(paint_screen(with_title(shelf, 1250, 2), hover, 1920, 1080),
                                   "editor_shelf_en");
}

TEST(EditorGolden, TheSettingsPageInEnglishAt2160) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::English);
    marrowick::SettingsPageView page;
    page.sale_credit = 385000;
    page.changes = 6;
    // Only the gate gets a distance, so the picture shows both a number and the garage's
    // "Default".
    page.gate = 18.0f;
    page.status = "Wait until your layout is saved";
    const EditorAction hover = marrowick::make_choice_action(editor_action::kOpenConfirmation, 1);
    testing_support::expect_golden(paint_screen(with_title(page, 0, 1), hover, 3840, 2160),
                                   "editor_settings_en_2160");
}

TEST(EditorGolden, TheSelectionBarInJapanese) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::Japanese);
    marrowick::SelectionView selection;
    selection.selected = true;
    selection.label = "Armchair";
    // Remove is listed only while a piece is selected; without that flag this hover would match no
    // control and light nothing.
    const EditorAction hover = marrowick::make_editor_action(editor_action::kRemove);
    testing_support::expect_golden(paint_screen(with_title(selection), hover, 1920, 1080),
                                   "editor_selection_ja");
}

TEST(EditorGolden, ThePlacingBarInJapaneseAt2160) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::Japanese);
    marrowick::PlacingView placing;
    placing.row.label = "Leather sofa";
    // Variants count from 0, so this one is shown as 2 / 3.
    placing.row.variant = 1;
    placing.row.variants = 3;
    placing.row.price = 2400;
    placing.can_place = true;
    testing_support::expect_golden(
        paint_screen(with_title(placing, 2400), std::nullopt, 3840, 2160),
        "editor_placing_ja_2160");
}

}  // namespace
