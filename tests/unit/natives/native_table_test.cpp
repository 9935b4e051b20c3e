// natives.tsv and the native calls made through its handler offsets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "lib/files.hpp"
#include "lib/host.hpp"
#include "natives/camera.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "support/allocation_counter.hpp"
#include "support/bad_files.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::call_native;
using marrowick::InScriptScope;
using marrowick::load_native_table;
using ::testing::ElementsAre;
using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::check_bad_files;
using testing_support::GameFixture;

// Hash that the call tests register `add_two` under. Where no native is registered and no table is
// loaded, it serves as a hash that cannot be found.
constexpr uint64_t kAdd = 0x00000000000ABCD1;

// Gives each test a game double with a claimed host and an image, but no loaded table. Tests write
// their own text with `write`, or register natives on the double and let it write the file, and
// then load.
class Natives : public ::testing::Test {
protected:
    // A fatal failure in `SetUp` keeps the test body from running, so no test goes on without a
    // claimed host.
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    // A table file in the data folder with the given text.
    void write(const std::string& text) { game.root.write("mods/natives.tsv", text); }
    // Folds both outcomes into one string, so a single comparison covers success and refusal. A
    // success has a lasting effect: the table is then filled, and a further call answers "the
    // table is already loaded".
    std::string load_error() {
        auto loaded = load_native_table(game.mod_folder, game.image->address());
        return loaded ? "loaded" : loaded.error();
    }
    GameFixture game;
};

TEST_F(Natives, FirstLineRefusals) {
    const std::string first_line = "the first line is not `# build <PE timestamp>`";
    // The number must be decimal and follow `# build` on the first line. 0x6AF783D4 is 1794606036,
    // the right build, yet its hexadecimal forms are refused with and without the prefix.
    // 99999999999 does not fit in 32 bits, and neither a sign below zero nor a word after the
    // number is accepted.
    for (const char* text : {"", "\n", "# build\n", "# build \n", "# build 0x6AF783D4\n",
                             "# build 6AF783D4\n", "#build 1794606036\n", " # build 1794606036\n",
                             "# build 1794606036 x\n", "# build 99999999999\n", "# build -1\n"}) {
        write(text);
        EXPECT_EQ(load_error(), first_line) << text;
    }
    // Well formed but one below the game's build, so the refusal changes from the line's form to
    // the mismatch and names both numbers.
    write("# build 1794606035\n");
    EXPECT_EQ(load_error(), "made for build 1794606035, the game is build 1794606036");
    // The load writes its own log line with the same reason as the returned error.
    EXPECT_TRUE(
        game.host.has_logged("natives: none (made for build 1794606035, the game is build "
                             "1794606036); the tick runs, natives are not found"));
}

// A file that cannot be opened is told apart from one with a bad first line: the error carries the
// full path and the system's text for the failure.
TEST_F(Natives, AMissingFileNamesItsPath) {
    EXPECT_EQ(load_error(), game.mod_folder + "/natives.tsv: No such file or directory");
}

TEST_F(Natives, RowRefusals) {
    struct Case {
        const char* row;
        const char* error;
    };
    // The refusals follow the fields from left to right: hash, name, handler, argument cells,
    // result cells. A field that is absent gives "no handler", while one that is there but
    // unreadable, such as the empty text after a last tab, gives "handler". Handlers are
    // hexadecimal and limited to 32 bits, so 100000000 is one too many. Cell counts are decimal,
    // so "A" is refused. 65 and 33 are each one above the largest counts, 64 and 32.
    const Case cases[] = {
        {"", "loaded"},  // an empty line is skipped
        {"# a comment", "loaded"},
        {"abc", "line 7: no name"},
        {"xyz\tname\t10\t1\t1", "line 7: hash"},
        {"+\tname\t10\t1\t1", "line 7: hash"},
        {"1ffffffffffffffff\tname\t10\t1\t1", "line 7: hash"},
        {"abc\tname", "line 7: no handler"},
        {"abc\tname\t", "line 7: handler"},
        {"abc\tname\t100000000\t1\t1", "line 7: handler"},
        {"abc\tname\t10", "line 7: no argument cells"},
        {"abc\tname\t10\tA\t1", "line 7: argument cells"},
        {"abc\tname\t10\t1", "line 7: no result cells"},
        {"abc\tname\t10\t1\t-1", "line 7: result cells"},
        {"abc\tname\t10\t65\t1", "line 7: more cells than a call carries"},
        {"abc\tname\t10\t1\t33", "line 7: more cells than a call carries"},
        // A handler outside the image would take the game down at its first call.
        {"abc\tname\tFFFFFFFF\t1\t1",
         "line 7: handler FFFFFFFF is beyond the end of the game image"},
    };
    for (const Case& c : cases) {
        // Six lines before the row, skipped ones among them, count towards its number.
        write(std::string("# build 1794606036\r\n\n# note\nABC\tfirst\t10\t0\t0\n\n\n") + c.row +
              "\n");
        if (std::string(c.error) == "loaded") continue;  // a success would fill the table
        EXPECT_EQ(load_error(), c.error) << c.row;
    }
    const std::string image_end = fmt::format("{:X}", sim::kImageSize);
    write("# build 1794606036\nabc\tname\t" + image_end + "\t0\t0\n");
    EXPECT_EQ(load_error(),
              "line 2: handler " + image_end + " is beyond the end of the game image");
}

