/*
 * Acts out a story script inside the test process: `set_up` lays its program and linked records
 * out in vectors, and `frame` calls a generated invocation as the game would. `call` fills the
 * cells, runs the generated caller and compares the answer that came back. The invocation jumps to
 * `game_invoke`, which finds the controller through `current_story` and hands over to `invoke`.
 * There, six arguments equal to `passed_` mark the game's own call; other calls are checked as the
 * mod's and act on the records. `mutex_` guards the shared state but must be free while generated
 * code runs, because `invoke` locks it.
 */
#include "game/story_controller.hpp"

#include <atomic>
#include <bit>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "game/code_writer.hpp"
#include "game/world/mod_memory.hpp"
#include "game/world/world_natives.hpp"

// Sections:
//   1. The story's memory
//   2. The code and the game's calls
//   3. The story's code that the invocation runs
//   4. What tests read and change

namespace sim {
namespace {

// The generated code jumps to a static function that has no instance, so the instance is found
// here. The controller constructed last wins.
std::atomic<StoryController*> current_story{nullptr};

constexpr uint64_t kGuardSeed = 0x5707000000A00000;
// Noise where the mod must not look.
constexpr uint64_t kModeNoise = 0x7A7A000000000000;
// Both noises leave the low 32 bits zero: `kModeNoise | 2` still has 2 as its low half, and
// `kFlagsNoise` alone has 0 there.
constexpr uint64_t kFlagsNoise = 0x5EED000000000000;
constexpr uint64_t kWordNoise = 0xC0FFEE00C0FFEE00;
// What the game's function answers: the call's serial number under a mark.
constexpr uint64_t kAnswerMark = 0xA115000000000000;
// The menu function's answers: opened (a true word with a zero low byte), declined.
constexpr uint64_t kMenuOpened = 0x5EED000000010000;
// Declined is nonzero as 64 bits but zero in its low 32, so a reader must test exactly that half.
// Opened has 0x00010000 there, which a test of the low byte alone would take for false.
constexpr uint64_t kMenuDeclined = 0x5EED000100000000;
// A cell of the other scripts' calls.
constexpr uint64_t kOtherPosition = 0x1d2e3f;

// The address holds only while the vector keeps its storage, so `set_up` gives each vector its
// size before taking its address.
uint64_t address_of_words(const std::vector<uint64_t>& words) {
    return reinterpret_cast<uint64_t>(words.data());
}

// `byte` is a byte offset, not a word index: 12 is the upper half of word 1. The lower half keeps
// what it had, and the caller must stay within the vector.
void put_u32(std::vector<uint64_t>& words, size_t byte, uint32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(words.data()) + byte, &value, 4);
}

void put_u8(std::vector<uint64_t>& words, size_t byte, uint8_t value) {
    reinterpret_cast<uint8_t*>(words.data())[byte] = value;
}

uint32_t get_u32(const std::vector<uint64_t>& words, size_t byte) {
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(words.data()) + byte, 4);
    return value;
}

uint8_t get_u8(const std::vector<uint64_t>& words, size_t byte) {
    return reinterpret_cast<const uint8_t*>(words.data())[byte];
}

}  // namespace

// ---- 1. The story's memory -------------------------------------------------------------------

StoryController* StoryController::current() {
    return current_story.load();
}

