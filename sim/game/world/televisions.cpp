/*
 * Answers the television natives from tables held in memory, so that a test can steer each outcome
 * and read back what was asked. A movie request takes a handle in movies, next_frame counts its
 * load down, the load state reports the progress, and the screen call ties an entity to a handle
 * in screens. Ending a movie only marks it; releasing it frees the handle. Wrong handles or cells
 * mostly go into the problems while the call carries on, so one run can gather several complaints.
 */
#include "game/world/televisions.hpp"

#include <algorithm>
#include <iterator>

namespace sim {
namespace {

constexpr uint32_t kLoading = 1;
constexpr uint32_t kLoaded = 2;
constexpr uint32_t kFailed = 4;
constexpr uint64_t kScreenLayer = 0x05d79562;

// The cell holds a 32-bit value: its high half is the caller's noise, which the game ignores.
uint32_t low_half(uint64_t cell) {
    // Keeps the lower 32 bits: a cell of 0xABCD000000000003 names handle 3.
    return static_cast<uint32_t>(cell);
}

}  // namespace

std::vector<std::string> Televisions::call_names() const {
    std::vector<std::string> names;
    std::transform(calls.begin(), calls.end(), std::back_inserter(names),
                   [](const TvCall& call) { return std::string(call.native); });
    return names;
}

// Gives the handle last put on the entity, or nothing when no screen is set. Releasing a movie
// does not touch screens, so the handle may no longer be in movies.
std::optional<uint32_t> Televisions::shown_on(uint64_t entity_index) const {
    auto found = screens.find(entity_index);
    if (found == screens.end()) return std::nullopt;
    return found->second;
}

// With load_frames at 2, a movie reads as loading until this has run twice; at 0 it is loaded at
// the first ask. The check keeps the count from going below zero.
void Televisions::next_frame() {
    for (auto& [handle, movie] : movies) {
        if (movie.frames_left > 0) --movie.frames_left;
    }
}

// The handlers keep this object and the problems by reference, so both must outlive any call made
// through the registry.
void Televisions::install(NativeRegistry& natives, Problems& problems) {
    // Each handler calls this before its checks, so a refused or malformed call is still in the
    // list, in call order.
    auto record = [this](const char* name, const NativeContext& call) {
        calls.push_back({name, {call.arguments.begin(), call.arguments.end()}});
    };
    // Looks up by the low half but reports the whole cell. Null means the problem is already
    // noted, so callers need only skip their own work.
    auto known_movie = [this, &problems](const char* name, uint64_t cell) -> TvMovie* {
        auto found = movies.find(low_half(cell));
        if (found == movies.end()) {
            problems.addf("{}: no movie {:#x}", name, cell);
            return nullptr;
        }
        return &found->second;
    };

    add_native(
        natives, problems, native::kTvMovieRequest, [this, record, &problems](NativeContext& call) {
            record("movie", call);
            const uint32_t channel = low_half(call.arguments[0]);
            // An unknown channel is reported, yet the request still goes on to get a handle.
            if (std::find(std::begin(kTvChannelIds), std::end(kTvChannelIds), channel) ==
                std::end(kTvChannelIds)) {
                problems.addf("movie: {:#x} is no channel", channel);
            }
            // These cells are compared at full width, so noise in a high half counts as a mismatch
            // here.
            const uint64_t fixed[] = {1, 0, 1, 0, 0};
            if (!std::equal(std::begin(fixed), std::end(fixed), call.arguments.begin() + 1)) {
                problems.add("movie: the cells after the channel are not 1, 0, 1, 0, 0");
            }
            // The lowest free handle from 3 to 7 is taken: with 3 and 4 in use the answer is 5,
            // and once 3 is released the next request gets 3 again. An answer of 8 means no slot,
            // and nothing is stored under it, so using it later is reported as an unknown movie.
            uint32_t handle = 3;
            while (handle < 8 && movies.contains(handle))
                ++handle;
            if (no_free_slot || handle >= 8) {
                handle = 8;
            } else {
                movies[handle] = {channel, load_frames, false, false};
            }
            call.results[0] = word_answer(handle);
        });
    add_native(natives, problems, native::kTvMovieLoadState,
               [this, record, known_movie](NativeContext& call) {
                   record("load state", call);
                   uint32_t state = kFailed;
                   if (const TvMovie* movie = known_movie("load state", call.arguments[0])) {
                       // Failure is tested first: fails_to_load wins over never_loads, and an
                       // ended movie reads as failed even if its frames had run out.
                       if (fails_to_load || movie->ended) {
                           state = kFailed;
                       } else if (never_loads || movie->frames_left > 0) {
                           state = kLoading;
                       } else {
                           state = kLoaded;
                       }
                   }
                   call.results[0] = word_answer(state);
               });
    // Builds the handler for two natives that differ only in name. The inner lambda copies the
    // name's pointer, so it must be handed a string that lasts, such as a literal.
    auto movie_and_zero = [record, known_movie, &problems](const char* name) {
        return [record, known_movie, &problems, name](NativeContext& call) {
            record(name, call);
            (void)known_movie(name, call.arguments[0]);
            if (call.arguments[1] != 0) problems.addf("{}: the second cell is not 0", name);
        };
    };
    add_native(natives, problems, native::kTvMovieFirst, movie_and_zero("first"));
    add_native(natives, problems, native::kTvMovieSecond, movie_and_zero("second"));
    add_native(natives, problems, native::kTvMovieThird,
               [record, known_movie](NativeContext& call) {
                   record("third", call);
                   (void)known_movie("third", call.arguments[0]);
               });
    add_native(natives, problems, native::kTvScreenMovie,
               [this, record, &problems](NativeContext& call) {
                   record("screen", call);
                   // Refusal is the default answer, which lets the early return below leave
                   // without setting one.
                   call.results[0] = byte_answer(false);
                   if (call.arguments[2] != 0) problems.add("screen: the third cell is not 0");
                   const uint64_t entity = call.arguments[0];
                   const uint32_t movie = low_half(call.arguments[3]);
                   // This value takes the movie off the screen. It is tested before refuse_screen
                   // and the lookup, so clearing succeeds even while screens are refused or when
                   // nothing was shown.
                   if (movie == 0xFFFFFFFF) {
                       screens.erase(entity);
                       call.results[0] = byte_answer(true);
                       return;
                   }
                   // A refusal leaves the entity's former movie in place, and an unknown handle is
                   // answered with false rather than reported.
                   if (refuse_screen || !movies.contains(movie)) return;
                   screens[entity] = movie;
                   call.results[0] = byte_answer(true);
               });
    add_native(natives, problems, native::kTvScreenLink,
               [record, known_movie](NativeContext& call) {
                   record("link", call);
                   (void)known_movie("link", call.arguments[0]);
               });
    add_native(natives, problems, native::kTvScreenOn, [record, &problems](NativeContext& call) {
        record("screen on", call);
        if (call.arguments[2] > 1) problems.add("screen on: the flag is neither 0 nor 1");
    });
    add_native(natives, problems, native::kTvScreenLayer,
               [record, known_movie, &problems](NativeContext& call) {
                   record("layer", call);
                   (void)known_movie("layer", call.arguments[0]);
                   // Only the low half counts for the layer, unlike the cells of the draw call,
                   // which must match in full.
                   if (low_half(call.arguments[3]) != kScreenLayer) {
                       problems.add("layer: the layer is not the screen's");
                   }
               });
    add_native(natives, problems, native::kTvScreenDraw,
               [record, known_movie, &problems](NativeContext& call) {
                   record("draw", call);
                   (void)known_movie("draw", call.arguments[0]);
                   if (call.arguments[3] != 0 || call.arguments[4] != 1) {
                       problems.add("draw: the last cells are not 0 and 1");
                   }
               });
    add_native(natives, problems, native::kTvMovieVolume,
               [record, known_movie, &problems](NativeContext& call) {
                   record("volume", call);
                   (void)known_movie("volume", call.arguments[0]);
                   if (call.float_argument(1) != 1.0f) {
                       problems.add("volume: the volume is not the float 1.0");
                   }
               });
    // The movie stays in movies and keeps its slot until it is released; from here on its load
    // state is failed.
    add_native(natives, problems, native::kTvMovieEnd, [record, known_movie](NativeContext& call) {
        record("end", call);
        if (TvMovie* movie = known_movie("end", call.arguments[0])) movie->ended = true;
    });
    add_native(natives, problems, native::kTvMovieRelease,
               [this, record, known_movie](NativeContext& call) {
                   record("release", call);
                   if (TvMovie* movie = known_movie("release", call.arguments[0])) {
                       movie->released = true;
                       // Erasing ends the life of what the pointer refers to, so this must stay
                       // the last step. A second release of the same handle is then reported as an
                       // unknown movie.
                       movies.erase(low_half(call.arguments[0]));
                   }
               });
}

}  // namespace sim
