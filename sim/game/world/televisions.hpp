// The game's television natives: a channel's movie asked for by the channel's id, which loads
// over a number of frames (or never, or fails), the movie put on a television's screen and taken
// off it, and the movie's end and release. Every call is recorded in order with its cells as the
// game reads them (an entity as its two cells, the volume as the 32-bit float of its cell's low
// half); cells that are not the game's constants are problems.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

inline constexpr uint32_t kTvChannelIds[] = {0x7c212375, 0x0233319e};

struct TvCall {
    const char* native;  // "movie", "load state", "first", "second", "third", "screen",
                         // "link", "screen on", "layer", "draw", "volume", "end", "release"
    std::vector<uint64_t> cells;
};

struct TvMovie {
    uint32_t channel = 0;  // the channel's id
    uint32_t frames_left = 0;
    bool ended = false;
    bool released = false;
};

class Televisions {
public:
    // The frames a new movie takes to load, and a movie that never loads or fails to.
    uint32_t load_frames = 2;
    bool never_loads = false;
    bool fails_to_load = false;
    // A movie gets the lowest free slot from 3 to 7 (the game's slots are 0 to 7; the first three
    // are its own); with none free, or when the test says so, it answers 8, the first number that
    // names no slot.
    bool no_free_slot = false;
    // The screen refuses the movie.
    bool refuse_screen = false;

    std::vector<TvCall> calls;
    std::map<uint32_t, TvMovie> movies;
    // The movie that each television's screen shows, by the entity's first cell.
    std::map<uint64_t, uint32_t> screens;

    // The names of the calls in order.
    std::vector<std::string> call_names() const;
    // The movie on the entity's screen.
    std::optional<uint32_t> shown_on(uint64_t entity_index) const;

    void install(NativeRegistry& natives, Problems& problems);
    void next_frame();
};

}  // namespace sim
