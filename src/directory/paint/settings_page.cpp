/*
 * Draws one settings category from the form and records held by the painter, and registers the
 * clickable areas as it goes. paint_settings_tab runs the steps in order: headings, category
 * column, home card, one paint_row for each row id of the category, then the footer. The steps
 * change no setting: they attach DirectoryAction values to boxes and read focus and hover back
 * through the same values. The helpers return nothing, so a drawing failure is gathered in the
 * painter and handed back at the end.
 */
#include "directory/paint/settings_page.hpp"

#include <span>
#include <string>

#include "directory/options/settings_form.hpp"
#include "language/hud_markup.hpp"
#include "language/translations.hpp"

namespace marrowick {
namespace {

// Boxes are 72 high on a step of 84, which leaves gaps of 12: index 2 starts at 312 + 168 = 480.
// Selection comes from the category being shown, while the outline follows focus or hover, so a
// box can have either, both or neither.
void paint_categories(DirectoryPainter& painter, uint8_t shown) {
    for (uint8_t i = 0; i < kSettingsCategories; ++i) {
        const float y = 312.0f + 84.0f * i;
        const Rect box{96, y, 438, 72};
        const DirectoryAction category{action::kSettingsCategory, i, 0, 0};
        const bool focused = add_hit_region(painter, box, category);
        const bool selected = i == shown;
        fill_layout_rect(painter, box, selected ? 0xFF48283E : palette::kPanel, 10);
        if (focused || painter.is_hovered(category)) {
            stroke_layout_rect(painter, box, palette::kCream, 10, 3);
        }
        const uint32_t colour = selected ? palette::kAccent : palette::kCream;
        if (selected) fill_layout_rect(painter, {97, y + 11, 6, 50}, palette::kAccent, 3);
        draw_layout_text(painter, {127, y, 326, 72}, settings_category_title(i), colour, 27, true);
        if (selected) draw_icon(painter, DirectoryIcon::Arrow, palette::kAccent, 470, y + 22, 28);
    }
}

void paint_home_card(DirectoryPainter& painter, const DirectoryArt& art, uint8_t category) {
    const SettingsForm& form = painter.view.settings;
    const PricedHome* home = chosen_priced_home(form, painter.records);
    // Category 1 is the one with house prices. Any other category, or a form with no chosen priced
    // home, gets the plain label, and the return keeps the null home from being read below.
    if (category != 1 || !home) {
        draw_layout_text(painter, {1270, 211, 554, 55}, tr("This profile"), palette::kMint, 25,
                         true, TextAlign::Right);
        return;
    }
    // The picture goes straight to the surface in pixels, so both its box and its corner radius
    // have to be converted here: at a scale of 0.5 the radius of 9 becomes 4.5. It is skipped once
    // the painter has failed, and its own result is kept in the painter.
    if (!painter.failed()) {
        painter.keep(draw_rounded_picture(painter.surface, art,
                                          painter.frame.to_pixels({1666, 194, 158, 92}),
                                          9 * painter.frame.scale, home->key));
    }
    draw_layout_text(painter, {1190, 192, 451, 45},
                     tr_format("Base   {}", format_money(home->price)), palette::kMuted, 23, false,
                     TextAlign::Right);
    // Zero percent is shown as a word, without working out a listed price. The fallback is wrapped
    // in std::string so that both branches give an owned string.
    const std::string listed =
        form.settings.home_price_percent != 0
            ? tr_format("Listed   {}",
                        format_money(listed_price(form.settings, home->key, home->price)))
            : std::string(tr("Listed   Free"));
    draw_layout_text(painter, {1120, 235, 521, 46}, listed, palette::kMint, 28, true,
                     TextAlign::Right);
}

void paint_row(DirectoryPainter& painter, uint64_t row, float y) {
    const DirectoryView& view = painter.view;
    const DirectoryAction action{action::kSettingsRow, 0, 0, row};
    // Focus is asked for directly because the clickable area differs by kind of row and is
    // registered further down: the whole box for a pill, only the value box for a row with arrows.
    // The hover mark covers the whole box in both cases.
    const bool focused = painter.is_focused(action);
    const bool hovered = painter.is_hovered(action);
    const Rect box{593, y, 1231, 110};
    add_hover_mark(painter, box, action);
    const bool lit = focused || hovered;
    fill_layout_rect(painter, box, lit ? 0xFF372338 : palette::kPanel, 12);
    if (lit) stroke_layout_rect(painter, box, hovered ? palette::kCream : palette::kAccent, 12, 3);
    const SettingsRowText text = settings_row_text(row);
    draw_layout_text(painter, {625, y + 10, 710, 45}, text.label, palette::kCream, 28, true);
    draw_layout_text(painter, {625, y + 54, 710, 41}, text.help, palette::kMuted, 21);

    std::string value;
    // Text being typed replaces the stored value only on the focused row, and only when the entry
    // has text for that row. Otherwise the value comes from the form and records.
    if (std::optional<std::string> typed =
            focused ? multiplier_entry_text(view.settings.entry, row) : std::nullopt) {
        value = std::move(*typed);
    } else {
        value = settings_row_value_text(view.settings, painter.records, row);
    }

    if (is_switch_row(row) || row == settings_row::kUseMultiplier) {
        add_hit_region(painter, box, action);
        const Rect pill{1556, y + 25, 234, 60};
        // The row id doubles as the mask of its flag, and a set bit means off. With row 4 and
        // flags 5, 5 & 4 is 4, so the pill is only outlined; with flags 1 the result is 0 and it
        // is filled. A row that is_switch_row rejects is never filled.
        const bool on = is_switch_row(row) && (view.settings.settings.feature_flags & row) == 0;
        if (on) {
            fill_layout_rect(painter, pill, palette::kMint, 30);
        } else {
            stroke_layout_rect(painter, pill, palette::kMuted, 30, 2);
        }
        draw_layout_text(painter, pill, value, on ? palette::kInk : palette::kCream, 24, true,
                         TextAlign::Centre);
        return;
    }
    // The arrows share one action kind and the row id, and differ only in the step of -1 or 1.
    // They lie outside the value box, so their areas don't overlap the row's own.
    draw_button(painter, {1342, y + 24, 64, 62},
                DirectoryAction{action::kSettingsArrow, 0, -1, row}, "<", false);
    draw_button(painter, {1732, y + 24, 64, 62}, DirectoryAction{action::kSettingsArrow, 0, 1, row},
                ">", false);
    const Rect value_box{1409, y + 11, 320, 88};
    add_hit_region(painter, value_box, action);
    // Hover alone also shows the field, as a hint that the row takes typing; amber is kept for
    // focus.
    if (is_typing_settings_row(row) && lit) {
        const Rect field{1417, y + 19, 304, 72};
        fill_layout_rect(painter, field, 0x383C2939, 8);
        stroke_layout_rect(painter, field, focused ? palette::kAmber : palette::kCream, 8, 2);
    }
    // An active entry is a state of the whole view, so focus is tested too, or the values of the
    // other rows would turn amber as well.
    const uint32_t colour =
        focused && is_text_entry_active(view) ? palette::kAmber : palette::kMint;
    draw_layout_text(painter, value_box, value, colour,
                     row == settings_row::kProperty ? 23.0f : 26.0f, true, TextAlign::Centre);
}

void paint_footer(DirectoryPainter& painter) {
    const bool saved = is_settings_form_saved(painter.view.settings, painter.records);
    draw_layout_text(painter, {596, 819, 505, 66},
                     saved ? tr("Saved settings") : tr("Unsaved changes"),
                     saved ? palette::kMuted : palette::kAmber, 25, true);
    draw_button(painter, {1182, 817, 300, 72}, make_action(action::kResetAll), tr("Reset all"),
                false);
    draw_button(painter, {1506, 817, 318, 72}, make_action(action::kSaveSettings),
                tr("Save settings"), true);

    // One line serves three uses, in order of urgency: a pending message hides the unsaved
    // warning, and that warning hides the navigation hints.
    std::string_view line;
    const DirectoryView& view = painter.view;
    if (!view.message.empty()) {
        line = view.message;
    } else if (!saved) {
        line = tr("Save before leaving Settings. Leaving discards your changes.");
    } else if (view.gamepad) {
        line = tr("D-pad   Navigate and adjust      A   Select      LB / RB   Section");
    } else {
        line = tr("Arrows   Navigate and adjust      Enter   Select      PgUp / PgDn   Section");
    }
    draw_layout_text(painter, {339, 959, 1485, 70}, line, palette::kCream, 24);
}

}  // namespace

Status paint_settings_tab(DirectoryPainter& painter, const DirectoryArt& art, uint8_t category) {
    draw_heading(painter, {95, 185, 455, 103}, tr("Settings"), 71);
    draw_heading(painter, {597, 190, 685, 95}, settings_category_title(category), 47);
    paint_categories(painter, category);
    paint_home_card(painter, art, category);
    const std::span<const uint64_t> rows = settings_category_rows(category);
    for (size_t j = 0; j < rows.size(); ++j) {
        // Rows are 110 high on a step of 122. The fourth runs from 678 to 788, clear of the footer
        // buttons at 817; a fifth would start at 800 and overlap them, so a category has room for
        // four.
        paint_row(painter, rows[j], 312.0f + 122.0f * static_cast<float>(j));
    }
    paint_footer(painter);
    return painter.failure;
}

}  // namespace marrowick
