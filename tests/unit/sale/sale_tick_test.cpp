// The sale tick inside real ticks against the game double: which signs are near and handed to
// the sign props, the prompts put up once a sign's prop stands, their words by the price and
// the home credit, the presses that buy (and those that are not acted on), the prompts retired
// when a home is no longer for sale there, and the failures with their change-only status.
//
// The test stands in for the props tick: it puts sign objects into the sign props' record, shown
// or not, and takes them out again, as the props tick does.
//
// Sections:
//   1. The homes, the signs and the player
//   2. Offering
//   3. Pressing
//   4. Retiring
//   5. Failures and the idle ticks
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/known_build.hpp"
#include "lib/writer.hpp"
#include "listings/directory_selection.hpp"
#include "owned/owned_file.hpp"
#include "owned/owned_keys.hpp"
#include "props/sign_props.hpp"
#include "sale/sale_tick.hpp"
#include "sale/signs_table.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::SaleSign;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::TempDir;

// ---- 1. The homes, the signs and the player ------------------------------------------------

constexpr uint64_t kPayer = 0x1100;
constexpr uint32_t kRise = 0x1a2b0001;     // $500, its sign in signs.tsv
constexpr uint32_t kCottage = 0x1a2b0002;  // free, its sign beside its entrance
const std::string kOwnedHeader = "# marrowick owned 1: time, key, price, name\n";
// Rise's sign, and the front point where its prompt stands: [1.5, -20.0, 7.96].
constexpr SaleSign kRiseSign{kRise, 0.845f, -20, 7, 0};
// Beside Cottage's entrance (20, 2, 3).
constexpr SaleSign kCottageSign{kCottage, 20 - 0.655f, 2, 3 - 0.9f, 0};

