/*
 * Fills the palette of wall and column rows, reacts to a chosen row, and registers the wall-side
 * actions with their F3 switch. The row number is the common key that ties captions, icons,
 * material codes, commands and the tool lookup together. A row that arms a tool first writes its
 * settings into the editor's MainState and into WallTools, so they are in place when the tool
 * starts. The side is kept twice, as the checked action and as WallPosition, and the two have to
 * change together.
 */
#include "walls/wall_palette.h"

#include "common/number_text.h"
#include "engine/map_control.h"
#include "project/action_names.h"
#include "project/action_pictures.h"
#include "project/action_registry.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "walls/column_tools.h"
#include "walls/length_dialog.h"
#include "walls/stairs_geometry.h"
#include "walls/template_list.h"
#include "walls/wall_records.h"
#include "walls/wall_tools.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QLineEdit>

namespace walls {

using namespace project::action_names;
namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

struct PaletteRow {
    const char* text;
    TemplateIcon icon;
};

// The index is the row number that the lookup functions, FillPalette and ListViewWallDblClick use
// as a literal, so a row put in the middle shifts the meaning of those after it. Rows 15-26 must
// stay materials and Command icons must stay on rows 33-39, because FillPalette subtracts 15 or 33
// to index the tables below.
constexpr PaletteRow kWallRows[kWallPaletteRows] = {
    {"Стена", TemplateIcon::Wall},
    {"По 4-м сторонам", TemplateIcon::FourWalls},
    {"Толщина, см:", TemplateIcon::Thickness},
    {"Разносторонняя", TemplateIcon::DiffWall},
    {"Начальная толщина, см:", TemplateIcon::Thickness},
    {"Конечная толщина, см:", TemplateIcon::Thickness},
    {"Круглая стена (по радиусу)", TemplateIcon::RoundWall},
    {"Круглая стена (по диаметру)", TemplateIcon::RoundWallDiameter},
    {"Условная  (разделение пл.)", TemplateIcon::Conventional},
    {"Условная (неучитываемая пл.)", TemplateIcon::ConventionalHidden},
    {"Балкон/Лоджия кв.", TemplateIcon::Balcony},
    {"Тип: Не задан", TemplateIcon::Kind},
    {"Тип: Перегородка", TemplateIcon::Kind},
    {"Тип: Капитальная", TemplateIcon::Kind},
    {"Тип: Не до потолка", TemplateIcon::Kind},
    {"Материал: Не задан", TemplateIcon::Material},
    {"Материал: Бетон/Саман/Газобетон", TemplateIcon::Material},
    {"Материал: Кирпич", TemplateIcon::Material},
    {"Материал: Камень", TemplateIcon::Material},
    {"Материал: Дерево/Картон/Глина", TemplateIcon::Material},
    {"Материал: Облицовка", TemplateIcon::Material},
    {"Материал - Шлакобетон/Шлакоблок", TemplateIcon::Material},
    {"Материал - Железобетон", TemplateIcon::Material},
    {"Материал - Металл", TemplateIcon::Material},
    {"Материал - Ракушняк", TemplateIcon::Material},
    {"Материал - Настраиваемый", TemplateIcon::Material},
    {"Материал - Перегородка", TemplateIcon::Material},
    {"Колонна квадрат", TemplateIcon::ColumnSquare},
    {"Колонна круг", TemplateIcon::ColumnRound},
    {"Длина колонны, см:", TemplateIcon::Size},
    {"Ширина колонны, см:", TemplateIcon::Size},
    {"Обрыв стены", TemplateIcon::WallEnd},
    {"______________", TemplateIcon::None},
    {"Сформировать угол", TemplateIcon::Command},
    {"Разрезать стену", TemplateIcon::Command},
    {"Изменить геометрию стены (со встр.)", TemplateIcon::Command},
    {"Перемещение стены (со встр.)", TemplateIcon::Command},
    {"Взять параметры стены", TemplateIcon::Command},
    // The last word begins with a Latin C, as the program has always shown it.
    {"Произв.объект -> Cтена", TemplateIcon::Command},
    {"Стена -> Произв.объект", TemplateIcon::Command},
};

// Rows 15-26: the material codes in row order (Металл, Ракушняк and Настраиваемый stand in the
// information panel's order).
constexpr int kMaterialRowCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8, 11};

