/*
 * Turns a drawn or typed wall axis into stored wall records. The typed entry points read the
 * panel's texts, move the track's end point and pass a geometry to BuildWalls, which does the
 * storing for drawn input too. The writes go through one undo step, either opened here or borrowed
 * from a dialog in site.Compound; only a step opened here is ended and reported through StepDone.
 * Finish comes last and only after success, so a build that fails at any point neither re-arms the
 * tool nor announces a change.
 */
#include "walls/wall_building.h"

#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/engine_error.h"
#include "engine/geometry_shapes.h"
#include "project/object_id.h"
#include "styles/program_codes.h"
#include "styles/style_codec.h"
#include "styles/style_set.h"

#include <cmath>

namespace walls {

using engine::GeoLine;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

constexpr engine::ColorRef kWhite = 0xFFFFFF;

// The floor's object dataset, or null when the project or the dataset is not there.
engine::DatasetPtr ObjectDataset(const WallSite& site)
{
    if (!site.Kvz || !site.Kvz->IsOpen())
        return nullptr;
    return site.Kvz->Datasets().Item(QStringLiteral("object_") + site.Floor);
}

const styles::StyleSet& Styles(const WallSite& site)
{
    // Static, so that the returned reference stays valid when the site brings no styles of its
    // own.
    static const styles::StyleSet defaults;
    return site.Styles ? *site.Styles : defaults;
}

// Gives the id for one record. An empty result means that none was free and that the user has
// already been told through Refuse, so the caller just stops. Without site.NewId the project
// datasource is dereferenced, so ObjectDataset must have succeeded first.
QString NewId(WallSite& site)
{
    const QString id = site.NewId ? site.NewId() : project::NewObjectId(*site.Kvz);
    if (id.isEmpty() && site.Refuse)
        site.Refuse(project::NoFreeObjectIdText());
    return id;
}

// The fields of a straight or round wall.
FieldValues WallFields(const QString& id, const WallToolParams& params)
{
    return {{kFieldId, id},
            {kFieldType, QString::fromLatin1(kTypeWall)},
            {kFieldPerimeter2, WallThicknessText(params.WallThickness)},
            {kFieldField1, WallMaterialText(params.WallMaterialIndex)},
            {kFieldObjName, WallKindText(params.WallKindIndex)}};
}

void Finish(WallSite& site)
{
    if (site.Rearm)
        site.Rearm();
    if (site.WallUpdate)
        site.WallUpdate();
}

// The drawn axis of a conventional wall as one line part.
std::optional<Points> ConventionalAxis(const engine::Geometry* geometry)
{
    if (!geometry)
        return std::nullopt;
    Points part;
    // Parts are counted from 1, and only the first is used. Anything that is not a line is
    // converted first; a failed conversion leaves the part empty, which the next check turns away.
    if (geometry->GeometryType() == engine::kGeoLine)
        part = static_cast<const GeoLine*>(geometry)->GetPart(1);
    else if (std::unique_ptr<GeoLine> line = geometry->ConvertToLine())
        part = line->GetPart(1);
    // The count is tested first, so the length is taken only of a real line. Zero length is a
    // click without a drag.
    if (part.Count() < 2 || GeoLine(part).Length() <= 0.0)
        return std::nullopt;
    return part;
}

WallBuildResult BuildConventionalWall(WallSite& site, engine::Dataset& dataset,
                                      const WallToolState& state, const engine::Geometry* geometry)
{
    WallBuildResult result;
    // The axis is checked before a step is opened, so a stray click does not reach the edit
    // history.
    const std::optional<Points> axis = ConventionalAxis(geometry);
    if (!axis)
        return result;
    GeoLine line(*axis);
    engine::Style style;
    styles::CopyStyle(Styles(site).WallStyle, style);
    // BuildWalls sends only modes 1 and 2 here, so the second branch is mode 2.
    style.LineStyle = state.Params.ConventionalWallMode == 1 ? styles::kConventionalWallLine
                                                             : styles::kHatchedConventionalWallLine;
    line.SetStyle(style);

    // Without a step of its own an undo would take back an older, unrelated change.
    std::optional<project::UndoStep> own;
    if (!site.Compound)
        own.emplace(*site.Kvz, site.History, engine::kStepPlain);
    project::UndoStep& step = site.Compound ? *site.Compound : *own;
    engine::RecordsetPtr records = step.Ok() ? OpenAddRecordset(dataset) : nullptr;
    if (!records)
        return result;
    const QString id = NewId(site);
    if (id.isEmpty())
        return result;
    const qint64 qmid =
        AddRecord(*records, line,
                  {{kFieldId, id},
                   {kFieldType, QString::fromLatin1(kTypeWall)},
                   {kFieldObjName, ConventionalWallKind()},
                   {kFieldPerimeter2, QString::fromLatin1(kConventionalThickness)}});
    // The order matters: the record is added, then noted in the step, then the step is ended. A
    // dialog's compound step is left open, because its second half is still to be written.
    if (qmid == 0 || !step.Record(engine::kBatchAdded, *records) || (own && !own->End()))
        return result;
    result.WallIds.push_back(qmid);
    if (own && site.StepDone)
        site.StepDone(*records);
    Finish(site);
    return result;
}

} // namespace

