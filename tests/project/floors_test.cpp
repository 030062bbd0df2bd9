/*
 * Checks the floor records of a project: their captions and numbers, their sections in the dat
 * file, the lists shown to the user and the layers that draw a floor. The floor number ties these
 * together, as it names the dat section, ends the dataset names and is kept in IndexSloya. The
 * caption is built from the record's texts and leads back to the number by comparison. Most tests
 * work on records in memory, while DatFileTest uses real files and datasets in a temporary
 * directory.
 */
#include "common/ini_file.h"
#include "common/text_file.h"
#include "engine/dataset.h"
#include "engine/workspace.h"
#include "project/floor_dialogs.h"
#include "project/floor_layers.h"
#include "project/floors.h"
#include "project/project_datasets.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace project;

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// MakeFloorRecord takes Litera, Etazhei, Postroen, Etazh, Kvartira, Tip, BuildName and the number,
// in that order. Only the four values that the tests vary are parameters; Etazhei stays "1" and
// Tip "0".
FLOORREC Floor(const char* litera, const char* etazh, const char* kvartira, int number)
{
    return MakeFloorRecord(U(litera), QStringLiteral("1"), QString(), U(etazh), U(kvartira),
                           QStringLiteral("0"), QString(), number);
}

// The records differ in their number alone, which is what NextFreeFloorIndex is tested on.
std::vector<FLOORREC> Numbers(std::initializer_list<int> numbers)
{
    std::vector<FLOORREC> floors;
    for (int n : numbers)
        floors.push_back(Floor("А", "1", "1", n));
    return floors;
}

} // namespace

TEST(FloorCaption, FollowsTheCaptionRule)
{
    // Parts are joined with "; " and empty ones are left out. A numeric Etazh, "-1" included, gets
    // the ending "-й этаж", while a word such as "подвал" stands as it is; a filled Kvartira gets
    // " кв".
    struct Case {
        const char* litera;
        const char* etazh;
        const char* kvartira;
        const char* caption;
    } cases[] = {
        {"А", "1", "1", "А; 1-й этаж; 1 кв"},
        {"Б", "подвал", "3", "Б; подвал; 3 кв"},
        {"Б", "мансарда", "", "Б; мансарда"},
        {"А", "2", "", "А; 2-й этаж"},
        {"А", "-1", "1-10", "А; -1-й этаж; 1-10 кв"},
        {"", "межевой план", "", "межевой план"},
        {"", "план для печати 2", "", "план для печати 2"},
    };
    // The number is 2 in all rows, even for the special plans, so the caption has to come from the
    // texts.
    for (const Case& c : cases)
        EXPECT_EQ(FloorCaption(Floor(c.litera, c.etazh, c.kvartira, 2)), U(c.caption)) << c.caption;
}

TEST(FloorSuffix, FindsTheFloorByItsCaptionWhateverTheTexts)
{
    // Floors that taking the caption apart could not find: a "-1" floor and a letter with ";".
    const std::vector<FLOORREC> floors = {Floor("А", "1", "1", 1), Floor("А", "2", "5", 4),
                                          Floor("Б", "мансарда", "", 6), Floor("А", "-1", "1", 7),
                                          Floor("В;Г", "1", "1", 8)};
    EXPECT_EQ(FloorNumberOfCaption(floors, U("А; 2-й этаж; 5 кв")), QStringLiteral("4"));
    EXPECT_EQ(FloorNumberOfCaption(floors, U("Б; мансарда")), QStringLiteral("6"));
    EXPECT_EQ(FloorNumberOfCaption(floors, U("А; -1-й этаж; 1 кв")), QStringLiteral("7"));
    // The letter itself holds a semicolon, so splitting the caption at ";" would give the wrong
    // parts; comparing whole captions does not depend on it.
    EXPECT_EQ(FloorNumberOfCaption(floors, U("В;Г; 1-й этаж; 1 кв")), QStringLiteral("8"));
    // A caption without a matching floor gives an empty string.
    EXPECT_EQ(FloorNumberOfCaption(floors, U("А; 3-й этаж; 1 кв")), QString());
}

