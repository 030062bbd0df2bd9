#include "output/output_manager.h"

#include "output/floor_scale.h"
#include "output/grid_frame_commands.h"
#include "output/print_command.h"
#include "project/editor.h"

namespace output {

OutputManager::OutputManager(project::Editor& editor)
    : editor_(editor), print_(std::make_unique<PrintCommand>(editor)),
      gridFrame_(std::make_unique<GridFrameCommands>(editor)),
      floorScale_(std::make_unique<FloorScaleCommand>(editor))
{
}

OutputManager::~OutputManager()
{
    // The others fall back to the null services when this controller goes.
    if (&editor_.services().Output() == static_cast<project::OutputServices*>(this))
        editor_.services().Install(static_cast<project::OutputServices*>(nullptr));
}

void OutputManager::CreateActions()
{
    print_->CreateActions();
    gridFrame_->CreateActions();
    floorScale_->CreateActions();
}

void OutputManager::InstallServices()
{
    editor_.services().Install(static_cast<project::OutputServices*>(this));
}

// The underlay has its own commands; until they exist its move tools change nothing.
void OutputManager::MoveUnderlayByLine(const engine::Geometry&) {}

void OutputManager::MoveUnderlayToPoint(const engine::Geometry&) {}

} // namespace output