// Publishes itself in `current_story` last, when the invocation and its caller are both written.
// The script name handler keeps `this`, so the registry may call it only while the controller
// lives.
StoryController::StoryController(GameImage& image, NativeRegistry& natives)
    : image_(image), registers_(image, kGuardSeed) {
    // The invocation: its prologue, then the double's own code that gives back the first
    // argument, undoes the prologue and jumps to C++.
    CodeWriter invocation(image_, story::kInvocation);
    // The first argument must leave rsi before the pops, because `pop rsi` puts the caller's own
    // value back there.
    invocation.pattern(story::kInvocationPattern).mov(Reg::rcx, Reg::rsi);
    // 0x38 bytes and two pops of 8 take 0x48 off the stack. The return address is then on top
    // again, and `game_invoke` finds its fifth and sixth arguments where the caller stored them.
    invocation.add_rsp(0x38).pop(Reg::rbx).pop(Reg::rsi);
    invocation.jmp_abs(address_of(&StoryController::game_invoke));

    // The game's call of it: six arguments from the cells (two on the stack above the shadow
    // space), the function's address from the cell after them, its answer into the last.
    cells_ = image_.alloc_data(8 * 8);
    constexpr size_t kRoom = 1024;
    caller_ = image_.alloc_stub(kRoom);
    CodeWriter code(image_, caller_);
    registers_.write_enter(code);
    // 0x20 bytes of shadow space and two stack arguments of 8 bytes make 0x30.
    code.sub_rsp(0x30);
    code.mov_load_rip(Reg::rcx, cells_).mov_load_rip(Reg::rdx, cells_ + 8);
    code.mov_load_rip(Reg::r8, cells_ + 16).mov_load_rip(Reg::r9, cells_ + 24);
    code.mov_load_rip(Reg::rax, cells_ + 32).mov_store_rsp(0x20, Reg::rax);
    code.mov_load_rip(Reg::rax, cells_ + 40).mov_store_rsp(0x28, Reg::rax);
    // The function's address is loaded last, since rax carried the two stack arguments just
    // before.
    code.mov_load_rip(Reg::rax, cells_ + 48).call_reg(Reg::rax);
    code.mov_store_rip(cells_ + 56, Reg::rax).add_rsp(0x30);
    registers_.write_leave(code);
    if (code.offset() > caller_ + kRoom)
        throw std::logic_error("the story's call runs past its room");

    // The running script's name: the story's in its turn, else what the rest of the game (the
    // gym script's calls) answers.
    natives.add(native::kScriptName,
                [this, others = natives.handler_of(native::kScriptName.hash)](NativeContext& call) {
                    bool in_turn = false;
                    {
                        // The lock ends with this block, so the other handler below runs without
                        // it.
                        std::lock_guard lock(mutex_);
                        in_turn = in_turn_;
                    }
                    if (!in_turn && others && *others) return (*others)(call);
                    call.results[0] = word_answer(in_turn ? story::kScriptName : 0x1a2b3c4d);
                });
    current_story.store(this);
}

// Clears the pointer only if it still names this controller, so a newer one stays current. `self`
// is a separate variable because a failed exchange overwrites it.
StoryController::~StoryController() {
    StoryController* self = this;
    current_story.compare_exchange_strong(self, nullptr);
}

