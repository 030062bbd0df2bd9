/*
 * Checks a library of drawing objects kept as folders of .gml files with optional .dat style files
 * beside them. The fixture builds such a tree in a temporary folder, and the tests follow an
 * object's life: listing categories, turning typed names into paths, building a group from a
 * selection, saving and loading it, and placing it at a click. Refusals are covered as well,
 * including unsuitable names, unreadable geometry text and external entities. The last test loads
 * the shipped samples from the source tree.
 */
#include "common/ini_file.h"
#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "engine/geometry_xml.h"
#include "styles/object_library.h"
#include "styles/style_codec.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

using namespace styles;

namespace {

// Opening a file for writing does not create its folders, so they are made first. The one-byte
// default suffices for the listing test, which goes by file names and not by content. A failed
// ASSERT leaves just this helper, and the calling test goes on.
void Touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class ObjectLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
    }
    QString Path(const QString& relative) const { return QDir(root).filePath(relative); }
    QTemporaryDir dir;
    QString root;
};

TEST_F(ObjectLibraryTest, CategoriesAndTheirObjects)
{
    Touch(Path(QString::fromUtf8("Кухня/Плита.gml")));
    Touch(Path(QString::fromUtf8("Кухня/Мойка.gml")));
    Touch(Path(QString::fromUtf8("Кухня/Мойка.dat")));
    Touch(Path(QString::fromUtf8("Кухня/старые/Буфет.gml")));
    Touch(Path(QStringLiteral("objects/hidden.gml")));
    Touch(Path(QStringLiteral("Objects/hidden2.gml")));
    Touch(Path(QString::fromUtf8("Санузел/Ванна.GML")));
    // Seven files give two categories. Folders named "objects" are skipped in either spelling, the
    // .dat is not an object of its own, "Буфет" lies one level too deep for this list, and the
    // .GML extension counts in capitals too.
    const std::vector<LibraryCategory> categories = ListObjectLibrary(root);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].Name, QString::fromUtf8("Кухня"));
    // "Плита" was created first, so this order comes from sorting.
    EXPECT_EQ(categories[0].Objects,
              (QStringList{QString::fromUtf8("Мойка"), QString::fromUtf8("Плита")}));
    EXPECT_EQ(categories[1].Objects, QStringList{QString::fromUtf8("Ванна")});
    // The save dialog offers the same categories, and objects of sub-folders too.
    EXPECT_EQ(LibraryCategoryNames(root),
              (QStringList{QString::fromUtf8("Кухня"), QString::fromUtf8("Санузел")}));
    EXPECT_TRUE(LibraryObjectNames(root).contains(QString::fromUtf8("Буфет")));
    EXPECT_FALSE(LibraryObjectNames(root).contains(QStringLiteral("hidden")));
    EXPECT_TRUE(ListObjectLibrary(Path(QStringLiteral("missing"))).empty());
}

