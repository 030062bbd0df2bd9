// MapInfo tables read into an underlay dataset: styles back through the mapping, and a floor
// exported and imported again.

#include "tests/output/output_fixture.h"

#include "engine/geometry_text.h"
#include "output/mitab_c.h"
#include "output/tab_export.h"
#include "output/tab_import.h"

#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace kvz::test {
namespace {

using namespace output;

// Writes small MapInfo files, imports them into a mixed dataset and compares the records that come
// out with what was written. SetUp first writes the style mapping the expected styles depend on,
// then creates the target dataset. A test makes its source either with the mitab_c calls, through
// Point and Shape, or as interchange text through WriteMif. It then runs ImportTabToDataset on
// target and reads the records back with Imported, in the order they were imported. A source made
// with mitab_c has to be closed before it is imported. The last test gets its table from the floor
// export instead, so both directions of the mapping are exercised.
class TabImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile map(ed.Path(QStringLiteral("quontomapinfostyles.dat")));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // An entry holds the underlay's style, three asterisks and the MapInfo pattern. So line
        // pattern 0 becomes style 7, line pattern 1 becomes 8 and brush pattern 3 becomes fill 6;
        // the tests below also use patterns without an entry.
        map.write("[LINE]\r\nstyle_0=7***0\r\nstyle_1=8***1\r\n[REGION]\r\nstyle_0=6***3\r\n");
        map.close();
        under = ed.ws.CreateDataSource(ed.Path(QStringLiteral("under.sdb")), QStringLiteral("img1"));
        ASSERT_TRUE(under);
        // A mixed dataset takes points, lines, regions and texts together, so one import keeps the
        // order of its features across kinds.
        target = under->CreateDataset(QStringLiteral("imgfile"), engine::kDatasetMixed, 0,
                                      WideBounds());
        ASSERT_TRUE(target);
    }

    std::vector<engine::GeometryPtr> Imported()
    {
        std::vector<engine::GeometryPtr> out;
        auto rs = target->Query(QString());
        // The end is tested before the first record is fetched, so an empty dataset gives an empty
        // vector.
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            out.push_back(rs->GetGeometry());
        return out;
    }

    // Declared first so that it is destroyed last: the datasource and dataset handles below are
    // released while the workspace inside ed still exists.
    OutputEditor ed;
    engine::DataSourcePtr under;
    engine::DatasetPtr target;
};

// Writes one symbol feature. Colours are given as MapInfo has them, red in the high byte: 0xFF0000
// is red here and is expected back as 255. The assertion leaves only this helper, so after a
// failed write the calling test still runs on.
void Point(mitab_handle h, int type, double x, double y, int no, int size, int color,
           const QString& font = {})
{
    mitab_feature f = mitab_c_create_feature(h, type);
    // A point is a single vertex in part 0, so the addresses of the two parameters serve as arrays
    // of length one.
    mitab_c_set_points(f, 0, 1, &x, &y);
    mitab_c_set_symbol(f, no, size, color);
    mitab_c_set_font(f, font);
    ASSERT_EQ(mitab_c_write_feature(h, f), 1) << mitab_c_getlasterrormsg().toStdString();
    mitab_c_destroy_feature(f);
}

// Writes one polyline or region with a pen and a brush. Each inner vector becomes a part of its
// own, and the default brush is pattern 2 in red on white.
void Shape(mitab_handle h, int type, std::vector<std::vector<std::pair<double, double>>> parts,
           int penWidth, int penPattern, int penColor, int brushPattern = 2, int fg = 0xFF0000,
           int bg = 0xFFFFFF, int transparent = 0)
{
    mitab_feature f = mitab_c_create_feature(h, type);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // The pairs are split because mitab_c_set_points takes the x and the y values as two
        // separate arrays.
        std::vector<double> xs, ys;
        for (const auto& [x, y] : parts[p]) {
            xs.push_back(x);
            ys.push_back(y);
        }
        mitab_c_set_points(f, static_cast<int>(p), static_cast<int>(xs.size()), xs.data(),
                           ys.data());
    }
    mitab_c_set_pen(f, penWidth, penPattern, penColor);
    // The colours go before the pattern here, while this helper takes the pattern before the
    // colours; swapping them would compile without a complaint, as they are all ints.
    mitab_c_set_brush(f, fg, bg, brushPattern, transparent);
    ASSERT_EQ(mitab_c_write_feature(h, f), 1) << mitab_c_getlasterrormsg().toStdString();
    mitab_c_destroy_feature(f);
}