void StoryController::set_up() {
    std::lock_guard lock(mutex_);
    // A nonzero `program_` means the memory is laid out. A second call changes nothing, so
    // addresses already handed out and records already changed stay as they are.
    if (program_ != 0) return;
    program_memory_.assign(story::kProgramSize, 0xCD);
    uint8_t* program = program_memory_.data();
    program_ = reinterpret_cast<uint64_t>(program);
    // Positions count from the start of the code, not of the program, so `put_code` adds
    // `kCodeStart` to each.
    const uint64_t code = program_ + story::kCodeStart;
    auto put = [&](uint64_t offset, const void* value, size_t length) {
        std::memcpy(program + offset, value, length);
    };
    put(story::kProgramHash, &story::kScriptHash, 4);
    put(story::kProgramCode, &code, 8);
    auto put_code = [&](uint64_t position, std::string_view text) {
        const std::vector<uint8_t> bytes = pattern_bytes(text);
        put(story::kCodeStart + position, bytes.data(), bytes.size());
    };
    put_code(story::kTurnPosition, story::kTurnCode);
    put_code(story::kMenuFunction, story::kMenuCode);
    for (const story::Fitness& fitness : story::kFitness)
        put_code(fitness.code_position, story::kFitnessCode);
    menu_entry_.assign(40, kWordNoise);
    // Byte offset 288 is word 36 of the 40; the others stay noise.
    menu_entry_[288 / 8] = story::kMenuFunction;
    const uint64_t entry_address = address_of_words(menu_entry_);
    put(story::kMenuEntry, &entry_address, 8);
    put(story::kMenuCheck, &story::kMenuCheckValue, 4);
    put(story::kMenuState, &story::kMenuIdle, 2);

    // The object and its chain: the object, its block, the block's holder, the list header.
    object_.assign(8, kWordNoise);
    block_.assign(24, kWordNoise);
    holder_.assign(8, kWordNoise);
    // Five header words (40 bytes), then room for eight entry addresses. Only five are filled, so
    // the last three read as noise.
    header_.assign(5 + 8, kWordNoise);
    // The chain by byte offsets: object + 16 leads to the block, block + 128 to the holder, holder
    // + 16 to the list header.
    object_[0] = program_ + story::kObjectWord;
    object_[2] = address_of_words(block_);
    block_[0] = program_ + story::kBlockWord;
    block_[128 / 8] = address_of_words(holder_);
    holder_[2] = address_of_words(header_);

    // The entries: one of another kind, a wardrobe-kind entry whose record is another's, the
    // wardrobe, and the two rest records.
    entries_.assign(5, std::vector<uint64_t>(8, kWordNoise));
    records_.assign(5, std::vector<uint64_t>(24, kWordNoise));
    for (size_t i = 0; i < entries_.size(); ++i)
        entries_[i][4] = address_of_words(records_[i]);
    put_u32(entries_[0], 24, 0x19db4a);
    put_u32(entries_[1], 24, story::kWardrobeKind);
    // The kind matches the wardrobe's but the hash is one higher, so a search by kind alone stops
    // here, one entry too early.
    put_u32(records_[1], 16, story::kWardrobeHash + 1);
    put_u32(entries_[2], 24, story::kWardrobeKind);
    put_u32(records_[2], 16, story::kWardrobeHash);
    owner_.assign(4, kWordNoise);
    owner_[0] = address_of_words(records_[2]) + story::kOwnerWord;
    // The owner points back at the object, which closes a loop: object, list, wardrobe record,
    // owner, object.
    owner_[1] = address_of_words(object_);
    records_[2][5] = address_of_words(owner_);
    menu_.assign(8, kWordNoise);
    menu_[0] = program_ + story::kMenuWord;
    entries_[2][5] = address_of_words(menu_);
    // The rest records take indexes 3 and 4, in the order of `kFitness`. `invoke` and
    // `fitness_record` count on the same `3 + i`.
    for (size_t i = 0; i < 2; ++i) {
        const story::Fitness& fitness = story::kFitness[i];
        std::vector<uint64_t>& record = records_[3 + i];
        put_u32(entries_[3 + i], 24, 0x5eed0000 + static_cast<uint32_t>(i));
        record[0] = program_ + fitness.program_offset;
        put_u32(record, 12, fitness.protagonist);
        put_u32(record, 16, fitness.flag);
        put_u32(record, 20, fitness.hash);
        put_u32(record, 88, 0xFFFFFFFB);
        put_u8(record, 102, 1);
        // The two records start at 1000 and 1001, so reading the wrong one shows. Both start tired
        // and hungry.
        put_u32(record, 120, 1000 + static_cast<uint32_t>(i));
        put_u8(record, 128, 1);
        put_u8(record, 129, 1);
    }
    put_u32(header_, 0, static_cast<uint32_t>(entries_.size()));
    put_u32(header_, 8, 128);
    header_[2] = 0x100000008;
    for (size_t i = 0; i < entries_.size(); ++i)
        header_[5 + i] = address_of_words(entries_[i]);

    frame_.assign(4, kWordNoise);
    frame_[0] = story::kTurnPosition;
    frame_[1] = program_;
    // This frame names the same program as the story's and differs only in its position, so the
    // program alone does not tell the two apart.
    other_frame_.assign(4, kWordNoise);
    other_frame_[0] = kOtherPosition;
    other_frame_[1] = program_;
}

// ---- 2. The code and the game's calls ----------------------------------------------------------

uint64_t StoryController::call(const std::array<uint64_t, 6>& arguments) {
    {
        std::lock_guard lock(mutex_);
        // Set before the code runs and kept until the answer is checked, so that `invoke` can tell
        // this call from those made inside it.
        passed_ = arguments;
    }
    for (size_t i = 0; i < arguments.size(); ++i)
        image_.put<uint64_t>(cells_ + 8 * i, arguments[i]);
    image_.put<uint64_t>(cells_ + 48, image_.address(story::kInvocation));
    using Caller = void(__attribute__((ms_abi))*)();
    // No lock may be held here: the generated code ends in `invoke`, which locks the same mutex on
    // this thread and would wait forever.
    reinterpret_cast<Caller>(image_.address(caller_))();
    const uint64_t answer = image_.get<uint64_t>(cells_ + 56);
    std::lock_guard lock(mutex_);
    registers_.check(register_faults_);
    // The third own call, for example, is answered with 0xA115000000000003. The serial number
    // makes an answer left over from an earlier call show as a difference.
    if (answer != answered_) {
        faults_.push_back(
            fmt::format("the invocation answered {:#x}, the caller got {:#x}", answered_, answer));
    }
    passed_.reset();
    return answer;
}

