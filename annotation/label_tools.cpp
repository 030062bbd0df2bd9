/*
 * Creates, rebuilds, restyles and removes the labels kept in the current floor's object dataset. A
 * label is a text row holding a compound of two lines and an optional separator, plus a line row
 * when it has a leader; both carry the same label id. CreateLabel writes these rows, and the text
 * row keeps the unexpanded templates and the placement, from which RebuildLabel can lay the label
 * out again with the target's present values. Refreshing, restyling and template changes all end
 * in RebuildLabel. Bulk restyles steer it through LabelTextOverride and LabelLineOverride and the
 * override styles in the shared StyleSet, which must be filled before a flag goes up.
 */
#include "annotation/label_tools.h"

#include "annotation/geometry_operations.h"
#include "annotation/label_dialogs.h"
#include "annotation/label_geometry.h"
#include "annotation/label_rules.h"
#include "common/engine_points.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "engine/edit_history.h"
#include "engine/filter.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/map_events.h"
#include "engine/selection.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/object_kind.h"
#include "project/project_datasets.h"
#include "project/tool_table.h"
#include "project/undo_step.h"
#include "project/action_names.h"

#include <QDialog>
#include <QRadioButton>
#include <QSet>
#include <QWidget>

namespace annotation {

using namespace project::action_names;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kType = QStringLiteral("type_");
const QString kId = QStringLiteral("id_");

// Columns of a label row: field1 target id, field2 label id, field3 part, field4 name, field5 and
// field6 the templates of the two lines, field7 "room" or "object", field8 separator flag, field9
// placement. In rows of other types the same columns mean other things; a house keeps its comment
// in field9.
QString F(int n)
{
    return QStringLiteral("field") + QString::number(n);
}

// The kind of a record; a null level reads as none.
QString KindOf(const QString& datasetName, const engine::Recordset& rs)
{
    const QString kind = project::GetObjectKind(datasetName, rs);
    return kind == QLatin1String("NULL") ? QString() : kind;
}

// A stored id that can link records: "NULL" and the empty text link nothing.
bool IsRealId(const QString& id)
{
    return !id.isEmpty() && id != QLatin1String("NULL");
}

// Despite the name it finds either row of a label: part is kPartText for the text row or kPartLine
// for the leader.
QString LabelTextFilter(const QString& labelId, const char* part)
{
    return engine::FilterAnd(
        {engine::FieldEquals(F(2), labelId), engine::FieldEquals(F(3), QString::fromLatin1(part))});
}

// With textOnly there is one row per label, which suits collecting ids for a rebuild. Without it
// the leader rows come too, as deleting needs.
QString LabelsOfTarget(const QString& targetId, bool textOnly)
{
    QStringList terms{engine::FieldEquals(kType, QString::fromLatin1(kLabelType)),
                      engine::FieldEquals(F(1), targetId)};
    if (textOnly)
        terms << engine::FieldEquals(F(3), QString::fromLatin1(kPartText));
    return engine::FilterAnd(terms);
}

QString AllLabelTexts()
{
    return engine::FilterAnd({engine::FieldEquals(kType, QString::fromLatin1(kLabelType)),
                              engine::FieldEquals(F(3), QString::fromLatin1(kPartText))});
}

// The reader keeps a reference to the recordset, so it must not outlive rs, and it reads whatever
// record rs stands on at the time of the call.
FieldReader ReaderOf(const engine::Recordset& rs)
{
    return [&rs](const char* field) { return rs.GetFieldValueText(QString::fromLatin1(field)); };
}

// The order of the points matters for leaders: the label end comes first and the object end
// second, and UpdateLeaderAfterLabelMove tells the two apart by that order.
engine::GeoLine Segment(const engine::Point& a, const engine::Point& b)
{
    engine::Points pts;
    pts.Add(a);
    pts.Add(b);
    return engine::GeoLine(pts);
}

// The second point of a line's first part; a point geometry gives itself.
engine::Point TrackedPoint(const engine::Geometry& g)
{
    if (g.GeometryType() == engine::kGeoPoint) {
        const auto& p = static_cast<const engine::GeoPoint&>(g);
        return {p.X, p.Y};
    }
    return g.InnerPoint();
}

// The flags go back down on every path out of a bulk restyle.
class OverrideGuard {
public:
    // The destructor sets the flag to false and does not restore an earlier value, so a guard
    // nested on the same flag would end the outer one's effect early.
    explicit OverrideGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~OverrideGuard() { flag_ = false; }
    // A copy would lower the flag as soon as the copy was destroyed, while the restyle is still
    // running.
    OverrideGuard(const OverrideGuard&) = delete;
    OverrideGuard& operator=(const OverrideGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

LabelTools::LabelTools(project::Editor& editor) : editor_(editor) {}

// Defined here, where the dialog header has made TFormLabels a complete type, so that the form
// held by labelsForm_ can be destroyed.
LabelTools::~LabelTools() = default;

// ---------------------------------------------------------------------------------------------
// Shared helpers

engine::DataSourcePtr LabelTools::Project() const
{
    engine::Workspace* ws = editor_.Workspace();
    return ws ? ws->Datasources().Item(QString::fromLatin1(project::kProjectAlias)) : nullptr;
}

bool LabelTools::NoProject() const
{
    engine::Workspace* ws = editor_.Workspace();
    // The checks run in this order because Datasources() needs a workspace. An open workspace that
    // lacks the project's own data source also counts as no project.
    return !ws || ws->Datasources().Count() == 0 || !Project();
}

QString LabelTools::Floor()
{
    return editor_.services().Project().FloorSuffix();
}

// Joins the prefix and the current floor's suffix, so the label work in this class stays on one
// floor. Null without a project, and callers have to test for it.
engine::DatasetPtr LabelTools::FloorDataset(const char* prefix)
{
    const engine::DataSourcePtr kvz = Project();
    return kvz ? kvz->Datasets().Item(QString::fromLatin1(prefix) + Floor()) : nullptr;
}

// Returns a recordset already standing on the row found. Null covers a missing dataset, a failed
// query and an unknown label alike. Pass withGeometry as false when only fields are read.
engine::RecordsetPtr LabelTools::LabelRow(const QString& labelId, const char* part,
                                          bool withGeometry)
{
    const engine::DatasetPtr objects = FloorDataset("object_");
    if (!objects)
        return nullptr;
    engine::RecordsetPtr rs = objects->Query(LabelTextFilter(labelId, part), withGeometry);
    if (!rs || !rs->MoveFirst())
        return nullptr;
    return rs;
}

void LabelTools::DeleteLabel(const QString& labelId)
{
    const engine::DatasetPtr objects = FloorDataset("object_");
    if (!objects)
        return;
    // The text row and the leader row are found by separate filters, so each is deleted on its
    // own; a label without a leader simply has nothing to delete in the second pass.
    for (const char* part : {kPartText, kPartLine}) {
        engine::RecordsetPtr rs = objects->Query(LabelTextFilter(labelId, part), false);
        if (rs && rs->RecordCount() > 0)
            rs->DeleteRecords();
    }
}

const engine::TextStyle& LabelTools::LabelTextStyle() const
{
    const project::MainState& s = editor_.State();
    return s.IsSpecialFloor ? s.StyleSet.StyleLabelText500 : s.StyleSet.StyleLabelText;
}

void LabelTools::RefreshMap()
{
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
}

void LabelTools::RefreshPanels(bool materials)
{
    project::Services& s = editor_.services();
    s.Rooms().ShowObjectInfo(false, false);
    if (materials)
        s.Rooms().ShowMaterialPanel(false);
    s.Styles().ShowPropertyPanel(false, false);
}

// RunDialog, when set, takes the place of the modal loop and supplies the result, so dialogs
// opened through here can run without waiting for a user.
int LabelTools::Exec(QDialog& dialog)
{
    return RunDialog ? RunDialog(dialog) : dialog.exec();
}

QString LabelTools::NewLabelId(engine::Dataset& objects)
{
    // Label ids link the text and line rows of one label: a clash would join two labels.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString id = common::RandomDigits(7);
        const engine::RecordsetPtr used = objects.Query(
            engine::FilterAnd({engine::FieldEquals(kType, QString::fromLatin1(kLabelType)),
                               engine::FieldEquals(F(2), id)}),
            false);
        // Only a query that worked and found nothing proves an id free; a failed one counts as a
        // try. The limit on tries keeps a query that goes on failing from hanging the program.
        if (used && used->RecordCount() == 0)
            return id;
    }
    return common::RandomDigits(7);
}

// The label's field7 says which dataset holds the target, since rooms and other objects are stored
// apart. The result stands on the target record, or is null when the link is empty or leads
// nowhere.
engine::RecordsetPtr LabelTools::TargetOf(engine::Recordset& textRow)
{
    const bool room = textRow.GetFieldValueText(F(7)) == QLatin1String("room");
    const engine::DatasetPtr d = FloorDataset(room ? "room_" : "object_");
    const QString id = textRow.GetFieldValueText(F(1));
    if (!d || !IsRealId(id))
        return nullptr;
    engine::RecordsetPtr rs = d->Query(engine::FieldEquals(kId, id));
    if (!rs || !rs->MoveFirst())
        return nullptr;
    return rs;
}

// ---------------------------------------------------------------------------------------------
// Creation

bool LabelTools::CanLabelSelection(engine::Recordset* record)
{
    // A record handed in by the caller is accepted as it is; the checks below concern the map
    // selection only.
    if (record)
        return true;
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return false;
    engine::Selection& selection = map->Selection();
    if (selection.Count() != 1) {
        editor_.RefusalMessage(U("Выделено более чем 1 объект."));
        return false;
    }
    const engine::DatasetPtr dataset = selection.Dataset();
    const engine::RecordsetPtr rs = selection.ToRecordset(false);
    // A missing dataset, a failed recordset and an untyped object all end as an empty kind, so one
    // refusal covers them.
    const QString kind =
        dataset && rs && rs->MoveFirst() ? KindOf(dataset->Name(), *rs) : QString();
    if (kind.isEmpty() || kind == QLatin1String("cosmetic_")) {
        editor_.RefusalMessage(U("Метка создается для типизированного объекта."));
        return false;
    }
    return true;
}

// Works out all geometry first and writes last, so an early return leaves the dataset untouched.
// The label stands at *point when given, else at the target's inner point. An empty labelTemplate
// means the defaults for the kind; a given one may hold both lines, parted by a carriage return.
void LabelTools::CreateLabel(engine::Recordset& record, const QString& datasetName,
                             const QString& labelTemplate, const QString& name, bool withLeader,
                             bool withSeparator, const engine::Point* point, bool blue, bool italic,
                             const QString& layout)
{
    if (NoProject())
        return;
    const engine::DatasetPtr objects = FloorDataset("object_");
    const engine::GeometryPtr target = record.GetGeometry();
    if (!objects || !target)
        return;
    const engine::Point inner = target->InnerPoint();
    const QString kind = KindOf(datasetName, record);
    if (kind.isEmpty() || kind == QLatin1String("cosmetic_"))
        return;
    const QString labelId = NewLabelId(*objects);

    std::array<QString, 2> templates;
    if (!labelTemplate.isEmpty()) {
        templates = SplitLabelTemplate(labelTemplate);
    } else {
        // The flat is left out only when this button exists and is checked; without a main window
        // the flat is added.
        const auto* noFlat = editor_.MainWindow() ? editor_.MainWindow()->findChild<QRadioButton*>(
                                                        QStringLiteral("RadioButtonRoomNoAddKv"))
                                                  : nullptr;
        templates = LabelDefaultTemplates(kind, !(noFlat && noFlat->isChecked()));
    }
    const FieldReader reader = ReaderOf(record);
    const QString first = ExpandLabelTemplate(kind, reader, templates[0]);
    const QString second = ExpandLabelTemplate(kind, reader, templates[1]);

    const engine::Point p = point ? *point : inner;
    const engine::TextStyle& base = LabelTextStyle();
    const engine::GeoCompound line1 = BuildLabelFirstLine(first, base, p.X, p.Y, blue, italic);
    engine::GeoCompound line2 = BuildLabelSecondLine(second, base, p.X, p.Y, blue, italic, layout);
    // Has to run before the separator is computed, because the ends are taken from the lines where
    // they finally stand.
    if (layout == QLatin1String("2"))
        PlaceSideBySide(line1, line2);
    const SeparatorEnds e = ComputeLabelSeparator(line1, line2, layout);

    engine::GeoCompound label;
    // The order of the members is part of the stored form: RebuildLabel reads the first line as
    // member 1, the second as member 2 and the separator as member 3.
    label.AddGeometry(line1);
    label.AddGeometry(line2);
    if (withSeparator) {
        engine::GeoLine separator = Segment({e.X1, e.Y1}, {e.X2, e.Y2});
        separator.SetStyle(editor_.State().StyleSet.StyleLabelLine);
        label.AddGeometry(separator);
    }
    // The leader starts at the separator end nearer to the object: with ends at x = 10 and x = 20
    // and the object at x = 30 on the same height, it starts at 20. The ends are computed even
    // when no separator is drawn.
    const engine::Point labelEnd = PickNearerPoint(e.X1, e.X2, e.Y1, inner.X, inner.Y);
    // Preset to the inner point, so the leader has a usable object end even if the call below
    // leaves them as they are.
    double ox = inner.X;
    double oy = inner.Y;
    common::NearestSegmentMidpoint(labelEnd, *target, ox, oy);

    const QString targetId = record.GetFieldValueText(kId);
    // The condition is false for every row, so this opens an empty recordset that serves only for
    // adding.
    engine::RecordsetPtr rs = objects->Query(QStringLiteral("-1>0"));
    if (!rs || !rs->AddNew(label, true))
        return;
    rs->SetFieldValue(kType, QString::fromLatin1(kLabelType));
    rs->SetFieldValue(F(1), targetId);
    rs->SetFieldValue(F(2), labelId);
    rs->SetFieldValue(F(3), QString::fromLatin1(kPartText));
    rs->SetFieldValue(F(4), name.isEmpty() ? U("Метка") : name);
    // The templates are stored with their placeholders, not the expanded texts, so a later rebuild
    // shows the record's new values.
    rs->SetFieldValue(F(5), templates[0]);
    rs->SetFieldValue(F(6), templates[1]);
    // TargetOf and RemoveOrphanLabels choose the dataset to look in by this value. Only kind
    // "room_" counts as a room here.
    rs->SetFieldValue(F(7), kind == QLatin1String("room_") ? QStringLiteral("room")
                                                           : QStringLiteral("object"));
    rs->SetFieldValue(F(8), withSeparator ? QStringLiteral("1") : QStringLiteral("0"));
    // Leader kind "0" is the plain line, and anchor "2" lets a rebuild aim the leader at the
    // object anew. The placement is written also for a label without a leader.
    rs->SetFieldValue(F(9), LabelPlacement::Make(withLeader, QStringLiteral("0"), labelEnd.X,
                                                 labelEnd.Y, ox, oy, QStringLiteral("2"), layout)
                                .ToText());
    // The leader row is added only after the text row has been saved, so a failed save leaves no
    // leader without its label.
    if (!rs->Update() || !withLeader)
        return;
    engine::GeoLine leader = Segment(labelEnd, {ox, oy});
    leader.SetStyle(editor_.State().StyleSet.StyleLabelLine);
    if (!rs->AddNew(leader, true))
        return;
    rs->SetFieldValue(kType, QString::fromLatin1(kLabelType));
    rs->SetFieldValue(F(1), targetId);
    rs->SetFieldValue(F(2), labelId);
    rs->SetFieldValue(F(3), QString::fromLatin1(kPartLine));
    rs->Update();
}

// The flags wait in the main state until CreateMapLabel reads them, so they must be set for the
// object before the click that places its label.
void LabelTools::SetMapLabelFlags(const QString& letter, const QString& objName)
{
    const MapLabelFlags f = MapLabelFlagsFor(letter, objName);
    editor_.State().MapLabelPlusHeight = f.PlusHeight;
    editor_.State().MapLabelPlusLeader = f.PlusLeader;
}

void LabelTools::CreateMapLabel(const engine::Geometry& tracked)
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    // From here on each way out passes through this, so the tool hands back to selecting whether
    // or not a label was made.
    const auto toSelect = [this] {
        editor_.Actions().Execute(ACT_TOOL_SELECT);
        RefreshMap();
    };
    const engine::DatasetPtr dataset = map->Selection().Dataset();
    const engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    const engine::GeometryPtr g = rs && rs->MoveFirst() ? rs->GetGeometry() : nullptr;
    if (!dataset || !g)
        return toSelect();
    const project::MainState& s = editor_.State();
    const QString kind = KindOf(dataset->Name(), *rs);
    const auto* noFlat = editor_.MainWindow() ? editor_.MainWindow()->findChild<QRadioButton*>(
                                                    QStringLiteral("RadioButtonRoomNoAddKv"))
                                              : nullptr;
    // The caption and flags come from the main state and the letter from the selected record, so
    // the choice fits the object that gets the label.
    const MapLabelChoice c =
        MapLabelFor(s.MapLabelField, s.MapLabelPlusHeight, s.MapLabelPlusLeader,
                    rs->GetFieldValueText(QStringLiteral("letter")),
                    kind == QLatin1String("line") || kind == QLatin1String("line-el"),
                    !(noFlat && noFlat->isChecked()));
    // The clicked place becomes the position of the label lines; without it CreateLabel would use
    // the object's inner point.
    const engine::Point at = TrackedPoint(tracked);
    CreateLabel(*rs, dataset->Name(), c.Template, U("Метка"), c.Leader, c.Separator, &at, false,
                c.Italic, s.MapLabelLayout);
    toSelect();
}

// ---------------------------------------------------------------------------------------------
// Upkeep

void LabelTools::RebuildLabel(const QString& labelId, bool keepColours)
{
    // Lays the label out again from its row: the texts come from the stored templates and the
    // target's present values, the position and styles from the geometry as it stands. It then
    // saves the text row and, for a label with a leader, the line row. With keepColours each line
    // keeps its own colour even when a text override replaces the rest of its style.
    if (NoProject())
        return;
    const engine::RecordsetPtr row = LabelRow(labelId, kPartText);
    if (!row)
        return;
    const bool separator = row->GetFieldValueText(F(8)) == QLatin1String("1");
    const LabelPlacement pl = LabelPlacement::Parse(row->GetFieldValueText(F(9)));
    const engine::RecordsetPtr target = TargetOf(*row);
    const engine::GeometryPtr tg = target ? target->GetGeometry() : nullptr;
    // Without a target there are no values to show, so the label stays as it is;
    // RemoveOrphanLabels is the one that deletes such labels.
    if (!tg)
        return;
    const QString t8 = pl.Layout();
    // Anchor "1" ties the leader to the object's inner point, "2" aims it anew further down, and
    // other values, such as the "0" written after a drag, keep the stored point.
    const bool anchorInner = pl.Anchor() == QLatin1String("1");
    const bool anchorNear = pl.Anchor() == QLatin1String("2");
    // A coordinate that does not read as a number falls back to the object's inner point.
    engine::Point o = tg->InnerPoint();
    if (!anchorInner) {
        const std::optional<double> x = pl.Number(5);
        const std::optional<double> y = pl.Number(6);
        if (x && y)
            o = {*x, *y};
    }
    const QString kind = KindOf(target->Dataset()->Name(), *target);
    const FieldReader reader = ReaderOf(*target);
    const QString first = ExpandLabelTemplate(kind, reader, row->GetFieldValueText(F(5)));
    const QString second = ExpandLabelTemplate(kind, reader, row->GetFieldValueText(F(6)));

    const engine::GeometryPtr g = row->GetGeometry();
    if (!g || g->GeometryType() != engine::kGeoCompound)
        return;
    // Taken as a copy, because a label of layout "3" is rotated below before it is measured.
    engine::GeoCompound old = static_cast<const engine::GeoCompound&>(*g);
    styles::StyleSet& set = editor_.State().StyleSet;
    const engine::TextStyle& base = LabelTextStyle();
    engine::TextStyle style1 = base;
    engine::TextStyle style2 = base;
    engine::Point p = old.InnerPoint();
    const engine::Geometry* m1 = old.Member(1);
    const engine::Geometry* m2 = old.Member(2);
    // The style found in the label wins over the general label style, so formatting given to a
    // single label survives the rebuild. The general style is left for lines without a text.
    if (const engine::TextStyle* a = FirstTextStyle(m1))
        style1 = *a;
    if (const engine::TextStyle* b = FirstTextStyle(m2))
        style2 = *b;
    // Noted before the override below can replace the styles; afterwards the label's own colours
    // could no longer be read from them.
    const engine::ColorRef colour1 = style1.Color;
    const engine::ColorRef colour2 = style2.Color;
    if (LabelTextOverride) {
        style1 = set.LabelOverrideTextStyle1();
        style2 = set.LabelOverrideTextStyle2();
    }
    // In the older form the first member is a bare text, not a compound. Such a label is laid out
    // from its inner point, and the colour keeping below does not apply to it.
    const bool oldForm = m1 && m1->GeometryType() == engine::kGeoText;
    if (!oldForm && m1 && m2) {
        if (keepColours) {
            style1.Color = colour1;
            style2.Color = colour2;
        }
        // LabelLayoutAnchor expects an upright label, so the quarter turn is undone before it is
        // measured and made again on the new label.
        if (t8 == QLatin1String("3"))
            old.Rotate(old.InnerPoint(), -90);
        p = LabelLayoutAnchor(old, t8);
    }
    const engine::GeoCompound line1 = BuildLabelFirstLine(first, style1, p.X, p.Y, false, false);
    engine::GeoCompound line2 = BuildLabelSecondLine(second, style2, p.X, p.Y, false, false, t8);
    if (t8 == QLatin1String("2"))
        PlaceSideBySide(line1, line2);
    // As in CreateLabel, the ends are taken after layout "2" has moved the second line.
    const SeparatorEnds e = ComputeLabelSeparator(line1, line2, t8);
    engine::GeoCompound label;
    label.AddGeometry(line1);
    label.AddGeometry(line2);
    if (separator) {
        engine::GeoLine line = Segment({e.X1, e.Y1}, {e.X2, e.Y2});
        // The count is checked first because a label made without a separator has no third member;
        // this happens when the separator is switched on later.
        const engine::Geometry* oldSeparator = old.PartCount() >= 3 ? old.Member(3) : nullptr;
        // A bulk line restyle comes first, then the style of the old separator, and the general
        // line style only when neither is there.
        if (LabelLineOverride)
            line.SetStyle(set.LabelOverrideLineStyle());
        else if (oldSeparator && oldSeparator->GetStyle())
            line.SetStyle(*oldSeparator->GetStyle());
        else
            line.SetStyle(set.StyleLabelLine);
        label.AddGeometry(line);
    }
    if (t8 == QLatin1String("3"))
        label.Rotate(label.InnerPoint(), 90);
    // The leader's starting end is chosen afresh: when the object end lies on the other side of
    // the label, the leader changes to the other end of the separator.
    const engine::Point l = PickNearerPoint(e.X1, e.X2, e.Y1, o.X, o.Y);
    if (!row->Edit())
        return;
    // The leader flag, leader kind, anchor and layout are carried over from the old placement;
    // only the coordinates are renewed. Item 2 is passed on as text, so its spelling does not
    // change.
    row->SetFieldValue(
        F(9), LabelPlacement::Make(pl.Leader(), pl.Item(2), l.X, l.Y, o.X, o.Y, pl.Anchor(), t8)
                  .ToText());
    row->SetGeometry(label);
    if (!row->Update())
        return;

    if (pl.Leader()) {
        const engine::DatasetPtr objects = FloorDataset("object_");
        engine::RecordsetPtr lines =
            objects ? objects->Query(LabelTextFilter(labelId, kPartLine)) : nullptr;
        // Looks for the object end again from the new label end, so the leader follows when the
        // label or the object has moved. The stored point is only the starting value.
        if (anchorNear) {
            double x = o.X;
            double y = o.Y;
            common::NearestSegmentMidpoint(l, *tg, x, y);
            o = {x, y};
        }
        engine::GeoLine leader = Segment(l, o);
        const engine::GeometryPtr current =
            lines && lines->MoveFirst() ? lines->GetGeometry() : nullptr;
        engine::Style style = set.LabelOverrideLineStyle();
        // The leader keeps its own style through ordinary rebuilds and gives it up only during a
        // bulk line restyle.
        if (current && current->GetStyle() && !LabelLineOverride)
            style = *current->GetStyle();
        // Applied after the style has been chosen, so a leader stored as an arrow stays one
        // through a restyle.
        if (pl.LeaderKind() == kLeaderArrow)
            style.LineStyle = kLeaderArrow;
        leader.SetStyle(style);
        // A single leader row is changed in place and so keeps its other fields. None or several
        // lead to the branch below, which writes a new one.
        if (lines && lines->RecordCount() == 1 && lines->MoveFirst() && lines->Edit()) {
            lines->SetGeometry(leader);
            lines->Update();
        } else if (objects) {
            // One leader per label: stray duplicates go before the new one is written.
            if (lines && lines->RecordCount() > 1)
                lines->DeleteRecords();
            engine::RecordsetPtr rs = objects->Query(QStringLiteral("-1>0"));
            if (rs && rs->AddNew(leader, true)) {
                rs->SetFieldValue(kType, QString::fromLatin1(kLabelType));
                rs->SetFieldValue(F(1), target->GetFieldValueText(kId));
                rs->SetFieldValue(F(2), labelId);
                rs->SetFieldValue(F(3), QString::fromLatin1(kPartLine));
                rs->Update();
            }
        }
    }
    RefreshMap();
}

// Settles what a hand edit of a leader means. Moving the object end by its vertex is accepted and
// stored; an edit by another handle, or one that moves the label end, is answered by drawing the
// stored line again.
void LabelTools::UpdateLeaderAfterLabelMove(engine::Recordset& line)
{
    if (NoProject())
        return;
    const QString labelId = line.GetFieldValueText(F(2));
    const engine::RecordsetPtr row = LabelRow(labelId, kPartText, false);
    if (!row)
        return;
    const LabelPlacement pl = LabelPlacement::Parse(row->GetFieldValueText(F(9)));
    const std::optional<double> t3 = pl.Number(3);
    const std::optional<double> t4 = pl.Number(4);
    const std::optional<double> t5 = pl.Number(5);
    const std::optional<double> t6 = pl.Number(6);
    // Without four readable coordinates there is no line to go back to, so the edit is left as it
    // stands.
    if (!t3 || !t4 || !t5 || !t6)
        return;
    engine::GeoLine stored = Segment({*t3, *t4}, {*t5, *t6});
    const engine::GeometryPtr g = line.GetGeometry();
    // The placement holds coordinates only; the style has to be taken from the line on the map or
    // putting it back would lose it.
    if (g && g->GetStyle())
        stored.SetStyle(*g->GetStyle());
    const auto putBack = [&] {
        if (line.Edit()) {
            line.SetGeometry(stored);
            line.Update();
        }
    };
    // Another handle acts on the line as a whole and not on one of its ends, so the stored line is
    // restored.
    if (editor_.State().LastEditHandle != engine::kHandleVertex)
        return putBack();
    if (!g || g->GeometryType() != engine::kGeoLine)
        return;
    const engine::Points part = static_cast<const engine::GeoLine&>(*g).GetPart(1);
    if (part.Count() != 2)
        return;
    const engine::Point a = part.Item(1);
    const engine::Point b = part.Item(2);
    // The stored coordinates were read back from text. Comparing both sides in their text form
    // uses the precision of the stored one, so digits lost in saving do not look like a moved
    // label end.
    if (common::FloatToStr(a.X) != common::FloatToStr(*t3) ||
        common::FloatToStr(a.Y) != common::FloatToStr(*t4))
        return putBack();
    // Only the object end moved: it stays where the user put it.
    if (!row->Edit())
        return;
    // Anchor "0" makes later rebuilds use this point as it is; "2" would aim the leader anew and
    // "1" would return it to the inner point.
    row->SetFieldValue(F(9), LabelPlacement::Make(pl.Leader(), pl.Item(2), *t3, *t4, b.X, b.Y,
                                                  QStringLiteral("0"), pl.Layout())
                                 .ToText());
    row->Update();
}

void LabelTools::RefreshLabelsOfRecord(engine::Recordset& record)
{
    if (NoProject())
        return;
    const QString id = record.GetFieldValueText(kId);
    const engine::DatasetPtr objects = FloorDataset("object_");
    if (!objects || !IsRealId(id))
        return;
    const engine::RecordsetPtr rs = objects->Query(LabelsOfTarget(id, true), false);
    if (!rs)
        return;
    // The ids are collected before the first rebuild, because RebuildLabel edits and adds rows in
    // the dataset this recordset reads.
    QStringList ids;
    for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext())
        ids << rs->GetFieldValueText(F(2));
    for (const QString& labelId : ids)
        RebuildLabel(labelId, false);
}

