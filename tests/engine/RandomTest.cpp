/*
 * Checks that integer draws stay within a half-open range and reach all of it, that empty ranges
 * give the lower bound, and that a seed fixes the sequence.
 */
#include <gtest/gtest.h>

#include "platform/random/Random.h"

// The fixed seed makes the outcome repeatable. The widest range has 50 values, about 100 draws for
// each.
TEST(Random, IntegerDrawsStayInTheirBoundsAndCoverThem) {
    struct Case {
        int lo, hi;
    };
    for (Case c : {Case{0, 5}, Case{-3, 2}, Case{0, 50}, Case{7, 8}}) {
        engine::Random r(42);
        // The upper bound is excluded, so -3 to 2 needs five slots, and -3 lands in slot 0.
        std::vector<int> seen(static_cast<size_t>(c.hi - c.lo), 0);
        for (int i = 0; i < 5000; ++i) {
            int v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            ++seen[static_cast<size_t>(v - c.lo)];
        }
        for (int n : seen) EXPECT_GT(n, 0) << c.lo << ".." << c.hi;
    }
}

TEST(Random, EqualOrInvertedBoundsGiveTheLowerBound) {
    engine::Random r(1);
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(9, 2), 9);
    EXPECT_EQ(r.rangeFloat(2.5f, 2.5f), 2.5f);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
    engine::Random a(123), b(123), c(124);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        differs |= x != c.range(0, 1000);
    }
    // Single draws from different seeds may coincide, so one difference in 100 is enough.
    EXPECT_TRUE(differs);
}
