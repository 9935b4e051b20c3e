// The sign's drawables against the game double's code and records: the ten places compared in
// their order, a sign entity's own drawable read and the program's record laid out over it
// (checked byte by byte by the double), the records the supported build would not draw
// refused, the swaps of the drawable pointer, and the registry's shared and reused entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "game/game_build.hpp"
#include "lib/game_image.hpp"
#include "props/drawable/prop_drawable.hpp"
#include "props/drawable/prop_functions.hpp"
#include "props/drawable/prop_registry.hpp"
#include "props/sign_props.hpp"
#include "props/sign_props_tick.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::DrawableMode;
using marrowick::PropDrawableRecord;
using ::testing::IsEmpty;

// Each test gets the double's world with the sign's drawables in place. The helpers follow the
// order that the props need: assets and textures first, then a record made from them, then an
// entity whose drawable pointer is swapped.
class PropDrawables : public testing_support::WorldTest {
protected:
    // The props' code takes the address of the game image from sign_props_game_image, so it must
    // be set before a test registers a drawable.
    PropDrawables() {
        world.install_sign_drawables(*game.image, game.game->props);
        world.follow_frames(game.game->scripts);
        marrowick::sign_props_game_image().set(base());
    }
    uint64_t base() const { return game.image->address(); }

    // The props' assets and the three textures, loaded through the props' own requests.
    marrowick::PropAssets& assets() {
        marrowick::SignProps& props = marrowick::sign_props();
        // The textures may need several ticks, so the two requests are repeated until
        // textures_ready is filled, at most 20 times. When it is filled already, the loop does not
        // run, which makes later calls in the same test cheap. An ASSERT inside the lambda leaves
        // only the lambda, hence the check after the loop.
        for (int tick = 0; tick < 20 && !props.textures_ready; ++tick) {
            run([&] {
                auto found = marrowick::get_prop_assets(props);
                ASSERT_TRUE(found) << found.error();
                auto textures = marrowick::upload_prop_textures(props, **found);
                ASSERT_TRUE(textures) << textures.error();
            });
        }
        EXPECT_TRUE(props.textures_ready);
        return *props.assets;
    }
    std::unique_ptr<PropDrawableRecord> register_record() {
        // This call must come before textures_ready is read on the next line, since it is what
        // fills that optional.
        marrowick::PropAssets& prop_assets = assets();
        const marrowick::PropTextureObjects textures = *marrowick::sign_props().textures_ready;
        std::unique_ptr<PropDrawableRecord> record;
        // The record stays null when the drawable is refused; the tests below use that as the sign
        // of a refusal. The caller owns the record, and its lifetime decides how long its registry
        // entry counts as held.
        run([&] {
            record = marrowick::register_prop_drawable(prop_assets, world.drawables.own().drawable,
                                                       textures);
        });
        return record;
    }
    // The holder of a sign entity of the world.
    uint64_t sign_holder() {
        // Each call adds another object with the sign's model, so the holder belongs to an entity
        // of its own.
        sim::Entity object;
        object.type = sim::kObjectType;
        object.model_hash = sim::sign_props::kModel;
        return world.drawables.holder_of(world.entities.add(object).handle);
    }
    // The drawable pointer is the eight-byte word 8 bytes into the holder. Copying its bytes reads
    // it without treating that memory as a C++ object.
    static uint64_t held(uint64_t holder) {
        uint64_t value;
        std::memcpy(&value, reinterpret_cast<const void*>(holder + 8), sizeof value);
        return value;
    }
    // Writes the word directly, past the swap function, to play the part of the game changing the
    // drawable.
    static void hold(uint64_t holder, uint64_t drawable) {
        std::memcpy(reinterpret_cast<void*>(holder + 8), &drawable, sizeof drawable);
    }
};

TEST_F(PropDrawables, TheTenPlacesAreComparedInOrderAndGiveTheRoutinesAndTheTwoGlobals) {
    // The unchanged image must pass first, otherwise the mismatches provoked below would prove
    // nothing.
    auto functions = marrowick::check_prop_functions(base());
    ASSERT_TRUE(functions) << functions.error();
    const auto& code = sim::sign_props::kCode;
    EXPECT_EQ(functions->entity_address, base() + code[0].offset);
    EXPECT_EQ(functions->create_buffer, base() + code[1].offset);
    EXPECT_EQ(functions->texture_name, base() + code[2].offset);
    EXPECT_EQ(functions->texture_file, base() + code[3].offset);
    EXPECT_EQ(functions->texture_request, base() + code[4].offset);
    // Places 5 and 6 have no address to compare in this list; the loop below covers them like the
    // others.
    EXPECT_EQ(functions->find_parameter, base() + code[7].offset);
    EXPECT_EQ(functions->set_parameter, base() + code[8].offset);
    EXPECT_EQ(functions->registry_object, base() + code[9].offset);
    EXPECT_EQ(functions->texture_requests, base() + sim::sign_props::kRequestsGlobal);
    EXPECT_EQ(functions->texture_table, base() + sim::sign_props::kTableRecord);

    // Each place in turn differs in its last byte; with a later one broken too, the first is
    // named.
    for (size_t i = 0; i < code.size(); ++i) {
        // The last byte is at the offset plus the pattern's length minus one, so a comparison that
        // stops short of the end would miss the change.
        uint8_t* last =
            game.image->at(code[i].offset + sim::pattern_bytes(code[i].pattern).size() - 1);
        uint8_t* later = game.image->at(code[9].offset);
        *last ^= 0x01;
        // Place 9 is the last, so it has no later place to break along with it.
        if (i != 9) *later ^= 0x01;
        auto broken = marrowick::check_prop_functions(base());
        ASSERT_FALSE(broken) << i;
        // The message gives the offset within the image, not the address, so it does not depend on
        // where the image is loaded.
        EXPECT_EQ(broken.error(),
                  fmt::format("native props disabled, mismatch at {:x}", code[i].offset));
        *last ^= 0x01;
        // A second flip of the same bit restores the byte. Without it, the next round would still
        // report this place instead of its own.
        if (i != 9) *later ^= 0x01;
    }
}

