/*
 * Fixes the exact texts that numbers are turned into and the texts that are accepted as numbers.
 * Most tests run a table of inputs through one function and name the failing row. Formatting
 * always uses a point here, and parsing reports a refused text as nullopt.
 */
#include "common/number_text.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace common;

namespace {

TEST(NumberText, FloatToStrShortestGeneralForm)
{
    // Keeps 15 significant digits, which hides the binary remainder of 0.1 + 0.2 and rounds 2/3 up
    // to a final 7. Plain notation holds from 0.0001 to 1e14; 0.00001 and 1e15 already take an
    // exponent. Negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"},
        {0.25, "0.25"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {0.000015, "1.5E-5"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {12.345678, "12.345678"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(FloatToStr(x), expected) << expected;
}

TEST(NumberText, FormatFloatPictures)
{
    struct Case {
        const char* format;
        double x;
        const char* expected;
    };
    // Halves go away from zero, judged on the stored binary value: 2.5 gives 3 and -2.5 gives -3,
    // but 2.675 is stored slightly lower and gives 2.67. A 0 forces a digit and a # drops a
    // useless zero, so 0.00## turns 1.5 into 1.50. A result that rounds to zero has no minus.
    const Case cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", 2.675, "2.67"}, // 2.67499999999999982 as stored
        {"0.00", 9.995, "9.99"},
        {"0.00", 9.996, "10.00"},
        {"0.000", 0.0005, "0.001"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0", -0.4, "0"},
        {"0", 1234567.0, "1234567"},
        {"0.#####", 1000, "1000"},
        {"0.#####", 0.5, "0.5"},
        {"0.#####", 1.0 / 3.0, "0.33333"},
        {"0.00##", 1.5, "1.50"},
        {"0.00##", 1.23456, "1.2346"},
        {"0.0###", 2, "2.0"},
        {"0.0###", 2.00004, "2.0"},
        {"##0.000000", 12.345678, "12.345678"},
        {"##0.000000", -0.5, "-0.500000"},
        {"0000.00", 83.33333, "0083.33"},
        {"#0", 5, "5"},
        {"#.00", 0.5, ".50"},
        {"0.00", 1e-10, "0.00"},
        {"0.000000000000000", 1.4142135623730951, "1.414213562373095"},
        {"0.00 м", 1.5, "1.50 м"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.x), c.expected) << c.format << " " << c.x;
}

TEST(NumberText, FloatToStrFFixed)
{
    EXPECT_EQ(FloatToStrF(3.5, 10, 2), "3.50");
    EXPECT_EQ(FloatToStrF(12.3456, 10, 2), "12.35");
    EXPECT_EQ(FloatToStrF(12.3456, 10, 1), "12.3");
    EXPECT_EQ(FloatToStrF(-0.001, 10, 2), "0.00");
    // The 10 limits significant digits: 123456789.126 is first cut to 123456789.1, then filled up
    // to two decimals.
    EXPECT_EQ(FloatToStrF(123456789.126, 10, 2), "123456789.10");
    EXPECT_EQ(FloatToStrF(85, 10, 2), "85.00");
    // Thirteen digits before the point do not fit into 10, so the exponent form is used.
    EXPECT_EQ(FloatToStrF(1e12, 10, 2), "1E12");
}

TEST(NumberText, TryStrToFloat)
{
    // Blanks are allowed on both sides, but the rest has to be one whole number with at least one
    // digit. Overflow, as in 1e999, is refused and not returned as infinity.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.5", 1.5},
        {" 2 ", 2.0},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"+7", 7.0},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TryStrToFloat(text), expected) << text;
}

TEST(NumberText, TryStrToInt)
{
    // A blank may lead but not trail, unlike in TryStrToFloat. Hexadecimal text may fill all 32
    // bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is refused as too large.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"12", 12},
        {" 12", 12},
        {"12 ", std::nullopt},
        {"-5", -5},
        {"+5", 5},
        {"01", 1},
        {"$FF", 255},
        {"$FFFFFFFF", -1},
        {"0x10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"1.0", std::nullopt},
        {"", std::nullopt},
        {"yes", std::nullopt},
        {"$", std::nullopt},
        {"$100000000", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TryStrToInt(text), expected) << text;
}

TEST(NumberText, RoundHalfEven)
{
    // A tie goes to the even neighbour, so 2.5 gives 2 here where FormatFloat gives 3.
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(RoundHalfEven(3.5, 0), 4.0);
    EXPECT_DOUBLE_EQ(RoundHalfEven(-2.5, 0), -2.0);
    // 0.125 is exact in binary and therefore a true tie between 0.12 and 0.13.
    EXPECT_DOUBLE_EQ(RoundHalfEven(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.23456, 3), 1.235);
}

} // namespace
