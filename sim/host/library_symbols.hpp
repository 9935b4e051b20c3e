// The functions of a loaded library by their names in the library file's own symbol table
// (.symtab), which the library keeps but does not export: the library exports only its entry.
// The demo and the end-to-end tests use it to read the sign props' record, to call what a
// feature that is not built yet will call (a notice's post, a directory choice), to buy inside
// a tick, to play the furniture editor's worker, and to publish on the activity board what the
// features that hold the sale prompts back would publish.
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
// `marrowick::copy_sign_props()`, answering a `SignPropsCopy`.
inline constexpr const char* kCopySignPropsSymbol = "_ZN9marrowick15copy_sign_propsEv";
// `marrowick::mark_properties_changed()`: the sale tick scans at its next tick.
inline constexpr const char* kMarkPropertiesChangedSymbol =
    "_ZN9marrowick23mark_properties_changedEv";
// `marrowick::publish_directory_selection(uint64_t)`: the moment until which a directory choice
// counts as just made, in milliseconds of `marrowick::program_millis()` (0 clears it). A choice
// in the directory publishes its moment there.
inline constexpr const char* kPublishDirectorySelectionSymbol =
    "_ZN9marrowick27publish_directory_selectionEm";
inline constexpr const char* kProgramMillisSymbol = "_ZN9marrowick14program_millisEv";
// `marrowick::select_directory()`: the player chose the directory's row in the pause menu.
inline constexpr const char* kSelectDirectorySymbol = "_ZN9marrowick16select_directoryEv";
// `marrowick::publish_home_editor(bool)`: the furniture editor opens or closes.
inline constexpr const char* kPublishHomeEditorSymbol = "_ZN9marrowick19publish_home_editorEb";
// `marrowick::directory_selected_until()`, the moment on the board.
inline constexpr const char* kDirectorySelectedUntilSymbol =
    "_ZN9marrowick24directory_selected_untilEv";
// `marrowick::is_purchase_under_way()`.
inline constexpr const char* kIsPurchaseUnderWaySymbol = "_ZN9marrowick21is_purchase_under_wayEv";
// `marrowick::post_notice_text(NoticeKind, uint32_t, std::string_view, std::string_view)`; the
// kind is one byte.
inline constexpr const char* kPostNoticeTextSymbol =
    "_ZN9marrowick16post_notice_textENS_10NoticeKindEjSt17basic_string_viewIcSt11char_"
    "traitsIcEES4_";

// `marrowick::replace_home_worker_start(HomeWorkerStart)`: what starts the furniture editor's
// worker when the editor opens; the caller plays the worker's side of the window.
inline constexpr const char* kReplaceHomeWorkerStartSymbol =
    "_ZN9marrowick25replace_home_worker_startEPFNS_6ResultISt10shared_ptrINS_12EditorWindowEEEERKN"
    "St7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEE";
// `marrowick::replace_clock(ClockSource*)`: the library's one clock, replaced before its entry
// so that a test runs the library's waits on its own time.
inline constexpr const char* kReplaceClockSymbol =
    "_ZN9marrowick13replace_clockEPNS_11ClockSourceE";
// `marrowick::pick_data_dir_variable()`, answering a `const std::string&`: the save-folder
// variable that the library reads in this process.
inline constexpr const char* kPickDataDirVariableSymbol =
    "_ZN9marrowick22pick_data_dir_variableB5cxx11Ev";

std::optional<uintptr_t> find_library_symbol(const std::string& path, const void* exported,
                                             const std::string& name);

}  // namespace sim
