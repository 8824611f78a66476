// The number parser behind every text the game reads numbers from: which texts it takes and which it
// refuses, in both precisions. Where the C++ library has floating-point std::from_chars (GCC's), every
// row is also checked against it, the parser the game used before.
#include "platform/text/ParseNumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

struct Row {
    const char* text;
    bool floatOk;
    bool doubleOk;
    double value;  // what both precisions read when they take it (NAN: not a number)
};

constexpr double kInf = HUGE_VAL;

const Row kRows[] = {
    {"0", true, true, 0},
    {"1", true, true, 1},
    {"-1", true, true, -1},
    {"1.5", true, true, 1.5},
    {"1.", true, true, 1},
    {".5", true, true, 0.5},
    {"-.5", true, true, -0.5},
    {"00.5", true, true, 0.5},
    {"1e5", true, true, 1e5},
    {"1E5", true, true, 1e5},
    {"1e+5", true, true, 1e5},
    {"1e-5", true, true, 1e-5},
    {"1e0001", true, true, 10},
    {"123456789012345678901234567890", true, true, 123456789012345678901234567890.0},
    {"inf", true, true, kInf},
    {"-inf", true, true, -kInf},
    {"INF", true, true, kInf},
    {"Infinity", true, true, kInf},
    {"nan", true, true, NAN},
    {"NaN", true, true, NAN},
    {"nan(1)", true, true, NAN},
    // refused: not all of the text is a number, or not the plain form
    {"", false, false, 0},
    {"+1", false, false, 0},
    {" 1", false, false, 0},
    {"1 ", false, false, 0},
    {".", false, false, 0},
    {"-", false, false, 0},
    {"1e", false, false, 0},
    {"1e+", false, false, 0},
    {"0x10", false, false, 0},
    {"0x1p3", false, false, 0},
    {"1,5", false, false, 0},
    {"1_0", false, false, 0},
    {"1.5f", false, false, 0},
    {"--1", false, false, 0},
    // out of range for one precision or both
    {"1e39", false, true, 1e39},
    {"3.4028236e38", false, true, 3.4028236e38},
    {"1e-50", false, true, 1e-50},
    {"1e-400", false, false, 0},
    {"1e400", false, false, 0},
    {"-1e400", false, false, 0},
    {"1e-310", false, true, 1e-310},
    {"0.000000000000000000000000000000000000000000000001", false, true, 1e-48},
    // the edges: the largest float, the smallest float (denormal), zero written long
    {"3.40282356e38", true, true, 3.40282356e38},
    {"1e-45", true, true, 1e-45},
    {"7e-46", false, true, 7e-46},
    {"0e400", true, true, 0},
    {"-0.000", true, true, -0.0},
};

template <class T>
void expectRow(const Row& row, bool ok) {
    SCOPED_TRACE(std::string("'") + row.text + "' as " + (sizeof(T) == 4 ? "float" : "double"));
    T got = 42;
    EXPECT_EQ(engine::text::parseNumber(row.text, got), ok);
    if (!ok) {
        EXPECT_EQ(got, 42) << "a refused text leaves the value as it was";
        return;
    }
    const T want = static_cast<T>(row.value);
    if (std::isnan(row.value)) {
        EXPECT_TRUE(std::isnan(got));
    } else {
        EXPECT_EQ(got, want);
        EXPECT_EQ(std::signbit(got), std::signbit(want));
    }
#if defined(__GLIBCXX__)
    T before = 0;
    const std::string text = row.text;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), before);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << "std::from_chars refused it";
    if (!std::isnan(before)) {
        EXPECT_EQ(before, got);
    }
#endif
}

#if defined(__GLIBCXX__)
template <class T>
bool fromCharsTakes(const std::string& text) {
    T v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}
#endif

TEST(ParseNumber, TakesAndRefusesTheTextsOfTheTable) {
    for (const Row& row : kRows) {
        expectRow<float>(row, row.floatOk);
        expectRow<double>(row, row.doubleOk);
#if defined(__GLIBCXX__)
        EXPECT_EQ(fromCharsTakes<float>(row.text), row.floatOk) << row.text << " as float";
        EXPECT_EQ(fromCharsTakes<double>(row.text), row.doubleOk) << row.text << " as double";
#endif
    }
}

TEST(ParseNumber, RoundsToTheNearestFloatNotThroughDouble) {
    // Just above and just below the halfway point between 1 and the next float: rounding through a
    // double first would give 1 for both.
    float up = 0, down = 0;
    ASSERT_TRUE(engine::text::parseNumber("1.000000059604644775390626", up));
    ASSERT_TRUE(engine::text::parseNumber("1.000000059604644775390624", down));
    EXPECT_EQ(up, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(down, 1.0f);
}

}  // namespace
