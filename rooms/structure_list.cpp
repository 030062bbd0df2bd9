/*
 * Composes the captions of the structure panel from raw field texts, passing each through
 * NullAsEmpty so that a NULL field leaves a gap in the line.
 */
#include "rooms/structure_list.h"

#include "common/text_routines.h"
#include "rooms/room_records.h"

namespace rooms {

QString StructureRoomLine(const QString& flat, const QString& letter, const QString& number,
                          const QString& name)
{
    // NULL is replaced before zeros are stripped; a flat of "0012" shows as "12".
    const auto shown = [](const QString& text) {
        return common::StripLeadingZeros(NullAsEmpty(text));
    };
    return QString::fromUtf8("Пом.№ ") + shown(flat) + QString::fromUtf8(", Лит.") + shown(letter) +
           QString::fromUtf8(", № ") + shown(number) + QStringLiteral(" - ") + NullAsEmpty(name);
}

QString StructureObjectLine(const QString& level, const QString& letter, const QString& objName,
                            const QString& landType)
{
    // For land, letter and objName are ignored; any other level, even an empty one, takes the form
    // below.
    if (NullAsEmpty(level) == QLatin1String("land"))
        return QString::fromUtf8("Угодье - ") + NullAsEmpty(landType);
    return NullAsEmpty(letter) + QStringLiteral(" - ") + NullAsEmpty(objName);
}

} // namespace rooms
