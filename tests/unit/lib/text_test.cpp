// The lines of a text one at a time: the same lines as the lists of `split_lines` and
// `split_at_line_feeds`, for every way a text may end.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/text.hpp"

namespace {

std::vector<std::string_view> collect(marrowick::TextLines lines) {
    std::vector<std::string_view> collected;
    for (std::string_view line : lines)
        collected.push_back(line);
    return collected;
}

TEST(TextLines, TheSameLinesAsTheListsGive) {
    const std::string_view texts[] = {
        "",        "\n",           "\n\n",       "a",        "a\n",      "a\r\n",
        "a\r",     "\r",           "\r\n",       "a\nb",     "a\nb\n",   "a\r\nb\r\n",
        "a\n\nb",  "a\n\n",        "a\r\r\nb\r", "\ra\n",    "a\n\r\nb", "a\nb\r\n\r\n",
        "a\tb\nc", "\n\n\nlast\r", "one\rtwo\n", "\r\r\n\r",
    };
    for (std::string_view text : texts) {
        EXPECT_EQ(collect(marrowick::lines_of(text)), marrowick::split_lines(text))
            << "lines of \"" << text << '"';
        EXPECT_EQ(collect(marrowick::line_feed_pieces_of(text)),
                  marrowick::split_at_line_feeds(text))
            << "pieces of \"" << text << '"';
    }
}

}  // namespace