TEST(FloorNumbers, NextFreeNumberAndTheFullList)
{
    EXPECT_EQ(NextFreeFloorIndex({}), 1);
    // The lowest gap counts, not the highest number plus one: with 1, 2 and 4 taken the answer is
    // 3. The special numbers 98 and 99 do not push the result up.
    EXPECT_EQ(NextFreeFloorIndex(Numbers({1, 2, 4})), 3);
    EXPECT_EQ(NextFreeFloorIndex(Numbers({1, 99, 98})), 2);
    std::vector<FLOORREC> all;
    for (int n = 1; n <= 96; ++n)
        all.push_back(Floor("А", "1", "1", n));
    // Once 1 to 96 are all taken, 0 is offered as the last resort.
    EXPECT_EQ(NextFreeFloorIndex(all), 0);
    // The last ordinary number is given when it is the only one free.
    std::vector<FLOORREC> but96(all.begin(), all.end() - 1);
    EXPECT_EQ(NextFreeFloorIndex(but96), 96);
    // Floor 0 taken too: no number, never a second floor on 0.
    all.push_back(Floor("А", "подвал", "1", 0));
    EXPECT_EQ(NextFreeFloorIndex(all), -1);
}

TEST(FloorLetters, UniqueIgnoringCaseAndSorted)
{
    const std::vector<FLOORREC> floors = {Floor("Б", "1", "1", 1), Floor("А", "2", "1", 2),
                                          Floor("а", "3", "1", 3), Floor("", "4", "1", 4)};
    // "А" and "а" merge into one entry, the empty letter is dropped and the rest is joined with
    // "|".
    EXPECT_EQ(FloorLettersList(floors), U("А|Б"));
    // With no letter left the result is a single space, not an empty string.
    EXPECT_EQ(FloorLettersList({Floor("", "1", "1", 1)}), QStringLiteral(" "));
}

TEST(FloorChooser, SpecialCaptionsStayFirstInTheirOrder)
{
    // "план для печати 2" after "план для печати 1" when there is no site plan.
    QStringList captions = {U("план для печати 1"), U("А; 1-й этаж; 1 кв")};
    // The fixed order is site plan, print plan 1, print plan 2, then the ordinary floors. With
    // only print plan 1 present, print plan 2 goes behind it at 1 and the site plan before it at
    // 0.
    EXPECT_EQ(SpecialInsertPosition(captions, kPrint2Floor), 1);
    EXPECT_EQ(SpecialInsertPosition(captions, kSiteFloor), 0);
    captions = {U("межевой план"), U("А; 1-й этаж; 1 кв")};
    EXPECT_EQ(SpecialInsertPosition(captions, kPrint1Floor), 1);
    EXPECT_EQ(SpecialInsertPosition(captions, kPrint2Floor), 1);
    captions = {U("межевой план"), U("план для печати 2"), U("А; 1-й этаж; 1 кв")};
    // Print plan 1 goes between the two special captions already there, pushing print plan 2 from
    // 1 to 2.
    EXPECT_EQ(SpecialInsertPosition(captions, kPrint1Floor), 1);

    const std::vector<FLOORREC> floors = {
        Floor("А", "1", "1", 1), Floor("", "план для печати 2", "", 97), Floor("Б", "2", "1", 2),
        Floor("", "межевой план", "", 99)};
    QStringList order;
    for (const FLOORREC* f : ChooserOrder(floors))
        order << FloorCaption(*f);
    // The records are stored as 1, 97, 2, 99 and come out as 99, 97, 1, 2: special plans move to
    // the front, and the ordinary floors keep their order among themselves.
    EXPECT_EQ(order, QStringList({U("межевой план"), U("план для печати 2"), U("А; 1-й этаж; 1 кв"),
                                  U("Б; 2-й этаж; 1 кв")}));
    EXPECT_EQ(CountOrdinaryFloors(floors), 2);
}

