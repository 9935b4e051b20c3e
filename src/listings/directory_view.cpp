/*
 * Answers small questions about a view or a listing from their fields alone: which text field has
 * the focus and which tab a listing belongs to.
 */
#include "listings/directory_view.hpp"

namespace marrowick {

bool is_typing_settings_row(uint64_t row) {
    // 0x10005 lies between the accepted rows but takes no typed text.
    return (row >= 0x10001 && row <= 0x10004) || row == 0x10006;
}

std::optional<TextField> focused_text_field(const DirectoryView& view) {
    if (view.page == DirectoryPage::Settings && view.focus.kind == action::kSettingsRow &&
        is_typing_settings_row(view.focus.index)) {
        return TextField{view.page, view.sub_page, 0, view.focus};
    }
    if (view.page == DirectoryPage::Residents && view.sub_page == kResidentsNamingStep) {
        return TextField{view.page, view.sub_page, view.detail_row, view.focus};
    }
    return std::nullopt;
}

ListingTab listing_tab(const DirectoryListing& listing) {
    // Tested before ownership, so an owned garage stays under Garages.
    if (listing.kind == 1) return ListingTab::Garages;
    return listing.owned ? ListingTab::MyHomes : ListingTab::ForSale;
}

}  // namespace marrowick
