/*
 * Turns a georeference into an upright rectangle and gives it to the raster as its bounds. A world
 * file yields the rectangle directly; a raster table yields control points, from them four
 * corners, and these are turned back about their centre until the left edge points north. The
 * corner arithmetic works with pixel rows counted upwards, so that pixel and map axes agree. The
 * raster is touched only in the last step, after all earlier checks have passed.
 */
#include "output/raster_registration.h"

#include "common/messages.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "common/text_routines.h"
#include "common/file_routines.h"
#include "engine/dataset_raster.h"
#include "output/raster_readers.h"

#include <cmath>

namespace output {

namespace {

const QString kRegistrationFailed = QStringLiteral(
    "Ошибка регистрация изображения на основе файла привязки.\rБудет предложено "
    "зарегистировать изображение вручную.");

QString Trimmed(const QString& s, const QString& chars)
{
    return common::TrimCharset(s, chars);
}

// The pixel pair is held as doubles, and py counts up from the picture's bottom edge, unlike
// PixelY.
struct RastrPointWork {
    double mx, my;
    double px, py;
};

} // namespace

// Takes lines such as (500,700) (0,0) Label "A", and skips those without an opening bracket or the
// word Label. Text with no such line gives an empty list rather than nothing;
// RasterBoundsFromControlPoints then refuses it for having too few points.
std::optional<std::vector<mxRastrPoint>> ReadRasterTabControlPoints(const QStringList& lines)
{
    std::vector<mxRastrPoint> points;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.toUpper().contains(QLatin1String("LABEL")) || !line.startsWith(QLatin1Char('(')))
            continue;
        const qsizetype at = line.indexOf(QLatin1String("LABEL"), 0, Qt::CaseInsensitive);
        const QString left = line.left(at).trimmed();
        // Six characters are the five of the word and the one that parts it from the label.
        QString label = line.mid(at + 6).trimmed();
        QString mapPart, pixelPart;
        common::SplitAt(left, mapPart, pixelPart, QStringLiteral(" "));
        // One bracket is cut from each end, so (500,700) becomes 500,700 before the comma splits
        // it.
        for (QString* part : {&mapPart, &pixelPart}) {
            if (part->startsWith(QLatin1Char('(')))
                part->remove(0, 1);
            if (part->endsWith(QLatin1Char(')')))
                part->chop(1);
        }
        // The comma goes first; otherwise the closing quote would not be the last character and
        // would stay in the label.
        if (label.endsWith(QLatin1Char(',')))
            label.chop(1);
        if (label.startsWith(QLatin1Char('"')))
            label.remove(0, 1);
        if (label.endsWith(QLatin1Char('"')))
            label.chop(1);
        QString mx, my, px, py;
        common::SplitAt(mapPart, mx, my, QStringLiteral(","));
        common::SplitAt(pixelPart, px, py, QStringLiteral(","));
        // One bad point rejects the whole table, along with the points already read. Pixels must
        // be whole numbers, while map coordinates may have fractions.
        if (!common::IsFloatText(mx) || !common::IsFloatText(my) || !common::IsIntegerText(px) ||
            !common::IsIntegerText(py))
            return std::nullopt;
        mxRastrPoint p;
        p.Label = label;
        p.MapX = mx.toDouble();
        p.MapY = my.toDouble();
        p.PixelX = px.toInt();
        p.PixelY = py.toInt();
        points.push_back(p);
    }
    return points;
}