// Puts something other than a proper table at the table's path and expects a definite error for
// each kind. A matcher for an empty result means that no kind gave another answer.
TEST_F(Natives, BadFilesInPlaceOfTheTable) {
    const std::string path = game.mod_folder + "/natives.tsv";
    const std::string first_line = "the first line is not `# build <PE timestamp>`";
    const std::string not_regular = path + " is not a regular file";
    // Kinds that are not regular files, or are too large, are refused for what they are, before
    // the text counts. Empty and NUL-filled files are regular and small enough, so they get as far
    // as the first line and fail there.
    const BadFileAnswer answers[] = {
        {BadFile::Fifo, not_regular},
        {BadFile::Folder, path + ": " + marrowick::system_error_text(EISDIR)},
        {BadFile::Device, not_regular},
        {BadFile::Oversized, path + " is larger than 16 MiB"},
        {BadFile::Empty, first_line},
        {BadFile::NulFilled, first_line},
    };
    EXPECT_THAT(check_bad_files(
                    path, marrowick::size_limit_of(marrowick::FileKind::Table),
                    [&] { return load_error(); }, answers),
                ::testing::IsEmpty());
}

// Under a memory limit the table is not loaded, and the failure is the load's own.
TEST_F(Natives, AFailedAllocationFailsTheLoad) {
    // More than the limit lets one allocation hold.
    std::string text = "# build 1794606036\n";
    // Each line is 17 bytes, so the text comes to about 1.7 million bytes. That is above the limit
    // of 1,048,576 set below, but well under the 16 MiB size limit, so the size check does not
    // answer first.
    for (int i = 0; i < 100000; ++i)
        text += "# a comment line\n";
    write(text);
    // Set only after the text is built and written, because building it needs allocations larger
    // than the limit too. It stays in force to the end of the test, so the error and the log line
    // are also produced under it.
    testing_support::AllocationLimit limit(1 << 20);
    EXPECT_EQ(load_error(), "not enough memory for natives.tsv");
    // A failed allocation ends as an ordinary load error with the usual log line, and no exception
    // leaves the load.
    EXPECT_TRUE(game.host.has_logged(
        "natives: none (not enough memory for natives.tsv); the tick runs, natives are not found"));
}

// Shows what the parser tolerates: extra spaces and a plus sign around the build number, leading
// zeros, a plus sign and either letter case in a hash, and fields after the fifth. The first row
// also carries the largest counts allowed, 64 and 32.
TEST_F(Natives, ALoadedTableAndItsLogLine) {
    write(
        "# build  +1794606036 \n"
        "0000000000000abc\tfirst\t10\t64\t32\t extra fields are ignored\n" +
        fmt::format("123\tlast\t{:X}\t0\t0\n", sim::kImageSize - 1) +
        "+ABC\tsecond\t20\t1\t0\n"
        "def\tthird\tFF\t0\t1\n");
    // Four rows give three entries, since `0000000000000abc` and `+ABC` are the same hash.
    auto loaded = load_native_table(game.mod_folder, game.image->address());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, 3u) << "the later row of the same hash wins";
    EXPECT_TRUE(game.host.has_logged("natives: 3 from natives.tsv"));
    // The later row gives 0 result cells and the earlier one 32, so this answer shows which of the
    // two was kept.
    EXPECT_EQ(marrowick::find_native_result_cells(0xabc), 0u);
    EXPECT_EQ(marrowick::find_native_result_cells(0xdef), 1u);
    EXPECT_EQ(marrowick::find_native_result_cells(0x123), 0u) << "the image's last byte";
    EXPECT_EQ(marrowick::find_native_result_cells(0x124), std::nullopt);
    // The table is filled once. A second load is refused even though the file is still valid.
    EXPECT_EQ(load_error(), "the table is already loaded");
}

