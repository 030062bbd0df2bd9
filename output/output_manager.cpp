/*
 * Builds the print, grid frame, scale, underlay and export helpers and offers the controller as
 * the editor's output services. CreateActions and InstallServices are separate calls: the first
 * registers the commands, the second makes this object reachable through editor.services(). The
 * underlay moves are passed straight on to the underlay manager.
 */
#include "output/output_manager.h"

#include "output/floor_scale.h"
#include "output/grid_frame_commands.h"
#include "output/image_export.h"
#include "output/print_command.h"
#include "output/tiff_export.h"
#include "output/underlay_manager.h"
#include "project/editor.h"

namespace output {

OutputManager::OutputManager(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor), print_(std::make_unique<PrintCommand>(editor)),
      gridFrame_(std::make_unique<GridFrameCommands>(editor)),
      floorScale_(std::make_unique<FloorScaleCommand>(editor)),
      underlay_(std::make_unique<UnderlayManager>(editor)),
      imageExport_(std::make_unique<ImageExport>()), tiffExport_(std::make_unique<TiffExport>())
{
}

// The services are cleared only if this object is still the installed one, so a replacement
// installed later stays in place.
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
    CreateExportActions();
}

void OutputManager::InstallServices()
{
    editor_.services().Install(static_cast<project::OutputServices*>(this));
}

void OutputManager::MoveUnderlayByLine(const engine::Geometry& tracked)
{
    underlay_->MoveUnderlayByLine(tracked);
}

void OutputManager::MoveUnderlayToPoint(const engine::Geometry& tracked)
{
    underlay_->MoveUnderlayToPoint(tracked);
}

} // namespace output