WallBuildResult BuildWalls(WallSite& site, WallToolState& state, const engine::Geometry* geometry)
{
    WallBuildResult result;
    engine::DatasetPtr dataset = ObjectDataset(site);
    if (!dataset)
        return result;
    // These modes store the drawn axis itself as a line, whichever wall tool is armed, so no
    // outline is made for them.
    if (state.Params.ConventionalWallMode == 1 || state.Params.ConventionalWallMode == 2)
        return BuildConventionalWall(site, *dataset, state, geometry);

    std::unique_ptr<GeoRegion> outline = WallOutline(geometry, state);
    if (!outline || outline->PartCount() == 0)
        return result;
    engine::Style style;
    styles::CopyStyle(Styles(site).WallStyle, style);

    const ToolCode tool = state.ToolMode;
    const bool round = IsRoundWallTool(tool);
    // The end mark is the second half of the wall's compound step; without one the wall step is
    // plain, so that a lone half never makes an undo swallow an older step.
    std::optional<engine::GeoCompound> mark;
    if (tool == kToolWallEnd && !site.Compound)
        mark = WallEndMarkGeometry(*outline);

    // A dialog's compound step takes the walls as its first half; the dialog writes the rest.
    std::optional<project::UndoStep> own;
    // The kind of step is fixed when it is opened, which is why the mark's geometry is worked out
    // beforehand: a wall end too short for a mark gets a plain step.
    if (!site.Compound)
        own.emplace(*site.Kvz, site.History, mark ? engine::kStepCompound : engine::kStepPlain);
    project::UndoStep& step = site.Compound ? *site.Compound : *own;
    engine::RecordsetPtr records = step.Ok() ? OpenAddRecordset(*dataset) : nullptr;
    if (!records)
        return result;
    std::vector<GeoRegion> walls;
    // A round wall keeps all the parts of its outline in one region. For the other tools each part
    // becomes a region and a record of its own, so an outline of four parts gives four records.
    if (round) {
        walls.push_back(*outline);
    } else {
        for (int i = 1; i <= outline->PartCount(); ++i)
            walls.emplace_back(outline->GetPart(i));
    }
    // The ids are gathered aside and reach the result only after the step has ended, so a failure
    // at, say, the third wall still reports that nothing was built.
    std::vector<qint64> ids;
    for (GeoRegion& wall : walls) {
        wall.SetStyle(style);
        // Each wall takes its own id, even when several come from one drawing.
        const QString id = NewId(site);
        if (id.isEmpty())
            return result;
        FieldValues fields = WallFields(id, state.Params);
        if (round)
            fields.emplace_back(kFieldField2, QString::fromLatin1(kRoundWallMark));
        const qint64 qmid = AddRecord(*records, wall, fields);
        if (qmid == 0)
            return result;
        ids.push_back(qmid);
    }
    if (!step.Record(engine::kBatchAdded, *records))
        return result;
    engine::RecordsetPtr markRecords;
    if (mark) {
        // Both halves are one transaction: a mark that cannot be stored takes the wall back.
        markRecords =
            step.BeginSecondHalf(engine::kStepCompound) ? OpenAddRecordset(*dataset) : nullptr;
        result.EndMarkId = markRecords ? BuildWallEndMark(*markRecords, *mark) : 0;
        // An empty result is returned here instead of the local one, which may already carry the
        // id of a mark whose step has failed.
        if (result.EndMarkId == 0 || !step.Record(engine::kBatchAdded, *markRecords))
            return {};
    }
    if (own && !own->End())
        return {};
    result.WallIds = std::move(ids);
    // Each half has its own recordset and is reported by itself, the walls before the mark. Both
    // reports wait until the step has ended.
    if (own && site.StepDone) {
        site.StepDone(*records);
        if (markRecords)
            site.StepDone(*markRecords);
    }
    Finish(site);
    return result;
}

