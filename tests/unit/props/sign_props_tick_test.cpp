// The props tick inside real ticks against the game double: the three textures asked for one
// after the other, the sign object made through entity creation once they are loaded, its
// drawable swapped for the program's and its level of detail by the player's distance, and its
// retirement (its own drawable back first) when it is no longer wanted, when the game deleted
// it or when the game's drawable changed under it; the failures that disable the props for the
// run, and the records kept 180 ticks after a retirement.
//
// Sections:
//   1. The world, the sign and the player
//   2. Textures
//   3. Making and showing a sign
//   4. Retiring
//   5. Failures that disable the props
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "game/game_build.hpp"
#include "lib/activity_board.hpp"
#include "lib/game_image.hpp"
#include "lib/known_build.hpp"
#include "making/making_tick.hpp"
#include "props/sign_props.hpp"
#include "props/sign_props_textures.hpp"
#include "props/sign_props_tick.hpp"
#include "support/unit/making_world.hpp"
#include "support/unit/tick_runner.hpp"

namespace {

using marrowick::SaleSign;
using marrowick::Vector3;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_support::MakingTest;

// ---- 1. The world, the sign and the player -------------------------------------------------

constexpr uint32_t kRise = 0x1a2b0001;
// Two signs some 2600 metres apart, so a player standing at one is far from the other.
constexpr SaleSign kRiseSign{kRise, -1203.5f, -331.25f, 37.6f, 215.5f};
constexpr SaleSign kLaneSign{0x1a2b0002, 312.75f, 1781.5f, 12.15f, 90.0f};
namespace loads = sim::sign_props::texture_request;

// One frame's work, creation first. What the props tick asks for is therefore taken up by the
// creation task in the next frame, which is why the tests run one more frame between a request and
// its creation.
void both_ticks() {
    marrowick::run_creation_task();
    marrowick::props_tick();
}

// A game double with the sign's drawables, the props' game image set to the double's base, and
// both ticks run in each frame. The player starts 5 metres from the first sign, near enough for
// the detailed level, so only tests about distance have to move him.
class SignPropsTick : public MakingTest {
protected:
    SignPropsTick() {
        world.install_sign_drawables(*game.image, game.game->props);
        world.follow_frames(game.game->scripts);
        marrowick::sign_props_game_image().set(base());
        testing_support::install_test_tick(game, both_ticks);
        stand_from(kRiseSign, 5);
    }

    // The player stands this far from the sign's front point, along x.
    void stand_from(const SaleSign& sign, float metres) {
        // Measured from the front point, not from the sign's own position; with y and z equal, the
        // distance is the offset in x alone.
        const Vector3 front = marrowick::sign_front_point(sign);
        world.entities.player().position = {front.x + metres, front.y, front.z};
    }
    // Replaces the whole list and names no focused sign. It takes effect at once, without a frame.
    static void want(const std::vector<SaleSign>& signs) {
        marrowick::set_wanted_sign_props(signs);
    }
    std::vector<std::string> props_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            // Seven characters are the prefix itself, so the tests compare the bare text.
            if (line.starts_with("props: ")) lines.push_back(line.substr(7));
        }
        return lines;
    }
    std::vector<std::string> requested_textures() const {
        std::vector<std::string> names;
        for (const sim::TextureRequest& request : world.drawables.requests)
            names.push_back(request.name);
        return names;
    }
    // Loads the textures as they are asked for, a frame at a time, until all three are in.
    void load_textures() {
        // A sign must be wanted first, or the tick asks for nothing. Each frame brings one
        // request, and marking it loaded lets the next frame go on to the next texture. The fourth
        // frame finds the third one loaded, and may already ask for the first sign.
        for (size_t i = 0; i < 3; ++i) {
            frames(1);
            ASSERT_EQ(world.drawables.requests.size(), i + 1);
            world.drawables.set_status(i, loads::kLoaded);
        }
        frames(1);
        ASSERT_EQ(marrowick::copy_sign_props().textures_loaded, 3u);
    }
    // Frames until the sign of the key stands shown; its placed copy.
    std::optional<marrowick::PlacedSignCopy> shown_sign(uint32_t key, uint64_t most = 12) {
        // Looks before it runs a frame, so a sign already shown costs none and a limit of 1 means
        // one frame with a look on either side. The result is a copy: later changes need a fresh
        // call.
        for (uint64_t i = 0;; ++i) {
            for (const auto& placed : marrowick::copy_sign_props().placed) {
                if (placed.sign.key == key && placed.shown) return placed;
            }
            if (i == most) return std::nullopt;
            frames(1);
        }
    }
    // The entity must still be known to the world. The reference leads to the world's own entity,
    // so a test that keeps it sees later moves and deletion.
    sim::Entity& entity_of(const marrowick::PlacedSignCopy& placed) {
        return *world.entities.find(placed.entity);
    }
    size_t creations_of_the_sign() const {
        size_t count = 0;
        // Only requests for the sign's model count, so another creation in the same world does not
        // disturb the numbers.
        for (const sim::CreationRequest& request : world.creations.requests)
            count += request.model == sim::sign_props::kModel ? 1 : 0;
        return count;
    }
    static Vector3 front_of(const SaleSign& sign) { return marrowick::sign_front_point(sign); }
};

