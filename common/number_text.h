#pragma once

#include <QString>

#include <optional>

namespace common {

// Numbers as text, always with "." and never with group separators, whatever the locale.
// Formatting rounds halves away from zero on the value's 18-digit decimal form, as the
// program's number texts always have; RoundHalfEven is the explicit rounding of the rules that
// say "halves to even".

// The shortest general form with up to 15 significant digits: 1.5, 0.25, 100, 1E-5, 1E15.
[[nodiscard]] QString FloatToStr(double x);

// Fixed notation: x rounded to `precision` significant digits and shown with exactly `digits`
// decimals (3.5 with 10 and 2 gives "3.50").
[[nodiscard]] QString FloatToStrF(double x, int precision, int digits);

// A picture of "0" (digit always shown), "#" (digit when significant) and one ".", with any
// other characters before or after kept as they are: "0.00", "0.#####", "##0.000000", "0000.00".
[[nodiscard]] QString FormatFloat(const QString& format, double x);

// A decimal number: optional blanks around, sign, digits with one ".", an optional exponent.
// nullopt for anything else, for a comma, and for values that are not finite.
[[nodiscard]] std::optional<double> TryStrToFloat(const QString& text);

// A 32-bit integer: optional leading blanks and sign, then decimal digits, or "$" or "0x"
// followed by hexadecimal digits.
[[nodiscard]] std::optional<int> TryStrToInt(const QString& text);

// x rounded to `decimals` decimals, halves to even.
[[nodiscard]] double RoundHalfEven(double x, int decimals);

} // namespace common
