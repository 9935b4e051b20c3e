// The functions of a loaded library by their names in the library file's own symbol table
// (.symtab), which the library keeps but does not export: the library exports only its entry.
// The demo and the end-to-end tests use it to call, inside a tick, what a feature that is not
// built yet will call: the purchase that the sale sign's prompt runs, and a notice's post.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// The address of `name` in the library loaded from `path`, found through one of its exports
// (`exported`, for the library's load address); none when the file has no symbol table or no
// such symbol.
// `marrowick::buy_listing(PropertyKey, const PurchaseReview&, ReviewAnswer)`, answering a
// `Result<std::string>`.
inline constexpr const char* kBuyListingSymbol =
    "_ZN9marrowick11buy_listingB5cxx11EjRKNS_14PurchaseReviewENS_12ReviewAnswerE";
// `marrowick::buy_at_sign(PropertyKey)`.
inline constexpr const char* kBuyAtSignSymbol = "_ZN9marrowick11buy_at_signEj";
// `marrowick::is_purchase_under_way()`.
inline constexpr const char* kIsPurchaseUnderWaySymbol = "_ZN9marrowick21is_purchase_under_wayEv";
// `marrowick::post_notice_text(NoticeKind, uint32_t, std::string_view, std::string_view)`; the
// kind is one byte.
inline constexpr const char* kPostNoticeTextSymbol =
    "_ZN9marrowick16post_notice_textENS_10NoticeKindEjSt17basic_string_viewIcSt11char_"
    "traitsIcEES4_";

std::optional<uintptr_t> find_library_symbol(const std::string& path, const void* exported,
                                             const std::string& name);

}  // namespace sim
