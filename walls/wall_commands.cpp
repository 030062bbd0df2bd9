// The kind and material of selected walls, walls into plain objects and back, and a wall's
// parameters taken into the wall tool settings.

#include "walls/wall_commands.h"

#include "common/geometry_kernel.h"
#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/geometry_shapes.h"
#include "engine/map_control.h"
#include "engine/recordset.h"
#include "engine/selection.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/undo_step.h"
#include "walls/wall_edit_tools.h"
#include "walls/wall_records.h"
#include "walls/wall_tools.h"

#include <QLineEdit>
#include <QTabWidget>

#include <cmath>

namespace walls {
namespace {

// Folds the two ways a field can be unset, an empty text and the literal text NULL, into
// NotSetText(), so that the index lookups below have one value to test for.
QString Stored(const QString& text)
{
    const QString value = text == QLatin1String("NULL") ? QString() : text;
    return value.isEmpty() ? NotSetText() : value;
}

QString TypeOf(const engine::Recordset& rs)
{
    return rs.GetFieldValueText(QString::fromLatin1(kFieldType));
}

} // namespace

// Index 0 covers both an unset kind and the conventional one; 1 to 3 are found by comparing with
// the text each index produces. A text that matches none gives nullopt rather than 0, so that the
// caller can tell an unknown kind from an unset one and keep its current setting.
std::optional<int> CopiedWallKindIndex(const QString& objName)
{
    const QString kind = Stored(objName);
    if (kind == NotSetText() || kind == ConventionalWallKind())
        return 0;
    for (int i = 1; i <= 3; ++i)
        if (kind == WallKindText(i))
            return i;
    return std::nullopt;
}

// Works like CopiedWallKindIndex with indexes 1 to 11, except that 0 here means only that no
// material is set.
std::optional<int> CopiedWallMaterialIndex(const QString& field1)
{
    const QString material = Stored(field1);
    if (material == NotSetText())
        return 0;
    for (int i = 1; i <= 11; ++i)
        if (material == WallMaterialText(i))
            return i;
    return std::nullopt;
}

// Writes one field of the selected walls as a single undo step. Other selected objects are
// skipped, so a mixed selection is allowed.
void WallEditTools::SetSelectedWallsField(const QString& field, const QString& value)
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0 || !SelectionOnObjectLayer())
        return;
    const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs)
        return;
    // Looks for a first wall before the undo step is opened, so a selection without walls leaves
    // without opening one.
    bool anyWall = false;
    for (int i = 1; i <= rs->RecordCount() && !anyWall; ++i)
        anyWall = rs->MoveTo(i) && TypeOf(*rs) == QLatin1String(kTypeWall);
    if (!anyWall)
        return;
    // One step, so that undo takes back this change and not an older one.
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs, 0);
    if (!step.Ok())
        return;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        rs->MoveTo(i);
        if (TypeOf(*rs) != QLatin1String(kTypeWall))
            continue;
        if (!rs->Edit() || !rs->SetFieldValue(field, value) || !rs->Update()) {
            rs->CancelUpdate();
            return; // the step rolls back
        }
    }
    step.End();
    map->Refresh();
    editor_.services().Rooms().ShowObjectInfo(true, false);
    AfterWallChange();
}

// Turns selected walls into plain objects by emptying their type field, after which TypeOf no
// longer recognises them as walls. Selected records of other types stay as they are.
void WallEditTools::ACT_WALL_NOWALLExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0 || !SelectionOnObjectLayer())
        return;
    const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs)
        return;
    bool anyWall = false;
    for (int i = 1; i <= rs->RecordCount() && !anyWall; ++i)
        anyWall = rs->MoveTo(i) && TypeOf(*rs) == QLatin1String(kTypeWall);
    if (!anyWall)
        return;
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs, 0);
    if (!step.Ok())
        return;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        rs->MoveTo(i);
        if (TypeOf(*rs) != QLatin1String(kTypeWall))
            continue;
        // The edit opened here stays open until the Update at the end of the loop body, so the
        // emptied type and the changed outline style are stored together.
        if (!rs->Edit() || !rs->SetFieldValue(QString::fromLatin1(kFieldType), QString())) {
            rs->CancelUpdate();
            return;
        }
        // A wall's outline is drawn by the wall layer; as a plain object it needs its own.
        engine::GeometryPtr g = rs->GetGeometry();
        // Only a region whose line style is 5 is restyled; one with any other line style keeps it.
        if (g && g->GeometryType() == engine::kGeoRegion && g->GetStyle() &&
            g->GetStyle()->LineStyle == 5) {
            g->GetStyle()->LineStyle = 0;
            if (!rs->SetGeometry(*g)) {
                rs->CancelUpdate();
                return;
            }
        }
        if (!rs->Update()) {
            rs->CancelUpdate();
            return;
        }
    }
    step.End();
    map->Refresh();
    editor_.services().Rooms().ShowObjectInfo(true, false);
    AfterWallChange();
}