// ---- 2. Textures ---------------------------------------------------------------------------

TEST_F(SignPropsTick, TheTexturesAreAskedForOneAtATimeInOrderAndNoSignBeforeAllThreeAreLoaded) {
    // Turns off the double's loading by itself, so each status changes only where the test sets
    // it.
    world.drawables.load_after_frames.reset();
    frames(3);
    EXPECT_THAT(world.drawables.calls, IsEmpty()) << "nothing is wanted: the tick does nothing";

    want({kRiseSign});
    frames(3);
    EXPECT_THAT(requested_textures(), ElementsAre("mw_sale")) << "one request while it loads";
    world.drawables.set_status(0, loads::kLoaded);
    // A single frame both finds the first texture loaded and asks for the second.
    frames(1);
    EXPECT_THAT(requested_textures(), ElementsAre("mw_sale", "mw_bump"));
    frames(2);
    world.drawables.set_status(1, 2);  // another status than loaded or failed: still loading
    frames(2);
    EXPECT_THAT(requested_textures(), ElementsAre("mw_sale", "mw_bump"));
    world.drawables.set_status(1, loads::kLoaded);
    frames(1);
    EXPECT_THAT(requested_textures(), ElementsAre("mw_sale", "mw_bump", "mw_spec"));
    EXPECT_EQ(creations_of_the_sign(), 0u) << "no sign before the textures are loaded";
    EXPECT_THAT(props_lines(), IsEmpty());

    world.drawables.set_status(2, loads::kLoaded);
    frames(1);
    EXPECT_THAT(props_lines(), ElementsAre("colour, normal and specular maps ready"));
    EXPECT_THAT(marrowick::copy_sign_props().requested, ElementsAre(kRiseSign))
        << "asked for in the tick that found them loaded";
    frames(1);
    EXPECT_EQ(creations_of_the_sign(), 1u) << "a game script asked the game for it";
    EXPECT_EQ(world.drawables.requests.size(), 3u) << "each texture asked for once";

    // The files as the game was handed them: the sizes of the program's artwork, 8-bit RGB.
    ASSERT_EQ(world.drawables.files.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const sim::TextureFile& file = world.drawables.files[i];
        const marrowick::PropTexture& texture = marrowick::kPropTextures[i];
        EXPECT_EQ(file.name, texture.text());
        EXPECT_EQ(file.width, texture.side) << file.name;
        EXPECT_EQ(file.height, texture.side) << file.name;
        EXPECT_EQ(file.bit_depth, 8) << file.name;
        EXPECT_EQ(file.colour_type, 2) << file.name << " is RGB";
        EXPECT_TRUE(std::equal(file.png.begin(), file.png.end(), texture.png().begin(),
                               texture.png().end()))
            << file.name << ": the bytes unchanged";
    }
}

TEST_F(SignPropsTick, WhileThePlayerCannotActOrTheListIsNotKnownNothingIsAskedFor) {
    want({kRiseSign});
    // The two gates are closed one at a time, so each is shown to be enough to hold the requests
    // back.
    world.gates.player_blocked = true;
    frames(3);
    world.gates.player_blocked = false;
    world.gates.cutscene = true;
    frames(3);
    EXPECT_THAT(world.drawables.requests, IsEmpty()) << "the player cannot act";
    world.gates.cutscene = false;
    // An unknown request list is a reason to wait and not a failure: the props stay enabled, and
    // the first frame after the list is known makes the request.
    world.drawables.set_requests_known(false);
    frames(3);
    EXPECT_THAT(world.drawables.requests, IsEmpty()) << "the game has no request list yet";
    world.drawables.set_requests_known(true);
    frames(1);
    EXPECT_THAT(requested_textures(), ElementsAre("mw_sale"));
    EXPECT_FALSE(marrowick::copy_sign_props().disabled);
}