// The constructor writes the files and sets up the world, SetUp loads them, and the tests then
// drive the sale tick by moving the clock, the player and the props. What the tick did is read
// back from the wanted signs, the prompts of the game double and the log lines.
class Sale : public testing_support::WorldTest {
protected:
    Sale() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        // The folder must exist before the owned file is written into it below, as an ofstream
        // does not create folders.
        std::filesystem::create_directories(game.save_folder);
        world.follow_frames(game.game->scripts);
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer},
                                          {sim::kSecondProtagonist, 0x2200}};
        // Both characters start with $0. A press on Rise is therefore refused with a log line and
        // changes no ownership, which lets the tests use it as a harmless sign that a press was
        // acted on.
        world.inventories.open_accounts(kPayer, 0);
        world.inventories.open_accounts(0x2200, 0);
        tables.write("catalogue.tsv",
                     "# marrowick catalogue 2\n"
                     "1a2b0005\t3\t6e21c4b7\t5\t5\t5\t1500\tBoathouse\n");
        // Two of the five rows are offered. A price of 0 makes Cottage free to claim, whereas the
        // empty price of Unpriced keeps it off the signs. Sold Villa is listed but also has a row
        // in the owned file written below.
        tables.write("listings.tsv",
                     "# marrowick listings 1\n"
                     "1a2b0001\t5\t0\t1\t-21\t8\t500\tRise\n"
                     "1a2b0002\t5\t0\t20\t2\t3\t0\tCottage\n"
                     "1a2b0007\t5\t0\t12\t2\t3\t\tUnpriced\n"
                     "1a2b0008\t5\t0\t14\t2\t3\t900\tSold Villa\n"
                     "3bd46e8b\t5\t0\t16\t2\t3\t700\tWithheld\n");
        tables.write("safehouses.tsv",
                     "# marrowick safehouses 1\n"
                     "1a2b0003\t4\t242f09fb\t18\t2\t3\t950\tLock-Up\n");
        // Cottage has no row here, so its sign is derived from its entrance (20, 2, 3): x = 20 -
        // 0.655 = 19.345 and z = 3 - 0.9 = 2.1.
        tables.write("signs.tsv", "# marrowick signs 1\n1a2b0001\t0.845\t-20\t7\t0\n");
        write_owned("1767225600\t1a2b0008\t900\tSold Villa\n");
        // About 17.5 m from Rise's front point and about 12.4 m from Cottage's, so both signs are
        // near until a test moves the player.
        world.entities.player().position = {10, -5, 5};
    }
    ~Sale() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    // Loads what the constructor wrote. A failed assertion here ends the test before its body, so
    // no test runs on half-loaded tables.
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        ASSERT_TRUE(marrowick::load_signs_table(tables.path()));
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
    }
    // These boards are shared by the whole process. One left busy by a failed test would silence
    // the presses of the next test.
    void TearDown() override {
        marrowick::publish_home_editor(false);
        marrowick::publish_fixture_activity(false);
        marrowick::publish_workout(0);
        WorldTest::TearDown();
    }

    // Replaces the file, header included, so a test that wants Sold Villa to stay owned has to
    // pass its row again.
    void write_owned(const std::string& rows) const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv") << kOwnedHeader + rows;
    }
    // Leaves the clock alone. When no second has passed since the last scan, this is a tick
    // between scans, unless something the signs depend on has changed meanwhile.
    void tick() {
        run([] { marrowick::sale_tick(); });
    }
    // The next scan, a second on.
    void scan() {
        clock.advance(std::chrono::seconds(1));
        tick();
    }
    // The player presses the prompt at the sign, and the next tick asks.
    void press(uint32_t key) {
        // The press is set on the double first, and the tick then asks for it. The assertions
        // return from this helper and not from the calling test, so the test goes on after a
        // missing prompt.
        const sim::Prompt* prompt = prompt_of(key);
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(world.prompts.press(prompt->handle));
        tick();
    }
    // The live prompt at the key's front point; null when none is up.
    const sim::Prompt* prompt_of(uint32_t key) {
        // Any key other than Rise's is looked up at Cottage's sign. Both places are fixed, so a
        // prompt at a sign that a test has moved is not found here.
        const SaleSign sign = key == kRise ? kRiseSign : kCottageSign;
        const marrowick::Vector3 at = marrowick::sign_front_point(sign);
        for (const sim::Prompt& prompt : world.prompts.made) {
            // Exact equality of floats works because the prompt is put at the result of the same
            // function. The pointer leads into the double's own list, so a test that needs the
            // handle after later ticks copies it first.
            if (!prompt.removed && prompt.at == at) return &prompt;
        }
        return nullptr;
    }
    // The last words the game was given for the key's prompt.
    std::string words_of(uint32_t key) {
        const sim::Prompt* prompt = prompt_of(key);
        std::string words = prompt == nullptr ? "no prompt" : "no words";
        // The loop runs to the end on purpose: a later text for the same handle overwrites the
        // earlier one, so a relabelled prompt answers with its newest words.
        for (const sim::HudText& text : world.hud.prompts) {
            if (prompt != nullptr && text.handle == prompt->handle) words = text.text;
        }
        return words;
    }
    static std::vector<uint32_t> wanted_keys() {
        std::vector<uint32_t> keys;
        for (const SaleSign& sign : marrowick::copy_sign_props().wanted)
            keys.push_back(sign.key);
        return keys;
    }
    std::vector<std::string> sale_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            // The prefix "sale: " is six characters long, and the tests compare what follows it.
            if (line.starts_with("sale: ")) lines.push_back(line.substr(6));
        }
        return lines;
    }
    size_t sale_line_count() const { return sale_lines().size(); }
    std::vector<std::string> new_sale_lines(size_t since) const {
        std::vector<std::string> lines = sale_lines();
        // The smaller of the two counts keeps the start within the vector, so a count beyond its
        // end gives an empty list instead of an invalid range.
        return {lines.begin() + static_cast<ptrdiff_t>(std::min(since, lines.size())), lines.end()};
    }
    // A sign object of the sign's key stands at the sign, shown or not, in place of any other of
    // its key.
    static void stand_sign_prop(const SaleSign& sign, bool shown) {
        // Taking down locks the same mutex itself, so it has to finish before the lock below is
        // taken. Removing first also keeps a single object per key when a test changes the shown
        // flag or the sign.
        take_down_sign_prop(sign.key);
        marrowick::SignProps& props = marrowick::sign_props();
        std::lock_guard lock(props.mutex);
        props.placed.push_back({{0x100, 0x200}, nullptr, sign, shown, false});
    }
    static void take_down_sign_prop(uint32_t key) {
        marrowick::SignProps& props = marrowick::sign_props();
        std::lock_guard lock(props.mutex);
        std::erase_if(props.placed,
                      [key](const marrowick::SignProp& prop) { return prop.sign.key == key; });
    }
    // Stands both signs' props, shown.
    static void stand_both() {
        stand_sign_prop(kRiseSign, true);
        stand_sign_prop(kCottageSign, true);
    }

    // Time moves when a test advances it, so whether a tick is due to scan does not depend on how
    // fast the test runs.
    testing_support::FakeClock clock;
    TempDir tables;
};

