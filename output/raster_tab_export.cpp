/*
 * Exports a raster underlay as a picture file with a MapInfo table beside it that ties the
 * picture's corners to the map. The command first checks the underlay and asks for the target,
 * then produces the picture, and writes the table last, so an existing table is not removed until
 * there is a picture to refer to. The table text is built as lines and then encoded to bytes,
 * neither of which touches a file.
 */
#include "output/raster_tab_export.h"

#include "common/global_var.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "engine/dataset_raster.h"
#include "engine/engine_error.h"
#include "engine/workspace.h"
#include "output/export_file_dialog.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/main_state.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace output {

namespace {

const QString kFailure = QStringLiteral("Операция: Экспорт привязки растра в tab\rОшибка: ");

QString Quoted(const QString& s)
{
    return QStringLiteral("\"") + s + QStringLiteral("\"");
}

// The path with its last extension replaced (or added).
QString WithExtension(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the last dot counts, so "a.b.tab" becomes "a.b.jpg". A dot in first place is part of
    // the name: ".tab" becomes ".tab.jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return info.path() + QLatin1Char('/') + (dot > 0 ? name.left(dot) : name) + ext;
}

} // namespace

QString RasterTabNumber(double value)
{
    const QString general = common::FloatToStr(value);
    if (!general.contains(QLatin1Char('E')))
        return general;
    // From 1 upwards no decimals are written, so 1E20 becomes a 1 with twenty zeros. Smaller
    // values get 15 decimals and lose the trailing zeros: 1.234E-5 becomes 0.00001234.
    QString plain = QString::number(value, 'f', std::abs(value) >= 1.0 ? 0 : 15);
    // Without this check the zeros of a whole number would be cut too, leaving "1" of 1E20.
    if (plain.contains(QLatin1Char('.'))) {
        while (plain.endsWith(QLatin1Char('0')))
            plain.chop(1);
        if (plain.endsWith(QLatin1Char('.')))
            plain.chop(1);
    }
    // A tiny negative value such as -1E-20 rounds to "-0.000000000000000" and is trimmed to "-0".
    if (plain == QLatin1String("-0"))
        plain = QStringLiteral("0");
    return plain;
}

QStringList RasterTabLines(const QString& imageName, const engine::Rect& b, int w, int h)
{
    const QString left = RasterTabNumber(b.Left), top = RasterTabNumber(b.Top),
                  right = RasterTabNumber(b.Right), bottom = RasterTabNumber(b.Bottom);
    const QString ws = QString::number(w), hs = QString::number(h);
    // The corners run clockwise from the top-left, so neighbouring points differ in X or in Y, as
    // RasterBoundsFromControlPoints needs. Pixels go up to w and h themselves, because the bounds
    // are the picture's outer edges. The first three points end in a comma and the last does not.
    return {
        QStringLiteral("!table"),
        QStringLiteral("!version 300"),
        QStringLiteral("!charset WindowsCyrillic"),
        QString(),
        QStringLiteral("Definition Table"),
        QStringLiteral("  File \"") + imageName + QStringLiteral("\""),
        QStringLiteral("  Type \"RASTER\""),
        QStringLiteral("  (%1,%2) (0,0) Label \"Точка 1\",").arg(left, top),
        QStringLiteral("  (%1,%2) (%3,0) Label \"Точка 2\",").arg(right, top, ws),
        QStringLiteral("  (%1,%2) (%3,%4) Label \"Точка 3\",").arg(right, bottom, ws, hs),
        QStringLiteral("  (%1,%2) (0,%3) Label \"Точка 4\"").arg(left, bottom, hs),
        QStringLiteral("  CoordSys NonEarth Units \"m\""),
        QStringLiteral("  Units \"m\""),
    };
}

QByteArray RasterTabBytes(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += common::ToCp1251(line) + "\r\n";
    return out;
}

