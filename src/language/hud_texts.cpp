/*
 * Wraps a text in the nested records that the HUD natives read, and passes the record's address in
 * a 64-bit cell. Each function builds these records on its own stack and makes the call before
 * they go out of scope. Tips have a life after the call: showing one returns an id, which the
 * state and withdraw functions take.
 */
#include "language/hud_texts.hpp"

#include <array>
#include <cstddef>
#include <string>

#include "language/hud_markup.hpp"
#include "lib/log.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

// The game's records that carry a text into the HUD natives. They live only for the call.

struct TextPair {
    const char* empty;  // an empty C string
    const char* text;   // the text, NUL-terminated UTF-8
};
// The size and offset assertions pin the layout that the native reads through a bare address; a
// changed member stops the build instead of shifting the fields after it.
static_assert(sizeof(TextPair) == 16);

struct ContentRecord {
    uint64_t zero[3];
    const TextPair* pair;
};
static_assert(sizeof(ContentRecord) == 32 && offsetof(ContentRecord, pair) == 24);

struct HelpStyle {
    uint64_t zero[3];
    uint64_t style;
    const uint64_t* cells;
};
static_assert(sizeof(HelpStyle) == 40 && offsetof(HelpStyle, style) == 24 &&
              offsetof(HelpStyle, cells) == 32);

// The style pointer fills bytes 0 to 7, `zero` 8 to 11, the seconds 12 to 15, `zero_more` 16 to 31
// and the content pointer 32 to 39.
struct HelpRequest {
    const HelpStyle* style;
    uint32_t zero;
    float display_seconds;
    uint64_t zero_more[2];
    const ContentRecord* content;
};
static_assert(sizeof(HelpRequest) == 40 && offsetof(HelpRequest, display_seconds) == 12 &&
              offsetof(HelpRequest, content) == 32);

constexpr uint64_t kHelpStyle = 0x658bc36b;
// Lives at namespace scope, so the pointer to it in a `HelpStyle` does not depend on any call's
// stack.
constexpr std::array<uint64_t, 8> kHelpStyleCells = {0, 0, 0, 0xb6f1fdc2, 0, 5, 2, 3};
constexpr uint64_t kTipCell = 4;

// A text with its pair and content record, ready to hand to a native.
class HudText {
public:
    // NULs are removed first because a C string ends at its first one: "ab", NUL, "cd" is passed
    // as "abcd" and not as "ab".
    explicit HudText(std::string_view text) : text_(strip_nul_chars(text)) {
        pair_ = {"", text_.c_str()};
        content_ = {{0, 0, 0}, &pair_};
    }
    // `pair_` points into `text_` and `content_` points at `pair_`, so a copy would still point
    // into the object it came from. Deleting the copies also leaves the class without a move.
    HudText(const HudText&) = delete;
    HudText& operator=(const HudText&) = delete;
    const ContentRecord* content() const { return &content_; }

private:
    std::string text_;
    TextPair pair_{};
    ContentRecord content_{};
};

Status set_text_of(uint64_t hash, uint64_t handle, std::string_view text) {
    // Must stay a named local: the cell holds only an address, and `hud` has to outlive the native
    // call in the return statement.
    const HudText hud(text);
    const std::array<uint64_t, 2> cells = {handle, address_cell(hud.content())};
    return call_native(hash, cells, {});
}

}  // namespace

Result<uint32_t> show_help_text(std::string_view text, float display_seconds) {
    const HudText hud(text);
    // The chain runs from the cell to `request`, and from there to `style` and to the content with
    // its text; all of them must live until the native returns.
    const HelpStyle style = {{0, 0, 0}, kHelpStyle, kHelpStyleCells.data()};
    const HelpRequest request = {&style, 0, display_seconds, {0, 0}, hud.content()};
    const std::array<uint64_t, 1> cells = {address_cell(&request)};
    auto answer = call_native_cell(kHelpTextNative, cells);
    if (!answer) return fail(answer.error());
    // Only the lower half of the 64-bit answer is the id, so an answer with just upper bits set
    // also counts as declined.
    const uint32_t tip = low32(*answer);
    if (tip == 0) return fail("HUD declined tip");
    return tip;
}

Result<uint32_t> read_hud_tip_state(uint32_t tip_id) {
    const std::array<uint64_t, 2> cells = {kTipCell, tip_id};
    auto answer = call_native_cell(kTipStateNative, cells);
    if (!answer) return fail(answer.error());
    // Unlike in `show_help_text`, 0 is a valid answer here and not a failure.
    return low32(*answer);
}

void withdraw_hud_tip(uint32_t tip_id) {
    const std::array<uint64_t, 2> cells = {kTipCell, tip_id};
    if (Status withdrawn = call_native(kWithdrawTipNative, cells, {}); !withdrawn) {
        logf("notices: cannot withdraw HUD tip {}: {}", tip_id, withdrawn.error());
    }
}

Status show_hud_message(std::string_view text) {
    const HudText hud(text);
    const std::array<uint64_t, 5> cells = {address_cell(hud.content()), 1, 1, 1, 0xffffffff};
    return call_native(kHudMessageNative, cells, {});
}

Status set_prompt_text(uint64_t prompt, std::string_view text) {
    return set_text_of(kPromptTextNative, prompt, text);
}

Status set_map_icon_label(uint64_t icon, std::string_view text) {
    return set_text_of(kMapIconLabelNative, icon, text);
}

}  // namespace marrowick
