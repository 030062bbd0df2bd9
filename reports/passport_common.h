#pragma once

// The texts every passport shares: the header data of the project .dat, the date and address
// texts built from them, the building letter of the passport and the floor titles.

#include "reports/report_environment.h"

#include <QDate>
#include <QString>

namespace reports {

// Section DATA of the project .dat as the passports read it.
struct PassportHeader {
    QString InventoryDate; // DateInv, default today as "dd.mm.yyyy"
    QString Oblast;
    QString Raion;
    QString Gorod;
    QString RaionGoroda;
    QString Ulica;
    QString Dom;
    QString Stroenie;
    QString InoyAdres;
    QString Podgotovil;
    QString Proveril;
    QString Rukovoditel;
    QString ProektOrgan;
    QString InvNo; // read by the house passport only
    QString InvObjName; // the object's name, read with InvNo
};

// Reads the keys in the order of the struct; InvNo only when asked.
[[nodiscard]] PassportHeader ReadPassportHeader(ReportEnvironment& env, bool withInvNo,
                                                const QDate& today = QDate::currentDate());

// The date of the passport: a date in the short format becomes "«05» марта 2010 г."; any other
// text loses a trailing year mark ("г." or "г") and the blanks before it.
[[nodiscard]] QString InventoryDateText(const QString& inventoryDate);

// "Адрес объекта: " and the non-empty parts joined by ", " (street with "ул. " unless it
// holds "ул.", the house after "Д.").
[[nodiscard]] QString AddressText(const PassportHeader& header);

// The Litera and Etazh of a floor's LAYER_<n> section (defaults "А" and "1").
[[nodiscard]] QString FloorLitera(ReportEnvironment& env, const QString& suffix);
[[nodiscard]] QString FloorEtazh(ReportEnvironment& env, const QString& suffix);

// The floor word of a floor: the kind words in their report spelling ("подвал" → "Подвал",
// "цоколь" → "Цок.этаж" …), any other text unchanged.
[[nodiscard]] QString FloorTitle(const QString& etazh);
// Floors counted under ground in the house passport.
[[nodiscard]] bool IsUndergroundTitle(const QString& title);

// The floor a passport describes: the current floor, or, on the site plan and the print plans,
// the first ordinary floor; empty when there is none. Its letter is the passport's letter.
[[nodiscard]] QString PassportFloor(ReportEnvironment& env);
[[nodiscard]] QString PassportLetter(ReportEnvironment& env);

// Special floors (the site plan 99, the print plans 98 and 97) that no explication lists.
[[nodiscard]] bool IsSkippedFloor(const QString& suffix);

} // namespace reports