// Takes the scale along rows from the neighbouring pair widest apart in X and the scale along
// columns from the pair farthest apart in Y, then extends the first pair to the picture's edges
// and steps off the corners. Only neighbours in the list are compared, so the order of the points
// matters.
int RasterBoundsFromControlPoints(const std::vector<mxRastrPoint>& points, int w, int h,
                                  common::TMapRect& rect)
{
    if (points.size() < 3)
        return 1;
    std::vector<RastrPointWork> p;
    // Rows are flipped to count upwards: with h = 100, PixelY 30 becomes 70.
    for (const mxRastrPoint& q : points)
        p.push_back({q.MapX, q.MapY, static_cast<double>(q.PixelX),
                     std::abs(static_cast<double>(h) - q.PixelY)});
    double maxX = 0, maxY = 0;
    RastrPointWork a{}, b{}, c{}, d{};
    // A ends up left of B and C below D, whichever order the points came in. The strict comparison
    // keeps the first of equally long pairs.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const double dx = p[i + 1].px - p[i].px;
        if (std::abs(dx) > maxX) {
            maxX = std::abs(dx);
            a = dx > 0 ? p[i] : p[i + 1];
            b = dx > 0 ? p[i + 1] : p[i];
        }
        const double dy = p[i + 1].py - p[i].py;
        if (std::abs(dy) > maxY) {
            maxY = std::abs(dy);
            c = dy > 0 ? p[i] : p[i + 1];
            d = dy > 0 ? p[i + 1] : p[i];
        }
    }
    // Past these two checks both pairs have distinct pixels, so the scale divisions below cannot
    // divide by zero.
    if (maxX == 0)
        return 2;
    if (maxY == 0)
        return 3;
    // Map units per pixel, measured along the slanted line between the points: 1000 m over 500
    // pixels gives 2.
    const double sx = common::Distance(a.mx, a.my, b.mx, b.my) /
                      common::Distance(a.px, a.py, b.px, b.py);
    const double sy = common::Distance(c.mx, c.my, d.mx, d.my) /
                      common::Distance(c.px, c.py, d.px, d.py);
    if (a.py != b.py) {
        // B taken onto A's pixel row: its map point turned back by the pixel direction's turn.
        const double eps = common::PolarAngle(a.px, a.py, b.px, b.py);
        double tx = 0, ty = 0;
        common::RotatePoint(tx, ty, a.mx, a.my, -eps, b.mx, b.my);
        // The turned point supplies only the direction; the length is the horizontal pixel span
        // times the scale. With A and B 300 pixels apart across, 400 apart in height and a scale
        // of 2, B lands 600 m from A.
        const double len = std::abs(b.px - a.px) * sx;
        const double dist = std::hypot(tx - a.mx, ty - a.my);
        if (dist > 0) {
            b.mx = a.mx + (tx - a.mx) / dist * len;
            b.my = a.my + (ty - a.my) / dist * len;
        }
        b.py = a.py;
    }
    // Back to rows counted from the top. B now lies on A's row, so both values are equal.
    const double rowA = std::abs(h - a.py), rowB = std::abs(h - b.py);
    double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    // Extends the line AB to the picture's left edge (p1) and right edge (p2). With w = 400, a
    // scale of 2, and A and B at pixels 50 and 350, each step is 100 m.
    common::PointAlongLine(1, p1x, p1y, a.mx, a.my, b.mx, b.my, a.mx, a.my, a.px * sx);
    common::PointAlongLine(2, p2x, p2y, a.mx, a.my, b.mx, b.my, b.mx, b.my, (w - b.px) * sx);
    double x = 0, y = 0;
    // From each edge point the top corner is one row distance away along the normal and the bottom
    // corner the remainder on the other side: h = 100, row 30 and a scale of 2 give 60 m and 140
    // m.
    common::OffsetAlongNormal(1, x, y, p1x, p1y, b.mx, b.my, p1x, p1y, rowA * sy);
    MakeMapPoint(rect[0], x, y);
    common::OffsetAlongNormal(2, x, y, p1x, p1y, b.mx, b.my, p1x, p1y, (h - rowA) * sy);
    MakeMapPoint(rect[1], x, y);
    common::OffsetAlongNormal(2, x, y, a.mx, a.my, p2x, p2y, p2x, p2y, (h - rowB) * sy);
    MakeMapPoint(rect[3], x, y);
    common::OffsetAlongNormal(1, x, y, a.mx, a.my, p2x, p2y, p2x, p2y, rowB * sy);
    MakeMapPoint(rect[2], x, y);
    return 0;
}

// Blank lines are dropped before counting, so the values keep their places; lines after the sixth
// are ignored. The second and third values, a world file's rotation terms, are neither parsed nor
// applied.
std::optional<engine::Rect> ReadWorldFile(const QStringList& lines, int w, int h)
{
    QStringList values;
    const QString trim = QStringLiteral("\x07\t\n\r ");
    for (const QString& line : lines) {
        const QString t = Trimmed(line, trim);
        if (!t.isEmpty())
            values << t;
    }
    if (values.size() < 6)
        return std::nullopt;
    const std::optional<double> a = common::TryStrToFloat(values[0]);
    const std::optional<double> e = common::TryStrToFloat(values[3]);
    const std::optional<double> c = common::TryStrToFloat(values[4]);
    const std::optional<double> f = common::TryStrToFloat(values[5]);
    if (!a || !e || !c || !f)
        return std::nullopt;
    engine::Rect r;
    r.Left = *c;
    r.Top = *f;
    // The fourth value is normally negative, as rows run down: from a left of 1000 and a top of
    // 5000, steps of 2 and -2 over 400 x 300 pixels give a right of 1800 and a bottom of 4400.
    r.Right = *c + w * *a;
    r.Bottom = *f + h * *e;
    return r;
}

