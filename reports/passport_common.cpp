/*
 * Turns the settings of the project .dat and the list of floors into the wording the passports
 * share. ReadPassportHeader takes one snapshot of the DATA section, and the date and address texts
 * are built from that snapshot without going back to the environment. Floor data comes from a
 * section chosen by the floor suffix. PassportLetter builds on PassportFloor, so the letter
 * follows the choice of floor.
 */
#include "reports/passport_common.h"

#include "common/date_routines.h"
#include "reports/filler_frame.h"

#include <QRegularExpression>
#include <QStringList>

namespace reports {
namespace {

const QString kData = QStringLiteral("DATA");

QString LayerSection(const QString& suffix)
{
    return QStringLiteral("LAYER_") + suffix;
}

} // namespace

// With withInvNo false, InvNo and InvObjName stay empty, the same as if the project had no value
// for them.
PassportHeader ReadPassportHeader(ReportEnvironment& env, bool withInvNo, const QDate& today)
{
    auto read = [&](const char* key, const QString& fallback = QString()) {
        return DatValue(env, kData, QString::fromLatin1(key), fallback);
    };
    PassportHeader h;
    h.InventoryDate = read("DateInv", common::ShortDateText(today));
    h.Oblast = read("Oblast");
    h.Raion = read("Raion");
    h.Gorod = read("Gorod");
    h.RaionGoroda = read("RaionGoroda");
    h.Ulica = read("Ulica");
    h.Dom = read("Dom");
    h.Stroenie = read("Stroenie");
    h.InoyAdres = read("InoyAdres");
    h.Podgotovil = read("Podgotovil");
    h.Proveril = read("Proveril");
    h.Rukovoditel = read("Rukovoditel");
    h.ProektOrgan = read("ProektOrgan");
    if (withInvNo) {
        h.InvNo = read("InvNo");
        h.InvObjName = read("InvObjName");
    }
    return h;
}

// The mark must follow a digit or a blank, so a word that merely ends in "г" is kept. "12 августа
// 2010 г." first loses "г.", then trimmed() takes the blank left behind.
QString InventoryDateText(const QString& inventoryDate)
{
    if (const std::optional<QDate> date = common::TryStrToDate(inventoryDate))
        return common::LongDateText(*date);
    // Only the year mark after the year goes: "12 августа 2010 г." keeps its words.
    static const QRegularExpression yearMark(QStringLiteral("(?<=[0-9\\s])г\\.?\\s*$"));
    QString text = inventoryDate;
    text.remove(yearMark);
    return text.trimmed();
}

// Ulica "Мира" and Dom "5" alone give "Адрес объекта: ул. Мира, Д.5"; with every part empty only
// the prefix remains.
QString AddressText(const PassportHeader& h)
{
    QStringList parts;
    auto add = [&](const QString& part) {
        if (!part.isEmpty())
            parts << part;
    };
    add(h.Oblast);
    add(h.Raion);
    add(h.Gorod);
    add(h.RaionGoroda);
    if (!h.Ulica.isEmpty())
        parts << (h.Ulica.contains(QStringLiteral("ул.")) ? h.Ulica
                                                          : QStringLiteral("ул. ") + h.Ulica);
    if (!h.Dom.isEmpty())
        parts << QStringLiteral("Д.") + h.Dom;
    add(h.Stroenie);
    add(h.InoyAdres);
    return QStringLiteral("Адрес объекта: ") + parts.join(QStringLiteral(", "));
}

QString FloorLitera(ReportEnvironment& env, const QString& suffix)
{
    return DatValue(env, LayerSection(suffix), QStringLiteral("Litera"), QStringLiteral("А"));
}

QString FloorEtazh(ReportEnvironment& env, const QString& suffix)
{
    return DatValue(env, LayerSection(suffix), QStringLiteral("Etazh"), QStringLiteral("1"));
}

// The match is exact, case included: "цоколь" becomes "Цок.этаж", while "3" passes through.
QString FloorTitle(const QString& etazh)
{
    static const std::pair<const char16_t*, const char16_t*> words[] = {
        {u"подвал", u"Подвал"},   {u"полуподвал", u"П/подвал"}, {u"мансарда", u"Мансарда"},
        {u"мезонин", u"Мезонин"}, {u"цоколь", u"Цок.этаж"},     {u"технический", u"Тех.этаж"},
    };
    for (const auto& [word, title] : words)
        if (etazh == QString::fromUtf16(word))
            return QString::fromUtf16(title);
    return etazh;
}

// Expects the spelling FloorTitle returns, not the raw word: "подвал" gives false. A title changed
// there must be changed here too.
bool IsUndergroundTitle(const QString& title)
{
    return title == QStringLiteral("Подвал") || title == QStringLiteral("П/подвал") ||
           title == QStringLiteral("Цок.этаж");
}

bool IsSkippedFloor(const QString& suffix)
{
    // The site plan and both print plans: their rooms are drawings of the floors, not floors.
    return suffix == QLatin1String("99") || suffix == QLatin1String("98") ||
           suffix == QLatin1String("97");
}

// With the current floor "99" and captions standing for "99", "1" and "2", the result is "1".
QString PassportFloor(ReportEnvironment& env)
{
    const QString current = env.FloorSuffix(QString());
    if (!IsSkippedFloor(current))
        return current;
    for (const QString& caption : env.FloorCaptions()) {
        const QString suffix = env.FloorSuffix(caption);
        if (!IsSkippedFloor(suffix))
            return suffix;
    }
    return QString();
}

// Without the test for an empty floor, FloorLitera would be asked about a section with no number
// and could answer with its default letter.
QString PassportLetter(ReportEnvironment& env)
{
    const QString floor = PassportFloor(env);
    return floor.isEmpty() ? QString() : FloorLitera(env, floor);
}

} // namespace reports
