/*
 * Checks how a stored record and its shape become the rows of the information display, and how
 * edited rows become values to save. A record is played by a map of field texts behind a reader
 * function, and the value lists are built anew, so these cases open no dataset and no window. The
 * lookups by kind, field and code come first; the InfoDisplay cases then run a whole record
 * through BuildInfoDisplay, and InfoValuesToSave takes the rows back to stored form. The last
 * cases cover the lines of the structure list and the clipboard copy of materials.
 */
#include "engine/geometry.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "project/classifier_list.h"
#include "rooms/amenity.h"
#include "rooms/info_display.h"
#include "rooms/object_attributes.h"
#include "rooms/structure_list.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <map>

using namespace rooms;
using engine::Points;

namespace {

// The Cyrillic literals are read as UTF-8 here; fromLatin1 would turn each of their bytes into a
// character of its own, so the tests keep it for plain ASCII names.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// The lists as the main form has them after start (the room list without its marker).
project::ClassifierList Lists()
{
    // The next call changes RoomNameList in place, and that change is what the tests need; its
    // return value is dropped.
    project::ClassifierList lists = project::MakeClassifierList();
    (void)project::BuildRoomTemplates(lists.RoomNameList);
    return lists;
}

// The lambda copies the map, so the reader still works after the parameter is gone. A field
// missing from the map reads as the text NULL, which differs from a field present with an empty
// text.
FieldReader Reader(std::map<QString, QString> fields)
{
    return [fields](const QString& name) {
        const auto it = fields.find(name);
        return it == fields.end() ? QStringLiteral("NULL") : it->second;
    };
}

// Measurement rows share the key "geometry", so they are named by caption to tell them apart. The
// row order is kept, so comparing the result checks the order as well.
QStringList Keys(const std::vector<InfoRow>& rows)
{
    QStringList keys;
    for (const InfoRow& r : rows)
        keys << (r.Key == QLatin1String("geometry") ? r.Caption : r.Key);
    return keys;
}

TEST(ObjectKinds, CaptionsAndStoredFields)
{
    EXPECT_EQ(ObjectKindCaptions().size(), 11);
    EXPECT_EQ(ObjectKindCaptions().at(6), U("Интерьер"));
    EXPECT_EQ(KindCaption(QString()), U("(Не определен)"));
    EXPECT_EQ(KindCaption(QStringLiteral("line-el")), U("Линейный - лэп"));
    // This key has attribute rows (five, see the counts below) but no caption, which is why its
    // kind box is expected at index -1 further down.
    EXPECT_EQ(KindCaption(QStringLiteral("comm")), QString());
    // Type and level exclude each other in this table: parts of a building set the type,
    // structures and land the level, while the undefined kind and the room leave both empty.
    const struct {
        const char* caption;
        const char* type;
        const char* level;
    } cases[] = {{"Стена", "wall", ""},       {"Колонна", "column", ""}, {"Проем", "empty", ""},
                 {"Сооружение", "", "house"}, {"Угодие", "", "land"},    {"(Не определен)", "", ""},
                 {"Комната", "", ""}};
    for (const auto& c : cases) {
        const KindFields k = KindFieldsOfCaption(U(c.caption));
        EXPECT_EQ(k.Type, QString::fromLatin1(c.type)) << c.caption;
        EXPECT_EQ(k.Level, QString::fromLatin1(c.level)) << c.caption;
    }
}

// The same geometry can pass for one kind and fail for another: a line suits a wall but not a
// column, a compound suits a door but not a wall.
TEST(ObjectKinds, GeometryAcceptedByKind)
{
    EXPECT_FALSE(KindAcceptsGeometry(U("Сооружение"), engine::kGeoPoint));
    EXPECT_FALSE(KindAcceptsGeometry(U("Сооружение"), engine::kGeoText));
    EXPECT_TRUE(KindAcceptsGeometry(U("Сооружение"), engine::kGeoRegion));
    EXPECT_TRUE(KindAcceptsGeometry(U("Угодие"), engine::kGeoEllipse));
    EXPECT_TRUE(KindAcceptsGeometry(U("Стена"), engine::kGeoLine));
    EXPECT_FALSE(KindAcceptsGeometry(U("Стена"), engine::kGeoCompound));
    EXPECT_FALSE(KindAcceptsGeometry(U("Колонна"), engine::kGeoLine));
    EXPECT_TRUE(KindAcceptsGeometry(U("Дверь"), engine::kGeoCompound));
    EXPECT_TRUE(KindAcceptsGeometry(U("(Не определен)"), engine::kGeoText));
}

// The trailing underscore is part of the key: "room_" has 12 rows, "room" just one. The display
// tests below rely on these counts, for example 12 + 4 rows for a room with a region.
TEST(ObjectKinds, AttributeRowCounts)
{
    const std::pair<const char*, std::size_t> counts[] = {
        {"room_", 12}, {"wall_", 3}, {"column_", 2}, {"door_", 2}, {"window_", 2},
        {"empty_", 2}, {"room", 1},  {"house", 20},  {"line", 13}, {"line-el", 13},
        {"land", 3},   {"comm", 5},  {"", 0},        {"label", 0}};
    for (const auto& [key, n] : counts)
        EXPECT_EQ(AttributeSet(QString::fromLatin1(key)).size(), n) << key;
}

TEST(ObjectKinds, ValueListsOfTheCellEditor)
{
    const project::ClassifierList lists = Lists();
    EXPECT_EQ(*InfoValueList("obj_name", U("Линейный - лэп"), lists), QStringList{U("ЛЭП")});
    // An empty list and nullptr are different answers. The assertion makes sure there is a list
    // before the next line dereferences it.
    ASSERT_TRUE(InfoValueList("obj_name", U("Интерьер"), lists));
    EXPECT_TRUE(InfoValueList("obj_name", U("Интерьер"), lists)->isEmpty());
    EXPECT_TRUE(InfoValueList("obj_name", QString(), lists)->isEmpty()); // the blank kind
    // Comparing addresses shows that the answer points into the passed lists and is no copy, so it
    // may be used only while that object lives.
    EXPECT_EQ(InfoValueList("field1", U("Стена"), lists), &lists.WallMaterialList);
    EXPECT_EQ(InfoValueList("field1", U("Колонна"), lists), nullptr);
    EXPECT_EQ(InfoValueList("land_type", U("Линейный"), lists), &lists.LayingList);
    EXPECT_EQ(*InfoValueList("noreport", U("Сооружение"), lists), QStringList({U("Да"), U("Нет")}));
    EXPECT_EQ(InfoValueList("height", U("Сооружение"), lists), nullptr);
    EXPECT_TRUE(OffersLabelOnMap("perimeter2", U("Стена")));
    EXPECT_FALSE(OffersLabelOnMap("height", U("Стена")));
    EXPECT_TRUE(OffersNextLetter("letter", U("Сооружение")));
    EXPECT_FALSE(OffersNextLetter("letter", U("Комната")));
    // The same field depends on the kind of line: field5 has a list for the power line and none
    // for the plain line two checks below.
    EXPECT_EQ(MaterialValueList("field5", U("Линейный - лэп"), lists), &lists.PoleMaterialList);
    EXPECT_EQ(MaterialValueList("field7", U("Линейный - лэп"), lists), nullptr); // empty list
    EXPECT_EQ(MaterialValueList("field5", U("Линейный"), lists), nullptr);
    EXPECT_EQ(AmenityRows(U("Сооружение")).size(), 20u);
    EXPECT_EQ(AmenityRows(U("Линейный")).size(), 9u);
    EXPECT_EQ(AmenityRows(U("Линейный - лэп")).size(), 18u);
    EXPECT_TRUE(AmenityRows(U("Угодие")).empty());
}

// A known code gives its text; an unknown code or an unknown list gives an empty string instead of
// failing. Text is accepted in place of a code and may come back unchanged or as a different text.
TEST(Classifiers, DictValueAsTheReportsReadIt)
{
    const project::ClassifierList lists = Lists();
    EXPECT_EQ(project::DictValue(lists, "2", "roomtype"), U("Подсобная"));
    EXPECT_EQ(project::DictValue(lists, "7", "roomtype"), QString());
    EXPECT_EQ(project::DictValue(lists, U("Спальня"), "roomname"), U("Спальня"));
    EXPECT_EQ(project::DictValue(lists, U("Вспомогательная"), "roomtype"), U("Холодная"));
    EXPECT_EQ(project::DictValue(lists, "1", "nosuchlist"), QString());
    EXPECT_EQ(project::DictValue(lists, "0", "landobj"), U("Участок"));
    EXPECT_EQ(project::DictValue(lists, "0", "landtype"), U("Участок"));
    // The codes of this list match the rows of the room templates: row 53 carries this name in the
    // room creation tests, and 26 is Кухня in both places.
    EXPECT_EQ(project::DictValue(lists, "53", "roomname"), U("Основное помещение"));
}

TEST(InfoDisplay, FreeRegionShowsOnlyItsMeasures)
{
    const engine::GeoRegion region(Points{{0, 0}, {3, 0}, {3, 2}, {0, 2}});
    // The reader has no fields, so each one reads as NULL; without a kind there are no attribute
    // rows, just the four measures of a region.
    const InfoDisplay d = BuildInfoDisplay("object_1", "1", Reader({}), region, Lists());
    EXPECT_EQ(d.KindKey, QString());
    EXPECT_EQ(d.KindIndex, 0);
    EXPECT_TRUE(d.KindEnabled);
    EXPECT_EQ(Keys(d.Rows), QStringList({U("Площадь, м2"), U("Периметр, м"), U("Размеры, шир."),
                                         U("Размеры, выс.")}));
    // 3 × 2 = 6, with four decimals in a measurement row; the attribute row area_user below shows
    // the same area with one.
    EXPECT_EQ(d.Rows[0].Value, QStringLiteral("6.0000"));
    EXPECT_EQ(d.Save, InfoSave::None);
    EXPECT_FALSE(d.LabelEnabled);
    EXPECT_FALSE(d.CalcEnabled);

    // A structure without area and perimeter shows them computed from its region.
    const InfoDisplay house =
        BuildInfoDisplay("object_1", "1", Reader({{"level_", "house"}}), region, Lists());
    // Measurement rows share one key, so the map keeps just the last of them; the attribute rows
    // stay apart.
    std::map<QString, QString> shown;
    for (const InfoRow& r : house.Rows)
        shown[r.Key] = r.Value;
    EXPECT_EQ(shown["area_user"], QStringLiteral("6.0"));
    // 2 × (3 + 2) = 10, written with two decimals.
    EXPECT_EQ(shown["perimeter"], QStringLiteral("10.00"));
}

TEST(InfoDisplay, RoomShownWithoutZerosAndThroughTheLists)
{
    const engine::GeoRegion region(Points{{0, 0}, {4.2, 0}, {4.2, 3}, {0, 3}});
    const InfoDisplay d = BuildInfoDisplay("room_1", "1",
                                           Reader({{"room_number", "000000012"},
                                                   {"room_name", "26"},
                                                   {"square_type", U("Основна")},
                                                   {"area_calc", "4.2*3"},
                                                   {"area_user", "12.5"},
                                                   {"perimeter", "14.40"}}),
                                           region, Lists());
    // The record holds neither type_ nor level_, yet the room kind is found and its box is locked.
    EXPECT_EQ(d.KindKey, QStringLiteral("room_"));
    EXPECT_EQ(d.KindItems, QStringList{U("Комната")});
    EXPECT_FALSE(d.KindEnabled);
    EXPECT_EQ(d.Rows.size(), 12u + 4u);
    std::map<QString, QString> shown;
    for (const InfoRow& r : d.Rows)
        shown[r.Key] = r.Value;
    EXPECT_EQ(shown["room_number"], QStringLiteral("12"));
    // The stored code 26 is shown as its name, while the next field holds a shortened word that
    // the list completes.
    EXPECT_EQ(shown["room_name"], U("Кухня"));
    EXPECT_EQ(shown["square_type"], U("Основная"));
    EXPECT_EQ(shown["height"], QString()); // NULL shows empty
    EXPECT_EQ(d.Save, InfoSave::Room);
    EXPECT_TRUE(d.CalcEnabled);
    ASSERT_TRUE(d.Warning);
    // The formula and the region both give 4.2 × 3 = 12.6 against the stored 12.5. The warning
    // carries the differing area, and the stored one is left alone.
    EXPECT_EQ(*d.Warning, QStringLiteral("12.6"));
    EXPECT_EQ(shown["area_user"], QStringLiteral("12.5")) << "a stored area is shown as stored";
}

TEST(InfoDisplay, WallMaterialAndThicknessShown)
{
    const engine::GeoRegion wall(Points{{0, 0}, {6, 0}, {6, 0.25}, {0, 0.25}});
    InfoDisplay d = BuildInfoDisplay(
        "object_1", "1",
        Reader({{"type_", "wall"}, {"field1", U("Бетон+кирпич")}, {"perimeter2", ""}}), wall,
        Lists());
    EXPECT_EQ(d.KindKey, QStringLiteral("wall_"));
    EXPECT_EQ(d.KindIndex, 1);
    // The stored name and the shown one differ. Saving has to translate back, or opening and
    // saving a wall would change its material; the check on values[1] below covers that.
    EXPECT_EQ(d.Rows[1].Value, U("Шлакоблок"));
    // perimeter2 is stored empty, so the thickness comes from the shape: 0.25 m is shown as 25.
    EXPECT_EQ(d.Rows[2].Value, QStringLiteral("25"));
    EXPECT_EQ(d.Save, InfoSave::Object);
    EXPECT_FALSE(d.CalcEnabled);

    // Saved back under the stored names, the shown thickness included.
    const auto values = InfoValuesToSave(d.Rows, InfoSave::Object, U("Стена"));
    // Three attribute rows give three values; the measurement rows are not written back.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].second, U("Бетон+кирпич"));
    EXPECT_EQ(values[2].second, QStringLiteral("25"));
}

TEST(InfoDisplay, LabelsCosmeticsAndOlderUtilities)
{
    const engine::GeoText text;
    InfoDisplay d = BuildInfoDisplay("object_1", "1", Reader({{"type_", "label"}}), text, Lists());
    EXPECT_EQ(d.KindKey, QStringLiteral("label"));
    EXPECT_EQ(d.KindItems, QStringList{U("Подпись")});
    EXPECT_FALSE(d.KindEnabled);
    ASSERT_EQ(d.Rows.size(), 1u);
    EXPECT_TRUE(d.Rows[0].Key.isEmpty());
    EXPECT_EQ(d.Save, InfoSave::None);

    d = BuildInfoDisplay("cosmetic_1", "1", Reader({}), text, Lists());
    EXPECT_EQ(d.KindItems, QStringList{U("Косметика")});
    EXPECT_EQ(d.Rows.size(), 1u);

    const engine::GeoLine line(Points{{0, 0}, {3, 4}});
    // The line from (0, 0) to (3, 4) is 5 long, and area_user shows that since the record has
    // none. The attribute rows take indexes 0 to 4, so the measurements start at 5.
    d = BuildInfoDisplay("object_1", "1", Reader({{"level_", "comm"}}), line, Lists());
    EXPECT_EQ(d.KindIndex, -1); // the kind box stays blank
    EXPECT_EQ(Keys(d.Rows).mid(0, 5),
              QStringList({"obj_name", "letter", "area_user", "field1", "field2"}));
    EXPECT_EQ(d.Rows[2].Value, QStringLiteral("5.0")); // the length filled in
    EXPECT_EQ(d.Save, InfoSave::Object);
    EXPECT_EQ(Keys(d.Rows).mid(5),
              QStringList({U("Длина, м"), U("Размеры, шир."), U("Размеры, выс.")}));
}

TEST(InfoDisplay, MeasurementsByGeometryType)
{
    // Two opposite corners give a rectangle 3 wide and 2 high, so the area is 6 and the perimeter
    // 10.
    const engine::GeoRect rect(engine::Point{0, 2}, engine::Point{3, 0});
    auto rows = MeasurementRows(rect);
    EXPECT_EQ(Keys(rows), QStringList({U("Сторона a, м"), U("Сторона b, м"), U("Площадь, м2"),
                                       U("Периметр, м"), U("Размеры, шир."), U("Размеры, выс.")}));
    EXPECT_EQ(rows[2].Value, QStringLiteral("6.0000"));
    EXPECT_EQ(rows[3].Value, QStringLiteral("10.00"));
    rows = MeasurementRows(engine::GeoPoint(1.234, 5.678));
    EXPECT_EQ(rows[0].Value, QStringLiteral("1.23,5.68"));
    rows = MeasurementRows(engine::GeoCircle(engine::Point{0, 0}, 1.5));
    EXPECT_EQ(rows[0].Caption, U("Радиус, м"));
    EXPECT_EQ(rows[0].Value, QStringLiteral("1.50"));
    // Twice the radius: 2 × 1.5 = 3.
    EXPECT_EQ(rows[1].Value, QStringLiteral("3.00"));
}

TEST(InfoDisplay, SaveValuesTakePointsAndPaddedNumbers)
{
    const std::vector<InfoRow> rows = {{"room_number", U("№"), QStringLiteral("7")},
                                       {"area_user", U("Площадь"), QStringLiteral("12,5")},
                                       {"area_calc", U("Ф"), QStringLiteral("2,5*5")},
                                       {"room_name", U("Н"), U("Кухня, большая")},
                                       {"geometry", U("Площадь, м2"), QStringLiteral("1")},
                                       {QString(), QString(), QString()}};
    const auto values = InfoValuesToSave(rows, InfoSave::Room, U("Комната"));
    // Six rows go in and four values come out: the "geometry" row and the row without a key are
    // dropped. The decimal comma becomes a point in the area fields, but the comma in the room
    // name stays.
    ASSERT_EQ(values.size(), 4u);
    // Numbers are padded to nine characters, the form the display strips again.
    EXPECT_EQ(values[0].second, QStringLiteral("000000007"));
    EXPECT_EQ(values[1].second, QStringLiteral("12.5"));
    EXPECT_EQ(values[2].second, QStringLiteral("2.5*5"));
    EXPECT_EQ(values[3].second, U("Кухня, большая"));
}

TEST(StructureLines, RoomsObjectsAndLand)
{
    EXPECT_EQ(StructureRoomLine("00002", U("А"), "000000005", U("Кухня")),
              U("Пом.№ 2, Лит.А, № 5 - Кухня"));
    // NULL fields turn into blanks while the fixed words and separators stay in place.
    EXPECT_EQ(StructureRoomLine("NULL", "NULL", "000000005", "NULL"), U("Пом.№ , Лит., № 5 - "));
    EXPECT_EQ(StructureObjectLine("house", U("Б"), U("Сарай"), QString()), U("Б - Сарай"));
    // Land is named by the fourth argument after a fixed word; the house above uses its letter and
    // name instead.
    EXPECT_EQ(StructureObjectLine("land", "", "", U("Участок")), U("Угодье - Участок"));
}

TEST(MaterialClipboardFields, FortyOnePiecesFromOnerowToField20)
{
    const QStringList& fields = MaterialClipboardFields();
    ASSERT_EQ(fields.size(), 41);
    EXPECT_EQ(fields.first(), QStringLiteral("onerow"));
    EXPECT_EQ(fields.at(6), QStringLiteral("steny"));
    EXPECT_EQ(fields.at(20), QStringLiteral("fundament"));
    EXPECT_EQ(fields.last(), QStringLiteral("field20"));
    // Returning false means that the field cannot be read. It is then left out of the copy, so 41
    // fields give 40 pieces and "steny" moves from index 6 to 5.
    const MaterialClipboard copy = CopyMaterials([](const QString& f, QString& text) {
        if (f == QLatin1String("onerow"))
            return false;
        text = f == QLatin1String("steny") ? U("Кирпич\rсиликатный") : QStringLiteral("NULL");
        return true;
    });
    ASSERT_EQ(copy.size(), 40u);
    EXPECT_EQ(copy[5].second, U("Кирпич\rсиликатный")); // a line break shifts nothing
    EXPECT_EQ(copy[0].second, QString());
    EXPECT_EQ(PastedValue(QString(40, QLatin1Char('x')), 150).size(), 40);
    // Longer text is cut to the given limit of 150, while the 40 characters above pass whole.
    EXPECT_EQ(PastedValue(QString(180, QLatin1Char('x')), 150).size(), 150);
}

} // namespace