// With a record given, only that record's labels are rebuilt and the selection is not looked at.
// Otherwise CanLabelSelection has already told the user why nothing happens.
void LabelTools::RefreshLabelsOfSelection(engine::Recordset* record)
{
    if (NoProject() || !CanLabelSelection(record))
        return;
    if (record) {
        RefreshLabelsOfRecord(*record);
        return;
    }
    engine::MapControl* map = editor_.QuonMap();
    const engine::RecordsetPtr rs = map ? map->Selection().ToRecordset(false) : nullptr;
    if (rs && rs->MoveFirst())
        RefreshLabelsOfRecord(*rs);
}

// Removes the leader that belongs to a selected text row; the text row itself is not deleted here.
// Returns false without a project or when qmId is a leader row, true otherwise, also when qmId is
// no label at all.
bool LabelTools::DeleteLabelsOf(int qmId)
{
    if (NoProject())
        return false;
    engine::MapControl* map = editor_.QuonMap();
    const engine::DatasetPtr objects = FloorDataset("object_");
    // qmId is looked up in the object dataset, so a selection from another dataset must not get
    // that far: the same number could belong to an unrelated row there.
    if (!map || !objects || !map->Selection().Dataset() ||
        map->Selection().Dataset()->Name() != objects->Name())
        return true;
    const engine::RecordsetPtr rs = objects->Query(engine::QmIdEquals(qmId), false);
    if (!rs || !rs->MoveFirst() || rs->GetFieldValueText(kType) != QLatin1String(kLabelType))
        return true;
    const QString part = rs->GetFieldValueText(F(3));
    if (part == QLatin1String(kPartLine))
        return false;
    if (part == QLatin1String(kPartText)) {
        // The leader goes with its text, also when the placement lost its leader flag.
        const engine::RecordsetPtr lines =
            objects->Query(LabelTextFilter(rs->GetFieldValueText(F(2)), kPartLine), false);
        if (lines && lines->RecordCount() > 0)
            lines->DeleteRecords();
    }
    return true;
}

