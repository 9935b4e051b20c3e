// The tick's one instant and the due times that the steps read without their locks.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "lib/clock.hpp"
#include "support/fake_clock.hpp"

namespace {

using marrowick::DueTime;
using marrowick::Instant;
using marrowick::tick_now;
using marrowick::TickInstantScope;
using namespace std::chrono_literals;

TEST(TickNow, ATickAnswersItsFirstReadToEveryLaterAskAndTheNextTickReadsAgain) {
    testing_support::FakeClock clock;
    // Outside a tick it is the clock.
    EXPECT_EQ(tick_now(), clock.now());
    clock.advance(3s);
    EXPECT_EQ(tick_now(), clock.now());

    Instant first_tick;
    {
        TickInstantScope tick;
        clock.advance(1s);  // before the tick's first ask: the tick reads this time
        first_tick = tick_now();
        EXPECT_EQ(first_tick, clock.now());
        clock.advance(250ms);
        EXPECT_EQ(tick_now(), first_tick);
        EXPECT_EQ(marrowick::now(), first_tick + 250ms);  // the clock itself moves on
    }
    EXPECT_EQ(tick_now(), clock.now());

    clock.advance(1s);
    TickInstantScope next;
    EXPECT_EQ(tick_now(), first_tick + 1250ms);
}

TEST(DueTime, IsDueBeforeItsFirstRunAndOnceItsTimeHasCome) {
    const Instant at = Instant{} + 100s;
    struct Case {
        const char* what;
        std::optional<Instant> due;
        Instant asked;
        bool is_due;
    };
    const Case cases[] = {
        {"no run yet", std::nullopt, at, true},
        {"no run yet, at the clock's start", std::nullopt, Instant{}, true},
        {"before the time", at, at - 1ns, false},
        {"at the time", at, at, true},
        {"after the time", at, at + 1s, true},
        {"a time before the clock's start", Instant{} - 5s, Instant{}, true},
    };
    for (const Case& c : cases) {
        DueTime due;
        if (c.due) due = *c.due;
        EXPECT_EQ(due.is_due(c.asked), c.is_due) << c.what;
        EXPECT_EQ(due.has_value(), c.due.has_value()) << c.what;
        if (c.due) {
            EXPECT_EQ(*due, *c.due) << c.what;
        }
        const DueTime copy = due;
        EXPECT_EQ(copy.is_due(c.asked), c.is_due) << c.what << ", copied";
    }
}

TEST(DueTime, AResetMakesTheStepDueAtOnce) {
    DueTime due;
    due = Instant{} + 10s;
    EXPECT_FALSE(due.is_due(Instant{} + 1s));
    due.reset();
    EXPECT_FALSE(due.has_value());
    EXPECT_TRUE(due.is_due(Instant{} + 1s));
}

}  // namespace