// Hashes that differ only in their low bits, only in their high bits, or spread as the game's
// are, and hash 0: each finds its own row, and the hashes beside them find none.
TEST_F(Natives, EveryRowOfALargeTableIsFoundAndNoOther) {
    // Hash 0 is a real key here, so a lookup must not take it for an empty slot.
    std::vector<uint64_t> hashes{0};
    // Adds 3000 hashes to the one above. The shift loses no bits, as 1000 fits in the top 16. The
    // product wraps modulo 2^64, but the multiplier is odd, so different values of `i` still give
    // different products.
    for (uint64_t i = 1; i <= 1000; ++i) {
        hashes.push_back(i);
        hashes.push_back(i << 48);
        hashes.push_back(i * uint64_t{0x9E3779B97F4A7C15});
    }
    std::string text = "# build 1794606036\n";
    // The result count cycles through 0 to 4, so a lookup that lands on a neighbouring row usually
    // shows up as a wrong number.
    for (size_t i = 0; i < hashes.size(); ++i)
        text += fmt::format("{:x}\tnative{}\t10\t0\t{}\n", hashes[i], i, i % 5);
    write(text);
    // The loader counts distinct hashes, so equality with the size also proves that no two of the
    // generated ones collide.
    ASSERT_EQ(load_native_table(game.mod_folder, game.image->address()), hashes.size());
    for (size_t i = 0; i < hashes.size(); ++i) {
        ASSERT_EQ(marrowick::find_native_result_cells(hashes[i]), i % 5) << hashes[i];
    }
    // Probes just past each of the three patterns: low values 1001 to 2000, the same values in the
    // high bits, and each spread hash plus one. A lookup that compared only part of the hash could
    // answer for some of these.
    for (uint64_t i = 1001; i <= 2000; ++i) {
        for (uint64_t absent : {i, i << 48, (i - 1000) * uint64_t{0x9E3779B97F4A7C15} + 1}) {
            ASSERT_EQ(marrowick::find_native_result_cells(absent), std::nullopt) << absent;
        }
    }
}

// A table of the double's natives, loaded, with the calling thread inside the script context.
class NativeCalls : public Natives {
protected:
    // The order matters. The native is registered first, because the file is written from the
    // double's natives, and the load comes last, because it reads that file. The handler reports
    // back what it was given: the sum, the number of argument cells and the room for results.
    void SetUp() override {
        Natives::SetUp();
        game.game->natives.add(kAdd, "add_two", 2, 3, [](sim::NativeContext& call) {
            call.results[0] = call.arguments[0] + call.arguments[1];
            call.results[1] = call.arguments.size();
            call.results[2] = call.results.size();
            call.results[3] = 0xBAD;  // beyond the row's cells
        });
        game.write_natives();
        ASSERT_TRUE(load_native_table(game.mod_folder, game.image->address()));
    }
};

