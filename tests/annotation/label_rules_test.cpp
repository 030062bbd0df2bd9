/*
 * Checks the label rules as plain functions, with no map or dialog: expanding templates, choosing
 * them by kind or by column, storing placement as text and converting text sizes. Most tests walk
 * a table of cases and stream the case's name or input into the failure message, so a broken row
 * can be found. Field values reach the rules through a reader callback, which lets a small map
 * stand in for a database record.
 */
#include "annotation/label_rules.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>

using namespace annotation;

namespace {

// The Cyrillic literals are decoded as UTF-8, so this source has to be saved in that encoding.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// One row of the expansion table. fields holds the raw text of each record field; a null is
// written as the text "NULL", and a field left out reads as an empty string.
struct ExpandCase {
    const char* name;
    const char* kind;
    std::map<std::string, const char*> fields;
    const char* templ;
    const char* expected;
};

TEST(LabelTemplates, ExpandOverATableOfRecords)
{
    // Number fields are cleaned on the way: "000000012" becomes "12", but "0" stays "0" and does
    // not vanish with its zeros. A flat of "0" or "NULL" reads 1, so flat 0 with room 7 gives
    // "1-7". A placeholder the kind does not know stays in the text as written, even when the
    // record has such a field, as with the height of "land".
    const ExpandCase cases[] = {
        {"room number without zeros", "room_", {{"room_number", "000000012"}}, "{№ комнаты}", "12"},
        {"room number 0 stays", "room_", {{"room_number", "0"}}, "{№ комнаты}", "0"},
        {"flat 0 reads 1",
         "room_",
         {{"flat", "0"}, {"room_number", "7"}},
         "{Квартира}-{№ комнаты}",
         "1-7"},
        {"null flat reads 1", "room_", {{"flat", "NULL"}}, "{Квартира}", "1"},
        {"floor is always 1", "room_", {}, "эт.{№ этажа}", "эт.1"},
        {"case ignored", "room_", {{"area_user", "13.2"}}, "{ПЛОЩАДЬ} м2", "13.2 м2"},
        {"null value shown as the engine gives it",
         "room_",
         {{"height", "NULL"}},
         "{Высота}",
         "NULL"},
        {"house height with text", "house", {{"height", "2.7"}}, "{Высота}м", "2.7м"},
        {"house letter both names", "house", {{"letter", "Б"}}, "{№ Литера}/{Литер}", "Б/Б"},
        {"land keeps a house placeholder", "land", {{"height", "2.7"}}, "{Высота}м", "{Высота}м"},
        {"line length",
         "line",
         {{"letter", "1"}, {"area_user", "25.5"}},
         "Лит \"{Литер}\" L={Протяженность}",
         "Лит \"1\" L=25.5"},
        {"wall thickness", "wall_", {{"perimeter2", "38"}}, "{Толщина}", "38"},
        {"other kind unchanged", "door_", {{"obj_name", "x"}}, "{Название}", "{Название}"},
        {"unknown placeholder stays",
         "room_",
         {{"room_name", "Кухня"}},
         "{Название} {Что}",
         "Кухня {Что}"},
    };
    for (const ExpandCase& c : cases) {
        const FieldReader reader = [&c](const char* field) {
            // The map is keyed by std::string, so the lookup compares the characters of the field
            // name and not the pointers.
            const auto it = c.fields.find(field);
            return it == c.fields.end() ? QString() : QString::fromUtf8(it->second);
        };
        EXPECT_EQ(ExpandLabelTemplate(U(c.kind), reader, U(c.templ)), U(c.expected)) << c.name;
    }
}

TEST(LabelTemplates, DefaultsAndBuilderNamesByKind)
{
    // The second argument decides whether the flat number is put before the room number.
    EXPECT_EQ(LabelDefaultTemplates(QStringLiteral("room_"), true)[0], U("{Квартира}-{№ комнаты}"));
    EXPECT_EQ(LabelDefaultTemplates(QStringLiteral("room_"), false)[0], U("{№ комнаты}"));
    EXPECT_EQ(LabelDefaultTemplates(QStringLiteral("room_"), true)[1], U("{Площадь}"));
    EXPECT_EQ(LabelDefaultTemplates(QStringLiteral("house"), true)[1], U("{Высота}"));
    EXPECT_EQ(LabelDefaultTemplates(QStringLiteral("line-el"), true)[0],
              U("Лит \"{Литер}\" L={Протяженность}"));
    // A kind without templates of its own gives empty text and an empty name list; it is no error.
    EXPECT_TRUE(LabelDefaultTemplates(QStringLiteral("door_"), true)[0].isEmpty());
    EXPECT_EQ(LabelPlaceholderNames(QStringLiteral("room_")).size(), 10);
    EXPECT_EQ(LabelPlaceholderNames(QStringLiteral("wall_")), QStringList{U("Толщина")});
    EXPECT_TRUE(LabelPlaceholderNames(QStringLiteral("window_")).isEmpty());

    // "\r" divides the upper text from the lower one. With "A\rB\rC" the second half is "B", not
    // "B\rC"; with no "\r" the second half is empty.
    const auto three = SplitLabelTemplate(QStringLiteral("A\rB\rC"));
    EXPECT_EQ(three[0], QStringLiteral("A"));
    EXPECT_EQ(three[1], QStringLiteral("B"));
    EXPECT_TRUE(SplitLabelTemplate(QStringLiteral("A"))[1].isEmpty());
}

TEST(LabelPlacement, ReadsAndWritesTheEightItems)
{
    const LabelPlacement made = LabelPlacement::Make(false, QStringLiteral("0"), 12.5, 4, 10, 3,
                                                     QStringLiteral("2"), QString());
    // Items are joined by ";", and an empty last item still gets its separator, hence the trailing
    // ";". Numbers use a point and carry no padding zeros.
    EXPECT_EQ(made.ToText(), QStringLiteral("0;0;12.5;4;10;3;2;"));

    // A decimal comma is accepted: item 3, "12,5", reads as 12.5, which works because ";" alone
    // divides the items. This text has six items out of eight.
    const LabelPlacement comma = LabelPlacement::Parse(QStringLiteral("1;142;12,5;4;10;3"));
    EXPECT_TRUE(comma.Leader());
    EXPECT_EQ(comma.LeaderKind(), 142);
    EXPECT_DOUBLE_EQ(*comma.Number(3), 12.5);
    // Missing items read empty: anchor "0", layout "1".
    EXPECT_TRUE(comma.Anchor().isEmpty());
    EXPECT_TRUE(comma.Layout().isEmpty());
    // A coordinate that is not a number reads as none rather than ending the rebuild.
    EXPECT_FALSE(LabelPlacement::Parse(QStringLiteral("1;0;x;4")).Number(3).has_value());
    // Text that is no placement at all must read as having no leader.
    EXPECT_FALSE(LabelPlacement::Parse(QStringLiteral("yes")).Leader());
}

TEST(LabelTemplates, FlatGoesInAndOutOfTheRoomTemplateOnly)
{
    // No result means "leave the template alone". Adding the flat to a template that already has
    // it gives no result, so repeating the command cannot double the prefix. Text around the room
    // number, such as " ({Название})", is kept.
    struct Case {
        const char* before;
        const char* op;
        const char* after; // nullptr: unchanged
    } cases[] = {
        {"{№ комнаты}", "addkv", "{Квартира}-{№ комнаты}"},
        {"{№ комнаты} ({Название})", "addkv", "{Квартира}-{№ комнаты} ({Название})"},
        {"{Квартира}-{№ комнаты}", "addkv", nullptr},
        {"{Квартира}-{№ комнаты}", "delkv", "{№ комнаты}"},
        {"{№ комнаты}", "delkv", nullptr},
        {"{Литер}", "addkv", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> r = ChangeRoomTemplate(U(c.before), QString::fromLatin1(c.op));
        if (!c.after)
            EXPECT_FALSE(r.has_value()) << c.before << " " << c.op;
        else
            EXPECT_EQ(r.value_or(QString()), U(c.after)) << c.before << " " << c.op;
    }
}

TEST(MapLabel, FlagsByLetterAndName)
{
    // The letter alone does not decide: "№1" gives both flags for a fence and none for paving. The
    // flags are texts, "1" or empty.
    struct Case {
        const char* letter;
        const char* name;
        const char* height;
        const char* leader;
    } cases[] = {
        {"Г", "сарай", "1", ""},   {"Г", "Крыльцо", "", ""},   {"Г", "Вход в подвал", "", ""},
        {"№1", "Забор", "1", "1"}, {"№2", "Ворота", "1", "1"}, {"№3", "Колодец", "", "1"},
        {"№1", "Мощение", "", ""}, {"Г", "замощение", "", ""},
    };
    for (const Case& c : cases) {
        const MapLabelFlags f = MapLabelFlagsFor(U(c.letter), U(c.name));
        EXPECT_EQ(f.PlusHeight, U(c.height)) << c.name;
        EXPECT_EQ(f.PlusLeader, U(c.leader)) << c.name;
    }
}

TEST(MapLabel, TemplatesLeadersAndSeparatorsByRow)
{
    // The second and third arguments are the height and leader flags. With the height flag the
    // template gets a second line and so a separator. Letter "Г" writes "H=" without a leader,
    // while "№1" with the leader flag writes "h=" and has one.
    const MapLabelChoice structure =
        MapLabelFor(U("Литер"), QStringLiteral("1"), QString(), U("Г"), false, true);
    EXPECT_EQ(structure.Template, U("{Литер}\rH={Высота}"));
    EXPECT_FALSE(structure.Leader);
    EXPECT_TRUE(structure.Separator);

    const MapLabelChoice fence =
        MapLabelFor(U("Литер"), QStringLiteral("1"), QStringLiteral("1"), U("№1"), false, true);
    EXPECT_EQ(fence.Template, U("{Литер}\rh={Высота}"));
    EXPECT_TRUE(fence.Leader);

    // A single-line template has nothing to separate.
    const MapLabelChoice height = MapLabelFor(U("Высота"), {}, {}, {}, false, true);
    EXPECT_EQ(height.Template, U("h={Высота}"));
    EXPECT_FALSE(height.Leader);
    EXPECT_FALSE(height.Separator);

    const MapLabelChoice inv = MapLabelFor(U("ИнвN"), {}, {}, {}, false, true);
    EXPECT_TRUE(inv.Italic);
    EXPECT_EQ(inv.Template, U("инвN:{ИнвN}"));

    EXPECT_EQ(MapLabelFor(U("№ комнаты"), {}, {}, {}, false, false).Template,
              U("{№ комнаты}\r{Площадь}"));
    // The fifth argument selects the template for lines, the same text as the default for
    // "line-el".
    EXPECT_EQ(MapLabelFor(U("Литер"), {}, {}, {}, true, true).Template,
              U("Лит \"{Литер}\" L={Протяженность}"));
    // A column without a rule of its own falls back to a placeholder with its own name, drawn with
    // a leader.
    const MapLabelChoice other = MapLabelFor(U("Материал"), {}, {}, {}, false, true);
    EXPECT_EQ(other.Template, U("{Материал}"));
    EXPECT_TRUE(other.Leader);
}

TEST(TextSizeRule, PointsAgainstHeights)
{
    // The factor is 3.5: 16 gives 56.
    EXPECT_EQ(TextSizeToFixedHeight(16), 56);
    EXPECT_EQ(TextSizeToFixedHeight(3), 10); // 10.5 goes to the even neighbour
    // The fixed height times the scale: 56 * 0.01 = 0.56.
    EXPECT_DOUBLE_EQ(TextSizeToMapUnits(16, 0.01), 0.56);
    // The way back: 0.56 / 0.01 = 56, and 56 / 3.5 = 16. With true as the first argument the fixed
    // height 56 is used directly, and the map height, 0 here, plays no part.
    EXPECT_EQ(MapUnitsToTextSize(false, 0, 0.56, 0.01), 16);
    EXPECT_EQ(MapUnitsToTextSize(true, 56, 0, 0.01), 16);
}

} // namespace
