/*
 * Puts the construction grid's commands in their menu and carries them out. Creating opens the one
 * TFormSetka, which does the building itself; deleting empties the grid datasets of the "kvz"
 * source; the four check actions switch the layers of one side on or off. The commands find the
 * map and workspace through the editor at each call, and do without either when it is absent.
 */
#include "output/grid_frame_commands.h"

#include "common/messages.h"
#include "engine/datasource.h"
#include "engine/legend_control.h"
#include "engine/map_control.h"
#include "engine/map_layer.h"
#include "engine/workspace.h"
#include "output/grid_frame.h"
#include "output/grid_frame_form.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/action_names.h"

#include <QAction>

namespace output {

using namespace project::action_names;

namespace {

struct ShowRow {
    ActionName name;
    const char* caption;
    int side;
};

// The captions hold two blanks where the menu of the program has them.
constexpr ShowRow kShowActions[] = {{ACT_CELL_SHOW_UP, "Сетка сверху", kGridTop},
                                    {ACT_CELL_SHOW_DOWN, "Сетка  снизу", kGridBottom},
                                    {ACT_CELL_SHOW_LEFT, "Сетка  слева", kGridLeft},
                                    {ACT_CELL_SHOW_RIGHT, "Сетка  справа", kGridRight}};

} // namespace

GridFrameCommands::GridFrameCommands(project::Editor& editor) : editor_(editor) {}

GridFrameCommands::~GridFrameCommands()
{
    // The main window is the form's Qt parent and may have destroyed it already; the QPointer is
    // then null and the delete does nothing.
    delete form_.data();
}

TFormSetka& GridFrameCommands::FormSetka()
{
    if (!form_)
        form_ = new TFormSetka(editor_, editor_.MainWindow());
    return *form_;
}

void GridFrameCommands::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    const QString menu = QStringLiteral("MENU_SETKA");
    actions.Add({.name = ACT_CELL_CREATE,
                 .caption = QStringLiteral("Создать"),
                 .hint = QStringLiteral("Создать конструкторскую сетку")},
                [this] { ACT_CELL_CREATEExecute(); });
    actions.Add({.name = ACT_CELL_DEL, .caption = QStringLiteral("Удалить")},
                [this] { ACT_CELL_DELExecute(); });
    actions.PlaceInMenu(menu, ACT_CELL_CREATE);
    actions.PlaceInMenu(menu, ACT_CELL_DEL);
    actions.PlaceInMenu(menu, kMenuSeparator);
    for (const ShowRow& row : kShowActions) {
        const ActionName name = row.name;
        const int side = row.side;
        // New actions start checked. The handler asks the registry for its action when it runs and
        // passes on the state the action has then.
        actions.Add(
            {.name = name,
             .caption = QString::fromUtf8(row.caption),
             .checkable = true,
             .checked = true},
            [this, name, side] { ShowSide(side, editor_.Actions().Action(name)->isChecked()); });
        actions.PlaceInMenu(menu, name);
    }
    // The form is made now, not at the first "Создать", because its constructor installs the
    // application-wide filter for the keypad's decimal key.
    FormSetka();
}

void GridFrameCommands::ACT_CELL_CREATEExecute()
{
    TFormSetka& form = FormSetka();
    // Both tabs are filled from the stored texts at each opening, so cells typed earlier but never
    // built are dropped.
    form.LoadSegmentsTab();
    form.LoadPositionsTab();
    form.exec();
}

void GridFrameCommands::ACT_CELL_DELExecute()
{
    if (common::AskConfirm(QStringLiteral("Удалить сетку?"), common::mbYes | common::mbCancel) ==
        common::mrCancel)
        return;
    // Without a workspace or a "kvz" source nothing is deleted, but the map is still refreshed.
    engine::Workspace* ws = editor_.Workspace();
    if (engine::DataSourcePtr kvz = ws ? ws->Datasources().Item(QStringLiteral("kvz")) : nullptr)
        DeleteGridFrame(*kvz);
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
}

void GridFrameCommands::ShowSide(int side, bool shown)
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return;
    // The names must match the layers that BuildGridSide adds, dataset name, "@" and alias. A side
    // whose layers are not in the map is passed over.
    engine::Layer* lines = map->Layers().Item(GridLineDataset(side) + QStringLiteral("@kvz"));
    engine::Layer* texts = map->Layers().Item(GridTextDataset(side) + QStringLiteral("@kvz"));
    if (lines)
        lines->SetVisible(shown);
    // The dimensions follow the lines as they are now.
    if (texts)
        texts->SetVisible(lines ? lines->Visible() : shown);
    // The legends are refreshed as well, since they are separate controls from the map.
    if (editor_.MainWindow())
        for (engine::LegendControl* legend :
             editor_.MainWindow()->findChildren<engine::LegendControl*>())
            legend->Refresh();
    map->Refresh();
}

} // namespace output
