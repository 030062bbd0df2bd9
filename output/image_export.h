#pragma once

// The map view saved as a picture (PNG, BMP or JPEG), the auxiliary layers left out.

#include <QString>

namespace project {
class Editor;
} // namespace project

namespace output {

// Map picture formats by the chosen file's extension: 108 PNG, 104 BMP (also for JPEG, which
// goes through a BMP); 0 for an extension that is no picture format offered.
[[nodiscard]] int ImageExportFormat(const QString& extLower);

class ImageExport {
public:
    // The command "Экспорт в графический файл (как картинка)".
    void Execute(project::Editor& editor);
    // The same after its dialog, for the chosen file.
    bool ExportTo(project::Editor& editor, const QString& fileName);

private:
    QString lastName_;
};

} // namespace output
