/*
 * Turns lists of whole centimetres into the lines and dimension texts of a construction grid, and
 * back. A check makes the cells numeric and yields the frame size, GridFrameCorners places the
 * frame, a Plan function works out one side in memory, and BuildGridSide writes that plan to the
 * side's two datasets. LoadGridSide recovers the cells from the stored texts, while GridFileText
 * and ParseGridFile carry them through a text file. Cells are in centimetres and plans in metres,
 * hence the factors 0.01 and 100.
 */
#include "output/grid_frame.h"

#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/geometrist.h"
#include "engine/geometry.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "project/project_datasets.h"
#include "styles/style_codec.h"

#include <algorithm>
#include <cmath>

namespace output {

namespace {

// Indexed by GridSide, so the order must stay that of the enum; the dataset names are made from
// these words. A side outside 0 to 3 would read past the array.
constexpr const char* kSideNames[] = {"top", "bottom", "left", "right"};
// GridFile keys in the order of their lines, with the side each one fills.
constexpr std::pair<const char*, int> kFileKeys[] = {
    {"TOP", kGridTop}, {"LEFT", kGridLeft}, {"RIGHT", kGridRight}, {"BOTTOM", kGridBottom}};
// The dimension texts stand this far outside their edge.
constexpr double kTextOffset = 0.2;

// Cells that are not whole numbers are left out rather than read as 0, so the result can be
// shorter than the input unless Normalise has run first.
std::vector<int> Numbers(const QStringList& cells)
{
    std::vector<int> out;
    for (const QString& c : cells)
        if (IsGridNumber(c))
            out.push_back(c.toInt());
    return out;
}

void Normalise(GridCells& cells)
{
    for (QStringList& grid : cells)
        for (QString& c : grid)
            if (!IsGridNumber(c))
                c = QStringLiteral("0");
}

// The width is tested first, so when both sizes are 0 the message speaks of the horizontal one.
// The sizes are filled in even when the check fails.
GridCheck Finish(double w, double h)
{
    GridCheck r;
    r.FrameWidth = w;
    r.FrameHeight = h;
    if (w == 0) {
        r.Message = QStringLiteral("Общая длина по горизонтали не определена. Создайте хотя бы "
                                   "одну горизонталь.");
        return r;
    }
    if (h == 0) {
        r.Message = QStringLiteral(
            "Общая длина по вертикали не определена. Создайте хотя бы одну вертикаль.");
        return r;
    }
    r.Ok = true;
    return r;
}

// The text edge S → E and the opposite edge O1 → O2 of a side.
struct SideEdges {
    // S lies opposite O1 and E opposite O2, so both edges run the same way and equal distances
    // along them face each other.
    engine::Point S, E, O1, O2;
};

SideEdges Edges(int side, const GridCorners& c)
{
    switch (side) {
    case kGridTop:
        return {c.TL, c.TR, c.BL, c.BR};
    case kGridBottom:
        return {c.BL, c.BR, c.TL, c.TR};
    case kGridLeft:
        return {c.TL, c.BL, c.TR, c.BR};
    default:
        return {c.TR, c.BR, c.TL, c.BL};
    }
}

// Falls back to the start point when the geometrist gives no point.
engine::Point Along(const engine::Point& from, const engine::Point& toward, double d)
{
    return engine::Geometrist::PointAtDistance(from, toward, d).value_or(from);
}

engine::Point Outward(int side, engine::Point p)
{
    switch (side) {
    case kGridTop:
        p.Y += kTextOffset;
        break;
    case kGridBottom:
        p.Y -= kTextOffset;
        break;
    case kGridLeft:
        p.X -= kTextOffset;
        break;
    default:
        p.X += kTextOffset;
        break;
    }
    return p;
}

// The same distance is taken on both edges, which makes the line cross the whole frame, parallel
// to its starting side.
void AddLine(GridSidePlan& plan, const SideEdges& e, double d)
{
    plan.Lines.push_back({Along(e.S, e.E, d), Along(e.O1, e.O2, d)});
}

bool Append(const engine::DatasetPtr& dataset, const engine::Geometry& g)
{
    // The condition is false for every record, so the recordset comes back empty and serves only
    // for adding.
    engine::RecordsetPtr rs = dataset->Query(QStringLiteral("-1>0"));
    return rs && rs->AddNew(g, true) && rs->Update();
}

} // namespace

QString GridLineDataset(int side)
{
    return QStringLiteral("grid_") + QString::fromLatin1(kSideNames[side]);
}

QString GridTextDataset(int side)
{
    return QStringLiteral("dist_") + QString::fromLatin1(kSideNames[side]);
}

bool IsGridNumber(const QString& cell)
{
    bool ok = false;
    cell.toInt(&ok);
    // Both tests are needed: toInt refuses a number too large for an int, such as 3000000000, and
    // IsIntegerText judges the form of the text.
    return ok && common::IsIntegerText(cell);
}

QString GridMetresText(double metres)
{
    return styles::FormatGeneralFloat(metres);
}

// Each side's length is the sum of its segments, and the longer of two opposite sides sets the
// frame. Top 20, 200 and bottom 20, 300 give 220 and 320, so the width is 3.2 m. The sums are
// doubles, so adding many large cells cannot overflow an int.
GridCheck CheckSegmentsTab(GridCells& cells)
{
    Normalise(cells);
    std::array<double, kGridSideCount> sums{};
    for (int s = 0; s < kGridSideCount; ++s)
        for (int v : Numbers(cells[static_cast<size_t>(s)]))
            sums[static_cast<size_t>(s)] += v;
    return Finish(std::max(sums[kGridTop], sums[kGridBottom]) * 0.01,
                  std::max(sums[kGridLeft], sums[kGridRight]) * 0.01);
}

GridCheck CheckPositionsTab(GridCells& cells)
{
    Normalise(cells);
    auto largest = [&](int a, int b) {
        // Starting from 0 means that negative positions never set the size; a pair of sides with
        // no positive cell gives 0 and is refused by Finish.
        double m = 0.0;
        for (int s : {a, b})
            for (int v : Numbers(cells[static_cast<size_t>(s)]))
                m = std::max(m, static_cast<double>(v));
        return m;
    };
    return Finish(largest(kGridTop, kGridBottom) * 0.01, largest(kGridLeft, kGridRight) * 0.01);
}

std::optional<GridCorners> GridFrameCorners(double width, double height)
{
    GridCorners c;
    c.TL = {0, 200};
    const auto tr = engine::Geometrist::PointAtDistance({0, 200}, {200, 200}, width);
    if (!tr)
        return std::nullopt;
    c.TR = *tr;
    const engine::GeoLine top(engine::Points{c.TL, c.TR});
    // The negative offset puts the bottom edge below the top one. Width 2.2 and height 3 give TR
    // (2.2, 200), BL (0, 197) and BR (2.2, 197). Parts and points are counted from 1.
    const auto bottom = engine::Geometrist::ParallelLine(top, -height);
    if (!bottom || bottom->PartCount() < 1 || bottom->GetPart(1).Count() < 2)
        return std::nullopt;
    c.BL = bottom->GetPart(1).Item(1);
    c.BR = bottom->GetPart(1).Item(2);
    return c;
}

// Cells 20, 200 give lines at 0, 0.2 and 2.2 m, the text "0.2" centred at 0.1 and the text "2"
// centred at 1.2. Without any number only the line at 0 is planned.
GridSidePlan PlanSideBySegments(int side, const GridCorners& c, const QStringList& cells)
{
    const SideEdges e = Edges(side, c);
    const std::vector<int> v = Numbers(cells);
    GridSidePlan plan;
    double d = 0.0;
    AddLine(plan, e, d);
    if (v.empty())
        return plan;
    auto text = [&](double at, double length) {
        const engine::Point a = Along(e.S, e.E, at);
        plan.Texts.push_back({Outward(side, Along(a, e.E, length / 2.0)), GridMetresText(length)});
    };
    text(0.0, v[0] * 0.01);
    for (size_t r = 0; r < v.size(); ++r) {
        // d now stands at the end of segment r, which is the start of segment r + 1, so the next
        // text is measured from here. The last segment has no follower, and the first text was
        // placed before the loop.
        d += v[r] * 0.01;
        if (r + 1 < v.size())
            text(d, v[r + 1] * 0.01);
        AddLine(plan, e, d);
    }
    return plan;
}

// Each distance is measured from the starting edge, not added up: cells 20, 200 give lines at 0,
// 0.2 and 2 m. The texts stand at their own lines, and the line at 0 gets none.
GridSidePlan PlanSideByPositions(int side, const GridCorners& c, const QStringList& cells)
{
    const SideEdges e = Edges(side, c);
    GridSidePlan plan;
    AddLine(plan, e, 0.0);
    for (int v : Numbers(cells)) {
        const double d = v * 0.01;
        AddLine(plan, e, d);
        plan.Texts.push_back({Outward(side, Along(e.S, e.E, d)), GridMetresText(d)});
    }
    return plan;
}

bool BuildGridSide(engine::DataSource& kvz, engine::MapControl* map, int side,
                   const GridSidePlan& plan, const engine::TextStyle& textStyle)
{
    engine::DatasetPtr lines = kvz.Datasets().Item(GridLineDataset(side));
    engine::DatasetPtr texts = kvz.Datasets().Item(GridTextDataset(side));
    if (!lines || !texts) {
        // A project of an older program may lack them: they are made empty, as a project
        // open would.
        project::CreateGridDatasets(kvz);
        lines = kvz.Datasets().Item(GridLineDataset(side));
        texts = kvz.Datasets().Item(GridTextDataset(side));
        if (!lines || !texts)
            return engine::Fail(QStringLiteral("The grid frame datasets are missing"), false);
    }
    if (map) {
        for (const engine::DatasetPtr& d : {lines, texts}) {
            // Layers are looked up by dataset name, "@" and the alias, so a layer already in the
            // map is not added twice.
            const QString name = d->Name() + QStringLiteral("@") + kvz.Alias();
            if (!map->Layers().Item(name))
                map->Layers().Add(d, false);
        }
        map->Refresh();
    }

    // Deleting the old records and adding the new ones form one transaction; every return before
    // Commit leaves it uncommitted.
    engine::WriteTransaction transaction(kvz);
    if (!lines->DeleteAllRecords() || !texts->DeleteAllRecords())
        return false;
    for (const GridLinePlan& l : plan.Lines) {
        // A bare two-point line: no attributes and no style of its own.
        const engine::GeoLine line(engine::Points{l.A, l.B});
        if (!Append(lines, line))
            return false;
    }
    const bool turned = side == kGridLeft || side == kGridRight;
    for (const GridTextPlan& t : plan.Texts) {
        engine::GeoText text;
        engine::TextStyle ts;
        // Each text gets its own copy of the style, because Align is changed below and the
        // caller's style must stay as it is.
        styles::CopyTextStyle(textStyle, ts);
        text.SetTextStyle(ts);
        text.AddPart({t.Text, t.At.X, t.At.Y, 0.0});
        // Texts of the left and right sides are turned about their own inner point, to run along
        // the vertical edges.
        if (turned)
            text.Rotate(text.InnerPoint(), 90.0);
        text.GetTextStyle().Align = side == kGridTop || side == kGridLeft ? 7 : 1;
        if (!Append(texts, text))
            return false;
    }
    if (!transaction.Commit())
        return false;
    if (map)
        map->Refresh();
    return true;
}

QStringList LoadGridSide(engine::DataSource& kvz, int side)
{
    QStringList cells;
    engine::DatasetPtr texts = kvz.Datasets().Item(GridTextDataset(side));
    if (!texts)
        return cells;
    engine::RecordsetPtr rs = texts->Query(QString());
    if (!rs)
        return cells;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        rs->MoveTo(i);
        // A record without a usable number still yields a row, so rows and records keep the same
        // count and order. A stored "0.2" comes back as "20".
        QString cell;
        const engine::GeometryPtr g = rs->GetGeometry();
        if (const auto* text = dynamic_cast<const engine::GeoText*>(g.get())) {
            // A text edited by hand on the map may be no number: an empty row then.
            if (const auto part = text->GetPart(1))
                if (const auto metres = common::TryStrToFloat(part->Text.trimmed()))
                    cell = GridMetresText(*metres * 100.0);
        }
        cells << cell;
    }
    return cells;
}

