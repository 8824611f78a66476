/*
 * Checks the conversion between downloaded text and numbers against tables of bodies. A body that
 * is a number from end to end, apart from white space around it, gives its value, and anything
 * else gives an empty optional, which callers can tell from a real 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "services/RemoteText.h"

namespace {

// A comma may stand between digits before the point and is dropped without regard to groups of
// three, so "1,5" is 15. A number too large for a float is refused, not turned into infinity.
TEST(RemoteText, FloatBodies) {
    struct Row {
        const char* body;
        std::optional<float> value;
    } rows[] = {
        {"1", 1.0f},          {"1.0", 1.0f},        {" -2.5\r\n", -2.5f}, {"+.5", 0.5f},     {"5.", 5.0f},
        {"1,000.5", 1000.5f}, {"12,34,567", 1234567.0f}, {"1e3", 1000.0f}, {"2.5E-1", 0.25f}, {"\t7e+1 ", 70.0f},
        {"", std::nullopt},   {"   ", std::nullopt}, {"abc", std::nullopt}, {"1,", std::nullopt}, {",1", std::nullopt},
        {"1,,0", std::nullopt}, {"1.0,5", std::nullopt}, {"1e", std::nullopt}, {"e5", std::nullopt}, {".", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1e999", std::nullopt},
        {"--1", std::nullopt}, {"1 2", std::nullopt}, {"1.5f", std::nullopt}, {"1,5", 15.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("'") + r.body + "'");
        std::optional<float> got = game::parseRemoteFloat(r.body);
        // Stops on a mismatch, so the dereference of both optionals below is valid.
        ASSERT_EQ(got.has_value(), r.value.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(*got, *r.value);
        }
    }
    // A NUL inside the body is not white space.
    EXPECT_FALSE(game::parseRemoteFloat(std::string_view("1\0", 2)).has_value());
}

// Stricter than the float form: no commas, point or exponent, and 2147483648, one past the largest
// value, is refused rather than wrapped.
TEST(RemoteText, IntBodies) {
    struct Row {
        const char* body;
        std::optional<int32_t> value;
    } rows[] = {
        {"5", 5},           {" -7 \n", -7},      {"+3", 3},           {"0", 0},           {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"3.0", std::nullopt}, {"1,000", std::nullopt},
        {"", std::nullopt}, {"+", std::nullopt}, {"+-3", std::nullopt}, {"- 3", std::nullopt}, {"1e3", std::nullopt},
        {"0x1F", std::nullopt}, {"seven", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("'") + r.body + "'");
        EXPECT_EQ(game::parseRemoteInt(r.body), r.value);
    }
}

TEST(RemoteText, NumbersPrintShortest) {
    EXPECT_EQ(game::remoteNumberText(1.0f), "1");
    // The float nearest to 0.35 is about 0.349999994; the shortest text that reads back as it is
    // expected.
    EXPECT_EQ(game::remoteNumberText(0.35f), "0.35");
    EXPECT_EQ(game::remoteNumberText(-2.5f), "-2.5");
}

}  // namespace