// Rows 33-39: the wall edit commands they run.
constexpr ActionName kCommandRows[] = {
    ACT_WALL_CONJION,    ACT_WALL_BREAK,        ACT_WALL_GEOM_EDIT3, ACT_WALL_MOVE,
    ACT_WALL_COPY_STYLE, ACT_WALL_FROM_USEROBJ, ACT_WALL_NOWALL,
};

// The index is the WallPosition value, numbered like the position of StraightWall: 0 up, 1 down, 2
// centre. Up is left of the axis, which is above it for an axis drawn from left to right.
// kSideCaptions must keep the same order.
constexpr ActionName kSideActions[] = {ACT_WALL_POS_UP, ACT_WALL_POS_DOWN,
                                        ACT_WALL_POS_CENTER};
constexpr const char* kSideCaptions[] = {"Стена от курсора вверху", "Стена от курсора внизу",
                                         "Стена от курсора по центру"};

// The colour is looked up by the material's text, and a negative thematic code gives white. Codes
// from 0 up use the slot one higher, so slot 0 is not read here. A ColorRef holds red in its low
// byte: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
QColor MaterialColour(const styles::WallColors& colours, int code)
{
    const int thematic = ThematicMaterialCode(WallMaterialText(code));
    if (thematic < 0)
        return QColor(Qt::white);
    const engine::ColorRef c = colours[thematic + 1];
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

int WallPaletteRowOfTool(project::ToolCode toolMode)
{
    switch (toolMode) {
    case kToolWall:
        return 0;
    case kToolFourWalls:
        return 1;
    case kToolDiffSideWall:
        return 3;
    case kToolRoundWallRadius:
        return 6;
    case kToolRoundWallDiameter:
        return 7;
    case kToolWallEnd:
        return 31;
    case kToolColumn:
        return 27;
    case kToolRoundColumn:
        return 28;
    default:
        return -1;
    }
}

// Inverse of WallPaletteRowOfTool for the six wall tools, found by trying them in turn. The column
// rows 27 and 28 give kToolNone, as do rows 8-10, whose handler names the tool itself.
project::ToolCode WallToolOfRow(int row)
{
    for (const ToolCode code : {kToolWall, kToolFourWalls, kToolDiffSideWall, kToolRoundWallRadius,
                                kToolRoundWallDiameter, kToolWallEnd})
        if (WallPaletteRowOfTool(code) == row)
            return code;
    return kToolNone;
}

WallPalette::WallPalette(project::Editor& editor, WallTools& walls, ColumnTools& columns,
                         QObject* parent)
    : QObject(parent), editor_(editor), walls_(walls), columns_(columns)
{
    auto palette = std::make_unique<TemplateList>(QStringLiteral("ListViewWall"));
    palette_ = palette.get();
    FillPalette();
    PlaceOnSidePage(editor_, "TabSheetWall", palette_);
    // With a parent, a Qt object owns the list and will delete it, so the unique_ptr must let go
    // to avoid a second delete. Without one the list stays owned here; palette_ points to it
    // either way.
    if (!palette_->parent())
        ownPalette_ = std::move(palette);
    else
        palette.release();
    connect(palette_, &TemplateList::RowChosen, this, &WallPalette::ListViewWallDblClick);
}

WallPalette::~WallPalette() = default;

void WallPalette::FillPalette()
{
    const styles::WallColors& colours = editor_.State().StyleSet.WallMaterialColors;
    for (int row = 0; row < kWallPaletteRows; ++row) {
        const PaletteRow& r = kWallRows[row];
        // Rows other than the materials pass an invalid QColor, meaning no colour of their own.
        const QColor colour = row >= 15 && row <= 26
                                  ? MaterialColour(colours, kMaterialRowCodes[row - 15])
                                  : QColor();
        // A command looks as it does on the tool bar and in the menu.
        const QIcon icon = r.icon == TemplateIcon::Command
                               ? project::ActionPictureIcon(kCommandRows[row - 33])
                               : TemplateIconImage(r.icon, colour);
        palette_->AddRow(icon, U(r.text));
    }
    // The values the form starts with; ShowCreationParams keeps them current.
    for (const auto& [row, value] :
         {std::pair{2, "20"}, std::pair{4, "20"}, std::pair{5, "40"}, std::pair{29, "20"},
          std::pair{30, "20"}, std::pair{11, "*"}, std::pair{15, "*"}})
        palette_->SetValue(row, QString::fromLatin1(value));
}

void WallPalette::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    for (int i = 0; i < 3; ++i) {
        QAction* a = actions.Add({.name = kSideActions[i],
                                  .caption = U(kSideCaptions[i]),
                                  .checkable = true,
                                  .checked = i == 0,
                                  .group = QStringLiteral("WallPosition")},
                                 [this, i] { editor_.State().WallPosition = i; });
        // Add can give no action; that side is then left out of the menu and the tool bar.
        if (!a)
            continue;
        // Only a tool that uses the side enables them.
        a->setEnabled(false);
        actions.PlaceInMenu(QStringLiteral("MENU_WALL"), kSideActions[i]);
        actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"),
                               kSideActions[i]);
    }
    actions.Add({.name = ACT_WALLPOS_SELECTOR,
                 .caption = U("Сторона стены"),
                 .shortcut = QKeySequence(Qt::Key_F3)},
                [this] { editor_.services().Walls().ACT_WALLPOS_SELECTORExecute(); });
}

