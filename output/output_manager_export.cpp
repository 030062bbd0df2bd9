// The export and underlay commands of the output controller.

#include "output/output_manager.h"

#include "output/dxf_export.h"
#include "output/image_export.h"
#include "output/raster_tab_export.h"
#include "output/tab_export.h"
#include "output/tiff_export.h"
#include "output/underlay_manager.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/action_names.h"

namespace output {

using namespace project::action_names;

// The export commands go into MENU_FILE in the order of the add calls, after one separator, and
// the underlay manager then creates its own actions.
void OutputManager::CreateExportActions()
{
    project::ActionRegistry& a = editor_.Actions();
    // add lives no longer than this call, so it captures by reference. The command it stores runs
    // after the function has returned, so that one captures this and the member pointer by value.
    const auto add = [&](ActionName name, const char* caption, void (OutputManager::*handler)()) {
        a.Add({.name = name, .caption = QString::fromUtf8(caption)},
              [this, handler] { (this->*handler)(); });
        a.PlaceInMenu(QStringLiteral("MENU_FILE"), name);
    };
    a.PlaceInMenu(QStringLiteral("MENU_FILE"), kMenuSeparator);
    add(ACT_FILE_EXPORT_IMAGE, "Экспорт в графический файл (как картинка)",
        &OutputManager::ACT_FILE_EXPORT_IMAGEExecute);
    add(ACT_FILE_EXPORT_IMAGEHIGH, "Экспорт в графический файл (tiff с высоким dpi)",
        &OutputManager::ACT_FILE_EXPORT_IMAGEHIGHExecute);
    add(ACT_FILE_EXPORT_TAB, "Экспорт в Mapinfo tab (как вектор)",
        &OutputManager::ACT_FILE_EXPORT_TABExecute);
    add(ACT_FILE_EXPORT_DXF, "Экспорт в AutoCAD dxf (как вектор)",
        &OutputManager::ACT_FILE_EXPORT_DXFExecute);
    add(ACT_FILE_EXPORT_RASTRE, "Экспорт привязки Mapinfo tab для подложки  ",
        &OutputManager::ACT_FILE_EXPORT_RASTREExecute);
    underlay_->CreateActions();
}

void OutputManager::ACT_FILE_EXPORT_TABExecute()
{
    ExportCurrentFloorToTab(editor_);
}

void OutputManager::ACT_FILE_EXPORT_DXFExecute()
{
    ExportFloorToDxf(editor_);
}

void OutputManager::ACT_FILE_EXPORT_IMAGEExecute()
{
    imageExport_->Execute(editor_);
}

// Unlike the plain picture command, this one goes through tiffExport_. Both export objects live as
// long as the controller and are reused from one export to the next.
void OutputManager::ACT_FILE_EXPORT_IMAGEHIGHExecute()
{
    tiffExport_->Execute(editor_);
}

void OutputManager::ACT_FILE_EXPORT_RASTREExecute()
{
    ExportRasterTab(editor_);
}

} // namespace output