TEST(FloorCheck, ASecondFloorWithTheSameCaptionIsRefused)
{
    const std::vector<FLOORREC> floors = {Floor("А", "1", "1", 1)};
    // CheckNewFloor returns the reason for a refusal, and an empty text means the floor is
    // accepted. The new floor has number 2 against 1, so a different number does not help when the
    // caption is the same.
    EXPECT_FALSE(CheckNewFloor(floors, Floor("А", "1", "1", 2)).isEmpty());
    EXPECT_TRUE(CheckNewFloor(floors, Floor("А", "1", "2", 2)).isEmpty());
    EXPECT_TRUE(CheckNewFloor(floors, Floor("Б", "1", "1", 2)).isEmpty());
}

class DatFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
    // usable directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Dat() const { return dir.filePath(QStringLiteral("house.dat")); }
    // Reads one raw key, past the functions under test. The default "<missing>" tells an absent
    // key from one that is present but empty.
    QString Read(int n, const char* key) const
    {
        return common::IniReadString(Dat(), FloorSectionName(n), QLatin1String(key),
                                     QStringLiteral("<missing>"));
    }
    // Creates the data source together with the datasets of the given floors. The checks are
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    engine::DataSourcePtr MakeSource(std::initializer_list<int> floors)
    {
        auto ds = ws.CreateDataSource(dir.filePath(QStringLiteral("house.sdb")),
                                      QStringLiteral("kvz"), 14);
        EXPECT_TRUE(ds);
        for (int n : floors)
            EXPECT_TRUE(CreateFloorDatasets(*ds, n));
        return ds;
    }
    // Members are destroyed in reverse order, so the workspace goes before the directory that
    // holds its files.
    QTemporaryDir dir;
    engine::Workspace ws;
};

TEST_F(DatFileTest, SectionsAreWrittenInKeyOrderWithTheStoredWords)
{
    ASSERT_TRUE(WriteFloorSection(Dat(), Floor("А", "1", "1", 1)));
    ASSERT_TRUE(
        WriteFloorSection(Dat(), MakeFloorRecord(QString(), QString(), QString(), U("межевой план"),
                                                 QString(), QStringLiteral("0"), QString(), 99)));
    const QString text = *common::ReadTextFile(Dat());
    // The file is compared as text, since reading key by key would show neither the key order nor
    // the CRLF line ends.
    EXPECT_TRUE(text.contains(U("[LAYER_1]\r\nLitera=А\r\nEtazhei=1\r\nPostroen=\r\nEtazh=1\r\n"
                                "Kvartira=1\r\nTip=0\r\nBuildName=\r\nComment=\r\nScaleFix=100\r\n"
                                "SpecColor=clBlack\r\nIndexSloya=1\r\n")))
        << text.toStdString();
    // The site plan is stored under another word: "межевой план" is written as "абрис" and turned
    // back by ReadFloorSection.
    EXPECT_EQ(Read(99, "Etazh"), U("абрис"));
    EXPECT_EQ(Read(99, "ScaleFix"), QStringLiteral("500"));
    // Read back as the caption.
    EXPECT_EQ(ReadFloorSection(Dat(), 99).Etazh, U("межевой план"));
    EXPECT_EQ(FloorScaleFixOf(Dat(), 99), QStringLiteral("500"));
    // No section 5 exists, so these calls answer with the defaults of an ordinary floor, 100 and
    // clBlack.
    EXPECT_EQ(FloorScaleFixOf(Dat(), 5), QStringLiteral("100"));
    EXPECT_EQ(FloorSpecColorOf(Dat(), 5), QStringLiteral("clBlack"));
}