void LabelTools::RemoveOrphanLabels()
{
    if (NoProject())
        return;
    const engine::DatasetPtr objects = FloorDataset("object_");
    if (!objects)
        return;
    // Done once per owner because the target ids of rooms and of other objects are looked up in
    // different datasets.
    for (const char* owner : {"object", "room"}) {
        const engine::DatasetPtr targets =
            FloorDataset(owner == QLatin1String("room") ? "room_" : "object_");
        const engine::RecordsetPtr rs = objects->Query(
            engine::FilterAnd({engine::FieldEquals(kType, QString::fromLatin1(kLabelType)),
                               engine::FieldEquals(F(7), QString::fromLatin1(owner))}),
            false);
        if (!rs || !targets)
            continue;
        QStringList ids;
        for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext()) {
            const QString id = rs->GetFieldValueText(F(1));
            // A target can have several labels; keeping its id once saves repeated queries, and
            // the deletion below takes them all together.
            if (!ids.contains(id))
                ids << id;
        }
        for (const QString& id : ids) {
            const engine::RecordsetPtr t = targets->Query(engine::FieldEquals(kId, id), false);
            // Labels go only when a query that worked finds no target. A failed query proves
            // nothing, so it leaves them alone.
            if (!t || t->RecordCount() > 0)
                continue;
            // Asks for text and line rows alike, so that no leader is left behind.
            const engine::RecordsetPtr labels = objects->Query(LabelsOfTarget(id, false), false);
            if (labels && labels->RecordCount() > 0)
                labels->DeleteRecords();
        }
    }
    RefreshMap();
}

