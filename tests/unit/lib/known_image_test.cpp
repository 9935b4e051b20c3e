// The look at the mapped game image: one base for every header of a look. Which images pass and
// the wait for one are start-up's tests (tests/unit/mod/start_up_test.cpp), through its log.
#include <gtest/gtest.h>

#include "host/host_double.hpp"
#include "lib/host.hpp"
#include "lib/known_image.hpp"
#include "support/game_fixture.hpp"

namespace {

using testing_support::GameFixture;

// The host's reader, which reports no image any more from the first read on.
marrowick::HostReadMemoryFn reader_before = nullptr;

bool read_and_unmap(uint64_t address, void* destination, uint64_t length) {
    sim::HostDouble::current()->set_image_base(0);
    return reader_before(address, destination, length);
}

TEST(KnownImage, OneLookReadsEveryHeaderAtTheBaseItTookFirst) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    reader_before = game.host.table().read_memory;
    game.host.table().read_memory = read_and_unmap;
    EXPECT_EQ(marrowick::find_known_image(), game.image->address());
    EXPECT_EQ(marrowick::find_known_image(), std::nullopt) << "the next look takes the base anew";
}

}  // namespace