TEST_F(DatFileTest, AProjectWithoutSectionsGetsTheDefaults)
{
    // Datasets exist for floors 1 and 99, but there is no dat file yet. LoadFloorList has to find
    // the floors from the datasets and write their sections itself.
    engine::DataSourcePtr kvz = MakeSource({1, 99});
    const FloorListLoad load = LoadFloorList(kvz.get(), Dat());
    EXPECT_TRUE(load.datMissing);
    EXPECT_TRUE(load.problems.isEmpty());
    ASSERT_EQ(load.floors.size(), 2u);
    EXPECT_EQ(Read(1, "Etazh"), QStringLiteral("1"));
    EXPECT_EQ(Read(1, "Litera"), U("А"));
    EXPECT_EQ(Read(1, "Kvartira"), QStringLiteral("1"));
    // The generated section leaves ScaleFix out, whereas WriteFloorSection writes it.
    EXPECT_EQ(Read(1, "ScaleFix"), QStringLiteral("<missing>"));
    // The caption word itself is in the file here, not the "абрис" that WriteFloorSection stores.
    EXPECT_EQ(Read(99, "Etazh"), U("межевой план"));
    EXPECT_EQ(Read(99, "Litera"), QString());
    EXPECT_EQ(load.floors[1].Etazh, U("межевой план"));
    EXPECT_EQ(load.floors[1].IndexSloya, QStringLiteral("99"));
}

TEST_F(DatFileTest, BadSectionsAreToldAndSkippedAndNothingIsLost)
{
    engine::DataSourcePtr kvz = MakeSource({1, 2});
    // Five LAYER sections go in and three floors come out. LAYER_x and LAYER_05 give no floor, and
    // LAYER_2 carries an IndexSloya of 7 that contradicts its own name.
    ASSERT_TRUE(common::WriteTextFile(
        Dat(), U("[DATA]\r\nGorod=Тверь\r\n"
                 "[LAYER_2]\r\nLitera=Б\r\nEtazh=2\r\nKvartira=1\r\nIndexSloya=7\r\n"
                 "[LAYER_x]\r\nLitera=В\r\n"
                 "[LAYER_05]\r\nLitera=Г\r\n"
                 "[LAYER_1]\r\nLitera=А\r\nEtazh=1\r\nKvartira=1\r\nIndexSloya=1\r\n"
                 "[LAYER_3]\r\nLitera=Д\r\nEtazh=3\r\nKvartira=1\r\nIndexSloya=3\r\n"
                 "garbage line without a section\r\n")));
    const FloorListLoad load = LoadFloorList(kvz.get(), Dat());
    EXPECT_FALSE(load.datMissing);
    ASSERT_EQ(load.floors.size(), 3u);
    // Floors keep the order of their sections in the file, here 2, 1, 3, and are not sorted by
    // number.
    EXPECT_EQ(load.floors[0].IndexSloya, QStringLiteral("2"));
    EXPECT_EQ(load.floors[0].Litera, U("Б"));
    EXPECT_EQ(load.floors[1].IndexSloya, QStringLiteral("1"));
    EXPECT_EQ(load.floors[2].IndexSloya, QStringLiteral("3"));
    EXPECT_EQ(load.problems.size(), 3) << load.problems.join('\n').toStdString();
    // The section name wins over the key: the 7 is replaced by 2 in the loaded record and in the
    // file too.
    EXPECT_EQ(Read(2, "IndexSloya"), QStringLiteral("2"));
    // Floor 3 is described but has no datasets.
    EXPECT_EQ(load.floorsWithoutDatasets, std::vector<int>({3}));
    // Nothing of the file was dropped.
    const QString text = *common::ReadTextFile(Dat());
    EXPECT_TRUE(text.contains(QStringLiteral("[LAYER_x]")));
    EXPECT_TRUE(text.contains(U("Gorod=Тверь")));
}

TEST_F(DatFileTest, AnEmptyListBecomesTheBaseFloor)
{
    // A null data source is accepted. With no dat file either, the list gets one base floor, so it
    // is not left empty.
    const FloorListLoad load = LoadFloorList(nullptr, Dat());
    ASSERT_EQ(load.floors.size(), 1u);
    EXPECT_EQ(FloorCaption(load.floors[0]), U("А; 1-й этаж; 1 кв"));
    // The base floor exists in memory only; loading must not create a dat file for it.
    EXPECT_FALSE(QFileInfo::exists(Dat()));
}