// ---- 2. Offering ---------------------------------------------------------------------------

TEST_F(Sale, TheSignsNearThePlayerAreHandedOverAndOfferedOnceTheirPropsStand) {
    // The very first tick scans without any wait, and it hands over signs before any prop stands.
    // The props tick needs that list to know what to place, so it cannot wait for the props.
    tick();
    EXPECT_THAT(marrowick::copy_sign_props().wanted, ElementsAre(kRiseSign, kCottageSign))
        << "listed homes for sale, in table order; no garage, place, unpriced, owned or "
           "withheld home";
    EXPECT_THAT(world.prompts.made, IsEmpty()) << "no prop is known to stand";

    stand_sign_prop(kRiseSign, false);
    scan();
    EXPECT_THAT(world.prompts.made, IsEmpty()) << "a prop that is not shown yet";

    stand_sign_prop(kRiseSign, true);
    // The prop is now shown, but the clock has not moved, so the change goes unnoticed until the
    // scan below.
    tick();
    EXPECT_THAT(world.prompts.made, IsEmpty()) << "the next scan is a second after the last";
    scan();
    ASSERT_EQ(world.prompts.live().size(), 1u);
    const sim::Prompt prompt = world.prompts.live()[0];
    EXPECT_EQ(prompt.at, marrowick::sign_front_point(kRiseSign));
    EXPECT_EQ(words_of(kRise), "Buy Rise, $500");
    // The place in the line is the front point, not the sign: x = 0.845 becomes 1.5 and z = 7
    // becomes 7.96.
    EXPECT_THAT(sale_lines(), ElementsAre(fmt::format("\"Buy Rise, $500\" offered on the sign of "
                                                      "Rise at [1.5, -20.0, 7.96] (interaction {})",
                                                      prompt.handle)));
    scan();
    EXPECT_EQ(world.prompts.made.size(), 1u) << "one prompt per key";
}