// Each step mends the cause of the refusal before it, so the next check is the one that answers.
// The first refusal already names `add_two`, so the row is looked up even for a call outside the
// tick.
TEST_F(NativeCalls, RefusalsInOrder) {
    std::array<uint64_t, 2> arguments{1, 2};
    std::array<uint64_t, 3> results{};
    auto outside = call_native(kAdd, arguments, results);
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), "add_two called outside the script tick");

    // Holds until the end of the test, so only the call above is made outside the tick.
    InScriptScope in_script;
    // The hash is printed as sixteen upper-case hexadecimal digits, padded with zeros.
    auto unknown = call_native(0xABCD, arguments, results);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "no native 000000000000ABCD in this build");
    // Argument cells must match the row exactly, so three are refused where the row takes two.
    std::array<uint64_t, 3> three{};
    auto cells = call_native(kAdd, three, results);
    ASSERT_FALSE(cells);
    EXPECT_EQ(cells.error(), "add_two takes 2 argument cells and gives 3, not 3 and 3");
    // Result cells have only an upper bound. Four are refused where the row gives three, while
    // asking for fewer is accepted, as `AreCarriedOutThroughTheHandlersStub` shows.
    std::array<uint64_t, 4> many{};
    auto asked = call_native(kAdd, arguments, many);
    ASSERT_FALSE(asked);
    EXPECT_EQ(asked.error(), "add_two takes 2 argument cells and gives 3, not 2 and 4");
    EXPECT_TRUE(game.game->natives.calls().empty()) << "no refused call reaches the game";
}

TEST_F(NativeCalls, AreCarriedOutThroughTheHandlersStub) {
    InScriptScope in_script;
    std::array<uint64_t, 2> arguments{40, 2};
    // Filled with 7 so that a cell the call did not write would stand out from 42, 2 and 32.
    std::array<uint64_t, 3> results{7, 7, 7};
    ASSERT_TRUE(call_native(kAdd, arguments, results));
    EXPECT_THAT(results, ElementsAre(42u, 2u, 32u)) << "the game sees 2 cells and room for 32";
    std::array<uint64_t, 1> fewer{};
    ASSERT_TRUE(call_native(kAdd, arguments, fewer)) << "fewer results than the row gives";
    EXPECT_EQ(fewer[0], 42u);
    // Both calls reached the game, so asking for fewer results does not change how the call is
    // made.
    auto calls = game.game->natives.calls_of(kAdd);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0].arguments, ElementsAre(40u, 2u));
    EXPECT_TRUE(game.game->natives.layout_errors().empty());
}

// Every count of argument and result cells, those of the short ways (up to three of each) and
// those beyond: each call hands over its arguments, gets back the cells it asked for and no
// more, and leaves both areas zeroed for the next call (a native of no arguments after each).
TEST_F(Natives, EveryCountOfCellsIsCarriedAndLeavesTheAreasZeroed) {
    // Two above the three cells that the short ways handle, so both sides of that edge are run for
    // arguments and for results.
    constexpr size_t kMost = 5;
    // One native for each argument count, with hashes running from 0xCE110 to 0xCE115, because a
    // row accepts a single argument count.
    auto hash_of = [](size_t arguments) { return 0x00000000000CE110 + arguments; };
    for (size_t count = 0; count <= kMost; ++count) {
        game.game->natives.add(hash_of(count), fmt::format("cells_{}", count),
                               static_cast<uint32_t>(count), kMost, [](sim::NativeContext& call) {
                                   uint64_t sum = 0;
                                   // With arguments 7, 10 and 13 the sum is 30, so cells 0 and 1
                                   // become 3001 and 3002. The added 1 keeps each value above zero
                                   // even without arguments, so a cell that is not cleared
                                   // afterwards can be noticed.
                                   for (uint64_t argument : call.arguments)
                                       sum += argument;
                                   // Every cell of the area, those past the row's among them.
                                   for (size_t cell = 0; cell < call.results.size(); ++cell)
                                       call.results[cell] = sum * 100 + cell + 1;
                               });
    }
    game.write_natives();
    ASSERT_TRUE(load_native_table(game.mod_folder, game.image->address()));
    InScriptScope in_script;
    for (size_t count = 0; count <= kMost; ++count) {
        // Asking for 0 to 5 results of each native gives 36 combinations, all made on the same
        // thread one after another.
        for (size_t asked = 0; asked <= kMost; ++asked) {
            std::array<uint64_t, kMost> arguments{};
            uint64_t sum = 0;
            for (size_t i = 0; i < count; ++i)
                sum += arguments[i] = 7 + 3 * i;
            // One slot more than the largest request, so there is an untouched slot to check even
            // when five are asked for. The filler 0x5EED is 24301, above the largest value a
            // handler gives here: 65 * 100 + 6 = 6506.
            std::array<uint64_t, kMost + 1> results;
            results.fill(0x5EED);
            ASSERT_TRUE(call_native(hash_of(count), std::span(arguments).first(count),
                                    std::span(results).first(asked)))
                << count << " arguments, " << asked << " results";
            for (size_t cell = 0; cell <= kMost; ++cell) {
                EXPECT_EQ(results[cell], cell < asked ? sum * 100 + cell + 1 : 0x5EED)
                    << count << " arguments, " << asked << " results, cell " << cell;
            }
            // The call right after is the one that would meet leftovers. It takes no arguments, so
            // its first cell is 0 * 100 + 0 + 1 = 1, and `layout_errors` must still be empty.
            std::array<uint64_t, 1> after{};
            ASSERT_TRUE(call_native(hash_of(0), {}, after));
            EXPECT_EQ(after[0], 1u);
            EXPECT_TRUE(game.game->natives.layout_errors().empty())
                << count << " arguments, " << asked
                << " results: " << testing::PrintToString(game.game->natives.layout_errors());
        }
    }
    // The first recorded call of this native is the one that asked for no results, and its
    // arguments arrived all the same.
    const auto calls = game.game->natives.calls_of(hash_of(3));
    ASSERT_FALSE(calls.empty());
    EXPECT_THAT(calls.front().arguments, ElementsAre(7u, 10u, 13u));
}

