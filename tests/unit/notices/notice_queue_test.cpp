// The rules of the notice queue: duplicates, the notices that a new one takes the place of,
// the cap of six, the routine notices switched off, and the queue of another save folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "notices/notice_queue.hpp"
#include "notices/notices.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::NoticeKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr NoticeKind kPurchased = NoticeKind::Purchased;
constexpr NoticeKind kSold = NoticeKind::Sold;
constexpr NoticeKind kFurniturePaid = NoticeKind::FurniturePaid;
constexpr NoticeKind kHome = NoticeKind::Home;
constexpr NoticeKind kSafe = NoticeKind::Safe;
constexpr NoticeKind kLamp = NoticeKind::Lamp;
constexpr NoticeKind kSaved = NoticeKind::Saved;
constexpr NoticeKind kSaveFailed = NoticeKind::SaveFailed;
constexpr NoticeKind kSaveReminder = NoticeKind::SaveReminder;
constexpr NoticeKind kShortfall = NoticeKind::Shortfall;

// Kind and key are the pair by which the queue rules match notices, so the cases spell out nothing
// else.
struct Post {
    NoticeKind kind;
    uint32_t key;
};

// Gives each post as name, colon, key and a space, in order. Expected and actual queues both pass
// through here, so the trailing space cancels out, an empty queue becomes an empty string, and a
// failed comparison shows the whole order at once.
std::string show(const std::vector<Post>& posts) {
    std::string text;
    for (const Post& p : posts)
        text += fmt::format("{}:{} ", marrowick::notice_kind_name(p.kind), p.key);
    return text;
}

// Reads the live queue head first and reduces each notice to its kind and key, so that the order
// counts in a comparison but the text does not.
std::string queued() {
    std::vector<Post> posts;
    for (const marrowick::Notice& n : marrowick::queued_notices())
        posts.push_back({n.kind, n.key});
    return show(posts);
}

// The text is made from the key, so key 4 is posted as "text 4"; a test can then tell from the
// text which post a queued notice came from.
void post(const Post& p) {
    marrowick::post_notice_text(p.kind, p.key, fmt::format("text {}", p.key), "detail");
}

