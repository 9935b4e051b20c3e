// The demo end to end: the demo program run as the README runs it, with a temporary folder of its
// own (TMPDIR) that it must leave empty and its frames written into another. It ends well, its
// output holds every step's lines in their order, the layout file that it prints holds the piece
// added from the shelf and the bill holds that piece's charge, and each frame is the overlay's
// size with the step's panels where the layout puts them over the game's frame, which is seen
// unchanged everywhere else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/backdrop.hpp"
#include "support/canvas_images.hpp"
#include "support/library.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct DemoRun {
    int status = -1;
    std::string output;
};

DemoRun run_demo(const std::string& command) {
    DemoRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

// What the demo printed between a title line and the next empty line.
std::string printed_file(const std::string& output, const std::string& name) {
    const std::string title = "\n" + name + ":\n";
    const size_t begin = output.find(title);
    if (begin == std::string::npos) return {};
    const size_t body = begin + title.size();
    return output.substr(body, output.find("\n\n", body) - body);
}

std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream stream(line);
    for (std::string column; std::getline(stream, column, '\t');)
        out.push_back(column);
    return out;
}

struct Box {
    int x, y, width, height;
    bool holds(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// A frame's pixels against the game's frame under the overlay.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool differs_at(const std::vector<uint8_t>& backdrop, int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        return !std::equal(&rgba[at], &rgba[at] + 4, &backdrop[at]);
    }
    // The share of the box's pixels that the panels changed.
    double painted_share(const std::vector<uint8_t>& backdrop, const Box& box) const {
        size_t painted = 0;
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x)
                painted += differs_at(backdrop, x, y) ? 1 : 0;
        }
        return static_cast<double>(painted) / (static_cast<double>(box.width) * box.height);
    }
    // The pixels outside every box that the panels changed.
    size_t painted_outside(const std::vector<uint8_t>& backdrop,
                           const std::vector<Box>& boxes) const {
        size_t painted = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inside = std::any_of(boxes.begin(), boxes.end(),
                                                [&](const Box& box) { return box.holds(x, y); });
                if (!inside && differs_at(backdrop, x, y)) ++painted;
            }
        }
        return painted;
    }
};

Frame read_frame(const std::string& path) {
    Frame frame;
    frame.rgba = canvas_test::read_png_file(path, frame.width, frame.height);
    return frame;
}

