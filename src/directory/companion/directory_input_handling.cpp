#include "directory/companion/directory_input_handling.hpp"

namespace marrowick {
namespace {

// The action that an input carries out: a click's own, Back's, or the focus for Activate.
std::optional<DirectoryAction> operation_of(const DirectoryView& view,
                                            const DirectoryInput& input) {
    switch (input.kind) {
        case InputKind::Click:
            return input.action;
        case InputKind::Back:
            return make_action(action::kBack);
        case InputKind::Activate:
            return view.focus;
        default:
            return std::nullopt;
    }
}

}  // namespace

DirectoryCommand apply_directory_input(DirectoryView& view, const DirectoryRecords& records,
                                       const DirectoryInput& input) {
    if (input.kind == InputKind::Close) return {CommandKind::Close, 0, 0};
    if (input.kind == InputKind::Click && input.action.kind == action::kResume) {
        return {CommandKind::Close, 0, 0};
    }
    if (input.kind == InputKind::Hover) return {};
    const std::optional<DirectoryAction> operation = operation_of(view, input);
    if (!operation) return {};
    if (view.busy && operation->kind != action::kBack && operation->kind != action::kCancel) {
        return {};
    }
    view.message.clear();
    if (operation->kind == action::kListingTab &&
        (view.page == DirectoryPage::Listings || view.page == DirectoryPage::ListingPage)) {
        show_listing_tab(view, records, static_cast<ListingTab>(operation->small));
        return {};
    }
    if (operation->kind != action::kBack) return {};
    if (view.page == DirectoryPage::Listings) return {CommandKind::Close, 0, 0};
    update_listing_view(view, records, view.tab_selection[static_cast<size_t>(view.tab)]);
    return {};
}

Status run_resident_action(const ResidentRecords&, PropertyKey, const ResidentForm&,
                           const std::optional<Vector3>&) {
    return fail("the Residents page saves nothing yet");
}

Status set_partner_visit_home(const PartnerRecords&, PropertyKey) {
    return fail("the partner's visits are not saved yet");
}

}  // namespace marrowick
