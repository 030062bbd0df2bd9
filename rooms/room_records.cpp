/*
 * Converts room data between stored text, numbers and shapes; it works on its arguments alone and
 * reads no dataset or panel. Number texts pass through one shared cut, so counting and advancing
 * agree on where a room number ends. Formula texts end in EvaluateFormula, whose nullopt on
 * failure becomes an empty text or no warning in the functions built on it. NewRoomFields joins
 * both sides: it fills in the measured area and perimeter, then asks GetRectangleSides whether the
 * shape can be written as a product of two sides and, if so, replaces the derived values.
 */
#include "rooms/room_records.h"

#include "common/engine_points.h"
#include "common/expression.h"
#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/geometry.h"
#include "engine/geometry_group.h"
#include "engine/geometry_shapes.h"

#include <limits>

namespace rooms {

QString NotCountedKind()
{
    return QString::fromUtf8("-Не учитывается");
}

QString NullAsEmpty(const QString& text)
{
    return text == QLatin1String("NULL") ? QString() : text;
}

QString PadRoomNumber(const QString& number)
{
    return common::PadText(number, 9, true, QLatin1Char('0'));
}

namespace {

// The number text cut at the first "-", then " ", then "'".
QString CutRoomNumber(QString text)
{
    // Each cut works on what the one before left, so the result ends at the earliest of the three
    // marks: "12 а-б" becomes "12 а" at the dash and then "12" at the blank.
    for (const QChar c : {QLatin1Char('-'), QLatin1Char(' '), QLatin1Char('\'')}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0)
            text.truncate(at);
    }
    return text;
}

} // namespace

int RoomNumberValue(const QString& stored)
{
    const QString text = CutRoomNumber(stored);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // Reading stops at the first character that is not an ASCII digit, so 12а counts as 12 even
    // without a separator before the letter.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 1'000'000'000)
            break; // longer digit runs are not room numbers any more
    }
    return static_cast<int>(negative ? -value : value);
}

QString AdvanceRoomNumber(const QString& text)
{
    const QString cut = CutRoomNumber(text);
    // What is left may still hold letters, as in 12а, which has no mark to cut at; such a text is
    // handed back whole.
    if (!common::IsIntegerText(cut))
        return text;
    bool ok = false;
    const qint64 value = cut.toLongLong(&ok);
    // The int maximum is left unchanged so that the advanced number still fits an int. A
    // successful step drops the padding: 000000012 gives 13, and PadRoomNumber puts the zeros back
    // on storing.
    if (!ok || value >= std::numeric_limits<int>::max())
        return text;
    return QString::number(value + 1);
}

QString FixedText(double value, int decimals)
{
    return common::FloatToStrF(value, 10, decimals);
}

QString CommaToPoint(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char(','), QLatin1Char('.'));
    return result;
}

QString SideText(double side)
{
    return common::FloatToStr(common::RoundHalfEven(side, 2));
}

namespace {

bool RegionSides(const engine::GeoRegion& source, double& first, double& second)
{
    engine::GeoRegion region(source);
    if (!common::IsParallelogramRegion(region))
        return false;
    common::TDinArrayOfPoints pts;
    common::ReadGeometryPoints(region.GetPart(1), pts, true, true);
    const int n = static_cast<int>(pts.size());
    if (n < 4)
        return false;
    // The index helpers below count from 1 while pts counts from 0, hence the shift; a negative
    // result from the search ends up below 1 and is refused.
    const int start = common::LowerLeftMostIndex(pts, n) + 1;
    if (start < 1)
        return false;
    // The corners are walked counterclockwise whichever way the outline is stored, so the order of
    // the two sides does not depend on how it was drawn. With corners (0,0), (4,0), (4,3), (0,3)
    // the first side is 4 and the second 3.
    const bool forwards =
        common::PolygonOrientation(pts, n) == common::kOrientationCounterClockwise;
    int corners[4] = {start, 0, 0, 0};
    for (int k = 1; k < 4; ++k)
        corners[k] = forwards ? common::NextIndex1(corners[k - 1], n)
                              : common::PrevIndex1(corners[k - 1], n);
    const auto& p1 = pts[static_cast<std::size_t>(corners[0] - 1)];
    const auto& p2 = pts[static_cast<std::size_t>(corners[1] - 1)];
    const auto& p4 = pts[static_cast<std::size_t>(corners[3] - 1)];
    first = common::RoundHalfEven(common::Distance(p1.X, p1.Y, p2.X, p2.Y), 2);
    second = common::RoundHalfEven(common::Distance(p1.X, p1.Y, p4.X, p4.Y), 2);
    return true;
}

} // namespace

bool GetRectangleSides(const engine::Geometry& geometry, double& first, double& second)
{
    first = 0;
    second = 0;
    switch (geometry.GeometryType()) {
    case engine::kGeoRegion:
        return RegionSides(static_cast<const engine::GeoRegion&>(geometry), first, second);
    case engine::kGeoRect: {
        const auto& rect = static_cast<const engine::GeoRect&>(geometry);
        first = common::RoundHalfEven(rect.Width(), 2);
        second = common::RoundHalfEven(rect.Height(), 2);
        return true;
    }
    case engine::kGeoCompound: {
        const auto& group = static_cast<const engine::GeoCompound&>(geometry);
        double best = -1;
        bool found = false;
        for (int i = 1; i <= group.PartCount(); ++i) {
            const engine::Geometry* member = group.Member(i);
            double a = 0;
            double b = 0;
            if (!member || !GetRectangleSides(*member, a, b))
                continue;
            double measure = -1;
            if (member->GeometryType() == engine::kGeoRegion)
                measure = member->Area();
            else if (member->GeometryType() == engine::kGeoRect)
                measure = member->Area();
            // The strict comparison keeps the earlier of two equally large members. A member that
            // is itself a group keeps the measure -1 and so is not chosen.
            if (measure > best) {
                best = measure;
                first = a;
                second = b;
                found = true;
            }
        }
        if (!found) {
            first = 0;
            second = 0;
        }
        return found;
    }
    default:
        return false;
    }
}