// The direct call is the common path alone: whatever `call_native` refuses, and a call made
// while another is under way, it leaves to `call_native` without reaching the game.
TEST_F(NativeCalls, TheDirectCallMakesTheCommonCallsOnly) {
    using marrowick::call_native_directly;
    std::array<uint64_t, 2> arguments{40, 2};
    std::array<uint64_t, 3> results{};
    EXPECT_FALSE(call_native_directly(kAdd, arguments, results)) << "outside the script tick";

    InScriptScope in_script;
    std::array<uint64_t, 3> three{};
    std::array<uint64_t, 4> many{};
    EXPECT_FALSE(call_native_directly(0xABCD, arguments, results)) << "an unknown native";
    EXPECT_FALSE(call_native_directly(kAdd, three, results)) << "other argument cells";
    EXPECT_FALSE(call_native_directly(kAdd, arguments, many)) << "more results than the row's";
    // All four refusals came before the handler, so falling back to `call_native` cannot carry out
    // a native twice.
    EXPECT_TRUE(game.game->natives.calls().empty());

    // On the common path the results are the same as those of `call_native`, down to the 32 cells
    // of room.
    ASSERT_TRUE(call_native_directly(kAdd, arguments, results));
    EXPECT_THAT(results, ElementsAre(42u, 2u, 32u));
}

// A handler that calls again while its own call is under way.
class NestedNativeCalls : public NativeCalls {
protected:
    void SetUp() override {
        // Skips `NativeCalls::SetUp` on purpose of order: that one would load a table without
        // `nested`, and a second load is refused. Both natives are therefore registered before the
        // single load.
        Natives::SetUp();
        game.game->natives.add(kAdd, "add_two", 2, 3, [](sim::NativeContext& call) {
            call.results[0] = call.arguments[0] + call.arguments[1];
        });
        game.game->natives.add(kNested, "nested", 0, 1, [this](sim::NativeContext&) {
            std::array<uint64_t, 2> arguments{40, 2};
            std::array<uint64_t, 3> inner{};
            // Tried first, while `inner` is still zero. The call after it supplies the 42, so the
            // two outcomes are recorded separately.
            direct = marrowick::call_native_directly(kAdd, arguments, inner);
            if (call_native(kAdd, arguments, inner)) through_call_native = inner[0];
        });
        game.write_natives();
        ASSERT_TRUE(load_native_table(game.mod_folder, game.image->address()));
    }
    static constexpr uint64_t kNested = 0x00000000000ABCD2;
    // Empty until the handler runs, so a handler that was never reached differs from a direct call
    // that returned false.
    std::optional<bool> direct;
    std::optional<uint64_t> through_call_native;
};