TEST_F(TabImportTest, FeaturesComeInWithTheirStyles)
{
    const QString file = ed.Path(QStringLiteral("in.tab"));
    // The bounds go high, low, high, low. A native table stores coordinates as integers spread
    // over these bounds, which is why positions are later compared to 1e-6 and not exactly.
    mitab_handle h = mitab_c_create(file, QStringLiteral("tab"), QStringLiteral("Units \"m\""),
                                    1000, -1000, 1000, -1000);
    ASSERT_TRUE(h);
    ASSERT_EQ(mitab_c_add_field(h, QStringLiteral("name"), TABFT_Char, 20, 0, 0, 0), 0);
    Point(h, TABFC_Point, 1.5, 2.5, 32, 8, 0xFF0000);
    Point(h, TABFC_FontPoint, 3, 4, 40, 12, 0x00FF00, QStringLiteral("ROvovezovu"));
    Point(h, TABFC_FontPoint, 5, 6, 50, 14, 0, QStringLiteral("Wingdings"));
    // Two parts in one feature, to show that they stay together in one record instead of becoming
    // two lines.
    Shape(h, TABFC_Polyline, {{{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}}, 3, 1, 0x0000FF);
    Shape(h, TABFC_Region, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 2, 1, 0x000000, 3, 0x00FF00,
          0x0000FF, 0);
    // Neither pen pattern 2 nor brush pattern 1 is in the mapping, so this region shows the
    // fallback values; its last argument makes the fill transparent.
    Shape(h, TABFC_Region, {{{20, 0}, {30, 0}, {30, 10}}}, 25, 2, 0x000000, 1, 0, 0, 1);
    mitab_feature t = mitab_c_create_feature(h, TABFC_Text);
    const double tx = 7, ty = 8;
    mitab_c_set_points(t, 0, 1, &tx, &ty);
    mitab_c_set_text(t, QString::fromUtf8("Сарай"));
    mitab_c_set_font(t, QStringLiteral("Arial"));
    // Angle 45 and height 10 are followed by the text and background colours; the checks below
    // expect the angle unchanged, the height as 3.5 and the red as 0x0000FF.
    mitab_c_set_text_display(t, 45, 10, 0, 0xFF0000, 0xFFFFFF, -1, -1, -1);
    ASSERT_EQ(mitab_c_write_feature(h, t), 1);
    mitab_c_destroy_feature(t);
    // The table has to be complete on disk before the importer opens it under the same name.
    mitab_c_close(h);

    TabImportResult result;
    ASSERT_TRUE(ImportTabToDataset(file, target, &result)) << common::LastError().toStdString();
    // Three points, three shapes and one text make seven. All are of kinds the underlay takes, so
    // the read and imported counts agree.
    EXPECT_EQ(result.Read, 7);
    EXPECT_EQ(result.Imported, 7);
    EXPECT_TRUE(result.Complete);
    const auto g = Imported();
    ASSERT_EQ(g.size(), 7u);

    // Returns a copy of the record's whole style, so despite its name it serves the line and the
    // regions too.
    const auto symbol = [&](int i) { return *g[static_cast<std::size_t>(i)]->GetStyle(); };
    EXPECT_EQ(symbol(0).SymbolCode, 100015); // "Map Symbols" 32
    EXPECT_EQ(symbol(0).SymbolSize, 100);    // 8 counts as 10
    EXPECT_EQ(symbol(0).Color, 255u);
    EXPECT_NEAR(static_cast<engine::GeoPoint&>(*g[0]).X, 1.5, 1e-6);
    EXPECT_EQ(symbol(1).SymbolCode, 60294);
    EXPECT_EQ(symbol(1).SymbolSize, 270);
    EXPECT_EQ(symbol(1).Color, 0x00FF00u);
    EXPECT_EQ(symbol(2).SymbolCode, 1300); // a font outside the table without an entry

    ASSERT_EQ(g[3]->GeometryType(), engine::kGeoLine);
    EXPECT_EQ(g[3]->PartCount(), 2);
    EXPECT_EQ(symbol(3).LineStyle, 8); // a line's pattern 1 is looked up as 1
    EXPECT_EQ(symbol(3).LineWidth, 10);
    // Blue 0x0000FF comes back as 0xFF0000 because the engine keeps red in the low byte.
    EXPECT_EQ(symbol(3).Color, 0xFF0000u);

    ASSERT_EQ(g[4]->GeometryType(), engine::kGeoRegion);
    EXPECT_EQ(symbol(4).LineStyle, 7); // a region's pattern 1 is looked up as 0
    EXPECT_EQ(symbol(4).LineWidth, 5);
    EXPECT_EQ(symbol(4).FillStyle, 6);
    EXPECT_EQ(symbol(4).FillColor, 0x00FF00u);
    EXPECT_EQ(symbol(4).FillBackColor, 0xFF0000u);
    EXPECT_FALSE(symbol(4).FillTransparent);
    EXPECT_TRUE(symbol(5).FillTransparent);
    EXPECT_EQ(symbol(5).FillStyle, 1); // no entry: none
    EXPECT_EQ(symbol(5).LineWidth, 5); // pen width 25
    EXPECT_EQ(symbol(5).LineStyle, 0); // pattern 2 without an entry

    ASSERT_EQ(g[6]->GeometryType(), engine::kGeoText);
    const auto& text = static_cast<engine::GeoText&>(*g[6]);
    EXPECT_EQ(text.GetPart(1)->Text, QString::fromUtf8("Сарай"));
    EXPECT_DOUBLE_EQ(text.GetPart(1)->Angle, 45);
    EXPECT_NEAR(text.GetPart(1)->X, 7, 1e-6);
    EXPECT_DOUBLE_EQ(text.GetTextStyle().FontHeight, 3.5); // height 10
    EXPECT_EQ(text.GetTextStyle().Align, 1);
    EXPECT_EQ(text.GetTextStyle().Color, 0x0000FFu);
    EXPECT_EQ(text.GetTextStyle().FontName, QStringLiteral("Arial"));
}

// The same importer takes an interchange file, and a failed import leaves its reason in
// common::LastError, with the file name on the first line and the cause after a carriage return.
TEST_F(TabImportTest, InterchangeFilesAndMissingTables)
{
    const QString mif = ed.Path(QStringLiteral("in.mif"));
    mitab_handle h = mitab_c_create(mif, QStringLiteral("mif"), QStringLiteral("Units \"m\""),
                                    100, 0, 100, 0);
    ASSERT_TRUE(h);
    mitab_c_add_field(h, QStringLiteral("a"), TABFT_Char, 10, 0, 0, 0);
    Shape(h, TABFC_Polyline, {{{1, 1}, {2, 3}}}, 1, 2, 0);
    mitab_c_close(h);
    ASSERT_TRUE(ImportTabToDataset(mif, target)) << common::LastError().toStdString();
    // Each test gets a new fixture with an empty target, so the count is that of this one import.
    EXPECT_EQ(target->RecordCount(), 1);

    // A refused file says why.
    const QString none = ed.Path(QStringLiteral("none.tab"));
    EXPECT_FALSE(ImportTabToDataset(none, target));
    EXPECT_EQ(common::LastError(), QString::fromUtf8("Ошибка открытия файла \"") + none +
                                       QString::fromUtf8("\".\rФайл не найден."));
    const QString bad = ed.Path(QStringLiteral("bad.tab"));
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A table definition that stops before its fields, with no map or data file beside it: the
    // file exists, so the cause cannot be that it was not found.
    junk.write("!table\r\n!version 300\r\nDefinition Table\r\n  Type NATIVE\r\n");
    junk.close();
    EXPECT_FALSE(ImportTabToDataset(bad, target));
    const QString why = common::LastError();
    EXPECT_TRUE(why.startsWith(QString::fromUtf8("Ошибка открытия файла \"") + bad +
                               QStringLiteral("\".\r")))
        << why.toStdString();
    // The rest of the message is the driver's own wording, so the test asks only that something
    // follows the fixed opening.
    EXPECT_GT(why.size(), (QString::fromUtf8("Ошибка открытия файла \"") + bad + "\".\r").size())
        << why.toStdString();
}

// A MapInfo interchange file as MapInfo writes one: header, body bytes as they stand, and a
// .mid of one empty value a feature.
QString WriteMif(const QString& path, const char* charset, const QByteArray& body, int features)
{
    QFile mif(path);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(mif.open(QIODevice::WriteOnly));
    mif.write(QByteArray("Version 300\r\nCharset \"") + charset +
              "\"\r\nDelimiter \",\"\r\nCoordSys NonEarth Units \"m\" Bounds (-1000, -1000) "
              "(1000, 1000)\r\nColumns 1\r\n  a Char(10)\r\nData\r\n\r\n" +
              body);
    mif.close();
    // The path has to contain ".mif"; otherwise both names would be the same and the second write
    // would replace the first.
    QFile mid(QString(path).replace(QStringLiteral(".mif"), QStringLiteral(".mid")));
    EXPECT_TRUE(mid.open(QIODevice::WriteOnly));
    // Starts from one line feed a feature and turns each into an empty quoted value: 2 gives two
    // lines of "" ending in CR LF. The file is closed when mid goes out of scope, before the
    // caller imports it.
    mid.write(QByteArray(features, '\n').replace("\n", "\"\"\r\n"));
    return path;
}

// The cast is unchecked, so the caller must know the record is a text, and the reference is good
// only while the geometry is held.
const engine::GeoText& TextOf(const engine::GeometryPtr& g)
{
    return static_cast<const engine::GeoText&>(*g);
}

// MapInfo's text height is the height of the text's box: one of 10 comes in 3.5 high.
TEST_F(TabImportTest, ATextComesInAtThreeAndAHalfTenthsOfItsBoxHeight)
{
    const QString file = WriteMif(
        ed.Path(QStringLiteral("texts.mif")), "WindowsCyrillic",
        common::ToCp1251(QString::fromUtf8("Text\r\n    \"Кухня\"\r\n    10 20 14 21\r\n"
                                           "    Font (\"Arial\",0,0,0)\r\n"
                                           "Text\r\n    \"Жилая\\nкомната\"\r\n    10 30 14 32\r\n"
                                           "    Font (\"Arial\",0,0,0)\r\n")),
        2);
    TabImportResult result;
    ASSERT_TRUE(ImportTabToDataset(file, target, &result)) << common::LastError().toStdString();
    const auto g = Imported();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(TextOf(g[0]).GetPart(1)->Text, QString::fromUtf8("Кухня"));
    // The box runs from 20 to 21, so it is 1 high and gives 1 * 0.35.
    EXPECT_NEAR(TextOf(g[0]).GetTextStyle().FontHeight, 0.35, 1e-3);
    // The file holds a backslash and an n between the two words; the import turns them into a real
    // line feed.
    EXPECT_EQ(TextOf(g[1]).GetPart(1)->Text, QString::fromUtf8("Жилая\nкомната"));
    // The box is 2 high and holds two lines, yet the result is 2 * 0.35: the height is taken from
    // the whole box, not from one line.
    EXPECT_NEAR(TextOf(g[1]).GetTextStyle().FontHeight, 0.7, 1e-3);
}

// A table damaged after its first features: what was read is kept, and the result says how far
// the import came instead of passing for the whole table.
TEST_F(TabImportTest, ATableCutShortSaysHowFarTheImportCame)
{
    const QString file = ed.Path(QStringLiteral("long.tab"));
    mitab_handle h = mitab_c_create(file, QStringLiteral("tab"), QStringLiteral("Units \"m\""),
                                    1000, -1000, 1000, -1000);
    ASSERT_TRUE(h);
    mitab_c_add_field(h, QStringLiteral("a"), TABFT_Char, 10, 0, 0, 0);
    for (int i = 0; i < 20; ++i) {
        std::vector<std::pair<double, double>> ring;
        // Forty steps of 0.157 go about once round a circle of radius 3. The many vertices make
        // the map file long enough to be cut in the middle of its features.
        for (int k = 0; k < 40; ++k)
            ring.emplace_back(i * 10 + 3 * std::cos(k * 0.157), 3 * std::sin(k * 0.157));
        Shape(h, TABFC_Region, {ring}, 1, 2, 0);
    }
    mitab_c_close(h);
    const QString map = ed.Path(QStringLiteral("long.map"));
    // Guards the cut below: on a shorter file resize would lengthen it instead.
    ASSERT_GT(QFileInfo(map).size(), 2600);
    ASSERT_TRUE(QFile::resize(map, 2600));

    TabImportResult result;
    // A partial import still succeeds; the shortfall shows in Complete and in the error text, not
    // in the return value.
    ASSERT_TRUE(ImportTabToDataset(file, target, &result)) << common::LastError().toStdString();
    EXPECT_FALSE(result.Complete);
    // The exact count depends on how the driver lays features out in the file, so only its limits
    // are checked.
    EXPECT_GT(result.Read, 0);
    EXPECT_LT(result.Read, 20);
    EXPECT_EQ(result.Imported, result.Read);
    EXPECT_EQ(target->RecordCount(), result.Read);
    // The failed object is the one after the last read: with 5 read, the text names object 6.
    EXPECT_EQ(common::LastError(), QString::fromUtf8("Прочитано объектов: %1; объект %2 не "
                                                     "удалось прочитать.")
                                       .arg(result.Read)
                                       .arg(result.Read + 1));
}

// A "Neutral" table says nothing of its code page: Russian text in it is code page 1251 unless
// its bytes are UTF-8.
TEST_F(TabImportTest, ANeutralTableKeepsItsRussianText)
{
    // The superscript two does not exist in code page 1251, so the full text can stand only in the
    // UTF-8 file; the other file gets just the first word.
    const QString text = QString::fromUtf8("Кухня, 12 м²");
    // A byte array, so that replacing the placeholder puts the encoded bytes in unchanged.
    const QByteArray body = "Text\r\n    \"%1\"\r\n    1 1 5 2\r\n    Font (\"Arial\",0,0,0)\r\n";
    const QString cp1251 =
        WriteMif(ed.Path(QStringLiteral("neutral.mif")), "Neutral",
                 QByteArray(body).replace("%1", common::ToCp1251(QString::fromUtf8("Кухня"))), 1);
    const QString utf8 = WriteMif(ed.Path(QStringLiteral("neutral8.mif")), "Neutral",
                                  QByteArray(body).replace("%1", text.toUtf8()), 1);
    ASSERT_TRUE(ImportTabToDataset(cp1251, target)) << common::LastError().toStdString();
    // The second import adds to the same dataset, so record 0 comes from the first file and record
    // 1 from the second.
    ASSERT_TRUE(ImportTabToDataset(utf8, target)) << common::LastError().toStdString();
    const auto g = Imported();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(TextOf(g[0]).GetPart(1)->Text, QString::fromUtf8("Кухня"));
    EXPECT_EQ(TextOf(g[1]).GetPart(1)->Text, text);
}

// Arcs, rectangles and ellipses are not imported, and neither is a shape the underlay cannot
// place; each is counted, and the user is told.
TEST_F(TabImportTest, ShapesTheUnderlayDoesNotTakeAreSkippedAndCounted)
{
    const QString file =
        WriteMif(ed.Path(QStringLiteral("shapes.mif")), "WindowsCyrillic",
                 "Arc 0 0 10 10\r\n    0 90\r\n    Pen (1,2,0)\r\n"
                 "Rect 0 0 5 5\r\n    Pen (1,2,0)\r\n    Brush (2,16711680,16777215)\r\n"
                 "Roundrect 0 0 5 5 1\r\n    Pen (1,2,0)\r\n    Brush (2,16711680,16777215)\r\n"
                 "Ellipse 0 0 8 4\r\n    Pen (1,2,0)\r\n    Brush (2,16711680,16777215)\r\n"
                 "Point nan inf\r\n    Symbol (35,0,12)\r\n"
                 "Point 1e20 5\r\n    Symbol (35,0,12)\r\n"
                 "Pline 2\r\n1 1\r\n2 2\r\n    Pen (1,2,0)\r\n"
                 "Point 3 4\r\n    Symbol (35,0,12)\r\n",
                 8);
    TabImportResult result;
    ASSERT_TRUE(ImportTabToDataset(file, target, &result)) << common::LastError().toStdString();
    // Complete concerns reading only: every feature was read, though six of the eight were left
    // out.
    EXPECT_TRUE(result.Complete);
    EXPECT_EQ(result.Read, 8);
    EXPECT_EQ(result.Imported, 2);
    // The arc, the two rectangles and the ellipse; with 2 unplaced and 2 imported they add up to
    // the 8 read.
    EXPECT_EQ(result.Skipped, 4);
    EXPECT_EQ(result.Unplaced, 2);
    const auto g = Imported();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0]->GeometryType(), engine::kGeoLine);
    EXPECT_NEAR(static_cast<engine::GeoPoint&>(*g[1]).X, 3, 1e-9);
    EXPECT_EQ(TabImportSkippedText(result),
              QString::fromUtf8("Импортировано объектов: 2 из 8.\rПропущено объектов, которые "
                                "подложка не принимает (дуги, прямоугольники, эллипсы и другие): "
                                "4.\rПропущено объектов без координат или с координатами вне "
                                "допустимых пределов: 2."));
    // When as many were imported as read and nothing was left out, there is nothing to tell and
    // the text is empty.
    EXPECT_EQ(TabImportSkippedText(TabImportResult{3, 3, 0, 0, true}), QString());
}