void StoryController::frame() {
    if (!is_set_up()) return;
    const uint64_t object = address_of_words(object_);
    const uint64_t args = address_of_words(menu_entry_);
    // Another script's call; then the story controller's turn: its calls in another mode and
    // with other flags, and the call that runs the turn (unless a test stopped it).
    call({object, address_of_words(other_frame_), kModeNoise | 1, args, 3, kFlagsNoise | 1});
    {
        // The turn begins only after the other script's call, so during that call the name native
        // does not yet give the story's name.
        std::lock_guard lock(mutex_);
        in_turn_ = true;
    }
    // These two calls each miss the turn by one value: here the mode's low half is 2, in the next
    // the flags' low half is 0.
    call({object, address_of_words(frame_), kModeNoise | 2, args, 2, kFlagsNoise | 1});
    call({object, address_of_words(frame_), kModeNoise | 1, args, 2, kFlagsNoise});
    if (turns) {
        call({object, address_of_words(frame_), kModeNoise | 1, args, 2, kFlagsNoise | 1});
    }
    std::lock_guard lock(mutex_);
    in_turn_ = false;
    // Counts frames whose turn call was made; the near misses above do not count.
    if (turns) ++turns_;
}

uint64_t StoryController::game_invoke(uint64_t object, uint64_t frame, uint64_t mode,
                                      uint64_t cells, uint64_t count, uint64_t flags) {
    StoryController* self = current();
    if (self == nullptr) return 0;
    return self->invoke(object, frame, mode, cells, count, flags);
}

// ---- 3. The story's code that the invocation runs -------------------------------------------

uint64_t StoryController::invoke(uint64_t object, uint64_t frame, uint64_t mode, uint64_t cells,
                                 uint64_t count, uint64_t flags) {
    // Held until return on every path, so the records and the call lists change together.
    std::unique_lock lock(mutex_);
    const std::array<uint64_t, 6> got{object, frame, mode, cells, count, flags};
    // All 64 bits of each argument count. A mode cut to 32 bits on the way loses its noise and no
    // longer matches.
    const bool own_call = passed_ && *passed_ == got;
    uint64_t position = 0;
    uint64_t program = 0;
    if (!read_mod_memory(frame, &position, 8) || !read_mod_memory(frame + 8, &program, 8)) {
        faults_.push_back(fmt::format("a frame at {:#x} that cannot be read", frame));
        return 0;
    }
    if (own_call) {
        answered_ = kAnswerMark | ++serial_;
        return answered_;
    }
    // A call of the mod's own: from inside the game's turn, with the story's object and program.
    if (passed_ && !in_turn_) {
        faults_.push_back("a game call reached the invocation with other arguments");
        return 0;
    }
    if (object != address_of_words(object_) || program != program_) {
        faults_.push_back(
            fmt::format("story code called with object {:#x}, program {:#x}", object, program));
        return 0;
    }
    std::vector<uint64_t> values(count);
    if (count > 16 || !read_mod_memory(cells, values.data(), 8 * count)) {
        faults_.push_back("story code called with cells that cannot be read");
        return 0;
    }
    if (position == story::kMenuFunction) {
        if (count != 6) {
            faults_.push_back(fmt::format("the menu function got {} cells", count));
            return 0;
        }
        // The float is in the cell's low 32 bits and the high half is dropped: 0x3F800000 reads as
        // 1.0.
        auto as_float = [&](size_t i) {
            return std::bit_cast<float>(static_cast<uint32_t>(values[i]));
        };
        // Recorded before the choice to decline, so `menu_calls` also lists declined calls.
        menu_calls_.push_back(
            {{as_float(0), as_float(1), as_float(2)}, as_float(3), as_float(4), values[5]});
        if (decline_menu) return kMenuDeclined;
        std::memcpy(program_memory_.data() + story::kMenuState, &story::kMenuShown, 2);
        return kMenuOpened;
    }
    for (size_t i = 0; i < 2; ++i) {
        const story::Fitness& fitness = story::kFitness[i];
        if (position != fitness.code_position) continue;
        if (count != 2) {
            faults_.push_back(fmt::format("a rest function got {} cells", count));
            return 0;
        }
        // Recorded before the arguments are checked, so a call with a wrong record is listed as
        // well as reported.
        rest_calls_.push_back({fitness.protagonist, values[0], values[1]});
        std::vector<uint64_t>& record = records_[3 + i];
        if (values[0] != address_of_words(record) ||
            values[1] != fitness.protagonist + story::kRestFlags) {
            faults_.push_back("a rest function got another record or character");
            return 0;
        }
        // The stamp moves on by 7, for example from 1000 to 1007. Without `rest_applies` the
        // answer is still 1, so only the record tells whether the rest took effect.
        if (rest_applies) {
            put_u32(record, 120, get_u32(record, 120) + 7);
            put_u8(record, 128, 0);
            put_u8(record, 129, 0);
        }
        return 1;
    }
    // A turn call whose arguments were changed on the way can also end here, since the turn's
    // position has no branch of its own.
    faults_.push_back(fmt::format("story code called at {:#x}", position));
    return 0;
}

