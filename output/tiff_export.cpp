/*
 * Saves the map as a TIFF picture by drawing it into a raster dataset of a scratch datasource and
 * exporting that dataset to the file. Execute asks for the name and reports success; ExportTo does
 * the work and shows most of its own errors. ExportTo changes the live map first, hiding layers
 * and making object symbols scalable, and puts this back at its end. Every way out after those
 * changes therefore has to pass through the closing block. Drawing and file writing share one
 * progress gauge, through which the user can stop either.
 */
#include "output/tiff_export.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "engine/dataset.h"
#include "engine/dataset_raster.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "output/export_file_dialog.h"
#include "output/print_layer_hiding.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/project_files.h"
#include "project/services.h"
#include "project/action_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace output {

using namespace project::action_names;

namespace {

// The alias under which the scratch datasource is looked up in the workspace, whatever file name
// it got.
const QString kExpDs = QStringLiteral("ExpDS");
const QString kBmpMap = QStringLiteral("BmpMap");
// The share of the progress gauge the drawing takes; writing the file takes the rest.
constexpr int kGauge = 100;
// Drawing moves the gauge from 0 to 70, writing the file from 70 to 100.
constexpr int kDrawShare = 70;

// The scratch datasource in folder: "high.sdb", or "high<n>.sdb" when that name is a project's
// (the working copy of a project called "high"); empty when no name is free.
QString ScratchDatasourcePath(project::Editor& editor, const QString& folder)
{
    const QStringList open = project::OpenProjectFiles(editor);
    // Tries high, high1 and so on up to high99. A name counts as free only when neither its .sdb
    // nor its .sdd belongs to an open project, since the caller deletes both files.
    for (int n = 0; n < 100; ++n) {
        const QString base =
            folder + QStringLiteral("/high") + (n > 0 ? QString::number(n) : QString());
        const QString sdb = base + QStringLiteral(".sdb");
        if (!project::ProjectFileAmong({sdb, base + QStringLiteral(".sdd")}, open,
                                       project::WriteKind::Scratch))
            return sdb;
    }
    return {};
}

} // namespace

// Starts from the visible part of the map and grows to take in each visible layer, so the picture
// can reach beyond the screen. Layers without a valid dataset, rasters without width and vector
// datasets without records add nothing.
engine::Rect TiffExportExtent(engine::MapControl& map)
{
    engine::Rect extent = map.ViewBounds();
    for (int i = 1; i <= map.Layers().Count(); ++i) {
        engine::Layer* layer = map.Layers().Item(i);
        if (!layer || !layer->Visible() || !layer->Dataset() || !layer->Dataset()->IsValid())
            continue;
        if (!layer->Dataset()->IsVector()) {
            const engine::DatasetRaster raster(layer->Dataset());
            if (raster.PixelWidth() > 0)
                extent.Unite(raster.Bounds());
        } else if (layer->Dataset()->RecordCount() > 0) {
            extent.Unite(layer->Dataset()->Bounds());
        }
    }
    return extent;
}

// Map units per pixel, chosen so that the picture is twice as wide as the control: an extent of
// 1000 on a control of 500 pixels gives 1, hence 1000 columns. A control width of zero counts as 1
// to avoid dividing by zero.
double TiffExportResolution(const engine::Rect& extent, int controlWidthPx)
{
    return extent.Width() / std::max(1, controlWidthPx) / 2.0;
}

void TiffExport::Execute(project::Editor& editor)
{
    ExportFileRequest request;
    request.title = QStringLiteral("Сохранить как");
    request.filters = {QStringLiteral("Изображения (*.tif)")};
    request.defaultSuffix = QStringLiteral("tif");
    request.confirmOverwrite = true;
    // Offers the last folder and name without the extension; the first time there is nothing to
    // offer.
    request.initialPath = lastName_.isEmpty() ? QString()
                                              : QFileInfo(lastName_).path() + QLatin1Char('/') +
                                                    QFileInfo(lastName_).completeBaseName();
    const QString path = AskExportFile(editor.MainWindow(), request).path;
    if (path.isEmpty())
        return;
    // Remembered before the export runs, so a failed attempt still offers the same name next time.
    lastName_ = path;
    if (ExportTo(editor, path))
        common::ShowInfo(QStringLiteral("Экспорт завершен успешно."));
}