// Exports a floor with two points and a region, imports the table and expects the same values,
// except for the line width, which MapInfo's pen widths cannot hold exactly.
TEST_F(TabImportTest, FloorGoesOutAndComesBack)
{
    engine::DataSourcePtr kvz = ed.MakeProject(1);
    // The condition is false for every record, so the recordset starts empty and serves only for
    // adding.
    auto objects = ed.Dataset(QStringLiteral("object_1"))->Query(QStringLiteral("-1>0"));
    engine::GeoPoint p(10.123456, 20.654321);
    engine::Style a;
    a.SymbolCode = 60129;
    a.Color = 0x112233;
    p.SetStyle(a);
    ASSERT_TRUE(objects->AddNew(p) && objects->Update());
    engine::GeoPoint q(11, 21);
    engine::Style b;
    b.SymbolCode = 100050;
    q.SetStyle(b);
    ASSERT_TRUE(objects->AddNew(q) && objects->Update());
    engine::GeoRegion r = Square(3.141593, 2.718282, 2);
    engine::Style fill;
    fill.FillColor = 0x00A0FF;
    fill.FillStyle = 6;
    fill.LineWidth = 3;
    fill.Color = 0x0000FF;
    r.SetStyle(fill);
    ASSERT_TRUE(objects->AddNew(r) && objects->Update());

    output::TabExportContext ctx;
    ctx.Project = kvz;
    ctx.FloorSuffix = QStringLiteral("1");
    const QString file = ed.Path(QStringLiteral("round.tab"));
    ASSERT_TRUE(ExportFloorToTab(file, ctx)) << common::LastError().toStdString();
    ASSERT_TRUE(ImportTabToDataset(file, target)) << common::LastError().toStdString();
    const auto g = Imported();
    ASSERT_EQ(g.size(), 3u);
    const auto& p2 = static_cast<engine::GeoPoint&>(*g[0]);
    EXPECT_NEAR(p2.X, 10.123456, 1e-6);
    EXPECT_NEAR(p2.Y, 20.654321, 1e-6);
    EXPECT_EQ(g[0]->GetStyle()->SymbolCode, 60129);
    // The three bytes differ, so a byte order changed on one way only would show as 0x332211.
    EXPECT_EQ(g[0]->GetStyle()->Color, 0x112233u);
    EXPECT_EQ(g[1]->GetStyle()->SymbolCode, 100050);
    const auto& r2 = static_cast<engine::GeoRegion&>(*g[2]);
    EXPECT_NEAR(r2.GetPart(1).Item(1).X, 3.141593, 1e-6);
    EXPECT_NEAR(r2.GetPart(1).Item(1).Y, 2.718282, 1e-6);
    EXPECT_EQ(g[2]->GetStyle()->FillColor, 0x00A0FFu);
    EXPECT_EQ(g[2]->GetStyle()->FillStyle, 6); // through the mapping and back: [REGION] 6 <-> 3
    EXPECT_EQ(g[2]->GetStyle()->Color, 0x0000FFu);
    EXPECT_EQ(g[2]->GetStyle()->LineWidth, 5); // 3 -> pen 2 -> 5
}

} // namespace
} // namespace kvz::test