// ---- 4. What tests read and change --------------------------------------------------------------

bool StoryController::is_menu_open() const {
    std::lock_guard lock(mutex_);
    if (program_ == 0) return false;
    uint16_t state = 0;
    std::memcpy(&state, program_memory_.data() + story::kMenuState, 2);
    return state == story::kMenuShown;
}

void StoryController::close_menu() {
    // Takes no lock itself, because `set_menu_state` does and the mutex is not recursive.
    set_menu_state(story::kMenuIdle);
}

// Changes the number alone; the entries stay, so a count above 5 leads a reader on to noise. Needs
// `set_up` first, as the header has no storage before it.
void StoryController::set_list_count(uint32_t count) {
    std::lock_guard lock(mutex_);
    put_u32(header_, 0, count);
}

void StoryController::set_menu_state(uint16_t state) {
    std::lock_guard lock(mutex_);
    std::memcpy(program_memory_.data() + story::kMenuState, &state, 2);
}

// Returns an index into `records_`, not an address. It reads only constants and takes no lock, so
// callers may already hold the mutex.
uint64_t StoryController::fitness_record(uint32_t protagonist) const {
    for (size_t i = 0; i < 2; ++i) {
        if (story::kFitness[i].protagonist == protagonist) return 3 + i;
    }
    throw std::invalid_argument("not a protagonist");
}

FitnessState StoryController::fitness(uint32_t protagonist) const {
    std::lock_guard lock(mutex_);
    const std::vector<uint64_t>& record = records_.at(fitness_record(protagonist));
    return {get_u32(record, 120), get_u8(record, 128), get_u8(record, 129)};
}

void StoryController::set_fitness(uint32_t protagonist, const FitnessState& state) {
    std::lock_guard lock(mutex_);
    std::vector<uint64_t>& record = records_.at(fitness_record(protagonist));
    put_u32(record, 120, state.last_sleep);
    put_u8(record, 128, state.tired);
    put_u8(record, 129, state.hungry);
}

uint64_t StoryController::turns_taken() const {
    std::lock_guard lock(mutex_);
    return turns_;
}

std::vector<WardrobeMenuCall> StoryController::menu_calls() const {
    std::lock_guard lock(mutex_);
    return menu_calls_;
}

std::vector<RestCall> StoryController::rest_calls() const {
    std::lock_guard lock(mutex_);
    return rest_calls_;
}

// Returns a copy, with the register faults after the others. Those come from a set, so the same
// text appears there once.
std::vector<std::string> StoryController::faults() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> all = faults_;
    all.insert(all.end(), register_faults_.begin(), register_faults_.end());
    return all;
}

void StoryController::add_fault(std::string fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

}  // namespace sim
