// The frame of every directory page.
//
// Sections:
//   1. The program's mark and the tab row
//   2. The money line
//   3. The Back control and the Resume hint
//   4. The frame
#include "directory/paint/directory_painting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "canvas/soft/point.hpp"
#include "directory/paint/listing_page.hpp"
#include "directory/paint/listings_page.hpp"
#include "directory/paint/residents_page.hpp"
#include "directory/paint/settings_page.hpp"
#include "language/hud_markup.hpp"
#include "language/translations.hpp"

namespace marrowick {
namespace {

// ---- 1. The program's mark and the tab row -----------------------------------------------------

void paint_mark(DirectoryPainter& painter, const DirectoryArt& art) {
    // The picture is drawn straight on the surface, so this part checks for an earlier failure
    // itself. `paint_directory_on` reads the failure once, after all parts have run.
    if (painter.failed()) return;
    if (!art.picture_path.empty()) {
        // The result is not handed to `painter.keep`, so neither an error nor a false here ends
        // the frame; both fall through to the heading.
        const Result<bool> drawn = painter.surface.picture_file(
            art.picture_path, painter.frame.to_pixels({96, 57, 270, 91}));
        // A picture that fails to decode is shown as the name, like a missing one.
        if (drawn && *drawn) return;
    }
    draw_heading(painter, {95, 60, 300, 86}, "Marrowick", 50);
}

// One entry of the tab row. `selected` follows the shown page and tab, while focus and hover are
// worked out when the entry is drawn.
struct Tab {
    DirectoryAction action;
    std::string_view label;
    bool selected = false;
};

// Kind 1 marks a garage; the money line leaves the same kind out of its count of owned homes.
bool lists_a_garage(const DirectoryRecords& records) {
    return std::any_of(records.listings.begin(), records.listings.end(),
                       [](const DirectoryListing& listing) { return listing.kind == 1; });
}

void paint_tab_row(DirectoryPainter& painter) {
    const DirectoryView& view = painter.view;
    const bool settings = view.page == DirectoryPage::Settings;
    // While the Settings page is shown no listing tab counts as selected, although `view.tab`
    // still holds a value. On the other pages, a listing's own page included, the tab in
    // `view.tab` stays marked.
    auto listing_tab = [&](ListingTab tab, std::string_view label) {
        return Tab{DirectoryAction{action::kListingTab, static_cast<uint8_t>(tab), 0, 0}, label,
                   !settings && view.tab == tab};
    };
    std::vector<Tab> tabs = {listing_tab(ListingTab::ForSale, tr("Listings")),
                             listing_tab(ListingTab::MyHomes, tr("My homes"))};
    // The row holds three tabs, or four once at least one garage is listed, so the positions below
    // are derived from the count.
    if (lists_a_garage(painter.records)) {
        tabs.push_back(listing_tab(ListingTab::Garages, tr("Garages")));
    }
    tabs.push_back({make_action(action::kSettingsTab), tr("Settings"), settings});

    const float n = static_cast<float>(tabs.size());
    for (size_t i = 0; i < tabs.size(); ++i) {
        const Tab& tab = tabs[i];
        // Tabs are 180 wide at a pitch of 188, and half a pitch per tab is taken off 960 to centre
        // the row. Three tabs start at 678, 866 and 1054; four start at 584 and end at 1328, short
        // of the house icon at 1355. A fifth would end at 1422 and run into the money line.
        const Rect rect{960.0f - 94.0f * n + 188.0f * static_cast<float>(i), 65, 180, 70};
        // Registers the tab's rectangle for the pointer and also tells whether the focus is on it,
        // so it has to run for every tab, lit or not.
        const bool focused = add_hit_region(painter, rect, tab.action);
        uint32_t colour = tab.selected ? palette::kCream : palette::kMuted;
        if (focused || painter.is_hovered(tab.action)) {
            fill_layout_rect(painter, rect, palette::kTabGlow, 8);
            colour = palette::kAccent;
        }
        draw_layout_text(painter, rect, tab.label, colour, 25, true, TextAlign::Centre);
        // The underline depends on selection alone, so a selected tab keeps it while focus or
        // hover changes the label's colour. It is inset 14 on both sides: 180 - 28 = 152.
        if (tab.selected) {
            fill_layout_rect(painter, {rect.x + 14, 132, 152, 4}, palette::kAccent, 2);
        }
    }
}

// ---- 2. The money line -------------------------------------------------------------------------

void paint_money_line(DirectoryPainter& painter) {
    const DirectoryRecords& records = painter.records;
    // Funds may be absent; the line then says so instead of showing a zero balance.
    const std::string balance =
        records.funds ? format_money(records.funds->balance) : std::string(tr("Unavailable"));
    draw_layout_text(painter, {1410, 74, 224, 54}, balance, palette::kCream, 26, true,
                     TextAlign::Right);
    // Garages are left out, so a player who owns one home and two garages sees 1. At zero, neither
    // the icon nor the number is drawn.
    const auto owned = std::count_if(
        records.listings.begin(), records.listings.end(),
        [](const DirectoryListing& listing) { return listing.owned && listing.kind != 1; });
    if (owned > 0) {
        draw_icon(painter, DirectoryIcon::House, palette::kMint, 1355, 87, 28);
        draw_layout_text(painter, {1392, 75, 62, 50}, std::to_string(owned), palette::kMint, 24,
                         true);
    }
    // `funds` is tested before the credit is read through it. The box ends at 1231 + 403 = 1634,
    // the right edge of the balance above, so the two amounts line up.
    if (records.funds && records.funds->credit > 0 && painter.view.tab != ListingTab::Garages) {
        draw_layout_text(painter, {1231, 125, 403, 36},
                         tr_format("{} credit", format_money(records.funds->credit)),
                         palette::kMint, 21, true, TextAlign::Right);
    }
}

// ---- 3. The Back control and the Resume hint ----------------------------------------------------

void paint_back_control(DirectoryPainter& painter) {
    const DirectoryView& view = painter.view;
    const Rect rect{96, 959, 206, 70};
    const bool focused = add_hit_region(painter, rect, make_action(action::kBack));
    // Hover is matched on the action's kind alone, so the other fields of the hovered action play
    // no part here.
    const bool lit = focused || painter.hover.kind == action::kBack;
    fill_layout_rect(painter, rect, lit ? palette::kCream : palette::kPanel, 10);
    stroke_layout_rect(painter, rect, lit ? palette::kAccent : palette::kHairline, 10,
                       lit ? 3.0f : 2.0f);
    const uint32_t content = lit ? palette::kInk : palette::kCream;

    // The gamepad test comes first, so "B" stays on show even with a text field focused. With the
    // keyboard, a focused text field removes the "R" cap.
    std::string_view key_cap = "R";
    if (view.gamepad) {
        key_cap = "B";
    } else if (focused_text_field(view)) {
        key_cap = {};
    }
    // With a cap the content runs from 122 to the cap's right edge at 277, about centred in the
    // control's 96 to 302. Without one, chevron and label move 27 to the right to fill the gap.
    const float x = key_cap.empty() ? 149.0f : 122.0f;
    if (!painter.failed()) {
        const LayoutFrame& frame = painter.frame;
        std::array<Point, 3> chevron;
        const std::array<Point, 3> layout = {{{x + 10, 984}, {x, 994}, {x + 10, 1004}}};
        for (size_t i = 0; i < layout.size(); ++i) {
            // `to_pixels` converts rectangles, so each point goes through as one of zero size and
            // only its corner is used.
            const Rect at = frame.to_pixels({layout[i].x, layout[i].y, 0, 0});
            chevron[i] = {at.x, at.y};
        }
        // The chevron keeps its proportion at every scale: no floor of one pixel.
        painter.surface.polyline(chevron, content, 3.5f * frame.scale);
    }
    // With a cap the label's box ends at 122 + 25 + 85 = 232, just short of the cap at 235; a
    // wider box would overlap it.
    draw_layout_text(painter, {x + 25, 959, 85, 70}, tr("Back"), content, 27, true);
    if (!key_cap.empty()) {
        const Rect cap{235, 974, 42, 40};
        stroke_layout_rect(painter, cap, lit ? palette::kInk : palette::kMuted, 6, 1.5f);
        draw_layout_text(painter, cap, key_cap, content, 21, true, TextAlign::Centre);
    }
}

// Draws the hint and registers its hit region together. The frame skips the call for a gamepad, so
// the region is then absent too.
void paint_resume_hint(DirectoryPainter& painter) {
    const Rect rect{1656, 68, 178, 65};
    const DirectoryAction resume = make_action(action::kResume);
    // The returned focus state is not used: this control lights up on hover only.
    add_hit_region(painter, rect, resume);
    const bool lit = painter.is_hovered(resume);
    if (lit) fill_layout_rect(painter, rect, palette::kCream, 9);
    const Rect cap{1667, 80, 56, 41};
    stroke_layout_rect(painter, cap, lit ? palette::kInk : palette::kMuted, 5, 1.5f);
    const uint32_t content = lit ? palette::kInk : palette::kCream;
    draw_layout_text(painter, cap, "Esc", content, 21, true, TextAlign::Centre);
    draw_layout_text(painter, {1734, 75, 95, 51}, tr("Resume"), content, 23);
}

// ---- 4. The frame ------------------------------------------------------------------------------

bool is_listing_page(DirectoryPage page) {
    // These pages show the listing named by `detail_row`. Residents reads `detail_row` too but is
    // not among them, so it gets a backdrop without a subject and checks the index itself in
    // `paint_page`.
    return page == DirectoryPage::ListingPage || page == DirectoryPage::PurchaseReview ||
           page == DirectoryPage::PartnerVisits;
}

// Paints the body of the current page and passes each result to `painter.keep`, so a failure is
// held in the painter rather than returned from here.
void paint_page(DirectoryPainter& painter, DirectoryArt& art, bool listing_shown) {
    const DirectoryView& view = painter.view;
    const uint64_t row = view.detail_row;
    switch (view.page) {
        case DirectoryPage::Listings:
            painter.keep(paint_listings(painter, art));
            break;
        case DirectoryPage::ListingPage:
            if (listing_shown) painter.keep(paint_listing_page(painter, row));
            break;
        case DirectoryPage::PurchaseReview:
            if (!listing_shown) break;
            // The listing page goes first because the review is painted over it; the partner
            // visits below keep the same order.
            painter.keep(paint_listing_page(painter, row));
            painter.keep(paint_purchase_review(painter, row));
            break;
        case DirectoryPage::PartnerVisits:
            if (!listing_shown) break;
            painter.keep(paint_listing_page(painter, row));
            painter.keep(paint_partner_visits(painter, row));
            break;
        case DirectoryPage::Settings:
            painter.keep(paint_settings_tab(painter, art, view.sub_page));
            break;
        case DirectoryPage::Residents:
            if (is_listing_index(painter.records, row)) {
                painter.keep(paint_residents_tab(painter, art, row, view.sub_page));
            }
            break;
    }
}

// A hover mark stays inside its control's hit region; the margin takes in the anti-aliased
// edge of a region whose sides fall between pixels.
constexpr int32_t kHoverMargin = 2;

// A region's edge as a whole pixel, held within the 32-bit range.
int32_t edge_pixel(float edge, bool up) {
    // The clamp comes before the cast because converting a float outside the integer's range is
    // undefined. The limit of 1e9 also leaves room for the margin that `add_damage` adds or
    // subtracts.
    const float whole = up ? std::ceil(edge) : std::floor(edge);
    return static_cast<int32_t>(std::clamp(whole, -1e9f, 1e9f));
}

// The region's pixels grown by the margin, added to the damage.
void add_damage(PixelBox& damage, const Rect& r) {
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(r.w > 0.0f) || !(r.h > 0.0f)) return;
    // Edges round outwards before the margin is added: a region from 10.4 to 30.6 covers 10 to 31
    // and adds 8 to 33.
    damage =
        unite(damage, {edge_pixel(r.x, false) - kHoverMargin, edge_pixel(r.y, false) - kHoverMargin,
                       edge_pixel(r.x + r.w, true) + kHoverMargin,
                       edge_pixel(r.y + r.h, true) + kHoverMargin});
}

}  // namespace

