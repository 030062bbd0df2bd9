/*
 * Computes the value of an arithmetic text in two stages. CheckTokens first admits only known
 * characters and names, then a muParser object, stripped of its own functions and constants,
 * judges the grammar and calculates. Failures of either stage leave as ExpressionError.
 */
#include "common/expression.h"

#include "common/number_text.h"

#include <muParser.h>

#include <cmath>
#include <numbers>

namespace common {
namespace {

bool IsDigit(QChar c)
{
    // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}

// muparser knows far more (comparisons, "?:", exponents in numbers, more functions); the text
// is checked token by token first so that only the accepted syntax ever reaches it.
void CheckTokens(const QString& text)
{
    qsizetype i = 0;
    bool any = false;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            ++i;
            continue;
        }
        any = true;
        // The order of tokens is not checked here, so "2+*3" or an unclosed parenthesis gets
        // through and is left to the parser.
        if (QStringLiteral("+-*/^()").contains(c)) {
            ++i;
        } else if (IsDigit(c) || c == QLatin1Char('.')) {
            const qsizetype start = i;
            while (i < text.size() && IsDigit(text[i]))
                ++i;
            // "5", "5.", ".5" and "5.25" are all taken as one number.
            if (i < text.size() && text[i] == QLatin1Char('.')) {
                ++i;
                while (i < text.size() && IsDigit(text[i]))
                    ++i;
            }
            if (i - start == 1 && c == QLatin1Char('.'))
                throw ExpressionError("a lone point is not a number");
        } else if (IsLetter(c)) {
            const qsizetype start = i;
            // The whole word is read before it is compared, so "2e5" is the number 2 followed by
            // the unknown name "e5".
            while (i < text.size() && (IsLetter(text[i]) || IsDigit(text[i])))
                ++i;
            const QString name = text.mid(start, i - start);
            // The comparison respects case: "Sin" and "PI" are refused.
            if (name != QLatin1String("sqrt") && name != QLatin1String("sin") &&
                name != QLatin1String("cos") && name != QLatin1String("tan") &&
                name != QLatin1String("pi"))
                throw ExpressionError("unknown name: " + name.toStdString());
        } else {
            throw ExpressionError("unexpected character: " + QString(c).toStdString());
        }
    }
    if (!any)
        throw ExpressionError("empty expression");
}

// These wrappers give DefineFun one plain function each, since std::sqrt and its relatives are
// overloaded and their bare names would be ambiguous.
double Sqrt(double x)
{
    return std::sqrt(x);
}
double Sin(double x)
{
    return std::sin(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Tan(double x)
{
    return std::tan(x);
}

} // namespace

double EvaluateExpressionText(const QString& text)
{
    CheckTokens(text);
    double value = 0.0;
    try {
        mu::Parser parser;
        // The clearing has to come before the definitions, or it would remove the new functions
        // and pi as well.
        parser.ClearFun();
        parser.ClearConst();
        parser.ClearPostfixOprt();
        parser.DefineFun("sqrt", Sqrt);
        parser.DefineFun("sin", Sin);
        parser.DefineFun("cos", Cos);
        parser.DefineFun("tan", Tan);
        parser.DefineConst("pi", std::numbers::pi);
        parser.SetExpr(text.toStdString());
        value = parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        throw ExpressionError(error.GetMsg());
    }
    // Infinity from 1/0 and NaN from sqrt(-1) are ordinary double values, so they need a test of
    // their own.
    if (!std::isfinite(value))
        throw ExpressionError("the expression has no finite value");
    // The trip through text removes binary residue: 0.1+0.2 is 0.30000000000000004 as a double and
    // comes back as 0.3. If the text cannot be read, the raw value is returned.
    return TryStrToFloat(FloatToStr(value)).value_or(value);
}

} // namespace common