// value refers to a field of the state. Callers take false as no new value and then skip both the
// panel update and the focus change.
bool WallPalette::AskSize(const char* prompt, double& value)
{
    return AskLength(U(prompt), true, value, editor_.MainWindow());
}

void WallPalette::ListViewWallDblClick(int row)
{
    project::MainState& s = editor_.State();
    project::ProjectServices& p = editor_.services().Project();
    // Undoes what rows 8-10 change: they set the material to 0, and rows 8 and 9 also set a
    // conventional mode. WallMaterialChosen keeps the last material picked from the list, so after
    // row 17 (code 2) and row 8, choosing row 0 brings back material 2 and an ordinary wall.
    const auto restore = [&] {
        s.WallMaterialIndex = walls_.WallMaterialChosen;
        walls_.ConventionalWallMode = 0;
    };
    // Decides whether the keyboard goes back to the map at the end; it turns false for a dialog
    // without a result, the separator row and an unknown row.
    bool focus = true;
    switch (row) {
    case 0:
    case 1:
    case 3:
    case 6:
    case 7:
    case 31:
        restore();
        walls_.ArmWallTool(WallToolOfRow(row), false);
        break;
    case 2:
        focus = AskSize("Введите толщину стены (см):", s.WallThickness);
        if (focus) {
            p.ShowCreationParams(0);
            // The parameter form has a thickness field of its own, which is brought up to date
            // when the form exists.
            if (project::TFormAskParams* panel = p.AskParamsForm())
                panel->EditWallThick->setText(common::FloatToStr(s.WallThickness));
        }
        break;
    case 4:
        focus = AskSize("Введите начальную толщину стены (см):", s.WallThicknessStart);
        if (focus)
            p.ShowCreationParams(1);
        break;
    case 5:
        focus = AskSize("Введите конечную толщину стены (см):", s.WallThicknessEnd);
        if (focus)
            p.ShowCreationParams(2);
        break;
    case 8:
    case 9:
        // WallMaterialChosen is left alone here, so that restore can bring the earlier material
        // back.
        s.WallMaterialIndex = 0;
        p.ShowCreationParams(8);
        s.WallKindIndex = 0;
        walls_.ConventionalWallMode = row == 8 ? 1 : 2;
        walls_.ArmWallTool(kToolWall, false);
        break;
    case 10:
        s.WallMaterialIndex = 0;
        p.ShowCreationParams(8);
        s.WallKindIndex = 0;
        p.ShowCreationParams(9);
        walls_.ConventionalWallMode = 0;
        // 0.01 cm is 0.0001 m, the same width that WallOutline gives a conventional wall, although
        // the mode here is 0.
        s.WallThickness = 0.01;
        p.ShowCreationParams(0);
        walls_.ArmWallTool(kToolFourWalls, false);
        break;
    case 11:
    case 12:
    case 13:
    case 14:
        // Rows 11-14 give the kinds 0-3, so row 13 gives 2.
        s.WallKindIndex = row - 11;
        p.ShowCreationParams(9);
        break;
    case 27:
        restore();
        columns_.ACT_COLUMN_CREATEExecute();
        break;
    case 28:
        restore();
        columns_.ACT_COLUMNCIRCLE_CREATEExecute();
        break;
    case 29:
        focus = AskSize("Введите длину колонны (см):", s.ColumnSize1);
        if (focus)
            p.ShowCreationParams(7);
        break;
    case 30:
        focus = AskSize("Введите ширину колонны (см):", s.ColumnSize2);
        if (focus)
            p.ShowCreationParams(7);
        break;
    case 32:
        focus = false;
        break;
    default:
        if (row >= 15 && row <= 26) {
            // Both fields are written so that restore later returns to this choice. The codes do
            // not follow the rows throughout: row 24 gives 10 and row 25 gives 8.
            s.WallMaterialIndex = walls_.WallMaterialChosen = kMaterialRowCodes[row - 15];
            p.ShowCreationParams(8);
        } else if (row >= 33 && row < kWallPaletteRows) {
            // A command not built into this program does nothing.
            editor_.Actions().Execute(kCommandRows[row - 33]);
        } else {
            focus = false;
        }
        break;
    }
    if (focus)
        if (engine::MapControl* map = editor_.QuonMap())
            map->setFocus();
}

