#pragma once

#include "project/services.h"

#include <QObject>

#include <memory>

namespace project {
class Editor;
} // namespace project

namespace output {

class ImageExport;
class TiffExport;
class UnderlayManager;

// The controller of printing, export and the underlay: it registers their commands and
// serves the other subsystems (the finishers of the underlay move tools).
class OutputManager : public QObject, public project::OutputServices {
    Q_OBJECT
public:
    explicit OutputManager(project::Editor& editor, QObject* parent = nullptr);
    ~OutputManager() override;

    void CreateActions();
    void InstallServices();

    // OutputServices.
    void MoveUnderlayByLine(const engine::Geometry& tracked) override;
    void MoveUnderlayToPoint(const engine::Geometry& tracked) override;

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
    std::unique_ptr<UnderlayManager> underlay_;
    std::unique_ptr<ImageExport> imageExport_;
    std::unique_ptr<TiffExport> tiffExport_;
};

} // namespace output