TEST_F(PropDrawables, ARecordCopiesTheEntitysOwnDrawableWithTheProgramsGeometryAndTextures) {
    const std::unique_ptr<PropDrawableRecord> record = register_record();
    ASSERT_TRUE(record);
    // The record has to start on a multiple of 16.
    EXPECT_EQ(record->address() % 16, 0u);
    EXPECT_EQ(record->drawable(DrawableMode::Own), world.drawables.own().drawable);
    // The near drawable starts at the record itself and the far one 256 bytes later, while Own is
    // the entity's drawable outside the record.
    EXPECT_EQ(record->drawable(DrawableMode::Near), record->address());
    EXPECT_EQ(record->drawable(DrawableMode::Far), record->address() + 256);
    EXPECT_THAT(world.drawables.check_sign_record(record->address()), IsEmpty());

    // The buffers: near vertices, near indices, far vertices, far indices, made like the own
    // buffers, with the stream descriptors written into the vertex words.
    const std::vector<sim::MadeBuffer>& buffers = world.drawables.buffers;
    ASSERT_EQ(buffers.size(), 4u);
    // Two levels of detail with two buffers each make four. Even indices are vertex buffers and
    // odd ones index buffers.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(buffers[i].like_vertex_template, i % 2 == 0) << i;
    const std::vector<uint32_t>& near = buffers[0].words;
    // The streams lie one after another from byte 128: positions take 8 bytes per vertex, normals
    // 4, colours 4, then come the texture coordinates. With n = 2621 they start at 128, 21096,
    // 31580 and 42064.
    const uint32_t n = 2621;
    // A descriptor holds the stream's byte offset above bit 7 and its format in the low seven
    // bits. For the positions, 128 << 7 | 0x42 gives 0x4042. The descriptors stand in another
    // order than the data: colours come before normals.
    EXPECT_EQ(near[0], 128u << 7 | 0x42) << "positions";
    EXPECT_EQ(near[1], (128 + 12 * n) << 7 | 0x26) << "colours";
    EXPECT_EQ(near[2], (128 + 8 * n) << 7 | 0x21) << "normals";
    EXPECT_EQ(near[3], (128 + 16 * n) << 7 | 0x42) << "texture coordinates";
    EXPECT_EQ(near[23], 0x200u);
    EXPECT_THAT(faults(), IsEmpty());

    // A second sign shares the levels of detail and the registry entry of its key.
    const std::unique_ptr<PropDrawableRecord> second = register_record();
    ASSERT_TRUE(second);
    // The list is a reference to the double's own, so a size of four here shows that the second
    // record made no new buffer.
    EXPECT_EQ(buffers.size(), 4u);
    EXPECT_EQ(world.drawables.registry_objects.size(), 1u);
    EXPECT_THAT(world.drawables.check_sign_record(second->address()), IsEmpty());
}

TEST_F(PropDrawables, ADrawableThatIsNotTheBuildsIsRefused) {
    // The chain holds addresses in live memory, so writing through them changes what the
    // registration reads next.
    const sim::OwnDrawableChain& own = world.drawables.own();
    struct Case {
        const char* name;
        uint64_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"a word after the shaders", own.drawable + 24, 1},
        {"a word at 104", own.drawable + 104, 1},
        {"three shader groups", own.shaders + 24, 3},
        {"the variables' first byte", own.variables, 2},
        {"the effect's byte", own.effect + 0xCFD, 9},
        {"fewer variables than the specular map's index", own.variables + 4, 8},
        {"the colour map's slot", own.slots + 0, 8},
        {"the normal map's kind", own.kinds + 8 + 3 * 16, 4},
        {"two geometries", own.model + 8, 2},
        {"the geometry's type", own.geometry + 16, 3},
        {"the word that must be zero", own.zero_word, 1},
        {"the geometry's levels", own.geometry + 54, 3},
        {"the vertex buffer's element", own.vertex_buffer + 12, 5},
        {"a format byte", own.format + 284, 0x1D},
        {"a pointer below the game's lowest", own.shader + 21, 0},
    };
    // One byte is changed at a time and put back before the next case, so a refusal can come only
    // from the byte named. A single byte is enough because each value turns a field into one that
    // the check does not accept.
    for (const Case& c : cases) {
        auto* byte = reinterpret_cast<uint8_t*>(c.at);
        const uint8_t before = *byte;
        *byte = c.value;
        EXPECT_FALSE(register_record()) << c.name;
        *byte = before;
    }
    // Accepting the restored drawable shows that the refusals came from the changed bytes and left
    // nothing behind that blocks a later registration.
    EXPECT_TRUE(register_record()) << "the own drawable as it was";
}