TEST(FloorGrid, DuplicateRowsAndTheRebuiltList)
{
    std::vector<FLOORREC> rows = {Floor("А", "1", "1", 1), Floor("А", "2", "1", 2),
                                  Floor("Б", "1", "1", 3), Floor("А", "2", "1", 4)};
    // Rows 1 and 3 have the same texts under different numbers, 2 and 4. The result is the
    // zero-based index of the later one, and -1 when there is no duplicate.
    EXPECT_EQ(FindDuplicateFloorRow(rows), 3);
    rows.pop_back();
    EXPECT_EQ(FindDuplicateFloorRow(rows), -1);

    // The site plan is filled with texts on purpose, so that the test can see the rebuild empty
    // them.
    FLOORREC site = MakeFloorRecord(U("Х"), U("9"), U("1999"), U("межевой план"), U("7"),
                                    QStringLiteral("0"), U("дом"), 99);
    // 200 differs from the 500 written for a new site plan, so finding it later proves that the
    // old value was carried over.
    site.ScaleFix = QStringLiteral("200");
    FLOORREC print = MakeFloorRecord(QString(), QString(), QString(), U("план для печати 1"),
                                     QString(), QStringLiteral("0"), QString(), 98);
    const std::vector<FLOORREC> old = {rows[0], print, site, rows[1]};
    // Special plans are taken from the old list and put first, in their fixed order. The ordinary
    // floors come from the second argument in its order, so the numbers run 99, 98, 2, 1.
    const std::vector<FLOORREC> rebuilt = RebuildFloorList(old, {rows[1], rows[0]});
    ASSERT_EQ(rebuilt.size(), 4u);
    EXPECT_EQ(rebuilt[0].Etazh, U("межевой план"));
    EXPECT_EQ(rebuilt[0].ScaleFix, QStringLiteral("200"));
    EXPECT_EQ(rebuilt[0].IndexSloya, QStringLiteral("99"));
    // Litera, BuildName and Tip of the site plan are emptied, while ScaleFix and IndexSloya
    // survive.
    EXPECT_EQ(rebuilt[0].Litera, QString());
    EXPECT_EQ(rebuilt[0].BuildName, QString());
    EXPECT_EQ(rebuilt[0].Tip, QString());
    EXPECT_EQ(rebuilt[1].Etazh, U("план для печати 1"));
    EXPECT_EQ(rebuilt[2].IndexSloya, QStringLiteral("2"));
    EXPECT_EQ(rebuilt[3].IndexSloya, QStringLiteral("1"));
}