bool TiffExport::ExportTo(project::Editor& editor, const QString& fileName)
{
    engine::MapControl* map = editor.QuonMap();
    engine::Workspace* ws = editor.Workspace();
    // Has to stay ahead of the layer changes: this return skips the restoring at the end.
    if (!map || !ws || !project::MayExportOver(editor, fileName, {fileName}))
        return false;
    const QString suffix = editor.services().Project().FloorSuffix();
    OutputLayerHiding hiding;
    hiding.HideAvailable(*map, suffix, editor.Actions().IsChecked(ACT_ROOM_PRINT));
    // Symbols grow with the map from its current scale while it is drawn larger.
    engine::Layer* objects = map->Layers().Item(QStringLiteral("object_%1@kvz").arg(suffix));
    // The old symbol settings are kept for the end. The floor may have no object layer on the map,
    // so each use of objects is guarded.
    const double oldBase = objects ? objects->SymbolScaleBase() : 0.0;
    const bool oldScalable = objects && objects->SymbolScalable();
    if (objects) {
        objects->SetSymbolScaleBase(map->ViewScale());
        objects->SetSymbolScalable(true);
    }
    map->Refresh();

    bool ok = false;
    bool stopped = false;
    int shown = 0;
    editor.ShowProgress(kGauge, QStringLiteral("Сохранение..."));
    // Raises the gauge to an absolute position; a target already reached changes nothing. Once the
    // user stops, it returns false for good, and the drawing and writing callbacks pass that on.
    const auto step = [&](int upTo) {
        while (shown < upTo && !stopped) {
            ++shown;
            if (!editor.StepProgress())
                stopped = true;
        }
        return !stopped;
    };
    // Runs once; break serves as the jump to the restoring code below.
    do {
        if (QFileInfo::exists(fileName))
            QFile::remove(fileName);
        // Checked again after the removal, because a file that is still there could not be deleted
        // and cannot be replaced.
        if (QFileInfo::exists(fileName)) {
            common::ShowMessage(
                QStringLiteral("Ошибка сохранения изображения\rНевозможна перезапись файла."));
            break;
        }
        // Fixed-size texts are drawn at the size the map gives them at its scale, so they
        // keep their look in the larger picture as they are; only the selection goes.
        map->Selection().Clear();

        const engine::Rect extent = TiffExportExtent(*map);
        const double resolution = TiffExportResolution(extent, map->width());
        // Counted in floating point, so a huge extent cannot overflow an integer before the limit
        // is tested. At resolution 0.5 an extent of 1000 by 500 gives 2000 x 1000, or 2,000,000
        // pixels.
        const double pixels = std::ceil(extent.Width() / resolution) *
                              std::ceil(extent.Height() / resolution);
        // Written as a negation so that a resolution that is no number is refused along with zero
        // and negative ones.
        if (!(resolution > 0) || !std::isfinite(pixels) || pixels > kMaxTiffPixels) {
            common::ShowMessage(
                QStringLiteral("Ошибка буферизации изображения\rИзображение слишком велико: ") +
                QString::number(std::ceil(extent.Width() / resolution), 'f', 0) +
                QStringLiteral(" x ") +
                QString::number(std::ceil(extent.Height() / resolution), 'f', 0) +
                QStringLiteral(" точек. Уменьшите масштаб карты или скройте слои, выходящие "
                               "далеко за пределы плана."));
            break;
        }

        engine::DataSourcePtr exp = ws->Datasources().Item(kExpDs);
        if (!exp) {
            QString folder = common::GlobalVar().Settings.SessionDir;
            if (folder.isEmpty())
                folder = QDir::tempPath();
            // With no free name the path is empty, nothing is deleted or created, and exp stays
            // null for the error below.
            const QString sdb = ScratchDatasourcePath(editor, folder);
            // A scratch file left by an earlier session holds nothing needed.
            if (!sdb.isEmpty()) {
                QFile::remove(sdb);
                QFile::remove(project::SddPathFor(sdb));
                exp = ws->CreateDataSource(sdb, kExpDs, 0);
            }
        } else {
            exp->Operation43();
        }
        if (!exp) {
            common::ShowMessage(QStringLiteral("Ошибка буферизации изображения\r") +
                                engine::EngineError().Description());
            break;
        }
        // A picture left under this name has to go before the new one is drawn under it.
        if (exp->Datasets().Item(kBmpMap))
            exp->DeleteDataset(kBmpMap);
        const bool rendered = map->OutputMapToDataset(
            kExpDs, kBmpMap, resolution, extent, [&](qint64 done, qint64 total) {
                // Halfway through the drawing this asks for 35. A total of zero counts as 1.
                return step(static_cast<int>(kDrawShare * done / std::max<qint64>(1, total)));
            });
        if (!rendered) {
            // After a stop by the user there is no error to report, so the message is left out.
            if (!stopped)
                common::ShowMessage(QStringLiteral("Ошибка буферизации изображения\r") +
                                    engine::EngineError().Description());
        } else {
            const engine::DatasetRaster raster(exp->Datasets().Item(kBmpMap));
            ok = raster.ExportToFile(fileName, engine::kRasterTiff, true,
                                     [&](qint64 done, qint64 total) {
                                         // Continues where the drawing ended: halfway through the
                                         // writing it asks for 70 + 15 = 85.
                                         return step(kDrawShare +
                                                     static_cast<int>((kGauge - kDrawShare) * done /
                                                                      std::max<qint64>(1, total)));
                                     });
            if (!ok && !stopped)
                common::ShowMessage(QStringLiteral("Ошибка сохранения изображения\r") +
                                    engine::EngineError().Description());
        }
        // The scratch picture is dropped after success, failure and stop alike; raster has already
        // gone out of scope here.
        if (exp->Datasets().Item(kBmpMap))
            exp->DeleteDataset(kBmpMap);
        exp->Operation44();
    } while (false);

    // Layers and symbol settings go back before the refresh, so that the screen is redrawn in its
    // former state.
    hiding.Restore();
    if (objects) {
        objects->SetSymbolScaleBase(oldBase);
        objects->SetSymbolScalable(oldScalable);
    }
    map->Refresh();
    editor.HideProgress();
    // A stop at the very last step also counts as not exported, even when the file was written.
    return ok && !stopped;
}

} // namespace output