TEST_F(Sale, TheWordsFollowThePriceAndTheHomeCredit) {
    stand_both();
    struct Case {
        const char* credit_line;
        std::string rise;
    };
    // Credit is named when it covers the whole price: 499 against $500 keeps the plain words, 500
    // and 501 change them. The third case follows one with enough credit, so it also shows the
    // words going back.
    const Case cases[] = {
        {"", "Buy Rise, $500"},
        {"# credit\t500\n", "Buy Rise, $500 in home credit"},
        {"# credit\t499\n", "Buy Rise, $500"},
        {"# credit\t501\n", "Buy Rise, $500 in home credit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        write_owned(std::string("1767225600\t1a2b0008\t900\tSold Villa\n") + c.credit_line);
        scan();
        EXPECT_EQ(words_of(kRise), c.rise);
        // A free home needs no credit, so its words are the same in every case.
        EXPECT_EQ(words_of(kCottage), "Claim Cottage for free");
    }
    EXPECT_EQ(world.prompts.made.size(), 2u) << "relabelled, not put up again";
}

TEST_F(Sale, ASignIsNearWithinFortyEightMetresOfItsFrontPoint) {
    const marrowick::Vector3 front = marrowick::sign_front_point(kRiseSign);
    struct Case {
        const char* what;
        marrowick::Vector3 player;
        bool near;
    };
    // The distance is taken in all three dimensions and the limit itself counts as near. With the
    // front point at x = 1.5, a player at x = 49.5 is still near and one at 49.51 is not.
    const Case cases[] = {
        {"exactly 48 m", {front.x + 48, front.y, front.z}, true},
        {"just beyond", {front.x + 48.01f, front.y, front.z}, false},
        {"48 m below", {front.x, front.y, front.z - 48}, true},
        {"above it, out of reach", {front.x, front.y, front.z + 48.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.entities.player().position = {c.player.x, c.player.y, c.player.z};
        scan();
        const std::vector<uint32_t> wanted = wanted_keys();
        // The list is searched for Rise alone, because Cottage comes and goes as the player moves:
        // in the case 48 m below Rise's front point it is about 52 m away and drops out.
        EXPECT_EQ(std::find(wanted.begin(), wanted.end(), kRise) != wanted.end(), c.near);
    }
}

// ---- 3. Pressing ---------------------------------------------------------------------------

TEST_F(Sale, APressBuysTheHomeAndItsPromptIsRetiredUntilItIsSoldBack) {
    stand_both();
    tick();
    ASSERT_EQ(world.prompts.live().size(), 2u);
    // Kept now, because the prompt can no longer be looked up once it has been removed.
    const uint32_t cottage = prompt_of(kCottage)->handle;
    const size_t before = sale_line_count();
    // Rise costs $500 and the account holds $0, so that press is refused and its prompt stays.
    // Cottage is free, so its press starts a claim even without money.
    press(kRise);
    press(kCottage);
    EXPECT_THAT(new_sale_lines(before),
                ElementsAre("pressed at the sign, not bought: Rise costs $500; the played "
                            "character's checking account holds $0",
                            "pressed at the sign: Cottage: its row in the owned file is being "
                            "written"));
    // The claim ends at the payment poll after the writer wrote its row and its last line.
    for (int poll = 0; poll < 10 && marrowick::is_purchase_under_way(); ++poll) {
        marrowick::wait_for_writer();
        run([] { marrowick::poll_purchase(); });
    }
    ASSERT_FALSE(marrowick::is_purchase_under_way());
    tick();  // at once: the purchase changed the properties
    // The two press lines are skipped by the count, which leaves the retirement. Cottage's prop
    // still stands, so it is the ownership that takes the prompt away.
    EXPECT_THAT(new_sale_lines(before + 2), ElementsAre("retired sign prompt 1a2b0002"));
    EXPECT_THAT(world.prompts.removals, ElementsAre(cottage));
    EXPECT_THAT(wanted_keys(), ElementsAre(kRise));

    // Sold back (the home sale sets the flag, as a purchase does): offered again at once.
    auto receipt = marrowick::read_owned_receipt(kCottage);
    ASSERT_TRUE(receipt) << receipt.error();
    // The sale is recorded with the time and price of the row just read back, so that it refers to
    // this very purchase.
    ASSERT_TRUE(marrowick::record_home_sale(kCottage, receipt->time, receipt->price));
    // The clock has not moved since the last scan, so without this flag the next tick would not
    // look at the homes again.
    marrowick::mark_properties_changed();
    tick();
    EXPECT_THAT(wanted_keys(), ElementsAre(kRise, kCottage));
    ASSERT_NE(prompt_of(kCottage), nullptr);
    EXPECT_NE(prompt_of(kCottage)->handle, cottage) << "a new prompt";
    EXPECT_EQ(words_of(kCottage), "Claim Cottage for free");
}

TEST_F(Sale, PressesWhileSomeoneIsBusyOrJustAfterADirectoryChoiceDoNothingAndAreForgotten) {
    stand_sign_prop(kRiseSign, true);
    struct Case {
        const char* what;
        std::function<void()> begin;
        std::function<void()> end;
    };
    // Each case makes the player busy and then free again. The last one chooses in the directory,
    // lets 3.9 s pass before the press and adds 0.1 s at the end, which makes exactly 4 s.
    const Case cases[] = {
        {"the editor is open", [] { marrowick::publish_home_editor(true); },
         [] { marrowick::publish_home_editor(false); }},
        {"a fixture's activity", [] { marrowick::publish_fixture_activity(true); },
         [] { marrowick::publish_fixture_activity(false); }},
        {"a gym workout", [] { marrowick::publish_workout(0x1000000); },
         [] { marrowick::publish_workout(0); }},
        {"a directory choice 3.9 s ago",
         [this] {
             marrowick::select_directory();
             clock.advance(std::chrono::milliseconds(3900));
         },
         [this] { clock.advance(std::chrono::milliseconds(100)); }},
    };
    tick();
    ASSERT_NE(prompt_of(kRise), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.begin();
        const size_t before = sale_line_count();
        press(kRise);
        c.end();
        // The state is over by now, so a press that had merely been put off would be acted on in
        // this tick. The empty list of new lines shows that it was dropped.
        tick();
        EXPECT_THAT(new_sale_lines(before), IsEmpty());
        EXPECT_NE(prompt_of(kRise), nullptr) << "the prompt stays";
    }
    // Acted on once nobody is busy and the directory's 4 s are over.
    const size_t before = sale_line_count();
    // No time has passed since the fourth second was reached, so exactly 4 s already counts as
    // over.
    press(kRise);
    EXPECT_THAT(new_sale_lines(before), ElementsAre(::testing::StartsWith("pressed at the sign")));
}

TEST_F(Sale, WhileSomeoneIsBusyNoPromptIsPutUpAndNoneIsRetiredForItsProp) {
    stand_sign_prop(kRiseSign, true);
    marrowick::publish_home_editor(true);
    tick();
    EXPECT_THAT(world.prompts.made, IsEmpty());
    EXPECT_THAT(wanted_keys(), ElementsAre(kRise, kCottage)) << "handed over all the same";
    marrowick::publish_home_editor(false);
    scan();
    ASSERT_NE(prompt_of(kRise), nullptr);

    // The player is still near the sign. A missing prop then retires the prompt, but not before
    // the activity has ended.
    take_down_sign_prop(kRise);
    marrowick::publish_fixture_activity(true);
    scan();
    EXPECT_NE(prompt_of(kRise), nullptr) << "kept while busy";
    marrowick::publish_fixture_activity(false);
    scan();
    EXPECT_EQ(prompt_of(kRise), nullptr) << "near, its prop down: retired";
    EXPECT_EQ(sale_lines().back(), "retired sign prompt 1a2b0001");
}

// ---- 4. Retiring ---------------------------------------------------------------------------

TEST_F(Sale, APromptStaysWhenThePlayerWalksAwayAndGoesWhenItsSignMoves) {
    stand_both();
    tick();
    ASSERT_NE(prompt_of(kRise), nullptr);
    // The prop goes and the player leaves before the same scan. Distance decides: a missing prop
    // says nothing about a sign that is out of reach, so the prompt is kept.
    take_down_sign_prop(kRise);
    world.entities.player().position = {500, 500, 5};
    scan();
    EXPECT_NE(prompt_of(kRise), nullptr) << "out of reach, the prompt stays";
    EXPECT_THAT(wanted_keys(), IsEmpty());

    // The sign moves: the prompt at the old sign goes, a new one stands at the new sign.
    world.entities.player().position = {10, -5, 5};
    const SaleSign moved{kRise, 2, -20, 7, 90};
    tables.write("signs.tsv", "# marrowick signs 1\n1a2b0001\t2\t-20\t7\t90\n");
    ASSERT_TRUE(marrowick::load_signs_table(tables.path()));
    // The prop has to stand at the new sign for the new prompt to be put up. It replaces the old
    // one, as both carry Rise's key.
    stand_sign_prop(moved, true);
    const size_t before = sale_line_count();
    // No second has passed since the last scan, yet the freshly loaded table is taken up at once.
    // The old prompt is retired before the new one is offered, so there are never two for Rise.
    tick();
    const std::vector<std::string> lines = new_sale_lines(before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "retired sign prompt 1a2b0001");
    EXPECT_THAT(lines[1], ::testing::StartsWith("\"Buy Rise, $500\" offered on the sign of Rise"));
    // Cottage's prompt and the new one for Rise. The live prompts are counted because prompt_of
    // looks at Rise's old place.
    EXPECT_EQ(world.prompts.live().size(), 2u);

    // Out of reach, a prompt whose sign moved goes all the same.
    world.entities.player().position = {500, 500, 5};
    tables.write("signs.tsv", "# marrowick signs 1\n1a2b0001\t3\t-20\t7\t90\n");
    ASSERT_TRUE(marrowick::load_signs_table(tables.path()));
    const size_t since = sale_line_count();
    // Here the old prompt goes without a replacement, as the player is too far away for an offer.
    tick();
    EXPECT_THAT(new_sale_lines(since), ElementsAre("retired sign prompt 1a2b0001"));
}

TEST_F(Sale, AHomeWhosePriceChangedHasItsPromptRetiredAndPutUpAgain) {
    stand_both();
    tick();
    const sim::Prompt* rise = prompt_of(kRise);
    ASSERT_NE(rise, nullptr);
    const uint64_t old_handle = rise->handle;
    const uint64_t cottage = prompt_of(kCottage)->handle;
    marrowick::Settings dearer = marrowick::make_default_settings();
    // Rise goes from $500 to 500 * 120 / 100 = $600, while Cottage stays at 0 and keeps its
    // prompt. Unlike a change of credit, which relabels the prompt, a change of price retires it
    // and puts up a new one.
    dearer.home_price_percent = 120;
    auto rows = marrowick::rebuild_property_table(dearer);
    ASSERT_TRUE(rows) << rows.error();
    marrowick::install_property_table(std::move(*rows));
    const size_t before = sale_line_count();
    // The clock has not moved: the newly installed table alone makes this tick look at the homes
    // again.
    tick();
    EXPECT_THAT(world.prompts.removals, ElementsAre(old_handle));
    const std::vector<std::string> lines = new_sale_lines(before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "retired sign prompt 1a2b0001");
    EXPECT_THAT(lines[1], ::testing::StartsWith("\"Buy Rise, $600\" offered on the sign of Rise"));
    ASSERT_NE(prompt_of(kRise), nullptr);
    EXPECT_NE(prompt_of(kRise)->handle, old_handle);
    EXPECT_EQ(words_of(kRise), "Buy Rise, $600");
    EXPECT_EQ(prompt_of(kCottage)->handle, cottage) << "free at any percentage: it stays";
}

TEST_F(Sale, SignsSwitchedOffRetireEveryPromptAndHandOverNone) {
    stand_both();
    tick();
    ASSERT_EQ(world.prompts.live().size(), 2u);
    marrowick::Settings settings = marrowick::make_default_settings();
    settings.feature_flags |= marrowick::feature::kSaleSigns;
    marrowick::replace_settings(settings);
    scan();
    EXPECT_THAT(world.prompts.live(), IsEmpty());
    EXPECT_THAT(wanted_keys(), IsEmpty());
    // Earlier ticks asked for presses while the prompts were up. Their calls are cleared so that
    // the check sees those of the next scan alone.
    natives().clear_calls();
    scan();
    EXPECT_THAT(called(), ::testing::Not(::testing::Contains(sim::native::kPromptPressed.hash)))
        << "without prompts no press is asked for";
}

// ---- 5. Failures and the idle ticks --------------------------------------------------------

TEST_F(Sale, AFailedScanKeepsItsPromptsHandsOverNoSignsAndActsOnNoPress) {
    stand_both();
    tick();
    ASSERT_NE(prompt_of(kRise), nullptr);
    // The file is there but lacks the header, so reading it is an error and not the same as owning
    // no homes.
    std::ofstream(game.save_folder + "/marrowick-owned.tsv") << "not an owned file\n";
    const size_t before = sale_line_count();
    scan();
    tick();  // presses are asked again, without a failure
    scan();
    const std::vector<std::string> lines = new_sale_lines(before);
    ASSERT_EQ(lines.size(), 2u) << "logged at every failing scan";
    EXPECT_THAT(lines[0], ::testing::HasSubstr("marrowick-owned.tsv"));
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(world.prompts.live().size(), 2u) << "the prompts stay";
    EXPECT_THAT(wanted_keys(), IsEmpty());
    // The prompt is still up and can be pressed, but the homes behind it could not be checked, so
    // nothing may be bought through it.
    press(kRise);
    EXPECT_EQ(sale_line_count(), before + 2) << "no press after a failed scan";

    write_owned("1767225600\t1a2b0008\t900\tSold Villa\n");
    // One good scan is enough to recover: the signs are handed over again and the next press is
    // acted on.
    scan();
    EXPECT_THAT(wanted_keys(), ElementsAre(kRise, kCottage));
    press(kRise);
    EXPECT_THAT(sale_lines().back(), ::testing::StartsWith("pressed at the sign, not bought"));
}

class SaleWithoutPromptWords : public Sale {
protected:
    // The base constructor has already set up the world, and the native is broken before the first
    // tick, so no prompt in these tests ever receives its words.
    SaleWithoutPromptWords() { break_native(marrowick::kPromptTextNative); }
};

TEST_F(SaleWithoutPromptWords, APressOnAPromptWithoutItsWordsDoesNothing) {
    expect_faults = true;
    stand_sign_prop(kRiseSign, true);
    tick();
    const sim::Prompt* prompt = prompt_of(kRise);
    ASSERT_NE(prompt, nullptr) << "put up all the same";
    const std::string broken = testing_support::broken_text(2, 0);
    EXPECT_THAT(sale_lines(),
                ElementsAre(fmt::format("a sign prompt for Rise (interaction {}) without its "
                                        "words: {}",
                                        prompt->handle, broken)));
    // The player cannot see what this prompt would buy, so a press on it must not start a
    // purchase. The unchanged count shows that it is not even logged.
    press(kRise);
    EXPECT_EQ(sale_line_count(), 1u);
    scan();
    EXPECT_EQ(sale_lines().back(), broken) << "the next scan gives the words again, and fails";
    press(kRise);
    EXPECT_EQ(sale_line_count(), 2u);
}

class SaleWithoutPresses : public Sale {
protected:
    // Prompts are still put up and worded as usual; what fails is asking whether one was pressed.
    SaleWithoutPresses() { break_native(marrowick::kPromptPressedNative); }
};

TEST_F(SaleWithoutPresses, AFailingPressIsLoggedOnceAndTheSignsWaitForAGoodTick) {
    expect_faults = true;
    stand_both();
    // The question fails again on tick after tick with the same text, and a repeated status is not
    // logged again. Hence the single line after three scans and one more tick.
    for (int i = 0; i < 3; ++i)
        scan();
    tick();
    const std::string broken = testing_support::broken_text(1, 1);
    const std::vector<std::string> lines = sale_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), broken), 1);
    EXPECT_EQ(world.prompts.live().size(), 2u);
    // The owned file and the tables are in order here, so the failed question alone is what
    // withdraws the signs.
    EXPECT_THAT(wanted_keys(), IsEmpty()) << "a press failure after a good scan hands over none";
}