void ExportRasterTab(project::Editor& editor)
{
    // A missing workspace ends in the same message as a missing underlay.
    engine::Workspace* ws = editor.Workspace();
    const engine::DataSourcePtr underlay =
        ws ? ws->Datasources().Item(editor.State().UnderlayAlias) : nullptr;
    if (!underlay) {
        common::ShowMessage(QStringLiteral("Нет открытого слоя подложки."));
        return;
    }
    const engine::DatasetPtr dataset = underlay->Datasets().Item(QStringLiteral("imgfile"));
    if (!dataset) {
        common::ShowMessage(QStringLiteral("Неправильный формат подложки."));
        return;
    }
    if (dataset->DatasetType() != engine::kDatasetRaster) {
        common::ShowMessage(QStringLiteral("Подложка не является растром."));
        return;
    }
    ExportFileRequest request;
    request.title = QStringLiteral("Сохранить как");
    request.filters = {QStringLiteral("Mapinfo TAB, растр JPEG (*.tab)"),
                       QStringLiteral("Mapinfo TAB, растр TIFF (*.tab)")};
    const ExportFileAnswer answer = AskExportFile(editor.MainWindow(), request);
    if (answer.path.isEmpty())
        return;
    const QString table = answer.path;
    // The index follows the order of the filters above, counted from 1. Any value but 2 means
    // JPEG, so reordering the filters must change this test too.
    const bool jpeg = answer.filterIndex != 2;
    const QString image = WithExtension(table, jpeg ? QStringLiteral(".jpg") : QStringLiteral(".tif"));
    const QString imageName = QFileInfo(image).fileName();
    const engine::DatasetRaster raster(dataset);
    // Both paths are passed, since the export may replace the picture as well as the table.
    if (!project::MayExportOver(editor, table, {table, image}))
        return;

    // Cancel stops the export, Yes deletes the old picture, and No keeps it and goes on to write
    // the table alone. Looking for the file again after the removal shows whether it is really
    // gone, for example when another program holds it open.
    if (QFileInfo::exists(image)) {
        const int answerReplace = common::AskConfirm(
            QStringLiteral("Файл изображения ") + Quoted(imageName) +
                QStringLiteral(" существует. Заменить его?"),
            common::mbYes | common::mbNo | common::mbCancel);
        if (answerReplace == common::mrCancel)
            return;
        if (answerReplace == common::mrYes) {
            QFile::remove(image);
            if (QFileInfo::exists(image)) {
                common::ShowMessage(kFailure + QStringLiteral("Невозможно перезаписать файл ") +
                                    Quoted(imageName));
                return;
            }
        }
    }
    // False after a No, which skips the picture step altogether.
    if (!QFileInfo::exists(image)) {
        if (jpeg) {
            // The JPEG is made in two steps: the raster exports a BMP, and Qt re-encodes it at
            // quality 100. The BMP goes to the session folder, or beside the table when none is
            // set.
            QString folder = common::GlobalVar().Settings.SessionDir;
            if (folder.isEmpty())
                folder = QFileInfo(table).path();
            const QString bmp = folder + QStringLiteral("/aaa.bmp");
            QFile::remove(bmp);
            if (!raster.ExportToFile(bmp, engine::kRasterBmp, true)) {
                common::ShowMessage(kFailure + QStringLiteral("Экспорта изображения в файл ") +
                                    Quoted(bmp));
                return;
            }
            // An unreadable BMP gives a null image whose save fails, so both faults end in the
            // branch below. The BMP is deleted either way.
            const bool converted = QImage(bmp).save(image, "JPEG", 100);
            QFile::remove(bmp);
            if (!converted) {
                // A partial picture left here would be offered as an existing file on the next
                // export.
                QFile::remove(image);
                common::ShowMessage(kFailure + QStringLiteral("Конвертация изображения в файл ") +
                                    Quoted(imageName));
                return;
            }
        } else if (!raster.ExportToFile(image, engine::kRasterTiff, true)) {
            common::ShowMessage(kFailure + QStringLiteral("Экспорта изображения в файл ") +
                                Quoted(imageName));
            return;
        }
    }
    if (!QFileInfo::exists(image))
        return;
    const QString tableName = QFileInfo(table).fileName();
    // The text is complete before the old table is deleted.
    const QByteArray bytes = RasterTabBytes(
        RasterTabLines(imageName, raster.Bounds(), raster.PixelWidth(), raster.PixelHeight()));
    QFile::remove(table);
    if (QFileInfo::exists(table)) {
        common::ShowMessage(kFailure + QStringLiteral("Невозможно перезаписать файл ") +
                            Quoted(tableName));
        return;
    }
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed or short write
    // leaves no half-written table under the chosen name.
    QSaveFile out(table);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        common::ShowMessage(kFailure + QStringLiteral("Невозможно сохранить файл ") +
                            Quoted(tableName));
        return;
    }
    common::ShowInfo(QStringLiteral("Экспорт завершен успешно."));
}

} // namespace output
