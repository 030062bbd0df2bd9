/*
 * Writes the current map view to a picture file. Execute asks for a name and passes it to
 * ExportTo, which checks the export guard and the extension, hides layers, redraws, lets the map
 * write the file and then restores the layers. PNG and BMP go straight to the chosen name, while
 * JPEG is first written as a BMP and then re-encoded through QImage. Once the guard has passed,
 * each failure shows a message and gives false.
 */
#include "output/image_export.h"

#include "common/file_routines.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "output/export_file_dialog.h"
#include "output/print_layer_hiding.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/services.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace output {

using namespace project::action_names;

namespace {

// The closing \r puts the reason appended by the caller on its own line.
const QString kSaveError = QStringLiteral("Ошибка сохранения изображения\r");

bool RoomPrintChecked(project::Editor& editor)
{
    return editor.Actions().IsChecked(ACT_ROOM_PRINT);
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Copying is deleted
// because a second destructor would pop a cursor that this object did not push.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The match is exact, dot and lower case included: ".png" is accepted, while "png" or ".PNG" gives
// 0.
int ImageExportFormat(const QString& ext)
{
    if (ext == QLatin1String(".png"))
        return engine::kMapFilePng;
    if (ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg") ||
        ext == QLatin1String(".jpeg"))
        return engine::kMapFileBmp;
    return 0;
}

void ImageExport::Execute(project::Editor& editor)
{
    ExportFileRequest request = PictureFileRequest(QStringLiteral("jpg"));
    // The last name is offered again without its extension.
    request.initialPath = lastName_.isEmpty() ? QString()
                                              : QFileInfo(lastName_).path() + QLatin1Char('/') +
                                                    QFileInfo(lastName_).completeBaseName();
    const QString path = AskExportFile(editor.MainWindow(), request).path;
    if (path.isEmpty())
        return;
    // Stored before the export runs, so a failed attempt is offered again too. "out/plan.v2.jpg"
    // comes back as "out/plan.v2", since only the last suffix is cut.
    lastName_ = path;
    if (ExportTo(editor, path))
        common::ShowInfo(QStringLiteral("Экспорт завершен успешно."));
}

bool ImageExport::ExportTo(project::Editor& editor, const QString& fileName)
{
    engine::MapControl* map = editor.QuonMap();
    if (!map || !project::MayExportOver(editor, fileName, {fileName}))
        return false;
    const QString ext = common::FileExtLower(fileName);
    const int format = ImageExportFormat(ext);
    // Another extension is refused before anything is deleted or written.
    if (format == 0) {
        common::ShowMessage(kSaveError + QStringLiteral("Тип файла \"") + ext +
                            QStringLiteral("\" не поддерживается."));
        return false;
    }
    const bool jpeg = ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg");
    QString folder = common::GlobalVar().Settings.SessionDir;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString target = jpeg ? folder + QStringLiteral("/aaa.bmp") : fileName;

    // From here on every outcome only sets ok and falls through to Restore; an early return would
    // skip that call and the second refresh.
    OutputLayerHiding hiding;
    hiding.HideAvailable(*map, editor.services().Project().FloorSuffix(), RoomPrintChecked(editor));
    map->Refresh();
    bool ok = false;
    {
        const WaitCursor wait;
        if (QFileInfo::exists(fileName))
            QFile::remove(fileName);
        // The result of the removal is judged by looking again: a file that still exists could not
        // be deleted, and nothing is written over it.
        if (QFileInfo::exists(fileName)) {
            common::ShowMessage(kSaveError + QStringLiteral("Невозможна перезапись файла."));
        } else if (!map->OutputMapToFile(target, format)) {
            common::ShowMessage(kSaveError + engine::EngineError().Description());
            // Drops whatever a failed write left behind: the chosen file for PNG and BMP, the
            // intermediate BMP for JPEG.
            QFile::remove(target);
        } else if (jpeg) {
            const QImage bitmap(target);
            ok = !bitmap.isNull() && bitmap.convertToFormat(QImage::Format_RGB888)
                                         .save(fileName, "JPEG", 100);
            QFile::remove(target);
            if (!ok) {
                QFile::remove(fileName);
                common::ShowMessage(kSaveError + QStringLiteral("Невозможно записать файл ") +
                                    fileName);
            }
        } else {
            ok = true;
        }
    }
    hiding.Restore();
    map->Refresh();
    return ok;
}

} // namespace output
