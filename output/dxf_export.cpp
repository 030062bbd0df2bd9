/*
 * Writes one source of the open workspace to a DXF file the user picks, and separately converts a
 * shape file to a MapInfo table through GDAL. Both ways check the target against the project's
 * files before anything is written, and both show their failures to the user themselves. The
 * conversion runs in steps: a free table name is drawn, GDAL translates into it, and the caller's
 * file name is switched to the result.
 */
#include "output/dxf_export.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "common/text_routines.h"
#include "engine/data_exchange.h"
#include "engine/engine_error.h"
#include "engine/ogr_bridge.h"
#include "engine/resource_library.h"
#include "engine/workspace.h"
#include "output/export_file_dialog.h"
#include "output/tab_export.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

namespace output {

void ExportFloorToDxf(project::Editor& editor)
{
    engine::Workspace* ws = editor.Workspace();
    if (!ws || ws->Datasources().Count() == 0)
        return;
    ExportFileRequest request;
    request.title = QStringLiteral("Сохранить как");
    request.filters = {QStringLiteral("AutoCAD DXF (*.dxf)")};
    request.defaultSuffix = QStringLiteral("dxf");
    const QString path = AskExportFile(editor.MainWindow(), request).path;
    if (path.isEmpty())
        return;
    // Asked before the removal below, which cannot be undone.
    if (!project::MayExportOver(editor, path, {path}))
        return;
    if (QFileInfo::exists(path)) {
        QFile::remove(path);
        // The file's continued existence decides, not the result of the removal: a file still
        // there, for example one locked by another program, ends the export before it starts.
        if (QFileInfo::exists(path)) {
            common::ShowMessage(QStringLiteral("Невозможно перезаписать файл: ") + path);
            return;
        }
    }
    engine::DataExchange exchange(ws->Datasources().Item(QStringLiteral("kvz")));
    exchange.SourceName = QStringLiteral("object_") + editor.services().Project().FloorSuffix();
    exchange.FileName = path;
    exchange.Option3 = true;
    exchange.Format = engine::kExchangeDxf;
    exchange.Option10 = 10000;
    exchange.Fills = &ws->Resources().FillLibrary();
    if (!exchange.Export()) {
        common::ShowMessage(QStringLiteral("Ошибка экспорта: ") +
                            engine::EngineError().Description());
        return;
    }
    common::ShowInfo(QStringLiteral("Экспорт завершен успешно."));
}

namespace {

// The table written by GDAL from the shape file; false when the driver refused the shape file or
// the table could not be written.
bool TranslateShpToTab(const QString& source, const QString& target)
{
    // Only the shape file driver may open the source, so a file of another format is refused. The
    // verbose flag makes a failed opening report an error, from which ConvertShpToTab takes its
    // reason.
    const char* drivers[] = {"ESRI Shapefile", nullptr};
    GDALDatasetH src = GDALOpenEx(QFile::encodeName(source).constData(),
                                  GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                                  drivers, nullptr, nullptr);
    if (!src)
        return false;
    // The table's integer coordinates are spread over the shape file's own extent, so that
    // they keep their precision.
    OGREnvelope e;
    OGRLayer* layer = GDALDataset::FromHandle(src)->GetLayer(0);
    QByteArray bounds;
    if (layer && layer->GetExtent(&e, TRUE) == OGRERR_NONE) {
        // The margin on each side is the larger side of the extent, at least 10 units, so a single
        // point still gets an area. An extent of 0..100 by 0..40 gives m = 100 and bounds of
        // -100,-100,200,140; a point at (5, 5) gives -5,-5,15,15. Fifteen digits are written
        // because the default six would round large map coordinates.
        const double m = std::max({e.MaxX - e.MinX, e.MaxY - e.MinY, 10.0});
        bounds = "BOUNDS=" + QByteArray::number(e.MinX - m, 'g', 15) + "," +
                 QByteArray::number(e.MinY - m, 'g', 15) + "," +
                 QByteArray::number(e.MaxX + m, 'g', 15) + "," +
                 QByteArray::number(e.MaxY + m, 'g', 15);
    }
    QList<QByteArray> args = {"-f", "MapInfo File", "-lco", "ENCODING=CP1251"};
    // Without a readable extent the option is left out and the driver chooses the bounds.
    if (!bounds.isEmpty())
        args << "-lco" << bounds;
    std::vector<char*> argv;
    // Taken by reference so that the pointers lead into the buffers of args itself; args must stay
    // unchanged until the options are built. GDAL expects the list to end with a null pointer.
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
    int usageError = 0;
    GDALDatasetH out = GDALVectorTranslate(QFile::encodeName(target).constData(), nullptr, 1, &src,
                                           options, &usageError);
    GDALVectorTranslateOptionsFree(options);
    const bool ok = out != nullptr && usageError == 0;
    // Closing the output writes the table out to disk, which has to happen before the caller looks
    // for the file.
    if (out)
        GDALClose(out);
    GDALClose(src);
    return ok;
}

} // namespace

QString ShapeTableName(const QString& folder, const std::function<QString()>& digits)
{
    // A name that belongs to the project's files is drawn again, up to 100 times; after that the
    // empty result tells the caller that none was found.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = folder + QStringLiteral("/c") + digits() + QStringLiteral(".tab");
        if (!project::ProjectFileAmong(TabFileSet(target), {}, project::WriteKind::Scratch))
            return target;
    }
    return {};
}

bool ConvertShpToTab(QString& fileName)
{
    const QString source = fileName;
    QString folder = common::GlobalVar().Settings.SessionDir;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString target = ShapeTableName(folder, [] { return common::RandomDigits(5); });
    // The caller's name changes even when the conversion fails later, and becomes empty when no
    // free name was found.
    fileName = target;
    const QString failed = QStringLiteral("Ошибка конвертации .SHP  в  .TAB");
    if (target.isEmpty()) {
        common::ShowMessage(failed);
        return false;
    }
    engine::ogr::EnsureDrivers();
    QString why;
    bool ok = false;
    {
        const engine::ogr::GdalErrors errors;
        ok = TranslateShpToTab(source, target) && QFileInfo::exists(target);
        // The reason is copied out while the error collector still exists; the message is shown
        // after its scope has ended.
        why = errors.Reason();
    }
    if (!ok) {
        // The driver's reason tells the user what is wrong with the shape file.
        common::ShowMessage(why.isEmpty() ? failed : failed + QLatin1Char('\r') + why);
        return false;
    }
    return true;
}

} // namespace output
