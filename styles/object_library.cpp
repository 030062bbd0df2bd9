/*
 * Keeps drawings as pairs of files on disk: it lists them, reads them, builds and writes new ones,
 * and makes placed copies. Saving runs from BuildLibraryGroup, which flattens and converts the
 * selection, to WriteLibraryObject, which stores the geometry and then one style string per
 * member. LoadLibraryObjectFile goes the other way and matches styles to members by position
 * alone, so the order of the members is what ties the two files together. No state is held between
 * calls; everything comes from the arguments and the disk.
 */
#include "styles/object_library.h"

#include "common/file_routines.h"
#include "common/ini_file.h"
#include "engine/engine_error.h"
#include "engine/geometry_text.h"
#include "engine/geometry_xml.h"
#include "styles/geometry_walk.h"
#include "styles/style_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace styles {

namespace {

// WriteLibraryObject and LoadLibraryObjectFile both use this section name; styles already on disk
// are found only while it stays the same.
const QString kStyleSection = QStringLiteral("STYLE");
// A library object is a drawing of a piece of furniture; anything far larger is no such file.
constexpr qint64 kMaxObjectFileBytes = 32 * 1024 * 1024;

bool IsObjectsFolder(const QString& name)
{
    return name.compare(QLatin1String("objects"), Qt::CaseInsensitive) == 0;
}

// The one place that decides what a category is, so the tree, the category names and the object
// names agree. A root that does not exist gives an empty list.
QStringList CategoryFolders(const QString& root)
{
    QStringList names;
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (!IsObjectsFolder(entry.fileName()))
            names << entry.fileName();
    }
    return names;
}

// completeBaseName cuts only the last suffix, so "desk.v2.gml" pairs with "desk.v2.dat"; baseName
// would give "desk.dat" and mix up objects that share a first part.
QString DatPathOf(const QString& gmlPath)
{
    const QFileInfo info(gmlPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".dat"));
}

// The comparison is case-sensitive, and a kind outside this list is refused before the geometry is
// parsed.
bool KnownKind(const QString& kind)
{
    static const QStringList kinds = {
        QStringLiteral("point"),       QStringLiteral("multigeometry"),
        QStringLiteral("linestring"),  QStringLiteral("multilinestring"),
        QStringLiteral("rect"),        QStringLiteral("polygon"),
        QStringLiteral("multipolygon")};
    return kinds.contains(kind);
}

void ReadPartStyle(engine::Geometry& part, const QString& text, const engine::Style& objectStyle)
{
    // Starting from a copy of objectStyle means that a part with no stored text, or of a type none
    // of the branches takes, ends up with objectStyle itself.
    engine::Style style = objectStyle;
    const int type = part.GeometryType();
    if (!text.isEmpty()) {
        if (IsPointType(type))
            StrToPointStyle(text, style);
        else if (IsLineType(type))
            StrToLineStyle(text, style);
        else if (IsRegionType(type))
            StrToRegionStyle(text, style);
    }
    part.SetStyle(style);
}

// Adds one selected geometry to the group in the simple forms the library stores. One source may
// give several members: a region of three rings adds three regions, each with the source's style.
void AddConverted(engine::GeoCompound& group, const engine::Geometry& g, int segments)
{
    const int type = g.GeometryType();
    const engine::Style* style = g.GetStyle();
    // A geometry made here must end with the source's style or, like the source, with none;
    // clearing it keeps a style of its own from staying on.
    const auto styled = [style](engine::Geometry& made) {
        if (style)
            made.SetStyle(*style);
        else
            made.ClearStyle();
    };
    if (type == engine::kGeoLine) {
        const auto& line = static_cast<const engine::GeoLine&>(g);
        // Parts count from 1 in the engine, here and in every loop over a group's members.
        for (int i = 1; i <= line.PartCount(); ++i) {
            engine::GeoLine part(line.GetPart(i));
            styled(part);
            group.AddGeometry(part);
        }
        return;
    }
    if (type == engine::kGeoRegion) {
        const auto& region = static_cast<const engine::GeoRegion&>(g);
        for (int i = 1; i <= region.PartCount(); ++i) {
            engine::GeoRegion ring(region.GetPart(i));
            styled(ring);
            group.AddGeometry(ring);
        }
        return;
    }
    const bool toRegion = type == engine::kGeoRect || type == engine::kGeoRoundRect ||
                          type == engine::kGeoCircle || type == engine::kGeoEllipse ||
                          type == engine::kGeoSector || type == engine::kGeoClosedCurve;
    const bool toLine = type == engine::kGeoArc || type == engine::kGeoEllipticArc ||
                        type == engine::kGeoCurve || type == engine::kGeoBezier;
    if (toRegion) {
        // A conversion that gives nothing leaves the shape out of the group, without an error.
        if (std::unique_ptr<engine::GeoRegion> r = g.ConvertToRegion(segments)) {
            styled(*r);
            group.AddGeometry(*r);
        }
        return;
    }
    if (toLine) {
        if (std::unique_ptr<engine::GeoLine> l = g.ConvertToLine(segments)) {
            styled(*l);
            group.AddGeometry(*l);
        }
        return;
    }
    // Types named in none of the branches above go in unchanged.
    group.AddGeometry(g);
}

