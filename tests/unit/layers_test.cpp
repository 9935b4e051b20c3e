// The folders of src/ include one another only as the layer table of docs/architecture.md
// allows, and only through quoted includes, which the table sees; every header of src/ says in
// its opening comment which threads may call it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "support/layer_table.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Layers, EveryIncludeOfTheSourceTreeIsAllowedByTheTable) {
    std::vector<std::string> problems;
    const LayerTable table =
        parse_layer_table(read_text(MARROWICK_SOURCE_DIR "/docs/architecture.md"), problems);
    const SourceTree tree = read_source_tree(MARROWICK_SOURCE_DIR);
    ASSERT_GT(tree.includes.size(), 100u) << "the tree was not read";
    ASSERT_GT(tree.angled_includes.size(), 100u) << "the tree's <...> includes were not read";
    EXPECT_THAT(tree.project_folders,
                ::testing::IsSupersetOf({"lib", "natives", "game", "host", "support", "sim"}));
    for (std::string& problem : check_layers(table, tree))
        problems.push_back(std::move(problem));
    EXPECT_THAT(problems, IsEmpty()) << fmt::format("{}", fmt::join(problems, "\n"));
}

// A small table in the document's form: the ground, one layer above it, and a top folder that
// may include every lower one.
constexpr const char* kTable = R"(
| layer | folder | may include |
|---|---|---|
| 0 | `lib` | |
| 1 | `natives` | `lib` |
| 1 | `canvas/soft` | `lib` |
| 2 | `natives/shapes` | `canvas/soft`, `lib` |
| 3 | `canvas` | `natives/shapes`, `natives`, `lib` |
| 4 | `mod` | * |

| file | include | why |
|---|---|---|
| `src/natives/odd.cpp` | `canvas/soft/canvas.hpp` | a named exception |
)";

constexpr const char* kUnusedException =
    "the exception for src/natives/odd.cpp including \"canvas/soft/canvas.hpp\" matches nothing";

