#pragma once

// The controller of printing, export and the raster underlay: it makes the commands of these
// areas and serves the output services to the other subsystems.

#include "project/services.h"

#include <QObject>

#include <memory>

namespace project {
class Editor;
} // namespace project

namespace output {

class FloorScaleCommand;
class GridFrameCommands;
class ImageExport;
class PrintCommand;
class TiffExport;
class UnderlayManager;

class OutputManager : public QObject, public project::OutputServices {
    Q_OBJECT
public:
    explicit OutputManager(project::Editor& editor, QObject* parent = nullptr);
    ~OutputManager() override;

    // Registers the commands and places them in the menus and tool bars.
    void CreateActions();
    // Serves the output services.
    void InstallServices();

    // The underlay move tools 903 and 904.
    void MoveUnderlayByLine(const engine::Geometry& tracked) override;
    void MoveUnderlayToPoint(const engine::Geometry& tracked) override;

    PrintCommand& Print() { return *print_; }
    GridFrameCommands& GridFrame() { return *gridFrame_; }
    FloorScaleCommand& FloorScale() { return *floorScale_; }

    // Export and underlay.
    [[nodiscard]] UnderlayManager& Underlay() const { return *underlay_; }
    void ACT_FILE_EXPORT_TABExecute();
    void ACT_FILE_EXPORT_DXFExecute();
    void ACT_FILE_EXPORT_IMAGEExecute();
    void ACT_FILE_EXPORT_IMAGEHIGHExecute();
    void ACT_FILE_EXPORT_RASTREExecute();

private:
    void CreateExportActions();

    project::Editor& editor_;
    std::unique_ptr<PrintCommand> print_;
    std::unique_ptr<GridFrameCommands> gridFrame_;
    std::unique_ptr<FloorScaleCommand> floorScale_;
    std::unique_ptr<UnderlayManager> underlay_;
    std::unique_ptr<ImageExport> imageExport_;
    std::unique_ptr<TiffExport> tiffExport_;
};

} // namespace output
