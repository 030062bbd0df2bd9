/*
 * Turns QDate values into Russian date texts and reads the numeric form back. TodayText passes the
 * system date to ShortDateText, and LongDateText takes its month word from GenitiveMonthName. The
 * parser also looks at the system date, so a text with a short or absent year can give another
 * result next year.
 */
#include "common/date_routines.h"

#include <QRegularExpression>

#include <array>

namespace common {

QString ShortDateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString TodayText()
{
    return ShortDateText(QDate::currentDate());
}

std::optional<QDate> TryStrToDate(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})(?:\\.(\\d{4}|\\d{2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate today = QDate::currentDate();
    int year = today.year();
    const QString yearText = match.captured(3);
    if (yearText.size() == 4) {
        year = yearText.toInt();
    } else if (yearText.size() == 2) {
        // The century that puts the year closest to today, at most 50 years either way.
        const int twoDigits = yearText.toInt();
        // With 2024 as the current year, "80" first gives 2080, which is past 2074 and drops to
        // 1980. "74" gives 2074 and stays there, since only the upper end of the range is
        // included.
        year = today.year() - today.year() % 100 + twoDigits;
        if (year > today.year() + 50)
            year -= 100;
        else if (year <= today.year() - 50)
            year += 100;
    }
    // QDate takes impossible parts such as 31.02 without complaint and only becomes invalid, so
    // the check below does the calendar work. 29.02 without a year passes only in a leap year.
    const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString GenitiveMonthName(int month)
{
    static const std::array<const char16_t*, 12> names = {
        u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
        u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[month - 1]);
}

QString LongDateText(const QDate& date)
{
    return QStringLiteral("«") + date.toString(QStringLiteral("dd")) + QStringLiteral("» ") +
           GenitiveMonthName(date.month()) + QLatin1Char(' ') +
           date.toString(QStringLiteral("yyyy")) + QStringLiteral(" г.");
}

} // namespace common
