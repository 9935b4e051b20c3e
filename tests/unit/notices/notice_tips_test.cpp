// The text of a notice's HUD tip.
#include <gtest/gtest.h>

#include <string>

#include "language/hud_markup.hpp"
#include "language/ui_language.hpp"
#include "notices/notice_tips.hpp"

namespace {

using marrowick::compose_notice_tip;
using marrowick::Notice;
using marrowick::NoticeKind;

TEST(NoticeTip, TitleTextAndDetailInTheHudsMarkup) {
    const std::string w = marrowick::key_glyph_markup('W');
    struct Case {
        Notice notice;
        std::string tip;
    };
    const Case cases[] = {
        {{"Villa ~r~", std::string("<i>10%</i> & more"), 7, NoticeKind::Shortfall},
         "~bold~INSUFFICIENT FUNDS~bold~~n~Villa  r ~n~&lt;i&gt;10%&lt;/i&gt; &amp; more"},
        {{"Fridge", std::string(), 7, NoticeKind::Fridge}, "~bold~Fridge~bold~~n~Fridge~n~"},
        // A home notice has no title line; its bold line is its own text.
        {{"Hollyfen", std::string("Welcome"), 7, NoticeKind::Home},
         "~bold~Hollyfen~bold~~n~Welcome"},
        {{"Hollyfen", marrowick::PauseAndOpenHint{}, 7, NoticeKind::Home},
         "~bold~Hollyfen~bold~~n~~INPUT_FRONTEND_PAUSE~ to pause~n~&nbsp;&nbsp;→ " + w +
             " to open Marrowick"},
        {{"Hollyfen", marrowick::EditFurnitureHint{}, 7, NoticeKind::Saved},
         "~bold~LAYOUT SAVED~bold~~n~Hollyfen~n~Press " + w + " to edit furniture here."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compose_notice_tip(c.notice, 'W'), c.tip) << c.notice.text;

    // The title and the hints in the player's language; the title is not escaped.
    marrowick::set_current_language(marrowick::UiLanguage::French);
    EXPECT_EQ(
        compose_notice_tip({"Villa", marrowick::PauseAndOpenHint{}, 7, NoticeKind::Purchased}, 'W'),
        "~bold~BIEN ACHETÉ~bold~~n~Villa~n~~INPUT_FRONTEND_PAUSE~ pour mettre en "
        "pause~n~&nbsp;&nbsp;→ " +
            w + " pour ouvrir Marrowick");
    marrowick::set_current_language(marrowick::UiLanguage::English);
}

}  // namespace