// ---- 3. Making and showing a sign ----------------------------------------------------------

TEST_F(SignPropsTick, ADeliveredSignStandsTwoMetresLowUntilItsFirstSwapThenAtItsFrontPoint) {
    want({kRiseSign});
    load_textures();
    // The last frame of load_textures asked for the sign; this one lets the creation task pass it
    // to the game.
    frames(1);
    ASSERT_EQ(creations_of_the_sign(), 1u);
    const sim::CreationRequest& request = world.creations.requests.back();
    EXPECT_EQ(request.hash, sim::native::kCreateObject.hash);
    const Vector3 front = front_of(kRiseSign);
    EXPECT_EQ(marrowick::Vector3(request.at), (Vector3{front.x, front.y, front.z - 2.0f}));
    ASSERT_EQ(marrowick::copy_sign_props().requested.size(), 1u);

    // Delivered while the player cannot act: placed, not shown, where the receiver put it.
    world.gates.player_blocked = true;
    frames(6);
    const auto props = marrowick::copy_sign_props();
    ASSERT_EQ(props.placed.size(), 1u);
    EXPECT_THAT(props.requested, IsEmpty());
    const marrowick::PlacedSignCopy placed = props.placed[0];
    EXPECT_FALSE(placed.shown);
    EXPECT_FALSE(placed.drawable);
    sim::Entity& sign = entity_of(placed);
    EXPECT_EQ(marrowick::Vector3(sign.position), (Vector3{front.x, front.y, front.z - 2.0f}));
    // The listing gives degrees and the entity holds radians: 215.5 degrees are about 3.761.
    EXPECT_NEAR(sign.heading, kRiseSign.heading_degrees * marrowick::kDegreesToRadians, 1e-5);
    EXPECT_EQ(world.drawables.drawable_in_use(sign.handle), world.drawables.own().drawable);
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kRiseSign));

    world.gates.player_blocked = false;
    // One frame is allowed, so the swap has to come in the first tick in which the player can act.
    const auto shown = shown_sign(kRise, 1);
    ASSERT_TRUE(shown);
    // The reference taken before the swap shows the new position: the same entity was moved up by
    // the 2 metres, not made again.
    EXPECT_EQ(marrowick::Vector3(sign.position), front) << "moved up at its first swap";
    ASSERT_TRUE(shown->drawable);
    EXPECT_EQ(world.drawables.drawable_in_use(sign.handle), *shown->drawable) << "near";
    EXPECT_THAT(world.drawables.check_sign_record(*shown->drawable), IsEmpty());
    EXPECT_TRUE(marrowick::is_sign_prop_shown(kRiseSign));
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kLaneSign));
    EXPECT_THAT(sign.settings,
                Contains(std::pair<uint64_t, uint32_t>(sim::native::kEntitySecondSetting.hash, 1)));
    EXPECT_THAT(props_lines(), Contains(fmt::format("sign 1a2b0001 at [{}, {}, {}], 215.5 degrees",
                                                    front.x, front.y, front.z)));
    EXPECT_THAT(props_lines(), Contains("1a2b0001 LOD false"));

    // The shared levels of detail: near and far buffers, made once for every sign.
    ASSERT_EQ(world.drawables.buffers.size(), 4u);
    EXPECT_EQ(world.drawables.buffers[0].words.size(), 32u + 6u * 2621u) << "near vertices";
    EXPECT_EQ(world.drawables.buffers[2].words.size(), 32u + 6u * 294u) << "far vertices";
    EXPECT_EQ(world.drawables.buffers[1].words[1], 2024u) << "near triangles";
    EXPECT_EQ(world.drawables.buffers[3].words[1], 168u) << "far triangles";
    EXPECT_THAT(faults(), IsEmpty());
}

