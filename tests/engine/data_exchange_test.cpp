// The exchange object with drawings: DXF written, read back through GDAL and read into a
// dataset.

#include "tests/engine/engine_fixture.h"
#include "tests/output/ezdxf_reader.h"

#include "engine/data_exchange.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/ogr_bridge.h"
#include "engine/resource_library.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <map>
#include <vector>

namespace kvz::test {
namespace {

// One entity as GDAL reports it, copied out so that it outlives the GDAL feature and dataset it
// came from.
struct ReadFeature {
    QString subclasses;
    QString text;
    QString style;
    std::unique_ptr<OGRGeometry> geometry;
};

// Reads an exported file with GDAL instead of the engine's own import, so that an error shared by
// the export and the import cannot hide. Entities come in the order of the layer. A file that does
// not open gives an empty list, the same as a drawing without entities, so callers check the size
// or the counts.
std::vector<ReadFeature> ReadDxf(const QString& path)
{
    // GDALOpenEx finds a driver only among those already registered.
    engine::ogr::EnsureDrivers();
    std::vector<ReadFeature> out;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(QFile::encodeName(path).constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!ds)
        return out;
    OGRLayer* layer = ds->GetLayer(0);
    while (OGRFeature* f = layer->GetNextFeature()) {
        ReadFeature r;
        // GetFieldIndex gives -1 for a field the layer lacks; such a field is read as empty text.
        const int sub = f->GetFieldIndex("SubClasses");
        const int text = f->GetFieldIndex("Text");
        r.subclasses = sub >= 0 ? QString::fromUtf8(f->GetFieldAsString(sub)) : QString();
        r.text = text >= 0 ? QString::fromUtf8(f->GetFieldAsString(text)) : QString();
        // GetStyleString may return null, which becomes an empty string here.
        r.style = QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        // The feature keeps ownership of the geometry it returns, so a clone is taken before
        // DestroyFeature frees the original. An entity without geometry keeps a null pointer.
        if (f->GetGeometryRef())
            r.geometry.reset(f->GetGeometryRef()->clone());
        out.push_back(std::move(r));
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return out;
}

// Gives each test a datasource of its own with an empty mixed dataset, object_1. Tests fill it
// through Add and write it out through ExportDxf, which names that same dataset as its source.
class DataExchangeTest : public EngineTest {
protected:
    void SetUp() override
    {
        ds = Create();
        objects =
            ds->CreateDataset(QStringLiteral("object_1"), engine::kDatasetMixed, 0, WideBounds());
        ASSERT_TRUE(objects);
    }
    // Stores one object through a recordset whose condition matches nothing; the record is written
    // by Update, not by AddNew. A failed assertion here leaves only this helper, and the calling
    // test goes on.
    void Add(const engine::Geometry& g)
    {
        auto rs = objects->Query(QStringLiteral("-1>0"));
        ASSERT_TRUE(rs->AddNew(g));
        ASSERT_TRUE(rs->Update());
    }
    // Returns the result of the export instead of asserting it, so that the caller can add the
    // engine's error text to its own message.
    bool ExportDxf(const QString& file)
    {
        engine::DataExchange ex(ds);
        ex.SourceName = QStringLiteral("object_1");
        ex.FileName = file;
        ex.Option3 = true;
        ex.Format = engine::kExchangeDxf;
        ex.Option10 = 10000;
        return ex.Export();
    }

    engine::DataSourcePtr ds;
    engine::DatasetPtr objects;
};

TEST_F(DataExchangeTest, DxfHoldsEveryKindOfObjectWithExactCoordinates)
{
    engine::GeoPoint point(10.1234567, 20.7654321);
    engine::Style red;
    // Colours keep red in the lowest byte, so 0x0000FF is red; the reader's style string writes
    // the same colour as #ff0000, which is checked below.
    red.Color = 0x0000FF;
    point.SetStyle(red);
    // The order of the Add calls matters: the checks below take f[0] for this point and f[1] for
    // the line added next.
    Add(point);
    engine::GeoLine line(engine::Points{{0.5, 0.25}, {12.345678, 3.5}, {20, -1.125}});
    engine::Style wide;
    wide.LineWidth = 5;
    line.SetStyle(wide);
    Add(line);
    // A wall: a region filled solid, with a hole.
    engine::GeoRegion wall = Square(100, 100, 10);
    wall.AddPart(engine::Points{{102, 102}, {104, 102}, {104, 104}, {102, 104}});
    engine::Style solid;
    solid.FillStyle = 0;
    solid.FillColor = 0x808080;
    wall.SetStyle(solid);
    Add(wall);
    // An outline only.
    engine::GeoRegion outline = Square(0, 50, 2);
    engine::Style hollow;
    hollow.FillStyle = 1;
    outline.SetStyle(hollow);
    Add(outline);
    engine::GeoText text;
    engine::TextStyle ts;
    ts.FontHeight = 0.35;
    ts.Align = 6;
    text.SetTextStyle(ts);
    // A part is its text, x, y and angle in degrees. The checks below look for the position 3.25,
    // 4.5 and for a:30 in the style string.
    text.AddPart({QString::fromUtf8("Кухня 12,5"), 3.25, 4.5, 30.0});
    Add(text);
    engine::GeoCircle circle({50, 50}, 2.0);
    circle.SetStyle(hollow);
    Add(circle);
    engine::GeoCompound group;
    // The group is expected to come out as its members, with no entity of its own: its point makes
    // the second AcDbPoint and its line the sixth polyline.
    group.AddGeometry(engine::GeoPoint(7, 7));
    group.AddGeometry(engine::GeoLine(engine::Points{{7, 7}, {8, 9}}));
    Add(group);

    const QString file = Path(QStringLiteral("floor.dxf"));
    ASSERT_TRUE(ExportDxf(file)) << engine::EngineError().Description().toStdString();
    const std::vector<ReadFeature> f = ReadDxf(file);
    // Indexing the map with a kind the file lacks gives 0, so a missing kind shows up as a wrong
    // count.
    std::map<QString, int> kinds;
    for (const ReadFeature& r : f)
        ++kinds[r.subclasses];
    EXPECT_EQ(kinds[QStringLiteral("AcDbEntity:AcDbPoint")], 2);
    EXPECT_EQ(kinds[QStringLiteral("AcDbEntity:AcDbHatch")], 1); // the solid wall only
    // The line, two wall rings, the outline, the circle and the group's line.
    EXPECT_EQ(kinds[QStringLiteral("AcDbEntity:AcDbPolyline")], 6);
    EXPECT_EQ(kinds[QStringLiteral("AcDbEntity:AcDbMText")], 1);

    // Guards the direct use of f[0] and f[1] below.
    ASSERT_GE(f.size(), 2u);
    const auto* p = f[0].geometry->toPoint();
    EXPECT_NEAR(p->getX(), 10.1234567, 1e-6);
    EXPECT_NEAR(p->getY(), 20.7654321, 1e-6);
    EXPECT_TRUE(f[0].style.contains(QStringLiteral("#ff0000"))) << f[0].style.toStdString();
    const auto* l = f[1].geometry->toLineString();
    ASSERT_EQ(l->getNumPoints(), 3);
    // GDAL counts points from 0: getX(1) belongs to the second point, 12.345678, and getY(2) to
    // the third, -1.125.
    EXPECT_NEAR(l->getX(1), 12.345678, 1e-6);
    EXPECT_NEAR(l->getY(2), -1.125, 1e-6);
    // A reader sizes the text by its capitals.
    const engine::TextLineMetrics m = engine::MeasureTextLine(ts, engine::TextViewScale());
    // The style check below compares the size in the file with this height; a zero would make that
    // comparison meaningless.
    ASSERT_GT(m.CapHeight, 0.0);
    for (const ReadFeature& r : f)
        if (r.subclasses.endsWith(QStringLiteral("AcDbMText"))) {
            EXPECT_EQ(r.text, QString::fromUtf8("Кухня 12,5"));
            const auto* at = r.geometry->toPoint();
            EXPECT_NEAR(at->getX(), 3.25, 1e-6);
            EXPECT_NEAR(at->getY(), 4.5, 1e-6);
            EXPECT_TRUE(r.style.contains(QStringLiteral("a:30"))) << r.style.toStdString();
            // The style string gives the size in ground units with three significant digits, so a
            // height of 0.2534 would be looked for as "s:0.253g".
            EXPECT_TRUE(r.style.contains(QStringLiteral("s:%1g").arg(m.CapHeight, 0, 'g', 3)))
                << r.style.toStdString() << " " << m.CapHeight;
        }
    // The circle comes out as a closed polyline of its segments, on the circle.
    for (const ReadFeature& r : f)
        if (r.geometry && wkbFlatten(r.geometry->getGeometryType()) == wkbLineString) {
            const auto* ls = r.geometry->toLineString();
            // Picks out the circle by its first vertex. Its x lies between 48 and 52, while the
            // other polylines start far from 50, near 0, 7 or 100. A missing circle would pass
            // this loop unseen, but the count of six polylines above catches it.
            if (std::abs(ls->getX(0) - 50) > 3)
                continue;
            EXPECT_GT(ls->getNumPoints(), 30);
            // Vertices must lie on the circle itself, at distance 2 from its centre, not merely
            // near it.
            for (int i = 0; i < ls->getNumPoints(); ++i)
                EXPECT_NEAR(std::hypot(ls->getX(i) - 50, ls->getY(i) - 50), 2.0, 1e-6);
        }
}

// Takes a line and a text from object_1 through a file into a second datasource, then checks type,
// position, colour and text height. It goes on to two failures, one of the import and one of the
// export, which must leave nothing behind.
TEST_F(DataExchangeTest, DxfReadsBackIntoAnUnderlayDataset)
{
    engine::GeoLine line(engine::Points{{1, 2}, {3, 4}});
    engine::Style s;
    s.Color = 0x00FF00;
    line.SetStyle(s);
    Add(line);
    engine::GeoText text;
    engine::TextStyle ts;
    ts.FontHeight = 2.5;
    text.SetTextStyle(ts);
    text.AddPart({QString::fromUtf8("Подвал"), 5, 6, 0});
    Add(text);
    const QString file = Path(QStringLiteral("under.dxf"));
    ASSERT_TRUE(ExportDxf(file));

    // The target is a separate datasource, so the records checked below can only have come through
    // the file.
    auto under = ws.CreateDataSource(Path(QStringLiteral("under.sdb")), QStringLiteral("img1"));
    ASSERT_TRUE(under);
    engine::DataExchange ex(under);
    ex.FileName = file;
    ex.Format = engine::kExchangeDxf;
    ex.Option3 = true;
    ex.VectorTargetName = QStringLiteral("imgfile");
    ex.Option9 = true;
    ex.ImportParams.FileName = dir.path();
    ex.ImportParams.Option4 = true;
    ASSERT_TRUE(ex.Import()) << engine::EngineError().Description().toStdString();
    auto d = under->Datasets().Item(QStringLiteral("imgfile"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->DatasetType(), engine::kDatasetMixed);
    auto rs = d->Query(QString());
    // Two objects went out and two must come back, in the same order: the line first, then the
    // text.
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->MoveFirst();
    auto g = rs->GetGeometry();
    // The type is asserted before the cast, since static_cast does not check it and a wrong type
    // would be undefined behaviour.
    ASSERT_EQ(g->GeometryType(), engine::kGeoLine);
    // Parts and points of the engine's geometry count from 1, unlike GDAL's: Item(2) of the line
    // from (1,2) to (3,4) is its end, with X = 3.
    EXPECT_NEAR(static_cast<engine::GeoLine&>(*g).GetPart(1).Item(2).X, 3.0, 1e-9);
    EXPECT_EQ(g->GetStyle()->Color, 0x00FF00u);
    rs->MoveNext();
    g = rs->GetGeometry();
    ASSERT_EQ(g->GeometryType(), engine::kGeoText);
    const auto& t = static_cast<engine::GeoText&>(*g);
    EXPECT_EQ(t.GetPart(1)->Text, QString::fromUtf8("Подвал"));
    // The file holds the height of capitals, rounded in the reader's style string.
    EXPECT_NEAR(t.GetTextStyle().FontHeight, 2.5, 2.5e-3);

    // A file that is not a drawing leaves no dataset.
    engine::DataExchange bad(under);
    // Nothing has written this file, so the import fails before it has anything to store; the
    // target dataset must not be left behind empty.
    bad.FileName = Path(QStringLiteral("none.dxf"));
    bad.Format = engine::kExchangeDxf;
    bad.VectorTargetName = QStringLiteral("other");
    EXPECT_FALSE(bad.Import());
    EXPECT_FALSE(under->Datasets().Item(QStringLiteral("other")));
    // The export needs a vector dataset of the datasource.
    engine::DataExchange none(ds);
    // The fixture creates only object_1, so this source does not exist. The export has to notice
    // that without leaving an output file.
    none.SourceName = QStringLiteral("object_9");
    none.FileName = Path(QStringLiteral("x.dxf"));
    none.Format = engine::kExchangeDxf;
    EXPECT_FALSE(none.Export());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.dxf"))));
}

// A DXF drawing as CAD programs write one: its entities section, each entity a group of codes.
QByteArray DxfPoint(const char* x, const char* y)
{
    // DXF is made of pairs of lines, a group code and its value: 0 starts an entity, 8 names the
    // layer, and 10, 20 and 30 are x, y and z. Coordinates are passed as text so that a test can
    // write values such as "nan" or "1e20".
    return QByteArray("  0\nPOINT\n  8\n0\n 10\n") + x + "\n 20\n" + y + "\n 30\n0\n";
}

// With ended = false the closing ENDSEC and EOF are left off, so the file stops wherever the given
// entities stop.
QByteArray DxfDrawing(const QByteArray& entities, bool ended = true)
{
    return "  0\nSECTION\n  2\nENTITIES\n" + entities +
           (ended ? QByteArray("  0\nENDSEC\n  0\nEOF\n") : QByteArray());
}

// A drawing damaged in its third entity: the two before it are kept and the import says it did
// not reach the end; coordinates no survey has are left out and counted, zone-prefixed ones are
// kept within the dataset's bounds; a file the driver refuses says why.
TEST_F(DataExchangeTest, DrawingReadInPartSaysSo)
{
    // Returns the full path. The QFile closes and flushes as the lambda ends, so the data is on
    // disk before the import opens the file.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    auto under = ws.CreateDataSource(Path(QStringLiteral("part.sdb")), QStringLiteral("img1"));
    // The exchange object comes in by reference so that its counters can be read after the call.
    // The dataset of the previous case is deleted first, so the record counts belong to the
    // current file alone; on the first call there is nothing to delete.
    const auto import = [&](engine::DataExchange& ex, const QString& file) {
        under->DeleteDataset(QStringLiteral("imgfile"));
        ex.FileName = file;
        ex.Format = engine::kExchangeDxf;
        ex.VectorTargetName = QStringLiteral("imgfile");
        return ex.Import();
    };

    engine::DataExchange cut(under);
    // Two sound points, then a LINE that ends right after group code 20, before its value.
    ASSERT_TRUE(import(
        cut, write(QStringLiteral("cut.dxf"), DxfDrawing(DxfPoint("1", "1") + DxfPoint("2", "2") +
                                                             "  0\nLINE\n  8\n0\n 10\n1\n 20\n",
                                                         false))))
        << engine::EngineError().Description().toStdString();
    // Import returns true for a drawing read in part, so a caller learns of the break only from
    // ReadComplete. The broken line is not counted as read.
    EXPECT_FALSE(cut.ReadComplete);
    EXPECT_EQ(cut.FeaturesRead, 2);
    EXPECT_EQ(cut.FeaturesImported, 2);
    EXPECT_EQ(under->Datasets().Item(QStringLiteral("imgfile"))->RecordCount(), 2);

    engine::DataExchange far(under);
    // Five entities: a point with nan and inf, a point at x = 1e20, a line from (1,1) to x = 1e12,
    // an ordinary point and a zone-prefixed one. The line is left out whole, although its first
    // end is usable.
    ASSERT_TRUE(import(
        far, write(QStringLiteral("far.dxf"),
                   DxfDrawing(DxfPoint("nan", "inf") + DxfPoint("1e20", "5") +
                              "  0\nLINE\n  8\n0\n 10\n1\n 20\n1\n 30\n0\n"
                              " 11\n1e12\n 21\n2\n 31\n0\n" +
                              DxfPoint("3", "4") + DxfPoint("12512345.678", "-6123456.25")))))
        << engine::EngineError().Description().toStdString();
    EXPECT_TRUE(far.ReadComplete);
    EXPECT_EQ(far.FeaturesRead, 5);
    // Skipped and imported add up to read: 3 + 2 = 5. Skipped entities do not make the reading
    // incomplete.
    EXPECT_EQ(far.FeaturesSkipped, 3);
    EXPECT_EQ(far.FeaturesImported, 2);
    const engine::DatasetPtr kept = under->Datasets().Item(QStringLiteral("imgfile"));
    auto rs = kept->Query(QString());
    ASSERT_EQ(rs->RecordCount(), 2);
    // Records keep the order of the file, so the zone-prefixed point is the last one.
    rs->MoveLast();
    const engine::GeometryPtr zone = rs->GetGeometry();
    ASSERT_EQ(zone->GeometryType(), engine::kGeoPoint);
    // Compared exactly, without a tolerance: the decimal text and the literal give the same
    // double, and the import must not round it.
    EXPECT_EQ(static_cast<engine::GeoPoint&>(*zone).X, 12512345.678);
    EXPECT_EQ(static_cast<engine::GeoPoint&>(*zone).Y, -6123456.25);
    const engine::Rect bounds = kept->CreationBounds();
    EXPECT_TRUE(bounds.Contains({3, 4}));
    EXPECT_TRUE(bounds.Contains({12512345.678, -6123456.25}));
    // The bounds must come from the kept coordinates only; had the point at 1e20 counted, Right
    // would not be below 1e20.
    EXPECT_TRUE(std::isfinite(bounds.Right) && bounds.Right < 1e20);

    engine::DataExchange refused(under);
    // The file ends where the value of $ACADVER should follow, inside the header, so no entity is
    // reached and the import fails as a whole, unlike the cut drawing above.
    const QString header =
        write(QStringLiteral("header.dxf"), "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n");
    EXPECT_FALSE(import(refused, header));
    const QString why = engine::EngineError().Description();
    // The message must name the file first and then carry the driver's own reason, which gives the
    // line of the error.
    const QString lead = QStringLiteral("The file %1 cannot be read: ").arg(header);
    EXPECT_TRUE(why.startsWith(lead)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("error at line"))) << why.toStdString();
}

// Russian texts of drawings as CAD programs store them: in the code page of the header up to
// AutoCAD 2004, as "\\U+" escapes where that page lacks a letter, and in UTF-8 from AutoCAD 2007
// on, whatever code page the header names.
TEST_F(DataExchangeTest, EveryDrawingsRussianTextComesInReadable)
{
    const QString kitchen = QString::fromUtf8("Кухня №2");
    // A header with the version and the code page, then one TEXT at (1,2) with height 1 (code 40)
    // and its string under code 1. The stated return type makes the result a QByteArray of its
    // own, even if Qt's string builder turns + into an expression that refers to temporaries.
    const auto drawing = [](const QByteArray& version, const QByteArray& codePage,
                            const QByteArray& text) -> QByteArray {
        return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + version +
               "\n  9\n$DWGCODEPAGE\n  3\n" + codePage + "\n  0\nENDSEC\n" +
               DxfDrawing("  0\nTEXT\n  8\n0\n 10\n1\n 20\n2\n 30\n0\n 40\n1\n  1\n" + text + "\n");
    };
    // "Кухня №2" in code page 1251.
    const char bytes[] = {'\xCA', '\xF3', '\xF5', '\xED', '\xFF', ' ', '\xB9', '2'};
    // The array has no terminating zero, so its length of 8 bytes has to be passed.
    const QByteArray cp1251(bytes, sizeof bytes);
    // The same text stored in four ways. In the escaped case, exactly four hex digits belong to an
    // escape: "\\U+21162" is 2116, the numero sign, followed by a plain 2. One escape has a small
    // u and a small hex letter, and must be read like the others.
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"AutoCAD 2000, code page 1251", drawing("AC1015", "ANSI_1251", cp1251)},
        {"AutoCAD 2000, escapes",
         drawing("AC1015", "ANSI_1252", "\\U+041A\\U+0443\\U+0445\\u+043d\\U+044F \\U+21162")},
        {"AutoCAD 2007, code page 1251 named", drawing("AC1021", "ANSI_1251", kitchen.toUtf8())},
        {"AutoCAD 2018, code page 1252 named", drawing("AC1032", "ANSI_1252", kitchen.toUtf8())},
    };
    auto under = ws.CreateDataSource(Path(QStringLiteral("texts.sdb")), QStringLiteral("img1"));
    ASSERT_TRUE(under);
    for (const auto& c : cases) {
        const QString file = Path(QStringLiteral("text.dxf"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        // Closed explicitly, because the QFile is still in scope when the import opens the same
        // path and buffered bytes would be missing.
        f.close();
        // The cases share one target name; without this the count of 1 below could include an
        // earlier case.
        under->DeleteDataset(QStringLiteral("imgfile"));
        engine::DataExchange ex(under);
        ex.FileName = file;
        ex.Format = engine::kExchangeDxf;
        ex.VectorTargetName = QStringLiteral("imgfile");
        ASSERT_TRUE(ex.Import()) << c.name << ": "
                                 << engine::EngineError().Description().toStdString();
        auto rs = under->Datasets().Item(QStringLiteral("imgfile"))->Query(QString());
        ASSERT_EQ(rs->RecordCount(), 1) << c.name;
        rs->MoveFirst();
        const engine::GeometryPtr g = rs->GetGeometry();
        ASSERT_EQ(g->GeometryType(), engine::kGeoText) << c.name;
        // Compared as UTF-8 strings so that a failure prints readable letters.
        EXPECT_EQ(static_cast<engine::GeoText&>(*g).GetPart(1)->Text.toStdString(),
                  kitchen.toStdString())
            << c.name;
    }
}

// The fill of every region of an underlay dataset, in order: style, see-through, colour and
// whether an outline is drawn.
struct ImportedFill {
    // The defaulted comparison covers all four fields, and comparing two vectors of fills
    // therefore checks their number and order too.
    int fill;
    bool transparent;
    engine::ColorRef color;
    bool outlined;
    bool operator==(const ImportedFill&) const = default;
};

// GoogleTest finds this function because it is in the namespace of the type. Colours print in hex
// without leading zeros, so 0x0000FF shows as ff, and the stream is set back to decimal
// afterwards.
void PrintTo(const ImportedFill& f, std::ostream* os)
{
    *os << "fill " << f.fill << (f.transparent ? " see-through" : "") << " colour " << std::hex
        << f.color << std::dec << (f.outlined ? " outlined" : "");
}

// Imports the file in place of any earlier imgfile dataset and lists its regions in record order.
// A failed import is reported here and gives an empty list if there is no dataset, so the caller's
// comparison fails instead of a null pointer being used.
std::vector<ImportedFill> ImportedFills(const engine::DataSourcePtr& under, const QString& file)
{
    under->DeleteDataset(QStringLiteral("imgfile"));
    engine::DataExchange ex(under);
    ex.FileName = file;
    ex.Format = engine::kExchangeDxf;
    ex.VectorTargetName = QStringLiteral("imgfile");
    EXPECT_TRUE(ex.Import()) << engine::EngineError().Description().toStdString();
    std::vector<ImportedFill> out;
    const engine::DatasetPtr d = under->Datasets().Item(QStringLiteral("imgfile"));
    if (!d)
        return out;
    auto rs = d->Query(QString());
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        const engine::GeometryPtr g = rs->GetGeometry();
        // Other objects are passed over: in the floor's export, outlines are separate lines and
        // must not count as fills.
        if (g->GeometryType() != engine::kGeoRegion)
            continue;
        const engine::Style& s = *g->GetStyle();
        out.push_back(
            {s.FillStyle, s.FillTransparent, s.FillColor, s.LineStyle != engine::kLineNone});
    }
    return out;
}

// A hatch of a drawing comes in as the drawing shows it: its pattern as the map's hatch of the
// nearest directions, the shapes under it showing through, and no outline that the drawing does
// not draw; a solid hatch solid. The drawings are made by a CAD writer that has nothing of ours
// (ezdxf), and by the floor's own DXF export.
TEST_F(DataExchangeTest, EveryHatchOfADrawingComesInWithItsPattern)
{
    const QString theirs = Path(QStringLiteral("hatches.dxf"));
    // Draws nine hatches of 4 by 4 units, ten units apart, in the order of the cases list. The
    // expected list below is matched by position, so a case added to one has to be added to the
    // other at the same place.
    RunPython(QStringLiteral(R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
cases = [("SOLID", 0), ("ANSI31", 0), ("ANSI31", 90), ("LINE", 0), ("LINE", 90), ("NET", 0),
         ("NET", 45), ("ANSI37", 0), ("BRICK", 0)]
for i, (name, angle) in enumerate(cases):
    h = msp.add_hatch()
    if name == "SOLID":
        h.set_solid_fill(color=1)
    else:
        h.set_pattern_fill(name, color=1, angle=angle, scale=0.1)
    h.paths.add_polyline_path([(10 * i, 0), (10 * i + 4, 0), (10 * i + 4, 4), (10 * i, 4)],
                              is_closed=True)
doc.saveas(sys.argv[1])
)"),
              {theirs});
    // The script's color=1 is red in the CAD colour index; with red in the lowest byte that is
    // 0x0000FF.
    const engine::ColorRef red = 0x0000FF;
    // Slanted ANSI31 becomes one diagonal and, turned by 90 degrees, the other. NET is a cross at
    // 0 and a diagonal cross at 45, the same as ANSI37. BRICK, made of horizontal and vertical
    // strokes, comes nearest to the cross. Only the solid hatch hides what is under it.
    const std::vector<ImportedFill> ezdxf = {
        {engine::kFillSolid, false, red, false},
        {engine::kFillBackwardDiagonal, true, red, false},
        {engine::kFillForwardDiagonal, true, red, false},
        {engine::kFillHorizontal, true, red, false},
        {engine::kFillVertical, true, red, false},
        {engine::kFillCross, true, red, false},
        {engine::kFillDiagonalCross, true, red, false},
        {engine::kFillDiagonalCross, true, red, false},
        {engine::kFillCross, true, red, false},
    };

    // The floor's export: a hatch over its background and a see-through one (their outlines are
    // lines of their own).
    const engine::ColorRef green = 0x00A000, yellow = 0x00FFFF;
    // Both squares get a yellow background colour, but only the first is opaque, so only there may
    // yellow appear in the drawing.
    for (const auto& [x, fill, transparent] :
         {std::tuple{0.0, engine::kFillVertical, false},
          std::tuple{10.0, engine::kFillDiagonalCross, true}}) {
        engine::GeoRegion r = Square(x, 0, 4);
        engine::Style st;
        st.FillStyle = fill;
        st.FillTransparent = transparent;
        st.FillColor = green;
        st.FillBackColor = yellow;
        r.SetStyle(st);
        Add(r);
    }
    const QString ours = Path(QStringLiteral("floor.dxf"));
    ASSERT_TRUE(ExportDxf(ours)) << engine::EngineError().Description().toStdString();
    // Two squares give three regions: the opaque one becomes a solid yellow hatch with a
    // see-through green one over it, in that drawing order, and the see-through one gives its
    // green pattern alone.
    const std::vector<ImportedFill> floor = {
        {engine::kFillSolid, false, yellow, false},
        {engine::kFillVertical, true, green, false},
        {engine::kFillDiagonalCross, true, green, false},
    };

    auto under = ws.CreateDataSource(Path(QStringLiteral("under.sdb")), QStringLiteral("img1"));
    ASSERT_TRUE(under);
    EXPECT_EQ(ImportedFills(under, theirs), ezdxf);
    EXPECT_EQ(ImportedFills(under, ours), floor);
}

// A text of two lines read by a DXF reader that has nothing of ours: ezdxf's audit finds no
// error, and the line break is a paragraph break, not a carriage return.
TEST_F(DataExchangeTest, DxfWithAMultiLineTextPassesAnOutsideAudit)
{
    engine::GeoText text;
    engine::TextStyle ts;
    ts.FontName = QStringLiteral("Arial");
    ts.FontHeight = 0.5;
    text.SetTextStyle(ts);
    // Holds a "\r\n" and a lone "\r". Each must count as a single break, so the text comes out as
    // three lines with no empty one between them.
    text.AddPart({QString::fromUtf8("Жилая\r\nкомната\rи кухня"), 1, 2, 0});
    Add(text);
    Add(engine::GeoLine(engine::Points{{0, 0}, {5, 5}}));
    const QString file = Path(QStringLiteral("lines.dxf"));
    ASSERT_TRUE(ExportDxf(file)) << engine::EngineError().Description().toStdString();
    QFile dxf(file);
    ASSERT_TRUE(dxf.open(QIODevice::ReadOnly));
    const QByteArray bytes = dxf.readAll();
    // DXF writes a control character as a caret and a letter, so a carriage return left in the
    // text would appear as ^M; "\\P" is the paragraph break of MTEXT.
    EXPECT_FALSE(bytes.contains("^M"));
    EXPECT_TRUE(bytes.contains("\\P"));

    // Debian's own Python, where python3-ezdxf is installed.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess audit;
    // Prints the number of audit errors, then one line for each MTEXT. Letters stored as \U+XXXX
    // are decoded before the formatting codes are removed, and repr keeps a text with breaks on a
    // single output line, which the split below relies on.
    audit.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import re, sys, ezdxf
from ezdxf.tools.text import plain_mtext
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print(len(auditor.errors))
for e in doc.modelspace().query('MTEXT'):
    text = re.sub(r'\\U\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), e.text)
    print(repr(plain_mtext(text)))
)"),
                         file});
    ASSERT_TRUE(audit.waitForFinished(60000));
    const QString out = QString::fromUtf8(audit.readAllStandardOutput());
    // A script that fails, for instance because ezdxf is not installed, exits with a nonzero code;
    // its error output is shown before any of the results are looked at.
    ASSERT_EQ(audit.exitCode(), 0) << "ezdxf (python3-ezdxf, scripts/deps.sh) failed: "
                                   << audit.readAllStandardError().toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for the error count and one for the only MTEXT; the plain line added to the drawing
    // is not in the query.
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("0")) << out.toStdString();
    // The breaks appear as a backslash and an n, the way repr writes them, hence the doubled
    // backslash in the literal.
    EXPECT_EQ(lines[1], QString::fromUtf8("'Жилая\\nкомната\\nи кухня'")) << out.toStdString();
}

} // namespace
} // namespace kvz::test