// Gives the box that must be repainted when the hover moves from `before` to `after`, covering
// both the control that loses its highlight and the one that gains it. With no hover on either
// side the box is the default one, which differs from the empty optional returned when a hovered
// action has no region.
std::optional<PixelBox> hover_damage(std::span<const HitRegion> regions,
                                     std::span<const HitRegion> marks,
                                     const DirectoryAction& before, const DirectoryAction& after) {
    PixelBox damage;
    for (const DirectoryAction& hover : {before, after}) {
        if (hover.kind == action::kNone) continue;
        bool found = false;
        for (const HitRegion& region : regions) {
            // The search goes on after a match, since several regions may carry the same action
            // and each adds to the box.
            if (!(region.action == hover)) continue;
            found = true;
            add_damage(damage, region.rect);
        }
        if (!found) return std::nullopt;
        // Marks only enlarge the box; an action found among the marks but not among the regions
        // has already ended the function above.
        for (const HitRegion& mark : marks) {
            if (mark.action == hover) add_damage(damage, mark.rect);
        }
    }
    return damage;
}

// Paints a whole frame and returns its hit regions. The backdrop must come first because it covers
// the surface, and the other parts are laid over it. On failure the error is returned and
// `hover_marks` is left untouched.
Result<std::vector<HitRegion>> paint_directory_on(DirectorySurface& surface,
                                                  const DirectoryRecords& records,
                                                  const DirectoryView& view,
                                                  const DirectoryAction& hover, DirectoryArt& art,
                                                  std::vector<HitRegion>* hover_marks) {
    DirectoryPainter painter(surface, records, view, hover);
    // A listing page names one of the records' listings (the model keeps it so); one that does
    // not shows the frame alone rather than read past the listings.
    const bool listing_shown =
        is_listing_page(view.page) && is_listing_index(records, view.detail_row);
    BackdropSubject subject;
    // The index is read only after `listing_shown` has confirmed it; otherwise the subject keeps
    // its default.
    if (listing_shown) subject = {true, records.listings[view.detail_row].key};
    if (Status drawn = surface.backdrop(art, subject); !drawn) return fail(drawn.error());

    paint_mark(painter, art);
    paint_tab_row(painter);
    if (view.page != DirectoryPage::Residents) paint_money_line(painter);
    paint_page(painter, art, listing_shown);
    paint_back_control(painter);
    if (!view.gamepad) paint_resume_hint(painter);
    // Checked before anything is moved out, so a frame that failed part-way hands over neither
    // marks nor regions.
    if (painter.failed()) return fail(painter.failure.error());
    if (hover_marks != nullptr) *hover_marks = std::move(painter.hover_marks);
    // A member is not moved implicitly on return, so without the explicit move the vector would be
    // copied.
    return std::move(painter.hit_regions);
}

