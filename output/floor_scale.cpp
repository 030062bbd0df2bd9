/*
 * Lets the user fix the print scale of the current floor from a short list of denominators. The
 * command fills the shared form dialog, turns the chosen entry back into a denominator, writes it
 * to the project's .dat file and only then updates the editor's state and the floor's record. A
 * cancelled dialog or a failed write leaves the state as it was.
 */
#include "output/floor_scale.h"

#include "common/form_dialog.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "project/action_names.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"

#include <QDir>

namespace output {

using namespace project::action_names;

int FloorScaleAt(int index)
{
    return index >= 0 && index < static_cast<int>(kFloorScales.size())
               ? kFloorScales[static_cast<size_t>(index)]
               : 0;
}

void FloorScaleCommand::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    actions.Add(
        {.name = ACT_FLOOR_SCALE, .caption = QStringLiteral("Печатный масштаб текущего слоя")},
        [this] { ACT_FLOOR_SCALEExecute(); });
    actions.PlaceInMenu(QStringLiteral("MENU_LAYERS"), ACT_FLOOR_SCALE);
    actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_FLOOR"), ACT_FLOOR_SCALE);
}

void FloorScaleCommand::ACT_FLOOR_SCALEExecute()
{
    project::MainState& state = editor_.State();
    common::TFormDialog& d = editor_.FormDialog();
    d.ClearDialog();
    d.SetDialogCaption(QStringLiteral("Фиксировать масштаб"));
    d.AddField(common::fkCombo, QStringLiteral("Печатный масштаб слоя:"), QStringLiteral("B0"),
               QStringLiteral("1:") + state.FloorScaleFix, true, true, 100);
    // The items go in in the order of kFloorScales, because FloorScaleAt later reads the chosen
    // index as a place in that array. Index 2 is shown as "1:500" and gives 500.
    for (int denominator : kFloorScales)
        d.AddComboItem(QStringLiteral("B0"), QStringLiteral("1:%1").arg(denominator));
    if (d.ShowModal() != common::mrOk)
        return;
    const int denominator = FloorScaleAt(d.GetFieldIndex(QStringLiteral("B0")));
    // 0 means that no list entry was chosen, so nothing is stored.
    if (denominator == 0)
        return;
    const QString text = QString::number(denominator);
    const QString floor = QString::number(state.CurFloorNum);
    // The file first: a scale that cannot be stored is not shown as set.
    if (!common::IniWriteString(state.DatFilePath, QStringLiteral("LAYER_") + floor,
                                QStringLiteral("ScaleFix"), text)) {
        common::ShowError(QString(), QStringLiteral("Печатный масштаб не записан в файл \"%1\".")
                                         .arg(QDir::toNativeSeparators(state.DatFilePath)));
        return;
    }
    // The state holds the scale of the current floor and FloorList that of each floor, so both
    // copies must change together. The first record with the floor's number takes it.
    state.FloorScaleFix = text;
    for (project::FLOORREC& rec : state.FloorList) {
        if (rec.IndexSloya == floor) {
            rec.ScaleFix = text;
            break;
        }
    }
}

} // namespace output
