#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace common {

// Dates are written day, month and year separated by points ("05.03.2010").
[[nodiscard]] QString ShortDateText(const QDate& date);
[[nodiscard]] QString TodayText();
// The whole text must be a date: day and month of one or two digits, then a year of two or four
// digits (two digits: the year within 50 years of today) or no year (this year).
[[nodiscard]] std::optional<QDate> TryStrToDate(const QString& text);
// The Russian month name in the genitive ("марта"), as dates are written; empty outside 1..12.
[[nodiscard]] QString GenitiveMonthName(int month);
// "«05» марта 2010 г."
[[nodiscard]] QString LongDateText(const QDate& date);

} // namespace common