// The side selector: the column previews are drawn again where they stand, the library object
// turns, any other tool steps the wall side up → down → centre and redraws its preview.
void WallTools::ACT_WALLPOS_SELECTORExecute()
{
    project::MainState& s = editor_.State();
    const ToolCode mode = s.ToolMode;
    const project::ToolEntry* entry = editor_.Tools().Find(mode);
    engine::MapControl* map = editor_.QuonMap();
    if (mode == kToolColumn || mode == kToolRoundColumn) {
        // Columns return before the side is stepped, so WallPosition stays unchanged; the same
        // holds for the library object below.
        if (entry && entry->hooks.preview && !project::IsUnset(s.TrackStartPoint))
            entry->hooks.preview(false, s.TrackStartPoint.X, s.TrackStartPoint.Y);
        return;
    }
    // The last mouse position over the map.
    const auto mouse = [map] {
        // map can be null when this lambda is made, so it must not be called before the null test
        // further down.
        return map->PixelToMap(QPointF(map->mapFromGlobal(QCursor::pos())));
    };
    if (mode == kToolLibraryObject) {
        editor_.services().Styles().CycleLibraryObjectAngle();
        return;
    }
    project::ActionRegistry& actions = editor_.Actions();
    QAction* up = actions.Action(ACT_WALL_POS_UP);
    QAction* down = actions.Action(ACT_WALL_POS_DOWN);
    QAction* centre = actions.Action(ACT_WALL_POS_CENTER);
    // The else-if chain makes one step per call: from up it checks down and stops, so the newly
    // checked action is not tested again. WallPosition is written here as well because
    // QAction::setChecked emits toggled but not triggered; without it the checked button and the
    // stored side could differ.
    if (up && down && centre) {
        if (up->isChecked()) {
            down->setChecked(true);
            s.WallPosition = 1;
        } else if (down->isChecked()) {
            centre->setChecked(true);
            s.WallPosition = 2;
        } else if (centre->isChecked()) {
            up->setChecked(true);
            s.WallPosition = 0;
        }
    }
    if (!map || !entry)
        return;
    // These previews follow the mouse and have no need of tracked points, so the redraw takes the
    // cursor's present place.
    if (mode == kToolWindow || mode == kToolDoor || mode == kToolEmpty) {
        if (entry->hooks.preview) {
            const engine::Point p = mouse();
            entry->hooks.preview(false, p.X, p.Y);
        }
        return;
    }
    const bool tracked =
        !project::IsUnset(s.TrackStartPoint) && !project::IsUnset(s.TrackCurrentPoint);
    // The preview is redrawn once both points are picked; the map is refreshed in either case.
    if (IsStairsTool(mode) || IsWallTool(mode)) {
        if (tracked && entry->hooks.trackPreview)
            entry->hooks.trackPreview();
        map->Refresh();
    }
}

} // namespace walls
