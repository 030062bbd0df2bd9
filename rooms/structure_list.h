#pragma once

// The lines of the structure panel.

#include <QString>

namespace rooms {

// "Пом.№ " flat ", Лит." letter ", № " number " - " name, the three without leading zeros.
[[nodiscard]] QString StructureRoomLine(const QString& flat, const QString& letter,
                                        const QString& number, const QString& name);
// A building or linear object: letter " - " name; land: "Угодье - " its kind.
[[nodiscard]] QString StructureObjectLine(const QString& level, const QString& letter,
                                          const QString& objName, const QString& landType);

} // namespace rooms
