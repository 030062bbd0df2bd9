/*
 * Connects the stairs commands to the map: the palette and the actions store choices in the
 * editor's MainState and arm a tool, and the tool table then calls back for the preview and the
 * finish. Preview and finisher read the same parameters through Params and draw through StairsFor,
 * so a click places what the preview showed for the same line. Records are written inside an
 * UndoStep, which must reach EndAdd to be kept. Joining works on the map selection and replaces
 * several parts by one record.
 */
#include "walls/stairs_tools.h"

#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "engine/tracking_layer.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "walls/length_dialog.h"
#include "walls/template_list.h"
#include "walls/wall_records.h"
#include "project/action_names.h"

#include <QLineEdit>

namespace walls {

using namespace project::action_names;

using engine::Point;

namespace {

// The captions are plain char literals holding UTF-8 text, so they are converted here before Qt
// shows them.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

struct StairsRow {
    const char* text;
    TemplateIcon icon;
};

// The order is fixed by the code that uses row numbers: Arm marks rows 0 to 3, FillPalette writes
// values into rows 4 to 7, and ListViewStairsDblClick switches on the index. A row inserted in the
// middle means changing all three.
constexpr StairsRow kStairsRows[] = {
    {"Лестница, по размеру ступеньки", TemplateIcon::Flight},
    {"Лестница, по кол-ву ступенек", TemplateIcon::Flight},
    {"Площадка пустая", TemplateIcon::Platform},
    {"Площадка винтовая", TemplateIcon::Turned},
    {"Длина ступеньки, см:", TemplateIcon::Size},
    {"Количество ступенек:", TemplateIcon::Size},
    {"Ширина лестницы, см:", TemplateIcon::Size},
    {"Обрезанная лестница", TemplateIcon::Truncated},
    {"______________", TemplateIcon::None},
    {"Объединить в единую лестн.", TemplateIcon::Join},
};

// Gives null for a missing workspace, a missing source or one that is not open, so callers need a
// single test.
engine::DataSourcePtr ProjectSource(project::Editor& editor)
{
    engine::Workspace* workspace = editor.Workspace();
    engine::DataSourcePtr kvz =
        workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
    return kvz && kvz->IsOpen() ? kvz : nullptr;
}

} // namespace

QString StairsJoinTooFewText()
{
    return U("Нужно выделить хотя бы две части лестницы.");
}

QString StairsJoinWrongLayerText()
{
    return U("К этим выделенным объектам функция неприменима.");
}

QString StairsJoinNotStandardText()
{
    return U("Геометрия данной лестницы нестандартная.");
}

QString StairsJoinFailedText()
{
    return U("Не удалось объединить части лестницы.");
}

StairsTools::StairsTools(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
    // Held by a unique_ptr until it is known who will own it; palette_ is a plain pointer that
    // stays usable either way.
    auto palette = std::make_unique<TemplateList>(QStringLiteral("ListViewStairs"));
    palette_ = palette.get();
    FillPalette();
    PlaceOnSidePage(editor_, "TabSheetStairs", palette_);
    // A parent set by PlaceOnSidePage means Qt deletes the widget, so the unique_ptr lets go.
    // Without a parent the tools object keeps it in ownPalette_. Doing both would delete it twice,
    // doing neither would leak it.
    if (!palette_->parent())
        ownPalette_ = std::move(palette);
    else
        palette.release();
    connect(palette_, &TemplateList::RowChosen, this, &StairsTools::ListViewStairsDblClick);
}

StairsTools::~StairsTools() = default;

void StairsTools::FillPalette()
{
    const project::MainState& s = editor_.State();
    for (const StairsRow& row : kStairsRows)
        palette_->AddRow(TemplateIconImage(row.icon), U(row.text));
    // The values go in after the loop because their rows must exist first. They are the state as
    // it stands when the palette is built.
    palette_->SetValue(4, common::FloatToStr(s.StairsStepLength));
    palette_->SetValue(5, QString::number(s.StairsStepCount));
    palette_->SetValue(6, common::FloatToStr(s.StairsWidth));
    palette_->SetValue(7, s.StairsFlag ? QStringLiteral("*") : QString());
}

void StairsTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    // Only the two kinds of straight flight have actions here; platforms, sizes and the join are
    // reached through the palette rows.
    const struct {
        ActionName name;
        const char* caption;
        void (StairsTools::*run)();
    } commands[] = {
        {ACT_CREATE_STAIRS_SIMPLE1, "Лестница по размеру ступенек",
         &StairsTools::ACT_CREATE_STAIRS_SIMPLE1Execute},
        {ACT_CREATE_STAIRS_SIMPLE2, "Лестница по кол-ву ступенек",
         &StairsTools::ACT_CREATE_STAIRS_SIMPLE2Execute},
    };
    for (const auto& c : commands) {
        // The member pointer is copied for the lambda, because the table is local and is gone by
        // the time the action is triggered.
        const auto run = c.run;
        actions.Add({.name = c.name,
                     .caption = U(c.caption),
                     .checkable = true,
                     .group = QStringLiteral("MapTools")},
                    [this, run] { (this->*run)(); });
        actions.PlaceInMenu(QStringLiteral("MENU_WALL"), c.name);
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), c.name);
    }
}

