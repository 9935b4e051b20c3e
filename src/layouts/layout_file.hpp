// The owner's furniture edits of every home, as kept in memory and as written in
// marrowick-layout.tsv: one home line per home, then one line per moved, removed or added
// piece, and "end".
// Threads: any thread (plain functions over the rows and the text).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/vector3.hpp"
#include "natives/pose.hpp"
#include "props/piece_key.hpp"

namespace marrowick {

// A home's door settings.
struct Access {
    bool locked = false;
    // Opening distances in metres, 1 to 56; none means the default (12 m gates, 6 m garages).
    std::optional<float> gate;
    std::optional<float> garage;

    bool operator==(const Access&) const = default;
};

// One edited piece. A built piece (instance id 0) is moved to its target or, without one,
// removed; an added piece always has a target equal to its position and heading.
struct LayoutRow {
    PieceKey key;
    // What the home scan read for the piece's entity; 0 for an added piece.
    uint32_t attribute = 0;
    std::optional<Pose> target;

    bool operator==(const LayoutRow&) const = default;
};

struct HomeLayout {
    std::vector<LayoutRow> rows;  // in the order they were recorded
    // The ownership these edits belong to: a home's purchase time in Unix seconds, a garage's
    // receipt hash.
    uint64_t receipt_time = 0;
    Access access;
    uint32_t key = 0;

    // No rows, not locked, no gate and no garage distance.
    bool is_empty() const;
    bool operator==(const HomeLayout&) const = default;
};

// The file's text. Every added piece must have a target.
std::string format_layout(std::span<const HomeLayout> layouts);

// The homes in file order, or none when the text is not a valid layout file.
std::optional<std::vector<HomeLayout>> parse_layout(std::string_view text);

// A float column: finite, with a magnitude below 100000.
std::optional<float> parse_layout_number(std::string_view text);
std::optional<Vector3> parse_layout_point(std::string_view x, std::string_view y,
                                          std::string_view z);
// An opening distance: a layout number that is exactly 0 (no distance) or 1 to 56; none for any
// other text.
struct OpeningDistance {
    std::optional<float> metres;  // none for 0, the default distance
};
std::optional<OpeningDistance> parse_opening_distance(std::string_view text);

// The row of a piece: by instance id for an added piece, else the built row of the same room
// point, tag and model less than 0.04 from the key's position.
std::optional<LayoutRow> find_layout_row(std::span<const LayoutRow> rows, const PieceKey& key);

// The one added piece of that room and model with its target less than 0.06 from the point;
// none when there is none or more than one.
std::optional<LayoutRow> find_unique_layout_row_at(std::span<const LayoutRow> rows,
                                                   const Vector3& room_point, uint64_t model,
                                                   const Vector3& point);

// Records a piece's edit: its old rows go; a removed addition, or a built piece put back
// exactly where it was built, leaves no row.
void set_layout_row(std::vector<LayoutRow>& rows, const PieceKey& piece, uint32_t attribute,
                    const std::optional<Pose>& target);

// Removes every row of the piece.
void remove_layout_rows(std::vector<LayoutRow>& rows, const PieceKey& key);

// Replaces the home's entry (keeping the others' order); an empty layout forgets the home.
void put_home_layout(std::vector<HomeLayout>& layouts, HomeLayout layout);

}  // namespace marrowick
