// The reads of the files that grow with the player's game: the owned file, the signs table and
// the layout file's pieces, each read of four times the rows against four reads of a quarter of
// them.
// A ratio near 1 is a read whose cost grows with the file alone; a check of every row against
// every earlier one (as duplicates were once found) would show a ratio near 4.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_world.hpp"
#include "layouts/layout_file.hpp"
#include "owned/owned_file.hpp"
#include "sale/signs_table.hpp"

namespace {

constexpr int kRows = 8000;

std::string owned_text(int rows) {
    std::string text = "# marrowick owned 1: time, key, price, name\n";
    for (int row = 0; row < rows; ++row)
        text += fmt::format("1767225600\t{:08x}\t385000\tHome {}\n", 0x10000000 + row, row);
    return text + "# credit\t25000\n";
}

std::string signs_text(int rows) {
    std::string text = "# marrowick signs 1\n";
    for (int row = 0; row < rows; ++row)
        text += fmt::format("{:08x}\t-1520.5\t{}.25\t30.5\t90\n", 0x10000000 + row, row % 9000);
    return text;
}

void OwnedFileOfFourTimesTheRows(benchmark::State& state) {
    const std::string large = owned_text(4 * kRows);
    const std::string small = owned_text(kRows);
    auto read = [](const std::string& text) {
        auto keys = marrowick::parse_owned(text);
        auto records = marrowick::parse_owned_records(text);
        if (!keys || !records) std::abort();
        benchmark::DoNotOptimize(records->data());
    };
    bench::compare(
        state, [&] { read(large); },
        [&] {
            for (int i = 0; i < 4; ++i)
                read(small);
        },
        1);
}
BENCHMARK(OwnedFileOfFourTimesTheRows);

void SignsTableOfFourTimesTheRows(benchmark::State& state) {
    const std::string large = signs_text(4 * kRows);
    const std::string small = signs_text(kRows);
    auto read = [](const std::string& text) {
        auto rows = marrowick::parse_signs_table(text);
        if (!rows) std::abort();
        benchmark::DoNotOptimize(rows->data());
    };
    bench::compare(
        state, [&] { read(large); },
        [&] {
            for (int i = 0; i < 4; ++i)
                read(small);
        },
        1);
}
BENCHMARK(SignsTableOfFourTimesTheRows);

void LayoutFileOfFourTimesThePieces(benchmark::State& state) {
    // One home furnished with many pieces, each 0.1 m from the next.
    auto layout_text = [](int pieces) {
        marrowick::HomeLayout home;
        home.key = 0x10000000;
        for (int piece = 0; piece < pieces; ++piece) {
            marrowick::LayoutRow row;
            row.key.position = {static_cast<float>(piece % 100) * 0.1f,
                                static_cast<float>(piece / 100) * 0.1f, 30.0f};
            row.key.model = 0xbb;
            row.key.tag = 0xa;
            row.key.room_point = {1, 2, 3};
            home.rows.push_back(row);
        }
        return marrowick::format_layout(std::vector<marrowick::HomeLayout>{home});
    };
    const std::string large = layout_text(4 * kRows);
    const std::string small = layout_text(kRows);
    auto read = [](const std::string& text) {
        auto homes = marrowick::parse_layout(text);
        if (!homes) std::abort();
        benchmark::DoNotOptimize(homes->data());
    };
    bench::compare(
        state, [&] { read(large); },
        [&] {
            for (int i = 0; i < 4; ++i)
                read(small);
        },
        1);
}
BENCHMARK(LayoutFileOfFourTimesThePieces);

}  // namespace