TEST_F(SignPropsTick, TheLevelOfDetailTurnsFarBeyondFifteenMetresAndNearAgainWithinTwelve) {
    want({kRiseSign});
    load_textures();
    // Moved before the sign is first shown, so the first choice of level is made between the two
    // limits, where it comes out near.
    stand_from(kRiseSign, 13);
    const auto placed = shown_sign(kRise);
    ASSERT_TRUE(placed && placed->drawable);
    const sim::EntityHandle entity = entity_of(*placed).handle;
    const uint64_t record = *placed->drawable;

    struct Step {
        float metres;
        bool far;
    };
    // Between 12 and 15 metres the level stays as it was, so 13 is near in the first step and far
    // in the fourth. Exactly 15 is not yet beyond the limit. Without the gap a player walking
    // about one distance would make the sign switch again and again.
    const Step steps[] = {{13, false},   {15, false},    {15.5f, true}, {13, true},
                          {12.5f, true}, {11.9f, false}, {14.9f, false}};
    for (const Step& step : steps) {
        stand_from(kRiseSign, step.metres);
        frames(1);
        const uint64_t in_use = world.drawables.drawable_in_use(entity);
        // The far level's record lies 256 bytes after the near one, in the same allocation of the
        // sign, so a switch only changes which of the two addresses the entity uses.
        EXPECT_EQ(in_use, record + (step.far ? 256u : 0u)) << step.metres << " m";
        EXPECT_EQ(marrowick::copy_sign_props().placed.at(0).far, step.far) << step.metres << " m";
    }
    EXPECT_THAT(props_lines(), Contains("1a2b0001 LOD true"));
    size_t switches = 0;
    // One line for the near level at the first showing, one at 15.5 metres and one at 11.9; the
    // steps that keep the level log nothing.
    for (const std::string& line : props_lines())
        switches += line.starts_with("1a2b0001 LOD") ? 1 : 0;
    EXPECT_EQ(switches, 3u) << "the first showing and the two switches";
    EXPECT_TRUE(marrowick::is_sign_prop_shown(kRiseSign));
}

TEST_F(SignPropsTick, OneSignIsAskedForPerTickAndNoneWhileALandingOrACreationIsUnderWay) {
    want({kRiseSign, kLaneSign});
    // Published before the textures are loaded: a landing holds back the signs but not the
    // textures, which load_textures still gets through.
    marrowick::publish_landing(true);
    load_textures();
    frames(4);
    EXPECT_THAT(marrowick::copy_sign_props().requested, IsEmpty())
        << "a quick warp's landing is under way";
    marrowick::publish_landing(false);
    frames(1);
    EXPECT_THAT(marrowick::copy_sign_props().requested, ElementsAre(kRiseSign))
        << "the first wanted, alone";
    frames(1);
    EXPECT_THAT(marrowick::copy_sign_props().requested, ElementsAre(kRiseSign))
        << "none while the first is being built";
    ASSERT_TRUE(shown_sign(kRise));
    // The player still stands at the first sign, some 2600 metres away, so distance chooses the
    // level of detail but does not keep a sign from being shown.
    ASSERT_TRUE(shown_sign(kLaneSign.key));
    EXPECT_EQ(creations_of_the_sign(), 2u);
    EXPECT_TRUE(marrowick::is_sign_prop_shown(kLaneSign));
    EXPECT_EQ(world.drawables.buffers.size(), 4u) << "the levels of detail are shared";
    EXPECT_EQ(world.drawables.registry_objects.size(), 1u) << "one registry entry for one key";
}

// ---- 4. Retiring ---------------------------------------------------------------------------