TEST_F(PropDrawables, ASwapIsOneExchangeBetweenTheRecordsThreeDrawablesAndRefusesAnyOther) {
    const std::unique_ptr<PropDrawableRecord> record = register_record();
    ASSERT_TRUE(record);
    const uint64_t holder = sign_holder();
    const uint64_t own = world.drawables.own().drawable;
    ASSERT_EQ(held(holder), own);
    // The third argument is the drawable that the caller read from the holder. The swap succeeds
    // only if the word still holds it and it is one of the record's three.
    EXPECT_TRUE(marrowick::swap_entity_drawable(*record, holder, own, DrawableMode::Far));
    EXPECT_EQ(held(holder), record->drawable(DrawableMode::Far));
    EXPECT_TRUE(marrowick::swap_entity_drawable(*record, holder, held(holder), DrawableMode::Near));
    EXPECT_EQ(held(holder), record->address()) << "far to near";
    // Swapping a drawable for itself counts as success, so a caller need not check the mode first.
    EXPECT_TRUE(marrowick::swap_entity_drawable(*record, holder, held(holder), DrawableMode::Near))
        << "already near";

    // The word no longer holds what was read: the game changed it, and it stays.
    const uint64_t near = held(holder);
    hold(holder, own + 0x40);
    // The value passed is the record's near drawable, so its origin is accepted; the refusal comes
    // from the word, which now holds another one. Overwriting it would lose the game's change.
    EXPECT_FALSE(marrowick::swap_entity_drawable(*record, holder, near, DrawableMode::Own));
    EXPECT_EQ(held(holder), own + 0x40);
    // A drawable of another origin read: refused, nothing written.
    EXPECT_FALSE(marrowick::swap_entity_drawable(*record, holder, own + 0x40, DrawableMode::Near));
    EXPECT_EQ(held(holder), own + 0x40);
    // The near drawable is put back so that the next refusal can come only from the holder's
    // address. With holder + 4 the pointer word would start at holder + 12, which is not a
    // multiple of 8.
    hold(holder, near);
    EXPECT_FALSE(marrowick::swap_entity_drawable(*record, holder + 4, near, DrawableMode::Own))
        << "a holder out of line";
    EXPECT_TRUE(marrowick::swap_entity_drawable(*record, holder, near, DrawableMode::Own));
    EXPECT_EQ(held(holder), own);
}

TEST_F(PropDrawables, AnEntryNoRecordHoldsTakesTheNextKeyWithoutANewObject) {
    const sim::OwnDrawableChain& own = world.drawables.own();
    // Two records with one key hold the same entry, so both have to go before it is free.
    std::unique_ptr<PropDrawableRecord> first = register_record();
    std::unique_ptr<PropDrawableRecord> second = register_record();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(world.drawables.registry_objects.size(), 1u);
    const uint64_t object = world.drawables.registry_objects[0];
    // The registry object begins with the 32-byte key of the own drawable.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(object),
                          reinterpret_cast<const void*>(own.key), 32),
              0);

    // Another key while the first is held: a new object.
    auto* key = reinterpret_cast<uint8_t*>(own.key);
    // The key is changed in the own drawable itself, so the next registration reads another one.
    // Flipping all bits of a byte is certain to make it differ.
    key[5] ^= 0xFF;
    std::unique_ptr<PropDrawableRecord> third = register_record();
    ASSERT_TRUE(third);
    EXPECT_EQ(world.drawables.registry_objects.size(), 2u);
    EXPECT_EQ(marrowick::count_registry_entries(), 2u);

    // Once no record holds the first key's entry, a third key takes it over.
    first.reset();
    second.reset();
    key[6] ^= 0xFF;
    std::unique_ptr<PropDrawableRecord> fourth = register_record();
    ASSERT_TRUE(fourth);
    EXPECT_EQ(world.drawables.registry_objects.size(), 2u) << "no new object";
    EXPECT_EQ(marrowick::count_registry_entries(), 2u);
    // The address is the one noted at the start, which shows that the old object was rewritten in
    // place and not replaced.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(object), key, 32), 0)
        << "the key written into the reused object";
    EXPECT_THAT(world.drawables.check_sign_record(fourth->address()), IsEmpty());
}

}  // namespace