// Runs RebuildLabel over the floor's labels while one override flag is up. The caller names the
// flag and fills the matching styles in setOverride, which runs before the flag is raised, so no
// rebuild sees old override styles.
void LabelTools::RebuildAllLabels(bool& override, bool keepColours,
                                  const std::function<void(styles::StyleSet&)>& setOverride)
{
    if (NoProject())
        return;
    const engine::DatasetPtr objects = FloorDataset("object_");
    const engine::RecordsetPtr rs = objects ? objects->Query(AllLabelTexts(), false) : nullptr;
    if (!rs)
        return;
    setOverride(editor_.State().StyleSet);
    QStringList ids;
    for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext())
        ids << rs->GetFieldValueText(F(2));
    {
        // The inner block ends the override before the map is refreshed, so later single rebuilds
        // use the labels' own styles again.
        OverrideGuard guard(override);
        for (const QString& id : ids)
            RebuildLabel(id, keepColours);
    }
    RefreshMap();
}

// Gives both lines of the labels the current label text style, but keeps each line's colour.
// Separators and leaders keep their style, as the line flag is not touched.
void LabelTools::RestyleAllLabels()
{
    RebuildAllLabels(LabelTextOverride, true, [this](styles::StyleSet& set) {
        set.LabelOverrideTextStyle1() = LabelTextStyle();
        set.LabelOverrideTextStyle2() = LabelTextStyle();
    });
}