Result<PaintedDirectory> paint_directory(const DirectoryRecords& records, const DirectoryView& view,
                                         const DirectoryAction& hover, int32_t width,
                                         int32_t height, DirectoryArt& art) {
    // The backdrop writes every pixel first: the kept one's copy or the ink under the picture.
    Result<Canvas> made = make_canvas_for_overwrite(width, height);
    if (!made) return fail(made.error());
    PaintedDirectory painted{std::move(*made), {}, {}};
    // The surface paints into the canvas already placed in `painted`, so the finished pixels need
    // no further copy or move before the regions are added.
    CanvasSurface surface(painted.canvas);
    Result<std::vector<HitRegion>> regions =
        paint_directory_on(surface, records, view, hover, art, &painted.hover_marks);
    if (!regions) return fail(regions.error());
    painted.hit_regions = std::move(*regions);
    return painted;
}

// Runs the full frame again with drawing clipped to `damage`, instead of choosing which parts to
// repaint, so the order of layers inside the box matches a full paint.
Result<std::vector<HitRegion>> repaint_directory_part(Canvas& canvas, const PixelBox& damage,
                                                      const DirectoryRecords& records,
                                                      const DirectoryView& view,
                                                      const DirectoryAction& hover,
                                                      DirectoryArt& art) {
    // Set before the surface is made and painted on, so that the backdrop is held to the box as
    // well.
    canvas.clip = damage;
    CanvasSurface surface(canvas);
    Result<std::vector<HitRegion>> regions = paint_directory_on(surface, records, view, hover, art);
    // The result is kept in a variable so that clip and mask are cleared on failure as well as
    // success; a clip left behind would limit later drawing on this canvas.
    canvas.clip.reset();
    canvas.mask.reset();
    return regions;
}

}  // namespace marrowick
