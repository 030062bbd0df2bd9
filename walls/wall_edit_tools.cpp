// The commands of the wall editing, their places and their tools.

#include "walls/wall_edit_tools.h"

#include "engine/dataset.h"
#include "engine/map_control.h"
#include "engine/map_events.h"
#include "engine/selection.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/object_id.h"
#include "project/services.h"
#include "project/tool_controller.h"
#include "project/tool_table.h"
#include "walls/wall_records.h"
#include "project/action_names.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace walls {

using namespace project::action_names;
namespace {

// Puts the wall commands into the editor's menus and tool bars and connects the map tools to the
// wall operations. CreateActions walks two constant tables, registering an action for each row and
// binding it to a method of WallEditTools or to a field write on the selected walls. RegisterTools
// gives the tool table hooks for the side edit, the move and the cut, so that finished map input
// reaches the same object. The helpers at the end reach the map, the services and the object ids
// through editor_, which is held by reference and must outlive this object.
struct StyleItem {
    ActionName action;
    const char* caption;
    const char* field;
    const char* value;
};

// The kind and material items of the wall style button's menu: caption, field, stored value.
constexpr StyleItem kStyleItems[] = {
    {POPUP_WALL_TYPE_NO, "  Не задано", kFieldObjName, "Не задан"},
    {POPUP_WALL_TYPE_DIVIDE, "  Перегородка", kFieldObjName, "Перегородка"},
    {POPUP_WALL_TYPE_CAPITAL, "  Капитальная", kFieldObjName, "Капитальная"},
    {POPUP_WALL_TYPE_SHORT, "  Не до потолка", kFieldObjName, "Неполная"},
    {POPUP_WALL_TYPE_UMOVNA, "  Условная", kFieldObjName, "Условная"},
    {POPUP_WALL_MATERIAL_NO, "  Не задано", kFieldField1, "Не задан"},
    {POPUP_WALL_MATERIAL_BETON, "  Бетон/Саман/Газобетон", kFieldField1, "Бетон"},
    {POPUP_WALL_MATERIAL_KIRPICH, "  Кирпич", kFieldField1, "Кирпич"},
    {POPUP_WALL_MATERIAL_KAMEN, "  Камень", kFieldField1, "Камень"},
    {POPUP_WALL_MATERIAL_DEREVO, "  Дерево/Картон/Глина", kFieldField1, "Дерево"},
    {POPUP_WALL_MATERIAL_OBLIC, "  Облицовка", kFieldField1, "Облицовка"},
    {POPUP_WALL_MATERIAL_BETON_KIRPICH, "  Шлакобетон/Шлакоблок", kFieldField1, "Бетон+кирпич"},
    {POPUP_WALL_MATERIAL_BETON_METAL, "  Железобетон", kFieldField1, "Бетон+металл"},
    {POPUP_WALL_MATERIAL_METAL, "  Металл", kFieldField1, "Металл"},
    {POPUP_WALL_MATERIAL_RAKUSHKA, "  Ракушняк", kFieldField1, "Ракушняк"},
    {POPUP_WALL_MATERIAL_USER, "  Настраиваемый", kFieldField1, "Настраиваемый"},
    {POPUP_WALL_MATERIAL_PEREGORODKA, "  Перегородка", kFieldField1, "Перегородка"},
};

// A null hint, menu or toolBar means that the command has none. The strings are UTF-8 for caption
// and hint, plain Latin for the menu and tool-bar names.
struct Command {
    ActionName action;
    const char* caption;
    const char* hint;
    const char* menu;
    const char* toolBar;
    bool tool; // a map tool: checkable in the tool group
};

// Each action here needs an entry in the handlers map of CreateActions. The rows with tool set are
// the commands that RegisterTools also uses to arm its tools, so a new map tool needs a change in
// both places.
constexpr Command kCommands[] = {
    {ACT_WALL_CONJION, "Сформировать угол", "Сформировать угол стен", "MENU_WALL", "TOOLBAR_WALL",
     false},
    {ACT_WALL_GEOM_EDIT3, "Изменить геометрию стены (со встроенными эл-тами)", nullptr,
     "MENU_WALL", "TOOLBAR_WALL", true},
    {ACT_WALL_MOVE, "Перемещение стены (со встроенными эл-тами)", nullptr, "MENU_WALL",
     "TOOLBAR_WALL", true},
    {ACT_WALL_BREAK, "Разрезать стену", nullptr, "MENU_WALL", "TOOLBAR_WALL", true},
    {ACT_WALL_NOWALL, "Преобразовать стену в прямоугольник", nullptr, "MENU_WALL", nullptr,
     false},
    {ACT_WALL_FROM_USEROBJ, "Преобразовать в стену",
     "Преобразовать в стену (произвольную линию, прямоугольник)", "MENU_WALL", nullptr, false},
    {ACT_WALL_COPY_STYLE, "Взять параметры выделенной стены в настройки", nullptr, "MENU_WALL",
     "TOOLBAR_WALL", false},
    {ACT_GEOBUILD_WH, "Размеры объекта", nullptr, "MENU_GEOBUILD", "TOOLBAR_GEOBUILD", false},
    // Reached through the object size command only.
    {ACT_WALL_GEOM_EDIT2, "Геометрия стены", nullptr, nullptr, nullptr, false},
};

} // namespace