bool DeleteGridFrame(engine::DataSource& kvz)
{
    bool ok = true;
    for (int side : {kGridTop, kGridBottom, kGridLeft, kGridRight}) {
        for (const QString& name : {GridLineDataset(side), GridTextDataset(side)}) {
            // The deletion stands before "&& ok", so it still runs after an earlier dataset has
            // failed; the other way round the first failure would skip the rest.
            if (engine::DatasetPtr d = kvz.Datasets().Item(name))
                ok = d->DeleteAllRecords() && ok;
        }
    }
    return ok;
}

QString GridFileText(const GridCells& cells)
{
    QString out;
    for (const auto& [key, side] : kFileKeys) {
        const QStringList& grid = cells[static_cast<size_t>(side)];
        out += QString::fromLatin1(key) + QStringLiteral("=") + grid.join(QLatin1Char(',')) +
               QStringLiteral("\r\n");
    }
    return out;
}

std::array<std::optional<QStringList>, kGridSideCount> ParseGridFile(const QString& text)
{
    std::array<std::optional<QStringList>, kGridSideCount> out;
    QString normal = text;
    // The pair CR LF is replaced before the lone CR, so that it becomes one line break and not
    // two.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& raw : normal.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Only the first "=" separates key and value; lines without one were skipped. When a key
        // occurs twice, the later line wins, and "TOP=" gives a single empty cell, not a missing
        // side.
        const QString key = line.left(eq).trimmed();
        for (const auto& [name, side] : kFileKeys) {
            if (key.compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
                continue;
            // Every comma splits, empty pieces included.
            QStringList pieces = line.mid(eq + 1).trimmed().split(QLatin1Char(','));
            out[static_cast<size_t>(side)] = pieces;
        }
    }
    return out;
}

} // namespace output