// The counterpart for lines: separators and leaders take the general label line style, while the
// texts keep theirs because the text flag stays down.
void LabelTools::RestyleAllLabelsWithListStyle()
{
    RebuildAllLabels(LabelLineOverride, false, [](styles::StyleSet& set) {
        set.LabelOverrideLineStyle() = set.StyleLabelLine;
    });
}

void LabelTools::ChangeRoomLabelTemplates(const QString& op)
{
    if (NoProject())
        return;
    const engine::DatasetPtr objects = FloorDataset("object_");
    const engine::RecordsetPtr rs = objects ? objects->Query(AllLabelTexts(), false) : nullptr;
    if (!rs)
        return;
    // Opened before the first edit, so that the rows are recorded as they were; End() closes the
    // step after the last rebuild.
    project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs, engine::kStepPlain);
    for (bool ok = rs->MoveFirst(); ok && !rs->IsEOF(); ok = rs->MoveNext()) {
        const QString labelId = rs->GetFieldValueText(F(2));
        const QString t5 = rs->GetFieldValueText(F(5));
        if (t5.contains(U("{№ комнаты}"))) {
            // A room label the change does not apply to is left entirely as it is.
            const std::optional<QString> changed = ChangeRoomTemplate(t5, op);
            if (!changed)
                continue;
            if (rs->Edit()) {
                // Must be saved before the rebuild, because RebuildLabel fetches the row by its
                // own query and expands the template it finds there.
                rs->SetFieldValue(F(5), *changed);
                rs->Update();
            }
            RebuildLabel(labelId, false);
        } else if (t5.contains(U("{Литер}"))) {
            // Labels with the letter get no template change, only fresh values. Labels with
            // neither placeholder are skipped.
            RebuildLabel(labelId, false);
        }
    }
    step.End();
    RefreshMap();
}