TEST_F(ObjectLibraryTest, TypedNamesStayInsideTheLibrary)
{
    struct Case {
        const char* typed;
        const char* name; // empty: refused
    };
    // Outer spaces are trimmed, characters unfit for a file name are replaced, and a name that
    // starts or ends with a dot is refused outright. "..\\..\\etc" is therefore rejected and not
    // turned into underscores.
    const Case cases[] = {{"Стол", "Стол"},    {" Стол ", "Стол"}, {"a/b", "a_b"},
                          {"..", ""},          {".", ""},          {"...", ""},
                          {".hidden", ""},     {"x.", ""},         {"  ", ""},
                          {"..\\..\\etc", ""}, {"a\"b", "a`b"},    {"шкаф:1", "шкаф_1"}};
    for (const Case& c : cases)
        EXPECT_EQ(LibraryFileName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name))
            << c.typed;
    EXPECT_EQ(LibraryObjectPath(root, QString::fromUtf8("Кухня"), QString::fromUtf8("Стол")),
              QDir::cleanPath(Path(QString::fromUtf8("Кухня/Стол.gml"))));
    EXPECT_TRUE(LibraryObjectPath(root, QStringLiteral(".."), QStringLiteral("x")).isEmpty());
    // Joined as it stands, this category would resolve to the library's root and put the file
    // outside every category. An empty path is the sign of refusal that callers must test for.
    EXPECT_TRUE(LibraryObjectPath(root, QStringLiteral("a/.."), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(LibraryObjectPath(root, QStringLiteral("a"), QString()).isEmpty());
}

// Line and fill share one colour while the fill style varies, so a test can recognise a member by
// either value after it has been split, converted or reloaded.
engine::Style Styled(engine::ColorRef color, int fill)
{
    engine::Style s;
    s.Color = color;
    s.FillColor = color;
    s.FillStyle = fill;
    s.SymbolCode = 36;
    return s;
}

TEST_F(ObjectLibraryTest, SavedGroupTakesRegionsPointsLinesTextsInTurn)
{
    engine::GeoText text;
    text.AddPart({QStringLiteral("T"), 1, 1, 0});
    engine::GeoPoint point(2, 2);
    point.SetStyle(Styled(255, 0));
    engine::GeoRegion rings(engine::Points{{0, 0}, {4, 0}, {4, 4}});
    rings.AddPart(engine::Points{{10, 10}, {12, 10}, {12, 12}});
    rings.SetStyle(Styled(0xFF0000, 2));
    engine::GeoLine twoParts(engine::Points{{0, 0}, {1, 0}});
    twoParts.AddPart(engine::Points{{0, 1}, {1, 1}});
    twoParts.SetStyle(Styled(0x00FF00, 0));
    engine::GeoCircle circle({5, 5}, 1);
    circle.SetStyle(Styled(0x0000FF, 3));
    engine::GeoCompound selectedGroup;
    // The circle is wrapped in a group to show that groups in a selection are opened and their
    // members sorted in with the rest.
    selectedGroup.AddGeometry(circle);

    // The selection is passed in a different order from the one expected. The two rings and the
    // circle become three regions (type 5), then come the point (1), the two line parts (3) and
    // the text (7), seven members in all.
    const engine::GeoCompound group =
        BuildLibraryGroup({&text, &point, &twoParts, &rings, &selectedGroup}, 16);
    ASSERT_EQ(group.PartCount(), 7);
    const int types[] = {5, 5, 5, 1, 3, 3, 7};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(group.Member(i)->GeometryType(), types[i - 1]) << i;
    EXPECT_EQ(group.Member(1)->GetStyle()->FillStyle, 2);
    // The circle became a region of the given segment count with its own style.
    EXPECT_EQ(group.Member(3)->GetStyle()->Color, 0x0000FFu);
    // Sixteen segments give 17 points because the first is repeated to close the ring.
    EXPECT_EQ(static_cast<const engine::GeoRegion*>(group.Member(3))->GetPart(1).Count(), 17);

    const QString gml = Path(QString::fromUtf8("Прочее/Набор.gml"));
    QDir().mkpath(QFileInfo(gml).absolutePath());
    ASSERT_TRUE(WriteLibraryObject(group, gml));
    const QString dat = Path(QString::fromUtf8("Прочее/Набор.dat"));
    // Style keys count members from 1 in group order, so STYLE_4 belongs to the point and STYLE_7
    // to the text. The .dat shares the .gml's base name, which is how the styles are found again.
    EXPECT_EQ(common::IniReadString(dat, QStringLiteral("STYLE"), QStringLiteral("STYLE_4")),
              PointStyleToStr(point.GetStyle()));
    EXPECT_EQ(common::IniReadString(dat, QStringLiteral("STYLE"), QStringLiteral("STYLE_7")),
              TextStyleToStr(text.GetTextStyle()));

    engine::Style objectStyle;
    // This colour matches none of the saved ones, so finding it on a member proves that the style
    // came from the caller and not from the .dat.
    objectStyle.Color = 0x123456;
    const LoadedLibraryObject loaded = LoadLibraryObjectFile(gml, objectStyle);
    ASSERT_TRUE(loaded.Geometry) << loaded.Error.toStdString();
    const auto& back = static_cast<const engine::GeoCompound&>(*loaded.Geometry);
    ASSERT_EQ(back.PartCount(), 7);
    EXPECT_EQ(back.Member(1)->GetStyle()->FillStyle, 2);
    EXPECT_EQ(back.Member(4)->GetStyle()->Color, 255u);
    EXPECT_EQ(back.Member(5)->GetStyle()->Color, 0x00FF00u);
    // Texts keep their text style from the geometry text; their style is the object style.
    EXPECT_EQ(back.Member(7)->GetStyle()->Color, 0x123456u);
}

TEST_F(ObjectLibraryTest, KindsOfGeometryText)
{
    engine::Style objectStyle;
    objectStyle.FillColor = 0xABCDEF;
    // A bare root element has no kind: nothing and no message.
    Touch(Path(QStringLiteral("a/bare.gml")), "<Point><pos>1 2</pos></Point>");
    LoadedLibraryObject r = LoadLibraryObjectFile(Path(QStringLiteral("a/bare.gml")), objectStyle);
    EXPECT_FALSE(r.Geometry);
    EXPECT_TRUE(r.Error.isEmpty());
    // A kind outside the list, and broken text: the library's error.
    engine::GeoText text;
    text.AddPart({QStringLiteral("t"), 0, 0, 0});
    Touch(Path(QStringLiteral("a/text.gml")), engine::GeometryToXML(text).toUtf8());
    r = LoadLibraryObjectFile(Path(QStringLiteral("a/text.gml")), objectStyle);
    EXPECT_FALSE(r.Geometry);
    // Just the fixed opening of the message is compared, up to the carriage return; the detail
    // after it may vary.
    EXPECT_TRUE(r.Error.startsWith(QString::fromUtf8("Ошибка создания объекта из библиотеки.\r")));
    // The text stops inside an open element, so it fails as XML before its kind matters.
    Touch(Path(QStringLiteral("a/broken.gml")),
          "<gml:Polygon xmlns:gml=\"http://www.opengis.net/gml\"><gml:exterior>");
    r = LoadLibraryObjectFile(Path(QStringLiteral("a/broken.gml")), objectStyle);
    EXPECT_FALSE(r.Geometry);
    EXPECT_FALSE(r.Error.isEmpty());
    // A single region without a .dat takes the object style.
    engine::GeoRegion region(engine::Points{{0, 0}, {1, 0}, {1, 1}});
    Touch(Path(QStringLiteral("a/region.gml")), engine::GeometryToXML(region).toUtf8());
    r = LoadLibraryObjectFile(Path(QStringLiteral("a/region.gml")), objectStyle);
    ASSERT_TRUE(r.Geometry);
    EXPECT_EQ(r.Geometry->GetStyle()->FillColor, 0xABCDEFu);
}

TEST_F(ObjectLibraryTest, ExternalEntitiesAreNeverRead)
{
    // A document that would pull a file into the geometry through an external entity.
    Touch(Path(QStringLiteral("secret.txt")), "0 0");
    // The path is encoded as a URL so that the temporary folder's characters form a valid system
    // identifier. If the entity were expanded, the position would read "0 0", so a geometry in the
    // result would reveal that the file had been read.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE gml:Point [<!ENTITY e SYSTEM \"" +
                           QUrl::fromLocalFile(Path(QStringLiteral("secret.txt"))).toEncoded() +
                           "\">]>\n<gml:Point xmlns:gml=\"http://www.opengis.net/gml\">"
                           "<gml:pos>&e;</gml:pos></gml:Point>";
    Touch(Path(QStringLiteral("a/entity.gml")), xml);
    const LoadedLibraryObject r =
        LoadLibraryObjectFile(Path(QStringLiteral("a/entity.gml")), engine::Style());
    EXPECT_FALSE(r.Geometry);
    EXPECT_FALSE(r.Error.isEmpty());
}

TEST(ObjectLibrary, PlacementPutsTheUpperLeftCornerOnTheClick)
{
    engine::GeoCompound object;
    object.AddGeometry(engine::GeoRegion(engine::Points{{10, 10}, {12, 10}, {12, 11}, {10, 11}}));
    const engine::GeometryPtr straight = PlacedLibraryObject(object, {100, 50}, 0);
    // Y grows upwards, so the rectangle's upper left corner is (10, 11). Moving it to (100, 50)
    // adds 90 and 39, which gives 100 to 102 across and 49 to 50 in height, with Top greater than
    // Bottom.
    const engine::Rect b = straight->Bounds();
    EXPECT_DOUBLE_EQ(b.Left, 100);
    EXPECT_DOUBLE_EQ(b.Top, 50);
    EXPECT_DOUBLE_EQ(b.Right, 102);
    EXPECT_DOUBLE_EQ(b.Bottom, 49);
    // Half a turn about the click.
    const engine::GeometryPtr turned = PlacedLibraryObject(object, {100, 50}, 180);
    // Turned about (100, 50), x = 102 goes to 98 and y = 49 to 51, so the object now lies to the
    // upper left of the click. The tolerance absorbs rounding in the rotation.
    const engine::Rect t = turned->Bounds();
    EXPECT_NEAR(t.Left, 98, 1e-9);
    EXPECT_NEAR(t.Right, 100, 1e-9);
    EXPECT_NEAR(t.Bottom, 50, 1e-9);
    EXPECT_NEAR(t.Top, 51, 1e-9);
    int angle = 0;
    for (int expected : {90, 180, 270, 0})
        EXPECT_EQ(angle = NextLibraryObjectAngle(angle), expected);
}

TEST(ObjectLibrary, ShippedSamplesLoad)
{
    const QString root = QDir(kvz::test::sourceDir()).filePath(QStringLiteral("resources/library"));
    const std::vector<LibraryCategory> categories = ListObjectLibrary(root);
    int count = 0;
    for (const LibraryCategory& c : categories) {
        for (const QString& name : c.Objects) {
            const LoadedLibraryObject r = LoadLibraryObjectFile(
                QDir(root).filePath(c.Name + QLatin1Char('/') + name + QStringLiteral(".gml")),
                engine::Style());
            ASSERT_TRUE(r.Geometry) << name.toStdString() << " " << r.Error.toStdString();
            EXPECT_EQ(r.Geometry->GeometryType(), engine::kGeoCompound);
            EXPECT_GT(r.Geometry->PartCount(), 1);
            ++count;
        }
    }
    // A missing folder lists as empty, and the loops would then pass without checking anything.
    // This minimum turns that case into a failure.
    EXPECT_GE(count, 4);
}

} // namespace