WallEditTools::WallEditTools(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
    // The default is set here, so the function can be called before anyone replaces it. It asks
    // the window system for the keys held now, not those of the last event handled, and tests the
    // Alt bit alone: Ctrl+Alt counts as Alt.
    CopyModifierHeld = [] {
        return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
    };
}

WallEditTools::~WallEditTools() = default;

void WallEditTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    // The lambdas keep this, so the actions must not fire once this object is gone.
    const std::map<ActionName, std::function<void()>> handlers = {
        {ACT_WALL_CONJION, [this] { ACT_WALL_CONJIONExecute(); }},
        {ACT_WALL_GEOM_EDIT3, [this] { ACT_WALL_GEOM_EDIT3Execute(); }},
        {ACT_WALL_MOVE, [this] { ACT_WALL_MOVEExecute(); }},
        {ACT_WALL_BREAK, [this] { ACT_WALL_BREAKExecute(); }},
        {ACT_WALL_NOWALL, [this] { ACT_WALL_NOWALLExecute(); }},
        {ACT_WALL_FROM_USEROBJ, [this] { ACT_WALL_FROM_USEROBJExecute(); }},
        {ACT_WALL_COPY_STYLE, [this] { ACT_WALL_COPY_STYLEExecute(); }},
        {ACT_GEOBUILD_WH, [this] { ACT_GEOBUILD_WHExecute(); }},
        {ACT_WALL_GEOM_EDIT2, [this] { ACT_WALL_GEOM_EDIT2Execute(); }},
    };
    for (const Command& c : kCommands) {
        const ActionName name = c.action;
        project::ActionEntry entry{.name = name,
                                 .caption = QString::fromUtf8(c.caption),
                                 .hint = c.hint ? QString::fromUtf8(c.hint) : QString()};
        // Sharing one group name puts the wall tools in the same group as other actions that carry
        // "MapTools"; plain commands get no tick.
        if (c.tool) {
            entry.checkable = true;
            entry.group = QStringLiteral("MapTools");
        }
        // at() throws std::out_of_range for a row without a handler, so a forgotten entry shows at
        // start-up instead of as a dead command.
        actions.Add(entry, handlers.at(name));
        if (c.menu)
            actions.PlaceInMenu(QString::fromLatin1(c.menu), name);
        if (c.toolBar)
            actions.PlaceOnToolBar(QString::fromLatin1(c.toolBar), name);
    }

    // The wall style button only opens its menu; each item writes its field.
    QAction* styleWall = actions.Add({.name = ACT_STYLE_WALL,
                                      .caption = QString::fromUtf8("Стиль стены (выделенные)")},
                                     [] {});
    // The main window is the parent and deletes the menu; styleMenu_ only points to it.
    styleMenu_ = new QMenu(editor_.MainWindow());
    styleMenu_->setObjectName(QStringLiteral("PopupMenuStyleWall"));
    QAction* kindHeading = styleMenu_->addAction(QString::fromUtf8("Тип:"));
    kindHeading->setEnabled(false);
    for (const StyleItem& item : kStyleItems) {
        // The second heading goes in just before the first material row, so the material rows must
        // stay together after the kind rows with POPUP_WALL_MATERIAL_NO leading them.
        if (item.action == POPUP_WALL_MATERIAL_NO) {
            QAction* heading = styleMenu_->addAction(QString::fromUtf8("Материал:"));
            heading->setEnabled(false);
        }
        const QString field = QString::fromLatin1(item.field);
        const QString value = QString::fromUtf8(item.value);
        // field and value are captured by copy, as the locals end with each pass. The stored text
        // can differ from the caption: "Не до потолка" writes "Неполная" to the kFieldObjName
        // field. An item whose action is not returned is left out of the menu.
        if (QAction* a = actions.Add({.name = item.action,
                                      .caption = QString::fromUtf8(item.caption)},
                                     [this, field, value] { SetSelectedWallsField(field, value); }))
            styleMenu_->addAction(a);
    }
    // The action must be on the tool bar before its button can be looked up, since widgetForAction
    // gives null for an action the bar does not hold.
    if (styleWall) {
        styleWall->setMenu(styleMenu_);
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), ACT_STYLE_WALL);
        // A click on the button opens the menu at once.
        if (QToolBar* bar = actions.ToolBar(QStringLiteral("TOOLBAR_WALL")))
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(styleWall)))
                button->setPopupMode(QToolButton::InstantPopup);
        actions.PlaceInMenu(QStringLiteral("MENU_WALL"), ACT_STYLE_WALL);
    }
}

