#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace project {

// The fixed value lists behind every choice list of the room and object information. The
// order of the items is part of the data format: older records store an index into a list.
struct ClassifierList {
    QStringList RoomNameList;        // roomname
    QStringList RoomTypeList;        // roomtype
    QStringList InteriorNameList;    // roomobj
    QStringList StructureNameList;   // houseobj (sorted)
    QStringList LandTypeList;        // landobj and landtype
    QStringList WallKindList;        // walltype
    QStringList WallMaterialList;    // wall materials (no key)
    QStringList DoorKindList;        // door kinds (no key)
    QStringList WindowKindList;      // window kinds (no key)
    QStringList OpeningKindList;     // opening kinds (no key)
    QStringList PurposeList;         // purposes of premises, kvtype (no key)
    QStringList UtilityList;         // utilities (no key)
    QStringList LineKindList;        // linear-object kinds (no key)
    QStringList LayingList;          // laytype
    QStringList PoleMaterialList;    // materialoporatype
    QStringList CableMaterialList;   // materialkabeltype
    QStringList WireMaterialList;    // materialprovodtype
    QStringList BracketMaterialList; // materialkronsteintype
    QStringList LampList;            // materialsvetilniktype
    QStringList PavingList;          // materialdorpokrytietype

    // The list of a dictionary name (exact, lower case as stored); null for other names.
    const QStringList* ByKey(const QString& key) const;
};

// The lists filled as the main form creates them. The room names still carry the marker
// "-О" (BuildRoomTemplates removes it); the structure names are sorted.
[[nodiscard]] ClassifierList MakeClassifierList();

// The marker at the end of a room name whose kind of area is "Основная".
inline const QString& MainRoomMarker()
{
    static const QString marker = QStringLiteral("-О");
    return marker;
}

// Sorts the structure names case-insensitively in the user's collation, then lets
// "Жилая пристройка" change places with the entry after it, so that "Жилой дом" comes first.
void SortStructureNames(QStringList& names);

// The text a stored value stands for: an integer is a 0-based position in the named list
// (empty outside it); any other value comes back as it is, except that "Вспомогательная" in
// roomtype gives "Холодная". A name that no list has gives an empty text.
[[nodiscard]] QString DictValue(const ClassifierList& lists, const QString& value,
                                const QString& dictName);

// An item of the room template list: the name and its picture (46 the first nine names,
// 48 names marked "-О", 47 the others, 49 the closing item "-Не учитываемая площадь").
struct RoomTemplate {
    QString Name;
    int ImageIndex = 0;
};

// Builds the room templates from RoomNameList and removes the "-О" marker from the list's
// items on the way.
[[nodiscard]] std::vector<RoomTemplate> BuildRoomTemplates(QStringList& roomNames);

// The names of the room-default combo box: every room name without the marker, each once,
// sorted.
[[nodiscard]] QStringList RoomDefaultNames(const QStringList& roomNames);

} // namespace project