void StairsTools::RegisterTools()
{
    project::ToolTable& table = editor_.Tools();
    // The three tools share their hooks apart from arm, which captures its own code. The others
    // learn the tool from the state through Params.
    for (const ToolCode code : {kToolStairsFlight, kToolStairsPlatform, kToolStairsTurned}) {
        project::ToolHooks hooks;
        hooks.arm = [this, code] { Arm(code); };
        hooks.finish = [this](const engine::Geometry& tracked) { BuildStairs(tracked); };
        hooks.trackPreview = [this] { PreviewStairs(); };
        hooks.typed = [this](project::TFormAskParams& p) {
            BuildTypedStairs(p.EditWallLen->text(), p.EditWallAngle->text());
        };
        table.Register(code, std::move(hooks));
    }
}

// Takes a copy of the state at the moment of the call, so one drawing uses one set of values.
// Sizes stay in centimetres here and are scaled in the geometry code.
StairsParams StairsTools::Params() const
{
    const project::MainState& s = editor_.State();
    StairsParams p;
    p.ToolMode = s.ToolMode;
    p.KindIndex = s.StairsKindIndex;
    p.StepLength = s.StairsStepLength;
    p.StepCount = s.StairsStepCount;
    p.Width = s.StairsWidth;
    p.Truncated = s.StairsFlag;
    p.WallPosition = s.WallPosition;
    return p;
}

void StairsTools::Arm(ToolCode code)
{
    editor_.services().Project().ArmTool(code);
    const int kind = editor_.State().StairsKindIndex;
    // A platform marks row 2 and a turned one row 3. A flight marks the row equal to its stored
    // kind, and with a kind other than 0 or 1 the row stays −1 and none is marked.
    int row = code == kToolStairsPlatform ? 2 : code == kToolStairsTurned ? 3 : -1;
    if (code == kToolStairsFlight && (kind == 0 || kind == 1))
        row = kind;
    if (row >= 0)
        MarkTemplateRow(editor_, "ListViewStairs", row);
}

void StairsTools::ACT_CREATE_STAIRS_SIMPLEClick()
{
    // Arms with the kind already stored, unlike the two Execute commands below, which choose it.
    Arm(kToolStairsFlight);
}

void StairsTools::ACT_CREATE_STAIRS_PLATFORMClick()
{
    Arm(kToolStairsPlatform);
}

void StairsTools::ACT_CREATE_STAIRS_TURNEDClick()
{
    Arm(kToolStairsTurned);
}

void StairsTools::ACT_CREATE_STAIRS_SIMPLE1Execute()
{
    // Stored before arming, because Arm reads the kind to decide which palette row to mark.
    editor_.State().StairsKindIndex = 0;
    Arm(kToolStairsFlight);
}

void StairsTools::ACT_CREATE_STAIRS_SIMPLE2Execute()
{
    editor_.State().StairsKindIndex = 1;
    Arm(kToolStairsFlight);
}

void StairsTools::ListViewStairsDblClick(int row)
{
    project::MainState& s = editor_.State();
    project::ProjectServices& p = editor_.services().Project();
    QWidget* parent = editor_.MainWindow();
    switch (row) {
    case 0:
    case 1:
        // The first two row numbers serve directly as the kind index: 0 by step length, 1 by step
        // count.
        s.StairsKindIndex = row;
        Arm(kToolStairsFlight);
        break;
    case 2:
        Arm(kToolStairsPlatform);
        break;
    case 3:
        Arm(kToolStairsTurned);
        break;
    case 4:
        // The parameter display is updated only after the dialog reports success; a cancelled one
        // leaves it alone.
        if (AskLength(U("Введите длину ступеньки (см):"), true, s.StairsStepLength, parent))
            p.ShowCreationParams(6);
        break;
    case 5:
        if (AskCount(U("Введите количество ступенек:"), true, s.StairsStepCount, parent))
            p.ShowCreationParams(6);
        break;
    case 6:
        if (AskLength(U("Введите ширину лестницы (cм):"), true, s.StairsWidth, parent))
            p.ShowCreationParams(6);
        break;
    case 7:
        // The flag has no dialog: each double-click turns it over.
        s.StairsFlag = !s.StairsFlag;
        p.ShowCreationParams(6);
        break;
    case 9:
        RebuildStairs();
        break;
    // The separator in row 8 ends up here and does nothing.
    default:
        break;
    }
}

