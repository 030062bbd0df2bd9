/*
 * Carries an object's material values through a clipboard: one fixed field list decides what
 * CopyMaterials asks the caller's callback for, and PastedValue fits a value to its target field.
 */
#include "rooms/amenity.h"

#include "rooms/room_records.h"

namespace rooms {

const QStringList& MaterialClipboardFields()
{
    static const QStringList fields = [] {
        QStringList list = {
            QStringLiteral("onerow"), QStringLiteral("elektr"),  QStringLiteral("vodopr"),
            QStringLiteral("kanal"),  QStringLiteral("gaz"),     QStringLiteral("otopl"),
            QStringLiteral("steny"),  QStringLiteral("vodopr2"), QStringLiteral("kanal2"),
            QStringLiteral("gaz2"),   QStringLiteral("otopl2"),  QStringLiteral("gor"),
            QStringLiteral("gor2"),   QStringLiteral("other"),   QStringLiteral("otopl3"),
            QStringLiteral("otopl4"), QStringLiteral("otopl5"),  QStringLiteral("ventil"),
            QStringLiteral("lifty"),  QStringLiteral("telefon"), QStringLiteral("fundament")};
        // Adds twenty numbered fields to the 21 named ones, 41 in all.
        for (int i = 1; i <= 20; ++i)
            list << QStringLiteral("field") + QString::number(i);
        return list;
    }();
    return fields;
}

MaterialClipboard CopyMaterials(const std::function<bool(const QString&, QString&)>& read)
{
    MaterialClipboard clipboard;
    for (const QString& name : MaterialClipboardFields()) {
        QString text;
        // A null field is carried as empty text, while a missing one gets no entry.
        if (read(name, text))
            clipboard.emplace_back(name, NullAsEmpty(text));
    }
    return clipboard;
}

QString PastedValue(const QString& value, int fieldWidth)
{
    // At width 5 a value of seven characters keeps its first five; a negative width limits
    // nothing, like 0.
    return fieldWidth > 0 && value.size() > fieldWidth ? value.left(fieldWidth) : value;
}

} // namespace rooms