void WallEditTools::RegisterTools()
{
    project::ToolTable& table = editor_.Tools();
    project::ToolHooks sideEdit;
    // Arming from the tool table runs the same method as the menu command, so both ways start the
    // edit alike.
    sideEdit.arm = [this] { ACT_WALL_GEOM_EDIT3Execute(); };
    sideEdit.finish = [this](const engine::Geometry& tracked) {
        project::MainState& s = editor_.State();
        const engine::Point p = tracked.InnerPoint();
        // One hook serves two clicks. With ToolArmed true the click picks the side and the flag
        // drops; the next click finds it false and applies the new geometry there. The flag is
        // cleared after the pick, so it ends false whatever the pick did, and a pick that found no
        // side leaves ApplyWallGeomEdit to write nothing.
        if (s.ToolArmed) {
            PickWallEditSide(p);
            s.ToolArmed = false;
        } else {
            ApplyWallGeomEdit(p);
        }
    };
    sideEdit.preview = [this](bool, double x, double y) { PreviewWallGeomEdit(x, y); };
    // The panel's text is passed on unparsed; checking and converting it is left to
    // ApplyTypedWallGeomEdit.
    sideEdit.typed = [this](project::TFormAskParams& panel) {
        ApplyTypedWallGeomEdit(panel.EditWallLen->text());
    };
    table.Register(kToolWallSideEdit, std::move(sideEdit));

    project::ToolHooks move;
    move.arm = [this] { ACT_WALL_MOVEExecute(); };
    move.finish = [this](const engine::Geometry& tracked) { MoveWallWithOpenings(tracked); };
    table.Register(kToolWallMove, std::move(move));

    project::ToolHooks cut;
    cut.arm = [this] { ACT_WALL_BREAKExecute(); };
    cut.finish = [this](const engine::Geometry& tracked) { BreakWall(tracked); };
    table.Register(kToolWallBreak, std::move(cut));
}

engine::MapControl* WallEditTools::Map() const
{
    return editor_.QuonMap();
}

// Built anew at each call, so the name follows the current floor: a suffix of "2" gives
// "object_2".
QString WallEditTools::ObjectDatasetName() const
{
    return QStringLiteral("object_") + editor_.services().Project().FloorSuffix();
}

// No map or no selection dataset counts as false. Case is ignored in comparing the names.
bool WallEditTools::SelectionOnObjectLayer() const
{
    engine::MapControl* map = Map();
    const engine::DatasetPtr dataset = map ? map->Selection().Dataset() : nullptr;
    return dataset && dataset->Name().compare(ObjectDatasetName(), Qt::CaseInsensitive) == 0;
}

void WallEditTools::Refuse(const QString& reason)
{
    editor_.RefusalMessage(reason);
}

// Also empty when there is no workspace or it has no "kvz" source, so callers must test the result
// before writing a record.
QString WallEditTools::NewId()
{
    engine::Workspace* workspace = editor_.Workspace();
    const engine::DataSourcePtr kvz =
        workspace ? workspace->Datasources().Item(QStringLiteral("kvz")) : nullptr;
    return kvz ? project::NewObjectId(*kvz) : QString();
}

void WallEditTools::AfterWallChange()
{
    editor_.services().Walls().WallUpdateMessage();
}

// The project's tool reset is the fallback, used only when the select command reports that it did
// not run.
void WallEditTools::EndToSelectTool()
{
    if (!editor_.Actions().Execute(ACT_TOOL_SELECT))
        editor_.services().Project().ResetTool();
}

void WallEditTools::RestoreToolTick(ActionName refused)
{
    // The qualifier is needed: inside the class the plain name finds this one-argument method and
    // hides the project function.
    project::RestoreToolTick(editor_, refused);
}

void WallEditTools::RefreshPanels()
{
    project::Services& s = editor_.services();
    s.Project().UpdateSelectionActions(true);
    s.Rooms().ShowObjectInfo(false, false);
    s.Rooms().ShowMaterialPanel(false);
    s.Styles().ShowPropertyPanel(false, false);
}

} // namespace walls