TEST_F(SignPropsTick, ASignNoLongerWantedGetsItsOwnDrawableBackAndItsRecordGoes180TicksLater) {
    want({kRiseSign});
    load_textures();
    const auto placed = shown_sign(kRise);
    ASSERT_TRUE(placed && placed->drawable);
    sim::Entity& sign = entity_of(*placed);

    // An empty list retires the sign in the very next tick; the drawable goes back, the entity is
    // claimed and then deleted.
    want({});
    frames(1);
    EXPECT_EQ(world.drawables.drawable_in_use(sign.handle), world.drawables.own().drawable)
        << "restored before the entity goes";
    EXPECT_TRUE(sign.claimed);
    EXPECT_TRUE(sign.deleted);
    EXPECT_THAT(props_lines(), Contains("retired sign 1a2b0001"));
    auto props = marrowick::copy_sign_props();
    EXPECT_THAT(props.placed, IsEmpty());
    ASSERT_EQ(props.retiring.size(), 1u);
    // The entry is the number of the tick at which the records are freed, not a countdown. Retired
    // in tick T, they are still there after 179 more frames, at T + 179, and gone at T + 180.
    EXPECT_EQ(props.retiring[0], props.ticks + 180);
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kRiseSign));

    frames(179);
    EXPECT_EQ(marrowick::copy_sign_props().retiring.size(), 1u);
    frames(1);
    props = marrowick::copy_sign_props();
    EXPECT_THAT(props.retiring, IsEmpty()) << "freed at the 180th tick";
    // The counter moves only in ticks that have something wanted, placed or retiring. With all
    // three empty it stands still, so it is no measure of the frames that have passed.
    const uint64_t ticks = props.ticks;
    frames(3);
    EXPECT_EQ(marrowick::copy_sign_props().ticks, ticks) << "nothing is left to do";
}

TEST_F(SignPropsTick, ASignTheGameDeletedIsRetiredWithoutRestoringAndMadeAgain) {
    want({kRiseSign});
    load_textures();
    const auto placed = shown_sign(kRise);
    ASSERT_TRUE(placed && placed->drawable);
    sim::Entity& sign = entity_of(*placed);
    const uint64_t shown_drawable = world.drawables.drawable_in_use(sign.handle);

    // Both flags are set, as when the game removes the entity on its own: the handle no longer
    // leads to a present object.
    sign.deleted = true;
    sign.present = false;
    frames(1);
    EXPECT_EQ(world.drawables.drawable_in_use(sign.handle), shown_drawable)
        << "no restoration of a deleted entity";
    EXPECT_THAT(props_lines(), Contains("retired sign 1a2b0001"));
    // A deletion by the game is not held against the key, unlike a changed drawable, so the sign
    // that is still wanted is asked for again.
    EXPECT_THAT(marrowick::copy_sign_props().failed, IsEmpty());
    const auto again = shown_sign(kRise);
    ASSERT_TRUE(again);
    EXPECT_NE(again->entity, placed->entity) << "a new object";
    EXPECT_EQ(creations_of_the_sign(), 2u);
}

TEST_F(SignPropsTick, ADrawableTheGameChangedSkipsTheSignWhichStaysAwayWhileItsKeyIsWanted) {
    want({kRiseSign});
    load_textures();
    const auto placed = shown_sign(kRise);
    ASSERT_TRUE(placed);
    sim::Entity& sign = entity_of(*placed);
    // An address that is neither the sign's own drawable nor the program's, so the tick can only
    // take it for a change by the game.
    const uint64_t another = world.drawables.own().drawable + 0x40;
    world.drawables.set_drawable_in_use(sign.handle, another);

    frames(1);
    EXPECT_THAT(props_lines(), Contains("skipped 1a2b0001, draw handler changed"));
    EXPECT_EQ(world.drawables.drawable_in_use(sign.handle), another)
        << "the game's change is not overwritten";
    EXPECT_TRUE(sign.deleted);
    EXPECT_THAT(marrowick::copy_sign_props().failed, ElementsAre(kRise));
    // Five frames in which a new request would have reached the game; the failed key holds it
    // back.
    frames(5);
    EXPECT_EQ(creations_of_the_sign(), 1u) << "not made again while its key stays wanted";

    // No frame runs between the two calls. Setting a list without the key drops the failure at
    // once, so the sign is free to be tried when the second list brings it back.
    want({});
    want({kRiseSign});
    EXPECT_THAT(marrowick::copy_sign_props().failed, IsEmpty());
    EXPECT_TRUE(shown_sign(kRise)) << "tried again once its key came back";
    EXPECT_EQ(creations_of_the_sign(), 2u);
}

