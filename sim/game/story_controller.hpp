// The game's story controller as the mod meets it: the game's script invocation at its build
// offset (its real prologue, then the double's own bytes that undo it and jump to C++), the
// game's calls of it at every frame (another script's call, the story controller's turn, a
// call in another mode), the story program in game memory with its code bytes and its menu's
// checks, the story's object with the chain of records down to its list, whose entries hold
// the wardrobe (its record, its owner and its menu) and each protagonist's rest record, and the
// running script's name native, which names the story controller only inside its turn.
//
// The story's code that the invocation runs from a position: the wardrobe menu function (six
// cells: x, y, z, heading and pitch as float bits, the character; it opens the menu, whose state
// word then leaves 40, or declines), the two rest functions (the record and the character with
// its flag bytes; they stamp the last sleep and clear tired and hungry), and the turn itself.
//
// The calls carry noise where the mod must not look: the high halves of the mode and the
// flags, the words around the frame's position and program, the list header's neighbours, the
// entries' neighbouring words. The code that calls the invocation keeps known values in the
// callee-saved registers (`RegisterGuard`), and every call checks that its arguments reached
// the game's function unchanged and that its answer came back to the caller (`faults`).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/game_build.hpp"
#include "game/game_image.hpp"
#include "game/native_registry.hpp"
#include "game/register_guard.hpp"
#include "game/world/cells.hpp"

namespace sim {

// A call of the wardrobe menu function.
struct WardrobeMenuCall {
    Vector3 at;
    float heading = 0;
    float pitch = 0;
    uint64_t character = 0;
};

// A call of a rest function.
struct RestCall {
    uint32_t protagonist = 0;
    uint64_t record = 0;
    uint64_t character = 0;
};

// A protagonist's rest record as the story keeps it.
struct FitnessState {
    uint32_t last_sleep = 0;
    uint8_t tired = 0;
    uint8_t hungry = 0;
};

class StoryController {
public:
    StoryController(GameImage& image, NativeRegistry& natives);
    ~StoryController();
    StoryController(const StoryController&) = delete;
    StoryController& operator=(const StoryController&) = delete;

    // Puts the story's program, object and records into memory: from then on the story
    // controller takes a turn at every frame (as the game's does once its story runs).
    void set_up();
    bool is_set_up() const { return program_ != 0; }
    // The game's calls of this frame, on the game's thread inside its script update.
    void frame();

    // Whether the story controller's turn comes at the frames (a test stops it).
    bool turns = true;
    // The menu function declines.
    bool decline_menu = false;
    // The rest functions stamp the record (else they leave it as it was).
    bool rest_applies = true;

    // The wardrobe menu as the game shows it: open after the menu function opened it, until
    // the player closes it.
    bool is_menu_open() const;
    void close_menu();
    // The list header's count (a test breaks it) and the menu's state word.
    void set_list_count(uint32_t count);
    void set_menu_state(uint16_t state);
    // The protagonist's rest record.
    FitnessState fitness(uint32_t protagonist) const;
    void set_fitness(uint32_t protagonist, const FitnessState& state);

    uint64_t turns_taken() const;
    std::vector<WardrobeMenuCall> menu_calls() const;
    std::vector<RestCall> rest_calls() const;
    // A register that a call did not keep, an argument that reached the function changed, an
    // answer that did not come back, a call of code the story does not have.
    std::vector<std::string> faults() const;

    static StoryController* current();

private:
    static uint64_t __attribute__((ms_abi))
    game_invoke(uint64_t object, uint64_t frame, uint64_t mode, uint64_t cells, uint64_t count,
                uint64_t flags);
    uint64_t invoke(uint64_t object, uint64_t frame, uint64_t mode, uint64_t cells, uint64_t count,
                    uint64_t flags);
    uint64_t call(const std::array<uint64_t, 6>& arguments);
    void add_fault(std::string fault);
    uint64_t fitness_record(uint32_t protagonist) const;

    GameImage& image_;
    RegisterGuard registers_;
    uint64_t cells_ = 0;
    uint64_t caller_ = 0;

    // The story's memory.
    std::vector<uint8_t> program_memory_;
    uint64_t program_ = 0;
    std::vector<uint64_t> object_, block_, holder_, header_, frame_, other_frame_, menu_entry_;
    std::vector<std::vector<uint64_t>> entries_, records_;
    std::vector<uint64_t> owner_, menu_;

    mutable std::mutex mutex_;
    std::optional<std::array<uint64_t, 6>> passed_;  // the game's own call under way
    uint64_t answered_ = 0;
    bool in_turn_ = false;
    uint64_t turns_ = 0;
    uint64_t serial_ = 0;
    std::vector<WardrobeMenuCall> menu_calls_;
    std::vector<RestCall> rest_calls_;
    std::vector<std::string> faults_;
    std::set<std::string> register_faults_;
};

}  // namespace sim
