#pragma once

// The room row of room_<n>, the text forms its numbers are stored in, and the rules that turn
// an area formula or a shape into areas, perimeters and volumes.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace engine {
class Geometry;
class GeoRegion;
} // namespace engine

namespace rooms {

// Field names the room and object records share.
namespace field {
inline constexpr const char* Id = "id_";
inline constexpr const char* RoomNumber = "room_number";
inline constexpr const char* RoomName = "room_name";
inline constexpr const char* SquareType = "square_type";
inline constexpr const char* SquareCoof = "square_coof";
inline constexpr const char* Height = "height";
inline constexpr const char* Deeping = "deeping";
inline constexpr const char* Letter = "letter";
inline constexpr const char* Area = "area_";
inline constexpr const char* AreaUser = "area_user";
inline constexpr const char* AreaCalc = "area_calc";
inline constexpr const char* AreaCalc2 = "area_calc2";
inline constexpr const char* Perimeter = "perimeter";
inline constexpr const char* Flat = "flat";
inline constexpr const char* KvType = "kvtype";
inline constexpr const char* Type = "type_";
inline constexpr const char* Level = "level_";
inline constexpr const char* ObjName = "obj_name";
inline constexpr const char* LandType = "land_type";
inline constexpr const char* ParentLetter = "parent_letter";
inline constexpr const char* ClassId = "classid";
inline constexpr const char* Volume = "volume";
inline constexpr const char* Floor = "floor";
inline constexpr const char* Perimeter2 = "perimeter2";
inline constexpr const char* Field1 = "field1";
inline constexpr const char* Field8 = "field8";
} // namespace field

// The kind of area that gets no label and no number.
QString NotCountedKind();

// A stored field text with "NULL" read as empty.
[[nodiscard]] QString NullAsEmpty(const QString& text);

// The room number as stored: padded on the left with "0" to 9 characters, never cut.
[[nodiscard]] QString PadRoomNumber(const QString& number);
// The number a stored room number counts as: cut at the first "-", then " ", then "'", then
// the optional sign and leading digits (0 without any): 000000012-а counts as 12.
[[nodiscard]] int RoomNumberValue(const QString& stored);
// The default number after a room was made: the text cut as above, plus one when what is left
// is an integer (12-а gives 13); otherwise the text as it was.
[[nodiscard]] QString AdvanceRoomNumber(const QString& text);

// Fixed-point texts of at most 10 significant digits: areas of rooms "12.35" (2 decimals) and
// "12.3" (1 decimal).
[[nodiscard]] QString FixedText(double value, int decimals);
// Every "," made ".".
[[nodiscard]] QString CommaToPoint(const QString& text);
// The shortest decimal form of a side rounded to 0.01 (4.2, 3.15).
[[nodiscard]] QString SideText(double side);

// The two sides of a rectangle-like shape rounded to 0.01: a region accepted as a
// parallelogram (the sides at its lower-left corner), a rectangle, or the largest such member
// of a group. False with both 0 for anything else.
bool GetRectangleSides(const engine::Geometry& geometry, double& first, double& second);
// The length of a line, or of the first member of a group; false with 0 otherwise.
bool GetLineLength(const engine::Geometry& geometry, double& length);

// A formula without line breaks and blanks, as it is stored and evaluated.
[[nodiscard]] QString CleanFormula(const QString& text);
// The value of a formula; nullopt when it cannot be evaluated (an empty text included).
[[nodiscard]] std::optional<double> EvaluateFormula(const QString& formula);
// The formula's value formatted with the picture; empty when it cannot be evaluated.
[[nodiscard]] QString FormulaValueText(const QString& formula, const QString& picture);

// first*second in shortest decimal forms.
[[nodiscard]] QString RectangleFormula(double first, double second);
// The length "0.00", "*" and the height text.
[[nodiscard]] QString LineFormula(double length, const QString& height);
// (formula)*height, "0.0"; empty on failure.
[[nodiscard]] QString VolumeFromFormula(const QString& formula, const QString& height);
// For a formula with exactly one "*": a*b gives a+b+a+b, "0.00"; empty otherwise.
[[nodiscard]] QString PerimeterFromFormula(const QString& formula);
// The area the formula gives ("0.0") when it differs from the stored area text (read without
// parentheses); nullopt when there is no formula, it fails, or the two agree.
[[nodiscard]] std::optional<QString> FormulaWarning(const QString& formula,
                                                    const QString& areaUser);
// "Площадь по формуле = " followed by the value.
[[nodiscard]] QString FormulaWarningText(const QString& value);

// The defaults a new room takes from the rooms page.
struct RoomDefaults {
    QString Letter;
    QString Flat; // "1" when empty
    QString Number;
    QString Name;
    QString Kind;
    QString Purpose;
};

// The fields of a new room in the order they are written: measured area and perimeter, and for
// a rectangle-like region its formula with the area and perimeter of its two sides.
[[nodiscard]] std::vector<std::pair<QString, QString>>
NewRoomFields(const engine::GeoRegion& region, const RoomDefaults& defaults, const QString& id);

// The label template of a new room, without the flat when withFlat is false.
[[nodiscard]] QString NewRoomLabelTemplate(bool withFlat);

} // namespace rooms