TEST(FloorLayers, TheLayersOfAFloorWithTheirOptions)
{
    const QStringList names = {
        QStringLiteral("main_1"),     QStringLiteral("room_1"),     QStringLiteral("object_1"),
        QStringLiteral("x_1"),        QStringLiteral("cosmetic_1"), QStringLiteral("main_2"),
        QStringLiteral("room_2"),     QStringLiteral("grid_top"),   QStringLiteral("dist_top"),
        QStringLiteral("material_1"), QStringLiteral("blago_99")};
    // Floor 1 gets its own layers by the ending "_1" and the grid layers, which have no floor
    // number. The layers of other floors are left out, and so is material_1.
    const std::vector<LayerEntry> plan = FloorLayerPlan(names, 1);
    QStringList shown;
    for (const LayerEntry& s : plan)
        shown << s.dataset;
    EXPECT_EQ(shown, QStringList({"main_1", "room_1", "object_1", "x_1", "cosmetic_1", "grid_top",
                                  "dist_top"}));
    // The wall layer has both options off, and the room layer has both on. The history map tests
    // pair option5 with selecting and option6 with snapping.
    EXPECT_FALSE(plan[0].option5);
    EXPECT_FALSE(plan[0].option6);
    EXPECT_EQ(plan[0].style, LayerStyleKind::WallFull);
    EXPECT_EQ(plan[1].style, LayerStyleKind::RoomBorder);
    EXPECT_TRUE(plan[1].option5 && plan[1].option6);
    EXPECT_EQ(plan[2].style, LayerStyleKind::None);
    EXPECT_FALSE(plan[5].onTop);
    // The grid can be snapped to but not selected.
    EXPECT_FALSE(plan[5].option5);
    EXPECT_TRUE(plan[5].option6);
    EXPECT_EQ(plan[5].style, LayerStyleKind::SetkaCopy);
    EXPECT_EQ(plan[6].style, LayerStyleKind::None);

    // A floor switch covers only the five layers of the floor itself, without the shared grid. The
    // wall gets the plain style here instead of the full one.
    const std::vector<LayerEntry> switched = FloorSwitchPlan(names, 1, false);
    ASSERT_EQ(switched.size(), 5u);
    EXPECT_EQ(switched[0].dataset, QStringLiteral("main_1"));
    EXPECT_EQ(switched[0].style, LayerStyleKind::Wall);
    EXPECT_EQ(switched[3].dataset, QStringLiteral("x_1"));
    // The false passed above hides x_1 but does not remove it from the plan.
    EXPECT_FALSE(switched[3].visible);
    EXPECT_EQ(FloorSwitchPlan(names, 2, true).size(), 2u);

    const std::vector<LayerEntry> grid = GridLayerPlan(names, false);
    // Only grid_top and dist_top belong to the grid plan, and the flag decides whether they are
    // visible.
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_FALSE(grid[0].visible);
}

TEST(FloorLayers, WallStylesAndGridColours)
{
    // The sample values differ from one another, so a result shows which of the two styles it was
    // taken from.
    engine::Style room;
    room.Color = 0x123456;
    room.LineWidth = 7;
    engine::Style setka;
    setka.LineWidth = 3;
    setka.LineStyle = 2;
    const engine::Style wall = LayerDefaultStyle(LayerStyleKind::WallFull, room, setka);
    EXPECT_EQ(wall.Color, 0u);
    EXPECT_EQ(wall.FillColor, 0xFFFFFFu);
    EXPECT_TRUE(wall.FillTransparent);
    EXPECT_EQ(wall.FillStyle, 1);
    EXPECT_FALSE(LayerDefaultStyle(LayerStyleKind::Wall, room, setka).FillTransparent);
    EXPECT_EQ(LayerDefaultStyle(LayerStyleKind::RoomBorder, room, setka), room);

    // The side in the name picks the colour; names with both prefixes, grid and dist, are covered.
    EXPECT_EQ(GridSideColor(QStringLiteral("grid_right")), 0x00FF00u);
    EXPECT_EQ(GridSideColor(QStringLiteral("dist_left")), 0x0000FFu);
    EXPECT_EQ(GridSideColor(QStringLiteral("grid_bottom")), 0xFF0000u);
    EXPECT_EQ(GridSideColor(QStringLiteral("dist_top")), 0x008000u);
    engine::Style side;
    ApplyGridSideStyle(side, QStringLiteral("dist_left"), setka);
    EXPECT_EQ(side.Color, 0x0000FFu);
    // Only the colour depends on the side; line width and line style are copied from the grid
    // style.
    EXPECT_EQ(side.LineWidth, 3);
    EXPECT_EQ(side.LineStyle, 2);
}

TEST(FloorLayers, UnionBoundsWidensInPlace)
{
    // The values run left, top, right, bottom with top above bottom. The union therefore takes the
    // smaller left and bottom and the larger top and right: 0, 20, 15, -5.
    engine::Rect acc{0, 10, 10, 0};
    const engine::Rect r{5, 20, 15, -5};
    engine::Rect& result = UnionBounds(acc, r);
    // The returned reference is the first argument itself, not a new rectangle.
    EXPECT_EQ(&result, &acc);
    EXPECT_EQ(acc, (engine::Rect{0, 20, 15, -5}));
}
