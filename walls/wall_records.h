#pragma once

#include "engine/dataset.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "project/tool_code.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace walls {

// Fields of object_<n> that the wall, column, opening and stairs records use.
inline constexpr char kFieldId[] = "id_";
inline constexpr char kFieldType[] = "type_";
inline constexpr char kFieldObjName[] = "obj_name";
inline constexpr char kFieldField1[] = "field1";
inline constexpr char kFieldField2[] = "field2";
inline constexpr char kFieldPerimeter2[] = "perimeter2";

// type_ values.
inline constexpr char kTypeWall[] = "wall";
inline constexpr char kTypeColumn[] = "column";
inline constexpr char kTypeDoor[] = "door";
inline constexpr char kTypeWindow[] = "window";
inline constexpr char kTypeEmpty[] = "empty";

// field2 of a round wall.
inline constexpr char kRoundWallMark[] = "round";
// obj_name and perimeter2 of a conventional wall.
QString ConventionalWallKind(); // "Условная"
inline constexpr char kConventionalThickness[] = "1";
// The choice lists' name for "no kind" and "no material"; stored as it stands, read as none.
QString NotSetText(); // "Не задан"

// field1 of stairs.
inline constexpr char kStairSingle[] = "stair_single";
inline constexpr char kStairPlatform[] = "stair_platform";

// A value read back as text: a field never set reads "NULL", which counts as empty.
[[nodiscard]] QString StoredText(const QString& value);
[[nodiscard]] QString FieldText(const engine::Recordset& records, const QString& field);

// Wall kind (obj_name) by WallKindIndex: 1 "Перегородка", 2 "Капитальная", 3 "Неполная";
// the empty text for 0 and any other code.
[[nodiscard]] QString WallKindText(int wallKindIndex);
// WallKindIndex of a stored text; 0 for none, "Не задан" and any text that is not a kind.
[[nodiscard]] int WallKindIndexOf(const QString& stored);
// The information panel's list: "Не задан", "Капитальная", "Перегородка", "Условная", "Неполная".
[[nodiscard]] QStringList WallKindList();

// Wall material (field1) by WallMaterialIndex 1..11; the empty text for 0 and other codes.
[[nodiscard]] QString WallMaterialText(int wallMaterialIndex);
// WallMaterialIndex of a stored text; 0 for none, "Не задан" and unknown texts.
[[nodiscard]] int WallMaterialIndexOf(const QString& stored);
// The panel name of a material (the stored "Бетон+кирпич" is shown as "Шлакоблок").
[[nodiscard]] QString WallMaterialPanelName(int wallMaterialIndex);
// The stored text of a panel name.
[[nodiscard]] QString WallMaterialStoredText(const QString& panelName);
// The panel's list in its order.
[[nodiscard]] QStringList WallMaterialList();

// Codes of the wall thematic and the re-combination groups: kind 0 none, 1 "Капитальная",
// 2 "Перегородка", 3 "Неполная"; material 0 "Бетон" … 10 "Перегородка". Empty and "Не задан"
// mean none; texts compare exactly.
inline constexpr int kNoCode = -1;    // none (no kind / no material)
inline constexpr int kOtherCode = -2; // a text outside the list ("Условная", a typo …)
[[nodiscard]] int ThematicKindCode(const QString& kind);
[[nodiscard]] int ThematicMaterialCode(const QString& material);

// Door, window and empty-opening kinds (obj_name) by their codes; empty for unknown codes.
[[nodiscard]] QString DoorKindText(int doorKindIndex);
[[nodiscard]] int DoorKindIndexOf(const QString& stored); // -1 for a text that is no door kind
[[nodiscard]] QStringList DoorKindList();
[[nodiscard]] QString WindowKindText(int windowKindIndex);
[[nodiscard]] int WindowKindIndexOf(const QString& stored);
[[nodiscard]] QStringList WindowKindList();
[[nodiscard]] QString OpeningKindText(int openingKindIndex);
[[nodiscard]] int OpeningKindIndexOf(const QString& stored);
[[nodiscard]] QStringList OpeningKindList();
// field1 of the stairs drawn by tools 601 (single flight), 602 and 603; empty for others.
[[nodiscard]] QString StairsKindText(project::ToolCode toolMode);

// The tool parameters of the main form that decide what the next object gets. Lengths are
// centimetres (× 0.01 to metres where geometry is built). None is kept between sessions.
struct WallToolParams {
    double WallThickness = 20;
    double WallThicknessStart = 20;
    double WallThicknessEnd = 40;
    int WallPosition = 0; // 0 left of the drawing direction, 1 right, 2 centred
    int WallKindIndex = 0;
    int WallMaterialIndex = 0;
    int WallMaterialChosen = 0;
    int ConventionalWallMode = 0; // 0 ordinary, 1 dividing an area, 2 of an area not counted
    int DoorKindIndex = 1;
    double DoorWidth = 85;
    int WindowKindIndex = 1;
    double WindowWidth = 87;
    int OpeningKindIndex = 0;
    double OpeningWidth = 87;
    int StairsKindIndex = 0;
    double StairsStepLength = 40;
    int StairsStepCount = 10;
    double StairsWidth = 150;
    double ColumnSize1 = 20;
    double ColumnSize2 = 20;
};

// perimeter2 of a wall: the thickness in centimetres rounded to a whole number.
[[nodiscard]] QString WallThicknessText(double thicknessCm);

// The add sequence of the records here: a recordset that selects nothing ("-1>0"), then
// AddNew, one SetFieldValue per field, Update. Null (engine error) when the dataset is gone.
using FieldValues = std::vector<std::pair<QString, QString>>;
[[nodiscard]] engine::RecordsetPtr OpenAddRecordset(engine::Dataset& dataset);
// The new record's QmID; 0 when a step failed (the pending record is dropped, engine error).
qint64 AddRecord(engine::Recordset& records, const engine::Geometry& geometry,
                 const FieldValues& fields);

} // namespace walls
