/*
 * Defines the little formula language by example: which texts have a value, what it is, and which
 * are refused with ExpressionError. Each text goes through EvaluateExpressionText alone, so no
 * state passes from one case to the next.
 */
#include "common/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace common;

namespace {

// Powers group from the right, so 2^3^2 is 2^9 = 512, while subtraction and division group from
// the left: 10-4-3 is 3. A leading minus binds weaker than the power, which makes -2^2 equal to
// -4.
TEST(Expression, OperatorsParenthesesAndPrecedence)
{
    const std::pair<const char*, double> cases[] = {
        {"2+3", 5},
        {"2-3", -1},
        {"2*3", 6},
        {"7/2", 3.5},
        {"2^3", 8},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"2^3^2", 512},
        {"-2^2", -4},
        {"-3+5", 2},
        {"2*-3", -6},
        {"((1.5))", 1.5},
        {"3.25*4.1+2.5*1.2", 16.325},
        {"10-4-3", 3},
        {"12/3/2", 2},
        {" 1 + 2 ", 3},
        {"0.1+0.2", 0.3},
        {"5.", 5},
        {".5*4", 2},
        {"(3.2+1.1)*(2.4-0.4)/2", 4.3},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(EvaluateExpressionText(text), expected) << text;
}

TEST(Expression, FunctionsAndPi)
{
    EXPECT_DOUBLE_EQ(EvaluateExpressionText("sqrt(16)"), 4);
    EXPECT_DOUBLE_EQ(EvaluateExpressionText("sqrt(2)^2"), 2);
    // The constant has 14 decimals and differs slightly from std::numbers::pi, so the checks
    // against the library value allow 1e-12.
    EXPECT_DOUBLE_EQ(EvaluateExpressionText("pi"), 3.14159265358979);
    EXPECT_NEAR(EvaluateExpressionText("pi*1.5^2"), std::numbers::pi * 2.25, 1e-12);
    EXPECT_NEAR(EvaluateExpressionText("sin(pi/6)"), 0.5, 1e-12);
    EXPECT_NEAR(EvaluateExpressionText("cos(0)"), 1, 1e-12);
    EXPECT_NEAR(EvaluateExpressionText("tan(pi/4)"), 1, 1e-12);
    EXPECT_NEAR(EvaluateExpressionText("sin(1)"), std::sin(1.0), 1e-12); // radians
    EXPECT_NEAR(EvaluateExpressionText("3*4-pi*0.5^2/2"), 12 - std::numbers::pi / 8, 1e-12);
}

// Names are case-sensitive, so PI and Sqrt fail. Exponents, a decimal comma and an implied
// multiplication such as 2pi are refused, and so are results without a finite real value, such as
// 1/0 and sqrt(-1).
TEST(Expression, EverythingElseRaises)
{
    const char* const bad[] = {
        "",      "   ",     "(1",        "1)",    "1+",      "*2",       "2 3",      "1e5",
        "1E5",   "2,5",     "1..2",      ".",     "x",       "x+1",      "e",        "_pi",
        "PI",    "Sqrt(4)", "exp(1)",    "ln(2)", "abs(-1)", "max(1,2)", "sum(1,2)", "1<2",
        "1>2",   "1==1",    "1!=2",      "1&&1",  "1||0",    "1?2:3",    "a=1",      "1;2",
        "sin 1", "sin()",   "sqrt(1,2)", "2pi",   "1/0",     "sqrt(-1)", "0/0",      "1%2",
        "#1",    "1 + 'a'", "pi(1)",     "sin",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)EvaluateExpressionText(QString::fromUtf8(text)), ExpressionError)
            << text;
}

TEST(Expression, ErrorsCarryAText)
{
    // A plain try block is used because the caught object itself is examined.
    try {
        (void)EvaluateExpressionText("2*(3");
        FAIL() << "no error";
    } catch (const ExpressionError& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

} // namespace