TEST(Layers, TheCheckNamesEachEdgeThatTheTableDoesNotAllow) {
    struct Case {
        const char* name;
        SourceTree tree;
        std::vector<std::string> problems;  // a part of each problem text, in order
    };
    const std::vector<Case> cases = {
        {"allowed edges and a folder's own headers",
         {{"lib", "natives", "mod"},
          {{"src/natives/a.cpp", "lib/result.hpp"},
           {"src/lib/a.cpp", "lib/b.hpp"},
           {"src/mod/a.cpp", "natives/a.hpp"},
           {"src/mod/a.cpp", "canvas/soft/canvas.hpp"},
           {"src/natives/odd.cpp", "canvas/soft/canvas.hpp"}},
          {},
          {}},
         {}},
        {"an upward include",
         {{"lib", "natives"}, {{"src/lib/log.cpp", "natives/native_table.hpp"}}, {}, {}},
         {"src/lib/log.cpp includes \"natives/native_table.hpp\": `lib` (layer 0) may not "
          "include `natives` (layer 1)",
          kUnusedException}},
        {"an include within one layer that the row does not list",
         {{"natives", "canvas/soft"}, {{"src/canvas/soft/a.cpp", "natives/probe.hpp"}}, {}, {}},
         {"`canvas/soft` (layer 1) may not include `natives`", kUnusedException}},
        {"a folder without a row",
         {{"lib", "pets"}, {{"src/pets/a.cpp", "lib/result.hpp"}}, {}, {}},
         {"src/pets has no row in the layer table of docs/architecture.md: add | <layer> | "
          "`pets` |",
          kUnusedException}},
        {"an include of a folder without a row",
         {{"mod"}, {{"src/mod/a.cpp", "buy/buy.hpp"}}, {}, {}},
         {"src/mod/a.cpp includes \"buy/buy.hpp\": `buy` is no folder of the layer table",
          kUnusedException}},
        {"the exception holds for its own file only",
         {{"natives"}, {{"src/natives/other.cpp", "canvas/soft/canvas.hpp"}}, {}, {}},
         {"`natives` (layer 1) may not include `canvas/soft`", kUnusedException}},
        {"two top folders that include each other through rows that allow each edge",
         {{"lib", "natives", "natives/shapes", "canvas", "canvas/soft"},
          {{"src/canvas/a.cpp", "natives/a.hpp"},
           {"src/canvas/b.cpp", "natives/b.hpp"},
           {"src/natives/shapes/b.cpp", "canvas/soft/canvas.hpp"},
           {"src/natives/shapes/b.cpp", "lib/result.hpp"}},
          {},
          {}},
         {"src/canvas and src/natives include each other: src/canvas/a.cpp includes "
          "\"natives/a.hpp\", src/natives/shapes/b.cpp includes \"canvas/soft/canvas.hpp\"; move "
          "what they share into a folder of its own",
          kUnusedException}},
        {"angled includes of the project's own folders, beside the system's and a library's",
         {{"natives"},
          {},
          {{"src/natives/a.cpp", "cstdint"},
           {"src/natives/a.cpp", "fmt/format.h"},
           {"src/natives/a.cpp", "lib/files.hpp"},
           {"src/natives/b.cpp", "game/game_build.hpp"},
           {"src/natives/b.cpp", "sys/mman.h"}},
          {"game", "lib", "natives", "sim", "src", "tests"}},
         {"src/natives/a.cpp includes <lib/files.hpp>: the project's own headers are included "
          "with quotes",
          "src/natives/b.cpp includes <game/game_build.hpp>", kUnusedException}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const LayerTable table = parse_layer_table(kTable, problems);
        ASSERT_THAT(problems, IsEmpty());
        problems = check_layers(table, c.tree);
        ASSERT_EQ(problems.size(), c.problems.size())
            << c.name << ":\n"
            << fmt::format("{}", fmt::join(problems, "\n"));
        for (size_t at = 0; at < problems.size(); ++at) {
            EXPECT_THAT(problems[at], HasSubstr(c.problems[at])) << c.name;
        }
    }
}

TEST(Layers, ARowMayNameOnlyLowerLayersAndMalformedRowsAreReported) {
    std::vector<std::string> problems;
    const LayerTable table = parse_layer_table(R"(
| layer | folder | may include |
|---|---|---|
| 0 | `lib` | `natives` |
| 1 | `natives` | `lib`, `gates` |
| one | `gates` | |
| 1 | `language` | lib |
)",
                                               problems);
    EXPECT_THAT(problems,
                ElementsAre(HasSubstr("line 6: a row reads"), HasSubstr("\"lib\" is neither")));
    EXPECT_THAT(check_layers(table, {}),
                ElementsAre("`lib` (layer 0) may include `natives` (layer 1): only lower layers "
                            "may be included",
                            "`natives` may include `gates`, which has no row"));
}

// Every header says which threads may call it (docs/conventions.md).
TEST(Headers, EveryHeaderOfTheSourceTreeSaysWhichThreadsMayCallIt) {
    const std::vector<std::string> missing =
        find_headers_without_threads_line(MARROWICK_SOURCE_DIR);
    EXPECT_THAT(missing, IsEmpty()) << "no \"// Threads: ...\" line in the opening comment of:\n"
                                    << fmt::format("{}", fmt::join(missing, "\n"));
}

TEST(Headers, TheThreadsLineCountsInTheOpeningCommentOnly) {
    struct Case {
        const char* what;
        const char* text;
        bool has_line;
    };
    const Case cases[] = {
        {"the comment's last line", "// The clock.\n// Threads: any thread.\n#pragma once\n", true},
        {"followed by the rest of its sentence",
         "// The log.\n//\n// Threads: any thread; `open_log` the start\n// thread.\n#pragma "
         "once\n",
         true},
        {"below the comment", "// The clock.\n#pragma once\n// Threads: any thread.\n", false},
        {"no comment", "#pragma once\n// Threads: any thread.\n", false},
        {"a line that names no thread", "// The clock.\n// Threads: \n#pragma once\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(has_threads_line(c.text), c.has_line) << c.what;
}

}  // namespace
}  // namespace testing_support
