// Editing the wording of a plan text; converting a shape into a typical object.

#include "annotation/conversion_dialog.h"
#include "annotation/geometry_operations.h"
#include "annotation/text_edit_dialog.h"
#include "annotation/typical_objects.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/undo_step.h"

namespace annotation {

// Works on the first part only. The cast relies on the caller having checked that the geometry is
// a text. False means the user cancelled: the geometry is then unchanged, although old has already
// been filled.
bool GeometryOperations::EditText(engine::Geometry& geometry, QString& old, QString& edited)
{
    auto& text = static_cast<engine::GeoText&>(geometry);
    const std::optional<engine::TextPart> first = text.GetPart(1);
    old = first ? first->Text : QString();
    // Wording() strips line breaks from the ends, so old loses its trailing ones here. A stored
    // "A\r\n" that is accepted unchanged then gives "A" in both old and edited.
    while (old.endsWith(QLatin1Char('\n')) || old.endsWith(QLatin1Char('\r')))
        old.chop(1);
    TFormTextEdit form(editor_.MainWindow());
    form.SetWording(old);
    if (form.exec() != QDialog::Accepted)
        return false;
    edited = form.Wording();
    engine::TextPart part;
    // Place and angle carry over to the new part, so only the wording changes. A text that had no
    // first part keeps the defaults of a new TextPart.
    if (first) {
        part.Angle = first->Angle;
        part.X = first->X;
        part.Y = first->Y;
    }
    part.Text = edited;
    // The edited part goes to the end, as the text geometry has always kept it.
    text.RemovePart(1);
    text.AddPart(part);
    return true;
}

void GeometryOperations::ACT_TEXT_EDITExecute()
{
    engine::MapControl* map = Map();
    if (!map || map->Selection().Count() != 1)
        return;
    engine::RecordsetPtr rs = map->Selection().ToRecordset(false);
    if (!rs || !rs->MoveFirst())
        return;
    if (rs->GetFieldValueText(QStringLiteral("type_")) == QLatin1String("label"))
        return Refuse(QString::fromUtf8("Функция для метки не применима."));
    engine::GeometryPtr g = rs->GetGeometry();
    const int type = g ? g->GeometryType() : 0;
    QString old;
    QString edited;
    bool plainText = false;
    if (type == engine::kGeoCompound) {
        auto& group = static_cast<engine::GeoCompound&>(*g);
        int member = 0;
        for (int i = 1; i <= group.PartCount() && member == 0; ++i)
            if (const engine::Geometry* m = group.Member(i);
                m && m->GeometryType() == engine::kGeoText)
                member = i;
        if (member == 0)
            return Refuse(QString::fromUtf8("Функция для данного объекта не применима."));
        // The member is edited first and then set back at the same index, so the whole group, with
        // its other members in place, is what goes into the record below.
        engine::GeometryPtr text = group.GetGeometry(member);
        if (!EditText(*text, old, edited))
            return;
        group.SetGeometry(member, *text);
    } else if (type == engine::kGeoText) {
        if (!EditText(*g, old, edited))
            return;
        plainText = true;
    } else {
        return Refuse(QString::fromUtf8("Функция для данного объекта не применима."));
    }
    {
        // Opened only after the dialog was accepted, so a cancelled edit starts no step. End() is
        // reached only when Update() has succeeded; each early return leaves the block without it.
        project::UndoStep step(editor_, project::UndoStep::Records::Modified, *rs,
                               engine::kStepPlain);
        if (!step.Ok())
            return;
        rs->MoveFirst();
        rs->Edit();
        rs->SetGeometry(*g);
        if (!rs->Update())
            return;
        step.End();
    }
    map->Refresh();
    project::Services& s = editor_.services();
    s.Rooms().ShowObjectInfo(true, false);
    s.Styles().ShowPropertyPanel(false, false);
    // Comes after the record is stored and needs both wordings. A text found inside a group leaves
    // plainText false and does not get here.
    if (plainText)
        s.Rooms().SyncRoomFormulaAfterTextEdit(map->Selection().Dataset()->Name(), *g, old, edited);
}

void GeometryOperations::ACT_GEOBUILD_OBJCONVERTExecute()
{
    engine::MapControl* map = Map();
    if (!map)
        return;
    engine::Selection& sel = map->Selection();
    if (sel.Count() != 1)
        return Refuse(QString::fromUtf8("Не выделен 1 объект."));
    engine::RecordsetPtr source = sel.ToRecordset(false);
    if (!source || !source->MoveFirst())
        return;
    const engine::GeometryPtr g = source->GetGeometry();
    const int kind = g ? ConvSourceKind(g->GeometryType()) : -1;
    if (kind < 0)
        return Refuse(QString::fromUtf8("Тип объекта не поддерживается."));
    QString name;
    {
        TFormConvToObj form(editor_.MainWindow());
        form.SetObjectKind(kind, lastConvKind_, lastConvItem_);
        const int result = form.exec();
        // Taken before the result is checked, so even a cancelled dialog updates the remembered
        // item. A negative index means no choice and must not reach at(), where the cast would
        // turn it into a huge number.
        lastConvItem_ = form.ChosenIndex();
        if (result != QDialog::Accepted || lastConvItem_ < 0)
            return;
        // The index counts within the names of this kind, in the order TypicalObjectNames returns
        // them. The name is then the key for BuildTypicalObject.
        name = TypicalObjectNames(kind).at(static_cast<std::size_t>(lastConvItem_));
    }
    BuildContext context;
    context.segments = Segments();
    context.specialFloor = editor_.State().IsSpecialFloor;
    context.viewScale = map->ViewScale();
    BuildResult built = BuildTypicalObject(name, *g, context);
    if (!built.geometry) {
        // A builder can fail without giving a reason; the command then ends with no message.
        if (!built.refusal.isEmpty())
            Refuse(built.refusal);
        return;
    }
    engine::DatasetPtr objects = FloorDataset(QStringLiteral("object_"));
    if (!objects)
        return;
    {
        // The new object and the removal of its source are one step: one undo brings the
        // shape back.
        project::UndoStep step(editor_, engine::kStepPlain);
        if (!step.Ok())
            return;
        // The condition is never true, so the query brings no records and the recordset serves
        // only to take the new one.
        engine::RecordsetPtr target = objects->Query(QStringLiteral("-1>0"));
        if (!target || !target->AddNew(*built.geometry, true))
            return;
        // The source supplies the fields of the new record, so it is deleted only after they are
        // copied and the target is stored.
        source->MoveFirst();
        if (!CopyRecordFields(editor_, *source, *target, true))
            return Refuse(project::NoFreeObjectIdText());
        if (!target->Update())
            return;
        // The selection still holds the source, so it is emptied before that record goes.
        sel.Clear();
        source->MoveFirst();
        if (!source->Delete())
            return;
        step.End();
    }
    editor_.services().Rooms().HideObjectPanels();
    map->Refresh();
}

} // namespace annotation