// ---------------------------------------------------------------------------------------------
// Dialogs

void LabelTools::ShowLabelList(engine::Recordset& record, const QString& datasetName,
                               const QString& kind)
{
    // The list form is made on first use and kept, so it has to be loaded for the record each time
    // before it is shown.
    if (!labelsForm_)
        labelsForm_ = std::make_unique<TFormLabels>(*this, editor_.MainWindow());
    labelsForm_->LoadLabelList(record, datasetName, kind);
    Exec(*labelsForm_);
}

void LabelTools::OpenLabelEditor(const QString& kind, const QString& labelId)
{
    {
        // Unlike the list form, the editor lives only for this call. Its block ends before the
        // flags are lowered, so the form is gone by then.
        TFormLabelEdit form(*this, editor_.MainWindow());
        form.LoadLabel(kind, labelId);
        Exec(form);
    }
    // Lowers both flags however the dialog was closed; one left up would make the next ordinary
    // rebuild replace a label's own styles.
    LabelTextOverride = false;
    LabelLineOverride = false;
}

// ---------------------------------------------------------------------------------------------
// Record copies and text sizes

bool LabelTools::CopyRecordFields(engine::Recordset& source, engine::Recordset& destination,
                                  bool withLinked)
{
    // The namespace is needed: without it the name would find this method itself, not the free
    // function. The same holds for the size functions below.
    return annotation::CopyRecordFields(editor_, source, destination, withLinked);
}

double LabelTools::TextSizeToMapUnits(double points)
{
    engine::MapControl* map = editor_.QuonMap();
    // Without a map the view scale counts as 0.01, so 10 points still give 0.35 map units and not
    // zero.
    return annotation::TextSizeToMapUnits(points, map ? map->ViewScale() : 0.01);
}

int LabelTools::TextSizeToFixedHeight(double points)
{
    return annotation::TextSizeToFixedHeight(points);
}

double LabelTools::MapUnitsToTextSize(bool fixed, int fixedHeight, double mapHeight)
{
    engine::MapControl* map = editor_.QuonMap();
    return annotation::MapUnitsToTextSize(fixed, fixedHeight, mapHeight,
                                          map ? map->ViewScale() : 0.01);
}

} // namespace annotation
