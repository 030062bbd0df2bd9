// The wall tools' commands and their place in the tool table.

#include "walls/wall_tools.h"

#include "common/number_text.h"
#include "engine/geometry.h"
#include "project/action_registry.h"
#include "project/ask_params_form.h"
#include "project/editor.h"
#include "project/main_state.h"
#include "project/services.h"
#include "project/tool_table.h"
#include "walls/template_list.h"
#include "walls/wall_palette.h"
#include "project/action_names.h"

#include <QAction>
#include <QLineEdit>

namespace walls {

using namespace project::action_names;
namespace {

// One row feeds two passes: CreateActions reads the action, caption and onToolBar, RegisterTools
// reads only the code. A tool added to the table therefore gets its menu command and its hooks
// together. The caption is a narrow string decoded with fromUtf8, so its bytes must be UTF-8.
struct WallCommand {
    ToolCode code;
    ActionName action;
    const char* caption;
    bool onToolBar;
};

// The tool bar carries 11, 13 and 51; 31, 21 and 22 are reached through the palette and the
// menu.
constexpr WallCommand kWallCommands[] = {
    {kToolWall, ACT_WALL_CREATE_SIMPLE, "Стена", true},
    {kToolFourWalls, ACT_WALL_CREATE_4SIDE, "Стены по 4-м сторонам", true},
    {kToolDiffSideWall, ACT_WALL_CREATE_DIFFSIDE, "Разносторонняя стена", false},
    {kToolRoundWallRadius, ACT_WALL_CREATE_R_1PT, "Круглая стена (по радиусу)", false},
    {kToolRoundWallDiameter, ACT_WALL_CREATE_R_2PT, "Круглая стена (по диаметру)", false},
    {kToolWallEnd, ACT_WALL_CREATE_END, "Добавить обрыв стены", true},
};

} // namespace

void WallTools::CreateActions()
{
    project::ActionRegistry& actions = editor_.Actions();
    for (const WallCommand& c : kWallCommands) {
        // Copied into the handler, which runs long after the loop has ended, so each command keeps
        // its own tool code.
        const ToolCode code = c.code;
        // One group with the view tools: one tool is checked at a time.
        actions.Add({.name = c.action,
                     .caption = QString::fromUtf8(c.caption),
                     .checkable = true,
                     .group = QStringLiteral("MapTools")},
                    [this, code] { ArmWallTool(code, true); });
        actions.PlaceInMenu(QStringLiteral("MENU_WALL"), c.action);
        if (c.onToolBar)
            actions.PlaceOnToolBar(QStringLiteral("TOOLBAR_WALL"), c.action);
    }
    // Reached through the palette's thickness row; the command itself stays off.
    if (QAction* width = actions.Add({.name = ACT_WALL_CREATE_WIDTH,
                                      .caption = QString::fromUtf8("Толщина стены")},
                                     [this] { AskWallThickness(); }))
        width->setEnabled(false);
}

void WallTools::RegisterTools()
{
    project::ToolTable& table = editor_.Tools();
    for (const WallCommand& c : kWallCommands) {
        const ToolCode code = c.code;
        project::ToolHooks hooks;
        // Passes false, so arming through the table leaves WallMaterialIndex and
        // ConventionalWallMode as they stand; only the command's handler passes true.
        hooks.arm = [this, code] { ArmWallTool(code, false); };
        hooks.finish = [this](const engine::Geometry& tracked) { BuildWalls(&tracked); };
        hooks.trackPreview = [this] {
            PreviewWall();
            // The snapped axis is what the panel offers to type over.
            if (!lastSnap_.Applied)
                return;
            // PreviewWall has just refilled lastSnap_, so it must run before this. When nothing
            // snapped, the early return leaves the texts in the panel untouched.
            if (project::TFormAskParams* p = editor_.services().Project().AskParamsForm()) {
                p->EditWallAngle->setText(lastSnap_.EditWallAngle);
                p->EditWallLen->setText(lastSnap_.EditWallLen);
            }
        };
        // Four walls are typed as two side lengths, the other typed tools as a length and an
        // angle. The tool with differing sides gets no typed hook at all.
        if (code == kToolFourWalls)
            hooks.typed = [this](project::TFormAskParams& p) {
                BuildTypedFourWalls(p.EditSide1->text(), p.EditSide2->text());
            };
        else if (code != kToolDiffSideWall)
            hooks.typed = [this](project::TFormAskParams& p) {
                BuildTypedWall(p.EditWallLen->text(), p.EditWallAngle->text());
            };
        table.Register(code, std::move(hooks));
    }
}

void WallTools::ArmWallTool(ToolCode code, bool fromAction)
{
    // The two round tools and the wall end are left out: starting them by command keeps the
    // current material and conventional mode.
    if (fromAction && (code == kToolWall || code == kToolFourWalls || code == kToolDiffSideWall)) {
        editor_.State().WallMaterialIndex = WallMaterialChosen;
        ConventionalWallMode = 0;
    }
    editor_.services().Project().ArmTool(code);
    // Runs on both paths, so the palette row follows the tool whether a command or the table armed
    // it.
    MarkTemplateRow(editor_, "ListViewWall", WallPaletteRowOfTool(code));
}

void WallTools::AskWallThickness()
{
    project::MainState& s = editor_.State();
    // The state's own field is passed by reference, so an accepted value is already stored for the
    // next ToolState. On false the panel is neither opened nor changed.
    if (!AskLength(QString::fromUtf8("Введите толщину стены (см):"), true, s.WallThickness))
        return;
    project::ProjectServices& p = editor_.services().Project();
    p.ShowCreationParams(0);
    // Asked for after ShowCreationParams and still checked for null. The text is formatted from
    // the stored number, not taken from what was typed.
    if (project::TFormAskParams* panel = p.AskParamsForm())
        panel->EditWallThick->setText(common::FloatToStr(s.WallThickness));
}

} // namespace walls
