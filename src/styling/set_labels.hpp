// set-labels.tsv: a label for each entity set of an interior, optionally marked typed, read
// once at start-up into one map behind a reader-writer lock and counted in the start-up log;
// nothing looks a label up yet.
// Threads: `load_set_labels` the start thread; the rest any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "lib/result.hpp"

namespace marrowick {

struct SetLabel {
    std::string label;  // without the white space around it
    bool typed = false;
    bool operator==(const SetLabel&) const = default;
};

// By (interior id, set hash).
using SetLabels = std::map<std::pair<uint32_t, uint32_t>, SetLabel>;

// The entries of a whole set-labels.tsv text: a later row of a pair replaces the earlier
// entry, but an untyped row never replaces a typed one. The failure is "the first line is not
// `...`" or "line {}: " and what is wrong.
Result<SetLabels> parse_set_labels_text(std::string_view text);

// Start-up: records the game image for the styling, then fills the table from set-labels.tsv of
// the tables folder (a missing file gives an empty table): "{} set labels for {} interiors, {}
// of them typed", or the failure, which leaves the table as it was.
Result<std::string> load_set_labels(const std::string& tables_folder, uint64_t image_base);

}  // namespace marrowick