TEST_F(Sale, TicksBetweenScansAllocateNothing) {
    stand_both();
    tick();
    ASSERT_EQ(world.prompts.live().size(), 2u);
    // The double's record of calls would itself allocate and be counted against the tick.
    natives().set_recording(false);
    // Starts at 1 so that the check below fails if the function handed to run is never called.
    uint64_t allocations = 1;
    run([&] {
        // The counter lives inside the function, after run has started and before it finishes, so
        // that allocations by run itself stay out of the count. The clock stands still, so none of
        // the five ticks scans.
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 5; ++i)
            marrowick::sale_tick();
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
    // Two prompts over six ticks, the scanning one and the five counted here, make 12 questions.
    EXPECT_GE(world.prompts.press_questions, 12u) << "each prompt asked on every tick";
}

TEST_F(Sale, BetweenScansTheNearSignsAreHandedOverAgainOnceTheSignPropsListChanged) {
    tick();
    ASSERT_THAT(wanted_keys(), ElementsAre(kRise, kCottage));
    // Another hand-over between two scans: the next tick, still without a scan, hands the
    // near signs over again.
    marrowick::set_wanted_sign_props({kCottageSign});
    tick();
    EXPECT_THAT(wanted_keys(), ElementsAre(kRise, kCottage));
    // An empty list counts as a change like any other, and the tick answers it again without the
    // clock having moved.
    marrowick::set_wanted_sign_props({});
    tick();
    EXPECT_THAT(wanted_keys(), ElementsAre(kRise, kCottage)) << "and again after a second change";
}

}  // namespace
