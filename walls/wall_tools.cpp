/*
 * Connects the wall algorithms, which are free functions and a combiner, to the editor's live
 * state. A build or preview copies that state with ToolState, runs the algorithm on the copy and
 * writes the moved track back with StoreTrack. Builds also receive a WallSite, which carries the
 * data source, floor, history and callbacks they need. Theme filling and style lookup work on the
 * wall layer of a floor, and opening rebuilds run inside an undo step. The map and workspace are
 * fetched again on each call, because either can be absent.
 */
#include "walls/wall_tools.h"

#include "common/messages.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/undo_step.h"
#include "walls/length_dialog.h"
#include "walls/opening_symbols.h"
#include "walls/wall_thematic.h"
#include "project/action_names.h"

#include <QAction>

namespace walls {

using namespace project::action_names;

// The combiner gets a function instead of a data source, so it can ask for the project at the time
// it needs it and no pointer is kept here. The lambdas capture this, which holds because the
// combiner is owned by this object and destroyed with it.
WallTools::WallTools(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor),
      combiner_(std::make_unique<WallCombiner>([this] { return Project(); }))
{
    combiner_->CurrentFloor = [this] { return editor_.services().Project().FloorSuffix(); };
    combiner_->ShowProgress = [this](const QString& text) {
        editor_.SetStatusText(project::kStatusProgress, text);
    };
    combiner_->RefreshMap = [this] { RefreshMap(); };
    // Reads the map's history directly and not through History(), which could make the layer
    // editable just to answer a question. No map or no history counts as no open batch.
    combiner_->BatchOpen = [this] {
        engine::MapControl* map = editor_.QuonMap();
        return map && map->EditHistory() && map->EditHistory()->IsBatchOpen();
    };
}

WallTools::~WallTools() = default;

engine::DataSourcePtr WallTools::Project() const
{
    // Null without a workspace. The name matches the "@kvz" ending of the main map's layer names.
    engine::Workspace* workspace = editor_.Workspace();
    return workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
}

engine::EditHistory* WallTools::History()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return nullptr;
    // The history is created on demand: the call makes the layer editable, then the map is asked
    // again. The result can still be null if that produced no history.
    if (!map->EditHistory())
        editor_.services().Project().MakeLayerEditable();
    return map->EditHistory();
}

void WallTools::RefreshMap()
{
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
}

bool WallTools::Checked(ActionName action) const
{
    return editor_.Actions().IsChecked(action);
}

// Gives the algorithms a copy, so what they change in it reaches MainState only through
// StoreTrack.
WallToolState WallTools::ToolState() const
{
    const project::MainState& s = editor_.State();
    WallToolState state;
    state.ToolMode = s.ToolMode;
    WallToolParams& p = state.Params;
    p.WallThickness = s.WallThickness;
    p.WallThicknessStart = s.WallThicknessStart;
    p.WallThicknessEnd = s.WallThicknessEnd;
    p.WallPosition = s.WallPosition;
    p.WallKindIndex = s.WallKindIndex;
    p.WallMaterialIndex = s.WallMaterialIndex;
    // These two come from this object, the rest of the parameters from MainState. The material in
    // use and the one chosen in the palette travel separately, since ArmWallTool can set the first
    // from the second.
    p.WallMaterialChosen = WallMaterialChosen;
    p.ConventionalWallMode = ConventionalWallMode;
    p.DoorKindIndex = s.DoorKindIndex;
    p.DoorWidth = s.DoorWidth;
    p.WindowKindIndex = s.WindowKindIndex;
    p.WindowWidth = s.WindowWidth;
    p.OpeningKindIndex = s.OpeningKindIndex;
    p.OpeningWidth = s.OpeningWidth;
    p.StairsKindIndex = s.StairsKindIndex;
    p.StairsStepLength = s.StairsStepLength;
    p.StairsStepCount = s.StairsStepCount;
    p.StairsWidth = s.StairsWidth;
    p.ColumnSize1 = s.ColumnSize1;
    p.ColumnSize2 = s.ColumnSize2;
    state.Track.StartPoint = s.TrackStartPoint;
    state.Track.CurrentPoint = s.TrackCurrentPoint;
    state.Track.Angle = s.TrackAngle;
    // The check mark of the command is itself the setting; no separate flag is kept in the state.
    state.FixXY = Checked(ACT_GEOBUILD_FIX_XY);
    state.CircleRoundPrecision = s.CircleRoundPrecision;
    state.TrackingInfoShow = s.TrackingInfoShow;
    return state;
}

// Only the current point and the angle go back. The start point and any change to the parameters
// are dropped with the copy.
void WallTools::StoreTrack(const WallToolState& state)
{
    project::MainState& s = editor_.State();
    s.TrackCurrentPoint = state.Track.CurrentPoint;
    s.TrackAngle = state.Track.Angle;
}

