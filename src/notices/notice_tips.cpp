/*
 * Turns a notice into HUD markup and shows it as a help text for the display time of its kind. The
 * detail is either the poster's own text or one of the shortcut hints, which are built here from
 * translations and the editor key.
 */
#include "notices/notice_tips.hpp"

#include <fmt/format.h>

#include "language/hud_markup.hpp"
#include "language/hud_texts.hpp"
#include "language/translations.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

std::string detail_line(const NoticeDetail& detail, uint8_t editor_key) {
    if (const std::string* text = std::get_if<std::string>(&detail)) {
        return escape_hud_markup(*text);
    }
    if (std::holds_alternative<PauseAndOpenHint>(detail)) {
        return tr_format("{} to pause", "~INPUT_FRONTEND_PAUSE~") + "~n~&nbsp;&nbsp;→ " +
               tr_format("{} to open Marrowick", key_glyph_markup(editor_key));
    }
    return tr_format("Press {} to edit furniture here.", key_glyph_markup(editor_key));
}

}  // namespace

std::string compose_notice_tip(const Notice& notice, uint8_t editor_key) {
    // Only the poster's text is escaped; the tags added below must reach the HUD as markup.
    const std::string text = escape_hud_markup(notice.text);
    const std::string detail = detail_line(notice.detail, editor_key);
    if (notice.kind == NoticeKind::Home) return fmt::format("~bold~{}~bold~~n~{}", text, detail);
    return fmt::format("~bold~{}~bold~~n~{}~n~{}", notice_title(notice.kind), text, detail);
}

Result<uint32_t> show_notice_tips(const Notice& notice, uint8_t editor_key) {
    // Asked before showing, since a tip that could be neither followed nor withdrawn would escape
    // the tick's control.
    if (find_native_result_cells(kTipStateNative) != 1 ||
        !find_native_result_cells(kWithdrawTipNative)) {
        return fail("missing HUD request controls");
    }
    return show_help_text(compose_notice_tip(notice, editor_key),
                          notice_display_seconds(notice.kind));
}

}  // namespace marrowick
