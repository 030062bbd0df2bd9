#pragma once

#include <QString>

#include <stdexcept>

namespace common {

// Raised for a text that is not an expression of the accepted syntax or has no finite value.
class ExpressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of an arithmetic text without variables: decimal numbers with ".", the operators
// + - * / ^, parentheses, the functions sqrt, sin, cos and tan (radians) and the constant pi;
// blanks between tokens are allowed. Anything else, an empty text, and a result that is not a
// finite number (1/0, sqrt(-1)) raise ExpressionError. The value is given as its 15-digit text
// would read back, as area texts always have.
[[nodiscard]] double EvaluateExpressionText(const QString& text);

} // namespace common