void StairsTools::PreviewStairs()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    project::MainState& s = editor_.State();
    engine::TrackingLayer& layer = map->TrackingLayer();
    // The old preview is removed and the layer redrawn before any early return, so no outdated
    // staircase stays visible when there is nothing new to draw.
    layer.Clear();
    layer.Refresh();
    if (project::IsUnset(s.TrackStartPoint) || project::IsUnset(s.TrackCurrentPoint))
        return;
    const StairsParams params = Params();
    const std::optional<engine::GeoCompound> stairs =
        StairsFor(s.TrackStartPoint, s.TrackCurrentPoint, params, s.StyleSet.PreviewStyle());
    if (!stairs)
        return;
    layer.Add(*stairs, s.StyleSet.TrackShapeStyle());
    if (s.TrackingInfoShow)
        if (const auto line = StairsMeasureLine(*stairs, params.Truncated))
            layer.Add(StairsLengthLabel(*line, s.StairsTrackAngle, s.StyleSet.TrackTextStyle()),
                      s.StyleSet.TrackLabelStyle());
    layer.Refresh();
}

// Finisher for drawn and typed lines alike. Returns the new record's id, or 0 as soon as any
// condition fails; the tool is restarted and the map refreshed only on success.
qint64 StairsTools::BuildStairs(const engine::Geometry& tracked)
{
    project::MainState& s = editor_.State();
    const auto ends = StairsLineEnds(tracked);
    if (!ends)
        return 0;
    const StairsParams params = Params();
    std::optional<engine::GeoCompound> stairs =
        StairsFor(ends->first, ends->second, params, s.StyleSet.PreviewStyle());
    if (!stairs)
        return 0;
    stairs->SetStyle(StairsMemberStyle(s.StyleSet.PreviewStyle()));
    const engine::DataSourcePtr kvz = ProjectSource(editor_);
    if (!kvz)
        return 0;
    project::ProjectServices& p = editor_.services().Project();
    // Each floor has its own object layer, so the suffix decides where the staircase is stored.
    const engine::DatasetPtr dataset =
        kvz->Datasets().Item(QStringLiteral("object_") + p.FloorSuffix());
    if (!dataset)
        return 0;
    qint64 id = 0;
    {
        // The inner block ends the step's lifetime before the tool is restarted. Leaving it early,
        // without EndAdd, does not complete the step.
        project::UndoStep step(editor_, engine::kStepPlain);
        engine::RecordsetPtr records = step.Ok() ? OpenAddRecordset(*dataset) : nullptr;
        const QString newId = records ? project::NewObjectIdOrRefuse(editor_, *kvz) : QString();
        // One test covers three failures: a step that is not Ok gives no recordset, no recordset
        // gives an empty id, and the id request itself may come back empty.
        if (newId.isEmpty())
            return 0;
        // The kind text in Field1 is what JoinStairs later uses to tell flights from platforms.
        id = AddRecord(*records, *stairs,
                       {{kFieldId, newId}, {kFieldField1, StairsKindText(params.ToolMode)}});
        if (id == 0 || !step.EndAdd(*records, true))
            return 0;
    }
    p.StartCreateTool();
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
    return id;
}

// Builds a level line of the typed length from the tracked start point, turns it about that point
// and hands it to the normal finisher. Text that is not a number, or a start point not yet set,
// gives 0; a zero length is refused later by StairsFor.
qint64 StairsTools::BuildTypedStairs(const QString& editWallLen, const QString& editWallAngle)
{
    const std::optional<double> length = common::TryStrToFloat(editWallLen);
    const std::optional<double> angle = common::TryStrToFloat(editWallAngle);
    if (!length || !angle)
        return 0;
    project::MainState& s = editor_.State();
    if (project::IsUnset(s.TrackStartPoint))
        return 0;
    const Point start = s.TrackStartPoint;
    s.TrackCurrentPoint = {start.X + *length, start.Y};
    s.StairsTrackAngle = *angle;
    engine::GeoLine line(engine::Points{start, s.TrackCurrentPoint});
    if (*angle != 0.0)
        line.Rotate(start, *angle);
    return BuildStairs(line);
}