class NoticeQueue : public ::testing::Test {
protected:
    // The queue belongs to the folder named by this variable. Each test has its own temporary
    // folder, so notices left by an earlier test are discarded at the first post.
    void SetUp() override { ::setenv("VUNT_DATA_DIR", save.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("VUNT_DATA_DIR"); }
    testing_support::TempDir save;
};

TEST_F(NoticeQueue, EachRuleOfThePosts) {
    struct Case {
        const char* rule;
        std::vector<Post> posts;
        std::vector<Post> queue;
    };
    const std::vector<Post> five = {{kSafe, 1}, {kSafe, 2}, {kSafe, 3}, {kSafe, 4}, {kSafe, 5}};
    // The head is taken by value, so appending to it leaves the shared list of five unchanged for
    // the next case that uses it.
    auto with = [&](std::vector<Post> head, std::vector<Post> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Nothing ticks here, so the first surviving post stays the head and those behind it count as
    // waiting. In the first case with seven posts, Safe 1 to Safe 6 include reminders 2 and 4;
    // Lamp 7 finds the queue full and pushes out reminder 2, while reminder 4 stays. In the last
    // case Purchased 6 removes Sold 6 before the cap is applied; the other order would have cost
    // Safe 2 its place.
    const Case cases[] = {
        {"the same kind and key are kept once",
         {{kSold, 1}, {kSold, 1}, {kSold, 2}, {kSafe, 1}},
         {{kSold, 1}, {kSold, 2}, {kSafe, 1}}},
        {"a sale takes the place of its key's purchase, not of another key's",
         {{kPurchased, 1}, {kPurchased, 2}, {kHome, 3}, {kSold, 1}},
         {{kPurchased, 2}, {kHome, 3}, {kSold, 1}}},
        {"a purchase takes the place of anything of its key",
         {{kShortfall, 1}, {kSafe, 1}, {kSold, 1}, {kLamp, 2}, {kPurchased, 1}},
         {{kLamp, 2}, {kPurchased, 1}}},
        {"furniture paid takes the place of its key's shortfall only",
         {{kShortfall, 1}, {kLamp, 1}, {kShortfall, 2}, {kFurniturePaid, 1}},
         {{kLamp, 1}, {kShortfall, 2}, {kFurniturePaid, 1}}},
        {"a save takes the place of its key's failed save and home notice",
         {{kSaveFailed, 4}, {kHome, 4}, {kHome, 5}, {kSafe, 4}, {kSaved, 4}},
         {{kHome, 5}, {kSafe, 4}, {kSaved, 4}}},
        {"a failed save takes the place of its key's save",
         {{kSaved, 4}, {kSaved, 5}, {kSaveFailed, 4}},
         {{kSaved, 5}, {kSaveFailed, 4}}},
        {"a seventh pushes out the first waiting save reminder",
         with({{kSafe, 1}, {kSaveReminder, 2}, {kSafe, 3}, {kSaveReminder, 4}},
              {{kSafe, 5}, {kSafe, 6}, {kLamp, 7}}),
         {{kSafe, 1}, {kSafe, 3}, {kSaveReminder, 4}, {kSafe, 5}, {kSafe, 6}, {kLamp, 7}}},
        {"without a waiting reminder, the oldest waiting notice; the head stays",
         with(five, {{kSafe, 6}, {kLamp, 7}}),
         {{kSafe, 1}, {kSafe, 3}, {kSafe, 4}, {kSafe, 5}, {kSafe, 6}, {kLamp, 7}}},
        {"a seventh that is a reminder is dropped when none waits",
         with(five, {{kSafe, 6}, {kSaveReminder, 7}}),
         {{kSafe, 1}, {kSafe, 2}, {kSafe, 3}, {kSafe, 4}, {kSafe, 5}, {kSafe, 6}}},
        {"a reminder at the head does not count as waiting",
         with({{kSaveReminder, 1}},
              {{kSafe, 2}, {kSafe, 3}, {kSafe, 4}, {kSafe, 5}, {kSafe, 6}, {kSaveReminder, 7}}),
         {{kSaveReminder, 1}, {kSafe, 2}, {kSafe, 3}, {kSafe, 4}, {kSafe, 5}, {kSafe, 6}}},
        {"a seventh that first takes another's place fits",
         with(five, {{kSold, 6}, {kPurchased, 6}}),
         {{kSafe, 1}, {kSafe, 2}, {kSafe, 3}, {kSafe, 4}, {kSafe, 5}, {kPurchased, 6}}},
    };
    for (const Case& c : cases) {
        // A new folder for each case: the queue of another folder starts empty.
        testing_support::TempDir folder;
        ::setenv("VUNT_DATA_DIR", folder.path().c_str(), 1);
        // The order matters: a post acts only on what is already queued, and the survivors keep
        // their order with the new notice at the end.
        for (const Post& p : c.posts)
            post(p);
        EXPECT_EQ(queued(), show(c.queue)) << c.rule;
    }
}

// No tick runs between the change and the next post, so the post itself has to notice the new
// folder.
TEST_F(NoticeQueue, AChangeOfSaveFolderEmptiesTheQueueBeforeTheNextPost) {
    post({kSold, 1});
    post({kSafe, 2});
    testing_support::TempDir other;
    ::setenv("VUNT_DATA_DIR", (other.path() + "/").c_str(), 1);
    // Sold 1 and Safe 2 belong to the old folder and must go before Lamp 3 is added, or a notice
    // about one save would appear in another.
    post({kLamp, 3});
    EXPECT_EQ(queued(), show({{kLamp, 3}}));
    // The same folder written another way is the same folder.
    ::setenv("VUNT_DATA_DIR", (other.path() + "/./").c_str(), 1);
    // Folders are compared by the place they name, not by their spelling. A plain string
    // comparison would see a change here and lose Lamp 3.
    post({kSafe, 4});
    EXPECT_EQ(queued(), show({{kLamp, 3}, {kSafe, 4}}));
    const std::vector<marrowick::Notice> notices = marrowick::queued_notices();
    EXPECT_EQ(notices[1].text, "text 4");
    // The detail can hold a string or a shortcut hint; std::get throws if it is not the string
    // that was posted.
    EXPECT_EQ(std::get<std::string>(notices[1].detail), "detail");
}

TEST_F(NoticeQueue, RoutineNoticesAreDroppedWhileTheyAreSwitchedOff) {
    // Settings version 2 with the flags 0x1020: quick warp and routine notices off.
    save.write("marrowick-settings.tsv", "# marrowick settings 2\n100\t100\t6\t4128\t72\n# end\n");
    // The file has to be written before this call, which reads it from the save folder. The 4128
    // in it is 0x1020 in decimal.
    ASSERT_TRUE(marrowick::load_settings());
    // Stops the test if the switch did not take effect, since the posts below would then prove
    // nothing about dropped notices.
    ASSERT_FALSE(marrowick::is_feature_on(marrowick::feature::kRoutineNotices));
    // Home and Saved count as routine and are dropped at the post; SaveFailed does not, and is
    // kept.
    post({kHome, 1});
    post({kSaved, 1});
    post({kSaveFailed, 1});
    post({kSaved, 1});  // would take the failed save's place, were it not dropped first
    EXPECT_EQ(queued(), show({{kSaveFailed, 1}}));
}

}  // namespace