// Lays the symbol out around the middle of the end side, from corner 2 to corner 3. For corners
// (5, 0.1) and (5, -0.1) the side is 0.2 long and its middle c is (5, 0); the peaks are a = (5.1,
// 0) and b = (4.9, 0), and with h = 0.05 the feet are f2 = (5, 0.05) and f3 = (5, -0.05).
std::optional<engine::GeoCompound> WallEndMarkGeometry(const GeoRegion& wall)
{
    const Points ring = wall.GetPart(1);
    if (ring.Count() < 3)
        return std::nullopt;
    const Point e2 = ring.Item(2), e3 = ring.Item(3);
    const double s = e2.Distance(e3);
    // Written as a negation so that NaN is turned away too; the division below needs a finite
    // length above zero.
    if (!(s > 0.0) || !std::isfinite(s))
        return std::nullopt;
    const double ux = (e3.X - e2.X) / s, uy = (e3.Y - e2.Y) / s;
    const Point c{(e2.X + e3.X) / 2, (e2.Y + e3.Y) / 2};
    // (-uy, ux) is the side's direction turned a quarter to the left, so a and b lie 0.1 off the
    // side on opposite faces of it.
    const Point a{c.X - uy * 0.1, c.Y + ux * 0.1};
    const Point b{c.X + uy * 0.1, c.Y - ux * 0.1};
    const double h = s < 0.05 ? s / 2 : 0.05;
    const Point f2{c.X - ux * h, c.Y - uy * h};
    const Point f3{c.X + ux * h, c.Y + uy * h};

    engine::Style triangleStyle;
    triangleStyle.LineStyle = 5;
    triangleStyle.Color = kWhite;
    triangleStyle.FillTransparent = false;
    triangleStyle.FillColor = kWhite;
    triangleStyle.FillStyle = 0;
    engine::Style lineStyle;
    lineStyle.Color = 0;

    engine::GeoCompound mark;
    // The two triangles share the edge from a to b and together fill the four-cornered area f2, a,
    // f3, b.
    GeoRegion triangle(Points{f2, a, b});
    triangle.SetStyle(triangleStyle);
    mark.AddGeometry(triangle);
    triangle = GeoRegion(Points{f3, b, a});
    triangle.SetStyle(triangleStyle);
    mark.AddGeometry(triangle);
    // Runs the whole width of the wall end: along the side to f2, out to a, across to b, back to
    // f3 and on to corner 3.
    GeoLine zigzag(Points{e2, f2, a, b, f3, e3});
    zigzag.SetStyle(lineStyle);
    mark.AddGeometry(zigzag);
    return mark;
}

qint64 BuildWallEndMark(engine::Recordset& records, const engine::GeoCompound& mark)
{
    // The mark carries no attribute at all: it is known by its geometry type.
    return AddRecord(records, mark, {});
}

WallBuildResult BuildTypedWall(WallSite& site, WallToolState& state, const QString& editWallLen,
                               const QString& editWallAngle)
{
    const std::optional<double> len = common::TryStrToFloat(editWallLen);
    const std::optional<double> ang = common::TryStrToFloat(editWallAngle);
    // Both texts and the start point are checked before the track is touched, so unreadable input
    // leaves it as it was.
    if (!len || !ang || !state.Track.StartSet())
        return {};
    WallTrack& track = state.Track;
    const Point start = track.StartPoint;
    // The track is filled in as a drag would leave it, because BuildWalls passes the whole state
    // on to WallOutline along with the geometry.
    track.CurrentPoint = {start.X + *len, start.Y};
    track.Angle = *ang;
    GeoLine axis(Points{start, track.CurrentPoint});
    switch (state.ToolMode) {
    case kToolRoundWallRadius: {
        // The circle depends on the size of the length only: -3 and 3 give the same one, and the
        // angle plays no part in its shape.
        const engine::GeoCircle circle(start, std::abs(*len));
        return BuildWalls(site, state, &circle);
    }
    case kToolRoundWallDiameter:
    case kToolWall:
    case kToolWallEnd: {
        if (*ang != 0.0) {
            axis.Rotate(start, *ang);
            // The end point is read back from the turned axis so that track and geometry agree:
            // from (10, 20) a length of 5 at 90 degrees ends at (10, 25).
            track.CurrentPoint = axis.GetPart(1).Item(2);
        }
        if (state.ToolMode != kToolRoundWallDiameter)
            return BuildWalls(site, state, &axis);
        engine::GeoCircle circle;
        // The circle is made from the start point and the already turned end point; if that fails,
        // nothing is built.
        if (!circle.Make(start, track.CurrentPoint))
            return {};
        return BuildWalls(site, state, &circle);
    }
    default:
        return {};
    }
}

WallBuildResult BuildTypedFourWalls(WallSite& site, WallToolState& state, const QString& editSide1,
                                    const QString& editSide2)
{
    const std::optional<double> a = common::TryStrToFloat(editSide1);
    const std::optional<double> b = common::TryStrToFloat(editSide2);
    if (!a || !b || !state.Track.StartSet())
        return {};
    WallTrack& track = state.Track;
    // The sides keep their signs, so the rectangle can lie on any side of the start: from (10,
    // 20), sides 4 and -3 give the opposite corner (14, 17).
    track.CurrentPoint = {track.StartPoint.X + *a, track.StartPoint.Y + *b};
    const engine::GeoRect rect(track.StartPoint, track.CurrentPoint);
    return BuildWalls(site, state, &rect);
}

} // namespace walls