// Made anew for each build, so floor and data source are those of that moment. It is not const
// because History() may have to make the layer editable.
WallSite WallTools::Site()
{
    WallSite site;
    site.Kvz = Project();
    site.Floor = editor_.services().Project().FloorSuffix();
    site.History = History();
    // A pointer to the shared style set, not a copy, so a build draws with the styles as they are
    // now.
    site.Styles = &editor_.State().StyleSet;
    site.StepDone = [this](const engine::Recordset&) {
        editor_.services().Project().UpdateUndoRedoActions();
    };
    // The creation tool is started again before the redraw.
    site.Rearm = [this] {
        editor_.services().Project().StartCreateTool();
        RefreshMap();
    };
    site.WallUpdate = [this] { WallUpdateMessage(); };
    site.Refuse = [this](const QString& reason) { editor_.RefusalMessage(reason); };
    return site;
}

void WallTools::WallUpdateMessage()
{
    combiner_->WallUpdate();
}

void WallTools::ProjectOrFloorChanged()
{
    combiner_->ProjectOrFloorChanged();
}

void WallTools::ApplyWallThematic(bool historyMap, const QString& floorSuffix)
{
    project::ProjectServices& projectServices = editor_.services().Project();
    QString floor = floorSuffix;
    // "-1" stands for the floor currently shown on the chosen map. With historyMap set, "-1" takes
    // HistFloorSuffix, while a floor of "2" is kept and gives the layer "main_2@kvz_history";
    // without it the same floor gives "main_2@kvz".
    if (floor == QLatin1String("-1"))
        floor = historyMap ? projectServices.HistFloorSuffix() : projectServices.FloorSuffix();
    const QString layer = QStringLiteral("main_") + floor +
                          (historyMap ? QStringLiteral("@kvz_history") : QStringLiteral("@kvz"));
    project::MainState& state = editor_.State();
    WallThematicOptions options;
    options.HideWalls = Checked(ACT_SETT_HIDE_WALL);
    options.CapitalNoBold = Checked(ACT_CAPITAL_NOBOLD);
    options.FloorSpecColor = state.FloorSpecColor;
    // Computed before the map is looked up. The base style is passed by reference from the shared
    // style set, so it can change even when there is no map to show the result.
    const auto values = WallThematicStyles(state.StyleSet.WallThematicBaseStyle(),
                                           state.StyleSet.WallMaterialColors, options);
    engine::MapControl* map = historyMap ? editor_.QuonMapHist() : editor_.QuonMap();
    // A missing map is passed over silently, whereas a map without the wall layer reports an error
    // below.
    if (!map)
        return;
    engine::Layer* wallLayer = map->Layers().Item(layer);
    if (!wallLayer) {
        common::ShowError(QString(), WallThematicLoadError());
        return;
    }
    // Clears the theme and adds every value again, so changed switches or colours leave no old
    // entries behind.
    FillWallTheme(wallLayer->Theme(), values);
    map->Refresh();
}

const engine::Style* WallTools::GetWallThematicStyle(const QString& type, const QString& objName,
                                                     const QString& field1)
{
    // The result points into lookedUp_, so it lasts only until the next call; a caller that needs
    // it longer must copy the style. Null means no map, no wall layer for the current floor, or no
    // such value in the theme. The history map is not consulted.
    lookedUp_.reset();
    engine::MapControl* map = editor_.QuonMap();
    const engine::Layer* layer =
        map ? map->Layers().Item(QStringLiteral("main_") +
                                 editor_.services().Project().FloorSuffix() + "@kvz")
            : nullptr;
    if (!layer)
        return nullptr;
    lookedUp_ = walls::GetWallThematicStyle(layer->Theme(), type, objName, field1);
    return lookedUp_ ? &*lookedUp_ : nullptr;
}

namespace {

// The information panel saved an opening: its symbol drawn again for the kind now named, as
// one step of the history so that undo takes the new symbol back.
void RebuildOpening(project::Editor& editor, engine::Recordset& rs, OpeningFamily family)
{
    project::MainState& s = editor.State();
    // A kind name that does not belong to the family ends the call quietly, with no message and no
    // history step.
    if (OpeningKindOf(family, FieldText(rs, QString::fromLatin1(kFieldObjName))) < 0)
        return;
    // Openings in round walls are refused before the step is opened, so the refusal leaves nothing
    // in the history.
    if (FieldText(rs, QString::fromLatin1(kFieldField2)) == QLatin1String(kRoundWallMark)) {
        editor.RefusalMessage(QString::fromUtf8("Не поддерживается."));
        return;
    }
    // Opened before the record is touched, so that the change falls inside the step and can be
    // rolled back.
    project::UndoStep step(editor, project::UndoStep::Records::Modified, rs, engine::kStepPlain);
    if (RebuildOpeningRecord(rs, family, s.StyleSet, s.FloorSpecColor) != RebuildResult::Rebuilt)
        return; // the step rolls back
    // Reached only after a successful rebuild; the redraw follows once the step is closed.
    step.End();
    if (engine::MapControl* map = editor.QuonMap())
        map->Refresh();
}

} // namespace

