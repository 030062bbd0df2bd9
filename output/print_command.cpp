/*
 * Runs plan printing from start to end: it hides auxiliary layers, stores the current map view
 * under a fixed name, fills the template parameters and opens the preview modally. The preview
 * object is made once and reused, so its layout and part of its parameters carry over from one
 * print to the next. After the dialog closes, the layers are restored before the map and legends
 * are redrawn.
 */
#include "output/print_command.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "engine/engine_error.h"
#include "engine/layout_control.h"
#include "engine/legend_control.h"
#include "engine/map_control.h"
#include "engine/stored_maps.h"
#include "engine/workspace.h"
#include "output/print_layer_hiding.h"
#include "output/print_preview.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/action_names.h"

#include <QComboBox>
#include <QDir>

namespace output {

using namespace project::action_names;

namespace {

void RefreshMapAndLegend(project::Editor& editor)
{
    if (editor.MainWindow())
        for (engine::LegendControl* legend :
             editor.MainWindow()->findChildren<engine::LegendControl*>())
            legend->Refresh();
    if (engine::MapControl* map = editor.QuonMap())
        map->Refresh();
}

// Detaches the preview's event routing on every way out.
class HookGuard {
public:
    // Attaching in the constructor and detaching in the destructor also covers an exception thrown
    // out of exec().
    explicit HookGuard(TFormPrintPreview& preview) : preview_(preview)
    {
        preview_.AttachMessageHook();
    }
    ~HookGuard() { preview_.DetachMessageHook(); }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

private:
    TFormPrintPreview& preview_;
};

} // namespace

PrintCommand::PrintCommand(project::Editor& editor) : editor_(editor) {}

// preview_ is a QPointer, so it is null if the main window has already deleted the dialog, and
// deleting null does nothing.
PrintCommand::~PrintCommand()
{
    delete preview_.data();
}

TFormPrintPreview& PrintCommand::FormPrintPreview()
{
    if (!preview_) {
        preview_ = new TFormPrintPreview(editor_.MainWindow());
        preview_->SetMainMap(editor_.QuonMap());
        preview_->SetFormDialog(&editor_.FormDialog());
        preview_->SetEditor(&editor_);
    }
    return *preview_;
}

void PrintCommand::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    actions.Add({.name = ACT_PRINT, .caption = QStringLiteral("Печать планов")},
                [this] { ACT_PRINTExecute(); });
    actions.PlaceInMenu(QStringLiteral("MENU_REP"), kMenuSeparator);
    actions.PlaceInMenu(QStringLiteral("MENU_REP"), ACT_PRINT);
    FormPrintPreview();
}

void PrintCommand::ACT_PRINTExecute()
{
    engine::MapControl* map = editor_.QuonMap();
    engine::Workspace* workspace = editor_.Workspace();
    if (!map || !workspace)
        return;
    const QString floor = editor_.services().Project().FloorSuffix(QString());

    // Steps 1-3. Nothing is hidden unless every layer is there.
    OutputLayerHiding hiding;
    QString missing;
    if (!hiding.Hide(*map, floor, editor_.Actions().IsChecked(ACT_ROOM_PRINT), &missing)) {
        common::ShowError(QString(),
                          QStringLiteral("Печать невозможна: нет слоя \"%1\".").arg(missing));
        return;
    }
    RefreshMapAndLegend(editor_);

    // Steps 5-11; the layers come back however they end (step 12).
    TFormPrintPreview& preview = FormPrintPreview();
    engine::LayoutControl& layout = *preview.QuonLayout1();
    QString failure;
    {
        const QString session = common::GlobalVar().Settings.SessionDir;
        const QString working =
            session.isEmpty() ? QString()
                              : QDir(session).filePath(QString::fromLatin1(kWorkingLayoutName));
        // Saved before the workspace's maps are cleared and the layout is connected again. An
        // empty session folder leaves saved false, and no layout is loaded back below.
        const bool saved = !working.isEmpty() && layout.SaveLayout(working);
        layout.UpdateMaps();
        workspace->Maps().Clear();
        if (!map->SaveMapAs(QString::fromUtf8(kPlanMapName))) {
            // The text is taken now but shown at the end, once the layers are back.
            failure = engine::EngineError().Description();
        } else {
            layout.Connect(workspace);
            layout.Refresh();

            PrintParameters& p = preview.Parameters();
            const PrintParameters read = ReadPrintParameters(
                editor_.State().DatFilePath, floor,
                editor_.ComboFloor() ? editor_.ComboFloor()->currentText() : QString());
            // ReadPrintParameters leaves the scale and the comment empty, so the assignment would
            // wipe them; both are carried over.
            const QString scale = p.ScaleText, comment = p.Comment;
            p = read;
            p.ScaleText = scale;
            p.Comment = comment;
            // Set before OpenWithTemplate, which centres the map elements on this point.
            p.PlanCenterX = map->CenterX();
            p.PlanCenterY = map->CenterY();

            if (saved)
                preview.OpenWithTemplate(working, false);
            // Declared in this inner block, so the hook is gone before the layers are restored
            // below.
            HookGuard hook(preview);
            preview.exec();
        }
    }
    // Called explicitly so that the refresh below already draws the layers again; the destructor
    // would run too late for that.
    hiding.Restore();
    RefreshMapAndLegend(editor_);
    if (!failure.isEmpty())
        common::ShowError(QString(), failure);
}

} // namespace output