bool GetLineLength(const engine::Geometry& geometry, double& length)
{
    length = 0;
    if (geometry.GeometryType() == engine::kGeoLine) {
        length = geometry.Length();
        return true;
    }
    if (geometry.GeometryType() == engine::kGeoCompound) {
        // Later members are not looked at: a group that starts with something other than a line or
        // a group gives false even if a line follows.
        const engine::Geometry* member =
            static_cast<const engine::GeoCompound&>(geometry).Member(1);
        return member && GetLineLength(*member, length);
    }
    return false;
}

QString CleanFormula(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    result.remove(QLatin1Char(' '));
    return result;
}

std::optional<double> EvaluateFormula(const QString& formula)
{
    try {
        return common::EvaluateExpressionText(formula);
    } catch (const common::ExpressionError&) {
        // Just the expression error is turned into nullopt; any other exception still reaches the
        // caller.
        return std::nullopt;
    }
}

QString FormulaValueText(const QString& formula, const QString& picture)
{
    const std::optional<double> value = EvaluateFormula(formula);
    return value ? common::FormatFloat(picture, *value) : QString();
}

QString RectangleFormula(double first, double second)
{
    return SideText(first) + QLatin1Char('*') + SideText(second);
}

QString LineFormula(double length, const QString& height)
{
    return common::FormatFloat(QStringLiteral("0.00"), length) + QLatin1Char('*') + height;
}

QString VolumeFromFormula(const QString& formula, const QString& height)
{
    // The parentheses make the height multiply the whole formula: 2*3+1 with height 3 gives 21.0,
    // where plain joining would give 9.
    return FormulaValueText(QLatin1Char('(') + formula + QStringLiteral(")*") + height,
                            QStringLiteral("0.0"));
}

QString PerimeterFromFormula(const QString& formula)
{
    // One "*" is taken as one pair of sides. 4.2*3.15 turns into 4.2+3.15+4.2+3.15, which is
    // 14.70.
    if (common::CountChar(formula, QLatin1Char('*')) != 1)
        return {};
    QString sum = formula;
    sum.replace(QLatin1Char('*'), QLatin1Char('+'));
    return FormulaValueText(sum + QLatin1Char('+') + sum, QStringLiteral("0.00"));
}

std::optional<QString> FormulaWarning(const QString& formula, const QString& areaUser)
{
    const QString text = NullAsEmpty(formula);
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = EvaluateFormula(text);
    if (!value)
        return std::nullopt;
    const QString result = common::FormatFloat(QStringLiteral("0.0"), *value);
    QString area = NullAsEmpty(areaUser);
    area.remove(QLatin1Char('('));
    area.remove(QLatin1Char(')'));
    // The comparison is between texts, not numbers. For 4.2*3.15 the result is "13.2": a stored
    // "(13.2)" agrees, while "13.23" or an empty area brings the warning.
    if (area == result)
        return std::nullopt;
    return result;
}

QString FormulaWarningText(const QString& value)
{
    return QString::fromUtf8("Площадь по формуле = ") + value;
}

std::vector<std::pair<QString, QString>>
NewRoomFields(const engine::GeoRegion& region, const RoomDefaults& defaults, const QString& id)
{
    const double area = region.Area();
    std::vector<std::pair<QString, QString>> fields = {
        {field::Id, id},
        {field::RoomNumber, PadRoomNumber(defaults.Number)},
        {field::RoomName, defaults.Name},
        {field::SquareType, defaults.Kind},
        {field::Flat, defaults.Flat.isEmpty() ? QStringLiteral("1") : defaults.Flat},
        {field::Height, QString()},
        {field::Deeping, QString()},
        {field::Letter, defaults.Letter},
        {field::Area, FixedText(area, 2)},
        {field::SquareCoof, QString()},
        {field::AreaUser, FixedText(area, 1)},
        {field::Perimeter, FixedText(region.Perimeter(), 2)},
        {field::AreaCalc, QString()},
        {field::KvType, defaults.Purpose},
    };
    double a = 0;
    double b = 0;
    // The values are replaced in place so that the field order stays. Sides of 4.2 and 3.15 give
    // the formula 4.2*3.15, the user area 13.2 and the perimeter 14.70, all from the same rounded
    // sides; area_ keeps the measured value.
    if (GetRectangleSides(region, a, b)) {
        for (auto& [name, value] : fields) {
            if (name == QLatin1String(field::AreaCalc))
                value = RectangleFormula(a, b);
            else if (name == QLatin1String(field::AreaUser))
                value = FixedText(a * b, 1);
            else if (name == QLatin1String(field::Perimeter))
                value = FixedText(a + b + a + b, 2);
        }
    }
    return fields;
}

QString NewRoomLabelTemplate(bool withFlat)
{
    QString text = QString::fromUtf8("{Квартира}-{№ комнаты}") + QLatin1Char('\r') +
                   QString::fromUtf8("{Площадь}");
    // The dash has to go together with the flat, or the label would begin with it.
    if (!withFlat)
        text.remove(QString::fromUtf8("{Квартира}-"));
    return text;
}

} // namespace rooms