void WallTools::RebuildDoorGeometry(engine::Recordset& rs)
{
    RebuildOpening(editor_, rs, OpeningFamily::Door);
}

void WallTools::RebuildWindowGeometry(engine::Recordset& rs)
{
    RebuildOpening(editor_, rs, OpeningFamily::Window);
}

void WallTools::RebuildOpeningGeometry(engine::Recordset& rs)
{
    RebuildOpening(editor_, rs, OpeningFamily::Empty);
}

std::unique_ptr<engine::Geometry> WallTools::OpeningFootprint(const engine::Geometry& geometry,
                                                              const QString& kind)
{
    // The qualifier is required here and in the other forwarding methods: the member hides the
    // free function of the same name, and an unqualified call with these arguments would call
    // itself without end.
    return walls::OpeningFootprint(geometry, kind);
}

void WallTools::PreviewWall()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    WallToolState state = ToolState();
    styles::StyleSet& set = editor_.State().StyleSet;
    // The snap result is kept because the trackPreview hook reads it right after this call to fill
    // the length and angle fields.
    lastSnap_ = walls::PreviewWall(map->TrackingLayer(), state, set.TrackTextStyle(),
                                   set.TrackShapeStyle(), set.TrackLabelStyle());
    // Carries the point and angle adjusted by the preview into MainState, where the next ToolState
    // picks them up.
    StoreTrack(state);
}

std::unique_ptr<engine::Geometry>
WallTools::SegmentLengthText(const engine::Point& p1, const engine::Point& p2, double offset)
{
    return walls::SegmentLengthText(p1, p2, offset, editor_.State().StyleSet.TrackTextStyle());
}

std::unique_ptr<engine::Geometry> WallTools::InnerAngleText(const engine::Point& vertex,
                                                            const engine::Point& next,
                                                            const engine::Point& previous)
{
    return walls::InnerAngleText(vertex, next, previous, editor_.State().StyleSet.TrackTextStyle());
}

std::unique_ptr<engine::Geometry> WallTools::SegmentCaptionText(const QString& text,
                                                                const engine::Point& start,
                                                                const engine::Point& end)
{
    return walls::SegmentCaptionText(text, start.X, start.Y, end.X, end.Y,
                                     editor_.State().StyleSet.TrackTextStyle());
}

engine::Points WallTools::SortPointsFromFirst(const engine::Points& points)
{
    // The free function sorts in place, so it works on a copy and the caller's points keep their
    // order.
    engine::Points sorted = points;
    walls::SortPointsFromFirst(sorted);
    return sorted;
}

bool WallTools::AskLength(const QString& prompt, bool positiveOnly, double& value)
{
    // Forwards the caller's variable by reference and supplies the main window, so callers need
    // not know it.
    return walls::AskLength(prompt, positiveOnly, value, editor_.MainWindow());
}

WallBuildResult WallTools::BuildWalls(const engine::Geometry* geometry,
                                      project::UndoStep* compoundStep)
{
    WallToolState state = ToolState();
    WallSite site = Site();
    // Set after Site(), which does not fill it in. The typed builders below leave it alone.
    site.Compound = compoundStep;
    WallBuildResult result = walls::BuildWalls(site, state, geometry);
    // Stored whatever the result says, so a build that fails still hands back its track.
    StoreTrack(state);
    return result;
}

WallBuildResult WallTools::BuildTypedWall(const QString& editWallLen, const QString& editWallAngle)
{
    WallToolState state = ToolState();
    WallSite site = Site();
    // The texts go on as typed; turning them into numbers is left to the free function, and this
    // method only supplies the state and site.
    WallBuildResult result = walls::BuildTypedWall(site, state, editWallLen, editWallAngle);
    StoreTrack(state);
    return result;
}

WallBuildResult WallTools::BuildTypedFourWalls(const QString& editSide1, const QString& editSide2)
{
    WallToolState state = ToolState();
    WallSite site = Site();
    // Follows the same sequence as the other builders, with two side lengths in place of length
    // and angle.
    WallBuildResult result = walls::BuildTypedFourWalls(site, state, editSide1, editSide2);
    StoreTrack(state);
    return result;
}

} // namespace walls