void MakeMapPoint(common::TMapPoint& point, double x, double y)
{
    point.X = x;
    point.Y = y;
}

double RectRotationAngle(const common::TMapRect& rect)
{
    // Direction from the bottom-left to the top-left corner. An upright edge lies at 90 and gives
    // 0; one at 80 gives -10, which becomes 350.
    double v = common::PolarAngle(rect[1].X, rect[1].Y, rect[0].X, rect[0].Y) - 90.0;
    if (v < 0)
        v = 360.0 - std::abs(v);
    return v;
}

// The midpoint of the diagonal from top-left to bottom-right, which stays the centre however the
// rectangle is turned.
common::TMapPoint RectCentre(const common::TMapRect& rect)
{
    common::TMapPoint c;
    c.X = (rect[0].X + rect[3].X) / 2;
    c.Y = (rect[0].Y + rect[3].Y) / 2;
    return c;
}

void RotatePointAbout(const common::TMapPoint& point, const common::TMapPoint& centre,
                      bool positive, double angle, common::TMapPoint& result)
{
    // This copy is the whole answer for a zero angle; otherwise both coordinates are overwritten.
    // A false positive flag turns the other way.
    result = point;
    if (angle != 0)
        common::RotatePoint(result.X, result.Y, centre.X, centre.Y, positive ? angle : -angle,
                            point.X, point.Y);
}

void RotateRectAbout(const common::TMapRect& rect, const common::TMapPoint& centre, bool positive,
                     double angle, common::TMapRect& result)
{
    for (std::size_t i = 0; i < 4; ++i)
        RotatePointAbout(rect[i], centre, positive, angle, result[i]);
}

Registration RegisterFromGeoreference(const QString& georeferenceFile, const QString& pictureFile,
                                      engine::DatasetRaster& raster)
{
    int w = 0, h = 0;
    GetImageSize(pictureFile, w, h);
    // A picture of unknown width or height cannot be placed from a georeference.
    if (w == 0 || h == 0) {
        common::ShowMessage(QStringLiteral(
            "Ошибка регистрация изображения на основе файла привязки:\rНе определены размеры "
            "изображения.\rБудет предложено зарегистировать изображение вручную."));
        return Registration::Failed;
    }
    const std::optional<QString> text = common::ReadTextFile(georeferenceFile);
    if (!text) {
        common::ShowMessage(kRegistrationFailed);
        return Registration::Failed;
    }
    // A carriage return left at a line's end does no harm, since both readers trim their lines.
    const QStringList lines = text->split(QLatin1Char('\n'));
    engine::Rect r;
    // Any extension but ".tab" is read as a world file.
    if (common::FileExtLower(georeferenceFile) != QLatin1String(".tab")) {
        const std::optional<engine::Rect> world = ReadWorldFile(lines, w, h);
        if (!world) {
            common::ShowMessage(kRegistrationFailed);
            return Registration::Failed;
        }
        r = *world;
    } else {
        const std::optional<std::vector<mxRastrPoint>> points = ReadRasterTabControlPoints(lines);
        common::TMapRect rect;
        if (!points) {
            common::ShowMessage(QStringLiteral(
                "Ошибка регистрация изображения на основе файла привязки:\rКоординаты точек "
                "привязки записаны не числами.\rБудет предложено зарегистировать изображение "
                "вручную."));
            return Registration::Failed;
        }
        if (RasterBoundsFromControlPoints(*points, w, h, rect) != 0) {
            common::ShowMessage(QStringLiteral(
                "Ошибка регистрация изображения на основе файла привязки:\rНе определен квадрат "
                "привязки.\rБудет предложено зарегистировать изображение вручную."));
            return Registration::Failed;
        }
        // Passing false below turns the corners by minus this angle, undoing the tilt while the
        // centre and the side lengths stay as they were. The sides then follow the axes, so two
        // opposite corners are enough for the bounds.
        const double angle = RectRotationAngle(rect);
        const common::TMapPoint centre = RectCentre(rect);
        common::TMapRect flat;
        RotateRectAbout(rect, centre, false, angle, flat);
        r.Left = flat[0].X;
        r.Top = flat[0].Y;
        r.Right = flat[3].X;
        r.Bottom = flat[3].Y;
    }
    if (!raster.SetBounds(r)) {
        common::ShowMessage(kRegistrationFailed);
        return Registration::Failed;
    }
    return Registration::Registered;
}

} // namespace output