// Checks the selection, joins the geometry in memory and only then touches the data, so a refusal
// up to that point changes no record.
qint64 StairsTools::RebuildStairs()
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return 0;
    engine::Selection& selection = map->Selection();
    if (selection.Count() < 2) {
        editor_.RefusalMessage(StairsJoinTooFewText());
        return 0;
    }
    project::ProjectServices& p = editor_.services().Project();
    const engine::DatasetPtr dataset = selection.Dataset();
    const engine::DataSourcePtr kvz = ProjectSource(editor_);
    // The name alone is not enough, since another source could hold a dataset called the same. The
    // last comparison makes sure the selection comes from the very dataset of the project source.
    if (!dataset || !kvz || dataset->Name() != QStringLiteral("object_") + p.FloorSuffix() ||
        kvz->Datasets().Item(dataset->Name()) != dataset) {
        editor_.RefusalMessage(StairsJoinWrongLayerText());
        return 0;
    }
    engine::RecordsetPtr selected = selection.ToRecordset(false);
    if (!selected)
        return 0;
    std::vector<StairsPart> parts;
    std::vector<qint64> ids;
    // Both lists grow in the same pass, so index i means the same record in parts, in ids and in
    // join.Used. The record order also sets the order in which the direction line visits the
    // parts.
    for (selected->MoveFirst(); !selected->IsEOF(); selected->MoveNext()) {
        parts.push_back(
            {selected->GetGeometry(), FieldText(*selected, QString::fromLatin1(kFieldField1))});
        ids.push_back(selected->GetID());
    }
    project::MainState& s = editor_.State();
    const StairsJoin join = JoinStairs(parts, s.StyleSet.PreviewStyle());
    if (join.Error != StairsJoinError::None) {
        editor_.RefusalMessage(StairsJoinNotStandardText());
        return 0;
    }
    // Only the flights and platforms that went into the staircase are replaced; anything else
    // in the selection (a library group, a wall-end mark) stays as it is.
    std::vector<qint64> used;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (join.Used[i])
            used.push_back(ids[i]);
    // Counted again, because the first check counted everything selected: two objects of which one
    // is another kind leave a single part, which is nothing to join.
    if (used.size() < 2) {
        editor_.RefusalMessage(StairsJoinTooFewText());
        return 0;
    }
    engine::GeoCompound joined = join.Joined;
    joined.SetStyle(StairsMemberStyle(s.StyleSet.PreviewStyle()));

    // One step adds the staircase and deletes its parts: it is kept whole or rolled back
    // whole, and a plain step cannot pair with an older one on undo.
    QStringList terms;
    for (qint64 v : used)
        terms << engine::QmIdEquals(v);
    qint64 id = 0;
    {
        project::UndoStep step(editor_, engine::kStepPlain);
        engine::RecordsetPtr records = step.Ok() ? OpenAddRecordset(*dataset) : nullptr;
        const QString newId = records ? project::NewObjectIdOrRefuse(editor_, *kvz) : QString();
        if (newId.isEmpty())
            return 0;
        // Unlike in BuildStairs, no kind text is written for the joined record.
        id = AddRecord(*records, joined, {{kFieldId, newId}});
        const engine::RecordsetPtr partRecords =
            id != 0 ? dataset->Query(engine::FilterOr(terms)) : nullptr;
        // The order of the tests matters. The parts are deleted only when the query found exactly
        // as many records as were joined, and the step is completed only when the deletion
        // succeeded, so a missing part cannot lead to a half-finished replacement.
        if (!partRecords || partRecords->RecordCount() != static_cast<int>(used.size()) ||
            !partRecords->DeleteRecords() || !step.EndAdd(*records, true)) {
            editor_.RefusalMessage(StairsJoinFailedText());
            return 0;
        }
    }
    // Reached only after the step is complete; the tracking layer is cleared before the map is
    // redrawn, so leftover preview shapes do not cover the new staircase.
    map->TrackingLayer().Clear();
    map->Refresh();
    editor_.services().Rooms().HideObjectPanels();
    return id;
}

} // namespace walls
