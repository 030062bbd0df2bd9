// Editing the wording of a plan text.

#include "annotation/geometry_operations.h"
#include "annotation/text_edit_dialog.h"
#include "engine/dataset.h"
#include "engine/edit_history.h"
#include "engine/geometry_group.h"
#include "engine/geometry_text.h"
#include "engine/map_control.h"
#include "engine/selection.h"
#include "project/editor.h"
#include "project/services.h"
#include "project/undo_step.h"

namespace annotation {

bool GeometryOperations::EditText(engine::Geometry& geometry, QString& old, QString& edited)
{
    auto& text = static_cast<engine::GeoText&>(geometry);
    const std::optional<engine::TextPart> first = text.GetPart(1);
    old = first ? first->Text : QString();
    while (old.endsWith(QLatin1Char('\n')) || old.endsWith(QLatin1Char('\r')))
        old.chop(1);
    TFormTextEdit form(editor_.MainWindow());
    form.SetWording(old);
    if (form.exec() != QDialog::Accepted)
        return false;
    edited = form.Wording();
    engine::TextPart part;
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
    if (plainText)
        s.Rooms().SyncRoomFormulaAfterTextEdit(map->Selection().Dataset()->Name(), *g, old, edited);
}

} // namespace annotation