TEST_F(NestedNativeCalls, TheInnerCallTakesAreasOfItsOwn) {
    InScriptScope in_script;
    std::array<uint64_t, 1> outer{};
    ASSERT_TRUE(call_native(kNested, {}, outer));
    EXPECT_EQ(direct, false) << "not the direct path: the thread's areas are in use";
    EXPECT_EQ(through_call_native, 42u);
    EXPECT_TRUE(game.game->natives.layout_errors().empty()) << "every call found zeroed areas";
    // Once the outer call has returned, the direct path works again on the same thread, so the
    // nested call did not leave the areas marked as in use.
    std::array<uint64_t, 2> arguments{1, 2};
    std::array<uint64_t, 3> results{};
    EXPECT_TRUE(marrowick::call_native_directly(kAdd, arguments, results)) << "the areas are free";
    EXPECT_EQ(results[0], 3u);
    EXPECT_TRUE(game.game->natives.layout_errors().empty());
}

TEST_F(NativeCalls, ASuccessfulCallAllocatesNothing) {
    // Recording keeps a copy of the arguments of each call, which would allocate and be counted
    // against the call itself.
    game.game->natives.set_recording(false);
    InScriptScope in_script;
    std::array<uint64_t, 2> arguments{1, 2};
    std::array<uint64_t, 3> results{};
    // Made before the counter exists, so work done only on a first call is not counted.
    ASSERT_TRUE(call_native(kAdd, arguments, results));  // warm
    testing_support::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(call_native(kAdd, arguments, results));
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(NativeCalls, AnotherThreadIsOutsideTheTick) {
    InScriptScope in_script;  // this thread's flag only
    // `std::launch::async` forces a new thread. A deferred task would run in `get()` on this
    // thread, inside its scope. The outcome comes back as text and is checked on the test's own
    // thread.
    auto other = std::async(std::launch::async, [] {
        std::array<uint64_t, 2> arguments{1, 2};
        std::array<uint64_t, 3> results{};
        auto called = call_native(kAdd, arguments, results);
        return called ? std::string("called") : called.error();
    });
    EXPECT_EQ(other.get(), "add_two called outside the script tick");
}

// The scope is entered first, so the missing table is the only reason left for the refusal.
TEST_F(Natives, WithoutATableEveryCallFails) {
    InScriptScope in_script;
    std::array<uint64_t, 1> results{};
    auto called = call_native(kAdd, {}, results);
    ASSERT_FALSE(called);
    EXPECT_EQ(called.error(), "no native table is loaded");
    EXPECT_EQ(marrowick::find_native_result_cells(kAdd), std::nullopt);
}

TEST_F(Natives, CameraWrappers) {
    // Both handlers write here and capture by reference, so it holds the arguments of the latest
    // call, and changing `answer` changes what the next call returns.
    std::vector<uint64_t> seen;
    uint64_t answer = 0x1234;
    game.game->natives.add(sim::native::kCameraView, [&](sim::NativeContext& call) {
        seen.assign(call.arguments.begin(), call.arguments.end());
        call.results[0] = answer;
    });
    game.game->natives.add(sim::native::kCameraValue, [&](sim::NativeContext& call) {
        seen.assign(call.arguments.begin(), call.arguments.end());
    });
    game.write_natives();
    ASSERT_TRUE(load_native_table(game.mod_folder, game.image->address()));
    InScriptScope in_script;
    // The three coordinates travel in two cells, x and y packed together and z alone, which makes
    // eight cells in all.
    auto camera = marrowick::get_camera_view({1.0f, 2.0f, 3.0f}, 10.0f, -20.0f, 50.0f);
    ASSERT_TRUE(camera);
    EXPECT_EQ(*camera, 0x1234u);
    EXPECT_THAT(
        seen, ElementsAre(0x019286A9u, marrowick::pack_xy(1.0f, 2.0f), marrowick::float_cell(3.0f),
                          marrowick::float_cell(10.0f), marrowick::float_cell(-20.0f),
                          marrowick::float_cell(50.0f), 1u, 2u));
    // The third value is not zero as a whole, but its low 32 bits are, and it still counts as no
    // camera.
    for (uint64_t refused : {uint64_t{0}, uint64_t{0xFFFFFFFF}, uint64_t{0x7FFFFFFF00000000}}) {
        answer = refused;
        auto none = marrowick::get_camera_view({}, 0, 0, 50.0f);
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error(), "camera unavailable");
    }
    // The handler for this native writes no result, and the wrapper reports success all the same.
    ASSERT_TRUE(marrowick::set_camera_value(1));
    EXPECT_THAT(seen, ElementsAre(1u, 0u, 0u, 1u, 0u, 0u));
}

}  // namespace