// Makes walls of the selected regions, lines and rectangles, passing over those that already are
// walls or columns. An unsuitable geometry ends the loop but keeps the earlier conversions, while
// a failed write leaves without End and so gives up the whole step.
void WallEditTools::ACT_WALL_FROM_USEROBJExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() == 0 || !SelectionOnObjectLayer())
        return;
    const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs)
        return;
    // Judges the record the recordset stands on, so MoveTo has to come first.
    const auto convertible = [&rs] {
        const QString type = TypeOf(*rs);
        return type != QLatin1String(kTypeWall) && type != QLatin1String(kTypeColumn);
    };
    bool any = false;
    for (int i = 1; i <= rs->RecordCount() && !any; ++i)
        any = rs->MoveTo(i) && convertible();
    if (!any)
        return;
    {
        // The enclosing block destroys the step before the map and the panels are refreshed.
        project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs, 0);
        if (!step.Ok())
            return;
        for (int i = 1; i <= rs->RecordCount(); ++i) {
            rs->MoveTo(i);
            if (!convertible())
                continue;
            engine::GeometryPtr g = rs->GetGeometry();
            const int type = g ? g->GeometryType() : 0;
            if (type != engine::kGeoRegion && type != engine::kGeoLine &&
                type != engine::kGeoRect) {
                // The objects converted so far stay walls.
                Refuse(QString::fromUtf8("Тип объекта не подходит."));
                // A break, not a return, so that End is still reached. With a region, a line, a
                // text and another region selected, the first two become walls and the last is
                // never looked at.
                break;
            }
            g->SetStyle(editor_.State().StyleSet.WallStyle);
            // The geometry gets its own Update before a second Edit sets the type and empties
            // level_. If the second half fails, the geometry already written goes back with the
            // step.
            if (!rs->Edit() || !rs->SetGeometry(*g) || !rs->Update() || !rs->Edit() ||
                !rs->SetFieldValue(QString::fromLatin1(kFieldType),
                                   QString::fromLatin1(kTypeWall)) ||
                !rs->SetFieldValue(QStringLiteral("level_"), QString()) || !rs->Update()) {
                rs->CancelUpdate();
                return;
            }
        }
        step.End();
    }
    map->Refresh();
    editor_.services().Rooms().ShowObjectInfo(true, false);
    editor_.services().Rooms().ShowMaterialPanel(false);
    AfterWallChange();
}

// Takes thickness, kind and material from the one selected wall into the tool settings. It writes
// no record, hence no undo step. A value that can't be read from the wall leaves its setting as it
// was.
void WallEditTools::ACT_WALL_COPY_STYLEExecute()
{
    // Climbs the parents because a tab page is not a direct child of its QTabWidget: Qt puts a
    // stacked widget between them. The page comes forward even if the selection is then refused.
    if (QWidget* page = editor_.SidePage(QStringLiteral("TabSheetWall")))
        for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                tabs->setCurrentWidget(page);
                break;
            }
    engine::MapControl* map = Map();
    if (!map)
        return;
    if (map->Selection().Count() != 1) {
        Refuse(QString::fromUtf8("Выделите только одну стену."));
        return;
    }
    const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs || rs->RecordCount() != 1)
        return;
    rs->MoveFirst();
    if (TypeOf(*rs) != QLatin1String(kTypeWall)) {
        Refuse(QString::fromUtf8("Выделенный объект не является стеной."));
        return;
    }
    project::MainState& s = editor_.State();
    project::ProjectServices& p = editor_.services().Project();
    const engine::GeometryPtr g = rs->GetGeometry();
    if (g && g->GeometryType() == engine::kGeoRegion && g->PartCount() >= 1) {
        const engine::Points ring = static_cast<const engine::GeoRegion&>(*g).GetPart(1);
        // Thickness is read only from a ring of five points, four corners and the closing point,
        // as the distance between points 1 and 4. Other outlines have no single side to measure.
        if (ring.Count() == 5) {
            const double d =
                common::Distance(ring.Item(1).X, ring.Item(1).Y, ring.Item(4).X, ring.Item(4).Y);
            // A distance of 0.1234 becomes 12.34 and is stored as 12.3.
            s.WallThickness = common::RoundHalfEven(d * 100, 1);
            p.ShowCreationParams(0);
            if (project::TFormAskParams* panel = p.AskParamsForm())
                panel->EditWallThick->setText(common::FloatToStr(s.WallThickness));
        }
    }
    if (const auto kind = CopiedWallKindIndex(rs->GetFieldValueText(kFieldObjName)))
        s.WallKindIndex = *kind;
    p.ShowCreationParams(9);
    if (const auto material = CopiedWallMaterialIndex(rs->GetFieldValueText(kFieldField1))) {
        // The chosen material is held in two places, the state and the wall tools, and both must
        // get the same index; the tools object may not exist.
        s.WallMaterialIndex = *material;
        if (Walls)
            Walls->WallMaterialChosen = *material;
    }
    p.ShowCreationParams(8);
}

} // namespace walls
