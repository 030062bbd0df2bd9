/*
 * Fixes the exact texts of the date helpers and which inputs count as a date. Formatting is
 * compared with literal strings, and parsing yields either a date or no value at all.
 */
#include "common/date_routines.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(DateRoutines, ShortAndLongForms)
{
    EXPECT_EQ(ShortDateText(QDate(2010, 3, 5)), "05.03.2010");
    EXPECT_EQ(LongDateText(QDate(2010, 3, 5)), "«05» марта 2010 г.");
    EXPECT_EQ(LongDateText(QDate(2021, 12, 31)), "«31» декабря 2021 г.");
    EXPECT_EQ(TodayText(), ShortDateText(QDate::currentDate()));
    EXPECT_EQ(GenitiveMonthName(1), "января");
    EXPECT_EQ(GenitiveMonthName(5), "мая");
    // A month outside the table gives an empty text, not an error.
    EXPECT_EQ(GenitiveMonthName(13), "");
}

TEST(DateRoutines, TheWholeTextMustBeADate)
{
    // A text without a year takes the current one, so the expectation is computed at run time.
    const int thisYear = QDate::currentDate().year();
    const std::pair<const char*, std::optional<QDate>> cases[] = {
        {"05.03.2010", QDate(2010, 3, 5)},
        {"5.3.2010", QDate(2010, 3, 5)},
        {" 05.03.2010 ", QDate(2010, 3, 5)},
        {"29.02.2012", QDate(2012, 2, 29)},
        {"01.01.1975", QDate(1975, 1, 1)},
        {"05.03", QDate(thisYear, 3, 5)},
        {"05.03.2010 г.", std::nullopt},
        {"05.03.2010г.", std::nullopt},
        {"31.02.2010", std::nullopt},
        {"29.02.2011", std::nullopt},
        {"01.01.", std::nullopt},
        {"2010-03-05", std::nullopt},
        {"", std::nullopt},
        {"05/03/2010", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TryStrToDate(text), expected) << text;

    const std::optional<QDate> twoDigits = TryStrToDate("05.03.10");
    ASSERT_TRUE(twoDigits);
    EXPECT_EQ(twoDigits->year() % 100, 10);
    // The century is left open: 2010 passes as long as it lies within 50 years of today.
    EXPECT_LE(std::abs(twoDigits->year() - thisYear), 50);
}

} // namespace