TEST(Demo, EveryStepReachesTheLibrarysFilesAndTheOverlaysFrames) {
    const testing_support::TempDir temporary;
    const testing_support::TempDir frames;
    const std::string first = frames.file("marrowick-demo-frame.png");
    const DemoRun demo = run_demo(fmt::format("TMPDIR='{}' '{}' '{}' '{}' 2>&1", temporary.path(),
                                              MARROWICK_DEMO, built_library_path(), first));
    const std::string& out = demo.output;
    ASSERT_TRUE(WIFEXITED(demo.status) && WEXITSTATUS(demo.status) == 0) << out;
    EXPECT_THAT(testing_support::folder_entries(temporary.path()), IsEmpty())
        << "the demo removes its folder";

    // Every step's lines, in their order.
    const std::string directory_frame = frames.file("marrowick-demo-directory.png");
    const std::string editor_frame = frames.file("marrowick-demo-editor.png");
    const std::vector<std::string> steps = {
        "Checking holds $1115000 now.",
        "The banner is on the overlay; the composited frame is in " + first + "\n",
        "  log: directory: selected\n",
        "  log: directory: opened, ",
        "  log: overlay: a 1920x1080 panel is on screen at 0,0 ",
        "The directory is on the overlay; the composited frame is in " + directory_frame + "\n",
        "  log: directory: resume from pause\n",
        "  log: home: opened 1a2b0001, 3 pieces\n",
        "  log: overlay: a 520x90 panel is on screen at 56,48 ",
        "  log: overlay: a 666x90 panel is on screen at 1198,48 ",
        "  log: overlay: a 1362x102 panel is on screen at 279,934 ",
        "  log: home: preview ",
        "  log: home: 1a2b0001 changed, 1 edits, ",
        "  log: home: layout revision 1 saved\n",
        "The editor's panels are on the overlay; the composited frame is in " + editor_frame + "\n",
        "  log: home: closed\n",
        "  log: furniture: $",
        "\nthe demo took ",
    };
    size_t from = 0;
    for (const std::string& step : steps) {
        const size_t at = out.find(step, from);
        ASSERT_NE(at, std::string::npos) << "after " << from << ": " << step << "\n" << out;
        from = at + step.size();
    }

    // The layout file holds the one piece added, a design of the label that the preview named.
    std::smatch preview;
    ASSERT_TRUE(std::regex_search(out, preview, std::regex("home: preview (.+) variant ")));
    const std::string layout = printed_file(out, "marrowick-layout.tsv");
    EXPECT_THAT(layout, HasSubstr("\nhome\t1a2b0001\t")) << layout;
    std::vector<std::vector<std::string>> added;
    std::stringstream layout_lines(layout);
    for (std::string line; std::getline(layout_lines, line);) {
        if (line.starts_with("add\t")) added.push_back(columns(line));
    }
    ASSERT_EQ(added.size(), 1u) << layout;
    ASSERT_GE(added[0].size(), 6u) << layout;
    EXPECT_THAT(testing_support::read_text(MARROWICK_SOURCE_DIR "/data/designs.tsv"),
                HasSubstr("\n" + added[0][5] + "\t" + preview[1].str() + "\n"))
        << "the model of a shelf design named " << preview[1];

    // The bill holds the charge of the piece, due or already asked of the game.
    std::smatch charge;
    ASSERT_TRUE(std::regex_search(
        out, charge, std::regex("furniture: \\$([0-9]+) added to the bill for 1a2b0001\n")));
    const std::string bill = printed_file(out, "marrowick-furniture-bill.tsv");
    std::stringstream bill_lines(bill);
    std::string header, amounts;
    std::getline(bill_lines, header);
    std::getline(bill_lines, amounts);
    EXPECT_EQ(header, "# marrowick furniture bill 1: due, asked");
    const std::vector<std::string> due_asked = columns(amounts);
    ASSERT_EQ(due_asked.size(), 2u) << bill;
    EXPECT_GT(std::stoul(charge[1]), 0u);
    EXPECT_EQ(std::stoul(due_asked[0]) + std::stoul(due_asked[1]), std::stoul(charge[1])) << bill;

    // Each frame: the overlay's size, the step's panels painted over the game's frame where the
    // layout puts them, and the game's frame unchanged around them.
    const std::vector<uint8_t> backdrop = sim::evening_backdrop(kWidth, kHeight);
    // The first panel on screen in the library's log is the purchase's banner.
    const std::string log = out.substr(out.find("\nWyndrel's log received:\n"));
    std::smatch banner_line;
    ASSERT_TRUE(std::regex_search(
        log, banner_line,
        std::regex("overlay: a ([0-9]+)x([0-9]+) panel is on screen at ([0-9]+),([0-9]+) ")));
    const Box banner{std::stoi(banner_line[3]), std::stoi(banner_line[4]),
                     std::stoi(banner_line[1]), std::stoi(banner_line[2])};
    const Box whole{0, 0, kWidth, kHeight};
    // The editor's title, toolbar and selection bar at 1920 by 1080, where its reference frame
    // is the screen.
    const std::vector<Box> editor_panels = {
        {56, 48, 520, 90}, {1198, 48, 666, 90}, {279, 934, 1362, 102}};
    struct Expected {
        std::string path;
        std::vector<Box> panels;
        // Where a panel may still be on screen besides them: the purchase's banner, which
        // leaves after a while.
        std::vector<Box> maybe;
    };
    const Expected expected[] = {
        {first, {banner}, {}},
        {directory_frame, {whole}, {}},
        {editor_frame, editor_panels, {banner}},
    };
    for (const Expected& step : expected) {
        SCOPED_TRACE(step.path);
        const Frame frame = read_frame(step.path);
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        for (const Box& panel : step.panels) {
            // Most of it: the banner's canvas keeps a clear margin around its card.
            EXPECT_GT(frame.painted_share(backdrop, panel), 0.5)
                << panel.width << "x" << panel.height << " at " << panel.x << "," << panel.y;
        }
        std::vector<Box> covered = step.panels;
        covered.insert(covered.end(), step.maybe.begin(), step.maybe.end());
        EXPECT_EQ(frame.painted_outside(backdrop, covered), 0u);
    }
}

}  // namespace
