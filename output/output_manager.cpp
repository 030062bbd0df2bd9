#include "output/output_manager.h"

#include "output/image_export.h"
#include "output/tiff_export.h"
#include "output/underlay_manager.h"
#include "project/editor.h"

namespace output {

OutputManager::OutputManager(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor), underlay_(std::make_unique<UnderlayManager>(editor)),
      imageExport_(std::make_unique<ImageExport>()), tiffExport_(std::make_unique<TiffExport>())
{
}

OutputManager::~OutputManager()
{
    editor_.services().Install(static_cast<project::OutputServices*>(nullptr));
}

void OutputManager::CreateActions()
{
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