TEST_F(SignPropsTick, ACreationThatFailedMarksItsKeyForTheRun) {
    // Makes the game double's creation task report an error, so the request is made but no sign is
    // delivered.
    creation().set_task_error(0x2A);
    want({kRiseSign, kLaneSign});
    load_textures();
    frames(6);
    EXPECT_THAT(props_lines(),
                Contains("unconfirmed sign 1a2b0001, restart to retry this listing"));
    EXPECT_THAT(marrowick::copy_sign_props().unconfirmed, Contains(kRise));
    // Creation works again from here on, so whatever still keeps the first sign away is the mark
    // on its key and not the error.
    creation().set_task_error(0);
    ASSERT_TRUE(shown_sign(kLaneSign.key)) << "the next key is asked for";
    // A frame with nothing wanted retires the other sign. Emptying the list would clear a failed
    // key, but the unconfirmed mark outlasts it, so the first sign is not placed when it is wanted
    // again.
    want({});
    frames(1);
    want({kRiseSign});
    frames(8);
    EXPECT_EQ(marrowick::copy_sign_props().placed.size(), 0u) << "not tried again in this run";
}

// ---- 5. Failures that disable the props ----------------------------------------------------

TEST_F(SignPropsTick, ANormalMapThatFailsToLoadDisablesThePropsAndTheirSignsAreRetired) {
    world.drawables.load_after_frames.reset();
    // A sign object of the game's that the props placed before (made here by the test).
    sim::Entity object;
    object.type = sim::kObjectType;
    object.model = sim::word_answer(static_cast<uint32_t>(sim::sign_props::kModel));
    object.model_hash = sim::sign_props::kModel;
    const sim::EntityHandle handle = world.entities.add(object).handle;
    {
        // The block ends the lock before any frame runs: the props tick takes the same mutex, and
        // a thread that locks a std::mutex it already holds is undefined behaviour, in practice a
        // hang.
        marrowick::SignProps& props = marrowick::sign_props();
        std::lock_guard lock(props.mutex);
        // Placed but never shown and without a drawable of the program's, so its retirement has
        // nothing to put back and only deletes the entity.
        props.placed.push_back({{handle.index, handle.tag}, nullptr, kLaneSign, false, false});
    }
    want({kRiseSign, kLaneSign});
    frames(1);
    world.drawables.set_status(0, loads::kLoaded);
    frames(1);
    ASSERT_THAT(requested_textures(), ElementsAre("mw_sale", "mw_bump"));
    // 7 counts as failed, where the 2 of the earlier test counted as still loading. The number is
    // carried into the logged text.
    world.drawables.set_status(1, 7);
    frames(1);
    // The placed sign is retired in the tick that finds the failure, and its line comes before the
    // reason. Both signs are wanted, so it is the failure and not the list that removes it.
    EXPECT_THAT(props_lines(), ElementsAre("retired sign 1a2b0002", "texture mw_bump failed (7)"));
    EXPECT_EQ(marrowick::copy_sign_props().disabled, "texture mw_bump failed (7)");
    EXPECT_TRUE(world.entities.find(handle)->deleted);
    frames(5);
    EXPECT_EQ(requested_textures().size(), 2u) << "no request is repeated";
    EXPECT_EQ(creations_of_the_sign(), 0u);
    EXPECT_EQ(props_lines().size(), 2u) << "the text is logged once";
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kLaneSign));
}

TEST_F(SignPropsTick, CodeOfAnotherBuildDisablesThePropsWithTheFirstPlaceThatDiffers) {
    *game.image->at(sim::sign_props::kCode[3].offset + 2) ^= 0xFF;
    *game.image->at(sim::sign_props::kCode[1].offset) ^= 0xFF;
    want({kRiseSign});
    frames(4);
    // The later of the two places was changed first, yet the line names the earlier one: the
    // places are compared in the order of the list and the first difference is reported, once over
    // four frames.
    EXPECT_THAT(props_lines(), ElementsAre("native props disabled, mismatch at 6ebaa0"));
    EXPECT_THAT(world.drawables.calls, IsEmpty());
    // The comparison comes before the tick's own work, so not even the counter moves.
    EXPECT_EQ(marrowick::copy_sign_props().ticks, 0u);
}

TEST_F(SignPropsTick, TheAssetsAreRefusedOutsideTheScriptTick) {
    marrowick::SignProps& props = marrowick::sign_props();
    // The record is handed over by reference, so its mutex is held for the call, as it is when the
    // tick changes the record.
    std::lock_guard lock(props.mutex);
    // Called from the test's own body with no frame running, so it must answer with an error
    // instead of preparing the assets.
    auto assets = marrowick::get_prop_assets(props);
    ASSERT_FALSE(assets);
    EXPECT_EQ(assets.error(), "prop outside script tick");
}

}  // namespace