// The geometries a selection is saved from: groups opened (nested ones too, so that nothing
// selected is left out), everything else as it is.
void Flatten(const engine::Geometry& g, std::vector<const engine::Geometry*>& out)
{
    if (!IsGroupType(g.GeometryType())) {
        // The list borrows pointers, also to members inside groups, so the selected geometries
        // must outlive it.
        out.push_back(&g);
        return;
    }
    const auto& group = static_cast<const engine::GeoCompound&>(g);
    for (int i = 1; i <= group.PartCount(); ++i) {
        if (const engine::Geometry* member = group.Member(i))
            Flatten(*member, out);
    }
}

} // namespace

std::vector<LibraryCategory> ListObjectLibrary(const QString& root)
{
    std::vector<LibraryCategory> categories;
    for (const QString& name : CategoryFolders(root)) {
        // A category without objects is still listed, with an empty Objects.
        LibraryCategory c;
        c.Name = name;
        for (const QString& file :
             common::ListFiles(QDir(root).filePath(name), QStringLiteral("*.gml"), false))
            c.Objects << common::FileTitle(file, true);
        categories.push_back(c);
    }
    return categories;
}

QStringList LibraryCategoryNames(const QString& root)
{
    return CategoryFolders(root);
}

QStringList LibraryObjectNames(const QString& root)
{
    QStringList names;
    for (const QString& category : CategoryFolders(root)) {
        for (const QString& file : common::ListFilesRecursive(
                 QDir(root).filePath(category), QStringLiteral("*.gml"), QString(), false)) {
            const QString title = common::FileTitle(file, true);
            // The check is case-sensitive while the sort below is not: "Desk" found in two
            // categories is listed once, but "Desk" and "desk" both stay, next to each other.
            if (!names.contains(title))
                names << title;
        }
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString LibraryFileName(const QString& typed)
{
    // Trimming comes before the test for dots, so " .a" is seen as ".a" and refused.
    QString name = common::ReplaceBadFileNameChars(typed).trimmed();
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')))
        return {};
    return name;
}

QString LibraryObjectPath(const QString& root, const QString& category, const QString& name)
{
    if (root.isEmpty() || category.isEmpty() || name.isEmpty())
        return {};
    // Both paths are made absolute and cleaned first, so that ".." is resolved before the
    // comparison below.
    const QString base = QDir::cleanPath(QDir(root).absolutePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + category + QLatin1Char('/') +
                                         name + QStringLiteral(".gml"));
    // The file must lie exactly one folder below the root. With base "/lib", category "../lib2"
    // gives "/lib2/x.gml", which the slash after the base rules out. Category "a/b" passes that
    // test but its folder's parent is "/lib/a", and name "../x" gives "/lib/x.gml", whose folder's
    // parent is "/"; both fail the second test.
    const QString folder = QFileInfo(path).absolutePath();
    if (!path.startsWith(base + QLatin1Char('/')) || QFileInfo(folder).absolutePath() != base)
        return {};
    return path;
}

QString LibraryLoadErrorText(const QString& reason)
{
    return QString::fromUtf8("Ошибка создания объекта из библиотеки.") + QLatin1Char('\r') + reason;
}

LoadedLibraryObject LoadLibraryObjectFile(const QString& fileName, const engine::Style& objectStyle)
{
    LoadedLibraryObject result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = LibraryLoadErrorText(file.errorString());
        return result;
    }
    // The size is tested before readAll, so an oversized file is never taken into memory.
    if (file.size() > kMaxObjectFileBytes) {
        result.Error = LibraryLoadErrorText(QString::fromUtf8("Файл слишком велик."));
        return result;
    }
    const QString xml = QString::fromUtf8(file.readAll());
    // The kind is looked at before the full parse, which lets a document without one return
    // quietly and an unknown one be named in the message.
    const QString kind = engine::GeometryXmlKind(xml);
    if (kind.isEmpty())
        return result;
    if (!KnownKind(kind)) {
        result.Error =
            LibraryLoadErrorText(QString::fromUtf8("Неизвестный вид геометрии: ") + kind);
        return result;
    }
    engine::GeometryPtr geometry = engine::GeometryFromXML(xml);
    if (!geometry) {
        result.Error = LibraryLoadErrorText(engine::EngineError().Description());
        return result;
    }
    const QString dat = DatPathOf(fileName);
    const bool group = IsGroupType(geometry->GeometryType());
    // Without a .dat the given style goes to the geometry and to each member of a group, since
    // members carry styles of their own.
    if (!QFileInfo::exists(dat)) {
        geometry->SetStyle(objectStyle);
        if (group) {
            auto& g = static_cast<engine::GeoCompound&>(*geometry);
            for (int i = 1; i <= g.PartCount(); ++i) {
                engine::GeometryPtr part = g.GetGeometry(i);
                part->SetStyle(objectStyle);
                // The changed part is put back at its own index, which keeps the order of the
                // members.
                g.SetGeometry(i, *part);
            }
        }
    } else if (group) {
        auto& g = static_cast<engine::GeoCompound&>(*geometry);
        for (int i = 1; i <= g.PartCount(); ++i) {
            engine::GeometryPtr part = g.GetGeometry(i);
            // Member 1 takes STYLE_1, member 2 takes STYLE_2 and so on, the numbering
            // WriteLibraryObject used.
            ReadPartStyle(*part,
                          common::IniReadString(dat, kStyleSection,
                                                QStringLiteral("STYLE_") + QString::number(i)),
                          objectStyle);
            g.SetGeometry(i, *part);
        }
    }
    result.Geometry = std::move(geometry);
    return result;
}

engine::GeoCompound BuildLibraryGroup(const std::vector<const engine::Geometry*>& selected,
                                      int segments)
{
    std::vector<const engine::Geometry*> flat;
    for (const engine::Geometry* g : selected) {
        if (g)
            Flatten(*g, flat);
    }
    engine::GeoCompound group;
    // Going over the list once per class of type, instead of sorting it, keeps the selection's
    // order within each class. A text, a line of two parts and a region of two rings become
    // region, region, line, line, text, later stored as STYLE_1 to STYLE_5. A type that no pass
    // takes is left out.
    const auto pass = [&](const auto& takes) {
        for (const engine::Geometry* g : flat) {
            if (takes(g->GeometryType()))
                AddConverted(group, *g, segments);
        }
    };
    // Closed curves are drawn as regions too.
    pass([](int t) { return IsRegionType(t) || t == engine::kGeoClosedCurve; });
    pass([](int t) { return IsPointType(t); });
    pass([](int t) { return IsLineType(t); });
    pass([](int t) { return IsTextType(t); });
    return group;
}

QString LibraryPartStyle(const engine::Geometry& part)
{
    const int type = part.GeometryType();
    if (IsPointType(type))
        return PointStyleToStr(part.GetStyle());
    if (IsLineType(type))
        return LineStyleToStr(part.GetStyle());
    if (IsRegionType(type))
        return RegionStyleToStr(part.GetStyle());
    // Text keeps its look in a text style apart from the general one, so that is what is written.
    if (IsTextType(type))
        return TextStyleToStr(static_cast<const engine::GeoText&>(part).GetTextStyle());
    return {};
}

bool WriteLibraryObject(const engine::GeoCompound& group, const QString& gmlPath, QString* error)
{
    // QSaveFile replaces the target only on commit; if opening, writing or committing fails, a
    // previous .gml stays as it was, and so does its .dat, which is written afterwards.
    QSaveFile file(gmlPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(engine::GeometryToXML(group).toUtf8()) < 0 ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QList<QPair<QString, QString>> values;
    for (int i = 1; i <= group.PartCount(); ++i) {
        const engine::Geometry* part = group.Member(i);
        // A missing member still gets an entry, an empty one, so that the numbers after it do not
        // shift.
        values.append({QStringLiteral("STYLE_") + QString::number(i),
                       part ? LibraryPartStyle(*part) : QString()});
    }
    if (!values.isEmpty())
        common::IniWriteStrings(DatPathOf(gmlPath), kStyleSection, values);
    return true;
}

engine::GeometryPtr PlacedLibraryObject(const engine::Geometry& object, const engine::Point& at,
                                        int angle)
{
    // Works on a clone, so the loaded object can be placed again and again from its original
    // position.
    engine::GeometryPtr placed = object.Clone();
    const engine::Rect b = placed->Bounds();
    // The move comes before the turn: it brings the corner onto the pivot, which the rotation then
    // leaves in place. For bounds with Left 10 and Top 5 and the point (100, 50), the shift is 90
    // and 45.
    placed->Offset(at.X - b.Left, at.Y - b.Top);
    if (angle != 0)
        placed->Rotate(at, angle);
    return placed;
}

int NextLibraryObjectAngle(int angle)
{
    // Integer division steps to the next multiple of 90 even from an angle between them: 45 gives
    // 90 and 100 gives 180. From 270 up, and for negative angles, it starts again at 0.
    return angle >= 270 || angle < 0 ? 0 : (angle / 90 + 1) * 90;
}

} // namespace styles
