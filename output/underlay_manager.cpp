/*
 * Keeps at most one background drawing or picture under the project's map, held in a datasource of
 * its own. Creation picks a reader by the file's extension, builds an .sdb next to the source,
 * imports into one dataset with a fixed name, places a picture from a georeference or by hand, and
 * then adds the layer; opening attaches an .sdb made earlier. The shared state is
 * MainState::UnderlayAlias: the open underlay is whatever datasource the workspace holds under
 * that alias at the moment. So the alias may change only before a datasource is made or after it
 * is closed.
 */
#include "output/underlay_manager.h"

#include "common/file_routines.h"
#include "common/global_var.h"
#include "common/messages.h"
#include "common/program_paths.h"
#include "common/text_file.h"
#include "common/text_routines.h"
#include "engine/data_exchange.h"
#include "engine/dataset_raster.h"
#include "engine/engine_error.h"
#include "engine/map_control.h"
#include "engine/workspace.h"
#include "output/dxf_export.h"
#include "output/export_file_dialog.h"
#include "output/raster_readers.h"
#include "output/raster_registration.h"
#include "output/tab_import.h"
#include "output/underlay_import_dialog.h"
#include "output/underlay_register_window.h"
#include "project/action_registry.h"
#include "project/editor.h"
#include "project/export_guard.h"
#include "project/main_state.h"
#include "project/project_datasets.h"
#include "project/project_files.h"
#include "project/services.h"
#include "project/action_names.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace output {

using namespace project::action_names;

namespace {

// Creation, opening, moving and closing all find the underlay's main dataset by this name. If it
// changes, OpenUnderlay no longer finds the layer in .sdb files made before.
const QString kImgFile = QStringLiteral("imgfile");
// Passed both when an .sdb is created and when it is opened again, so the two calls stay in step.
constexpr int kUnderlayDatasourceType = 14;

// The underlay's datasets hold every coordinate an import takes: zone-prefixed survey data
// lies beyond the project's bounds.
engine::Rect CreationBounds()
{
    return engine::ImportBounds();
}

QString Quoted(const QString& s)
{
    return QStringLiteral("\"") + s + QStringLiteral("\"");
}

// What the user is told after a drawing's import: that it was read only in part (stopped: how
// far it came) and what it left out; empty when everything came in.
QString ImportWarning(const QString& format, const TabImportResult& r, const QString& stopped)
{
    // Holds up to two lines: the partial read and the list of what was left out. With neither,
    // joining the empty list gives an empty string, which CreateUnderlay takes as nothing to show.
    QStringList lines;
    // The stopped text is used only for an incomplete read, so callers may pass it even when the
    // import came to its end.
    if (!r.Complete)
        lines << QStringLiteral("Данные векторного формата ") + format +
                     QStringLiteral(" прочитаны не полностью.\r") + stopped;
    if (const QString s = TabImportSkippedText(r); !s.isEmpty())
        lines << s;
    return lines.join(QLatin1Char('\r'));
}

// The same for a drawing read by the engine.
QString ImportWarning(const QString& format, const engine::DataExchange& ex)
{
    // Copies the engine's counters into the result type of the table reader, so both kinds of
    // import share one wording.
    TabImportResult r;
    r.Read = ex.FeaturesRead;
    r.Imported = ex.FeaturesImported;
    r.Unplaced = ex.FeaturesSkipped;
    r.Complete = ex.ReadComplete;
    // The stop is put at the feature after the last one read: with 120 features read, the
    // arguments are 120 and 121.
    return ImportWarning(format, r, ImportStoppedText(ex.FeaturesRead, ex.FeaturesRead + 1));
}

// Swaps the last extension only: "/maps/plan.v2.tif" with ".sdb" gives "/maps/plan.v2.sdb". The
// new extension must bring its own dot.
QString WithSuffix(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + ext;
}

QString Canonical(const QString& path)
{
    // Qt gives an empty canonical path for a file that does not exist. The absolute path stands in
    // then, so an .sdb that is yet to be created can still be compared with open files.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

} // namespace

// Expects the extension in lower case with its dot, since the comparison is exact. The result
// carries one spelling for a whole group (".jpeg" comes back as ".jpg"), and a world file gets the
// kind of the picture it belongs to, with the last flag telling the two apart. An extension
// outside the table gives nullopt.
std::optional<UnderlaySource> UnderlayKindOf(const QString& e)
{
    struct Row {
        std::initializer_list<const char*> exts;
        const char* treated;
        int kind;
        bool world;
    };
    static const Row rows[] = {
        {{".bmp"}, ".bmp", kUnderlayBmp, false},
        {{".jpg", ".jpeg", ".jpe", ".jp2"}, ".jpg", kUnderlayJpeg, false},
        {{".tif", ".tiff"}, ".tif", kUnderlayTiff, false},
        {{".sid"}, ".sid", kUnderlayMrSid, false},
        {{".png"}, ".png", kUnderlayPng, false},
        {{".tfw", ".tifw", ".tfwx"}, ".tfw", kUnderlayTiff, true},
        {{".bpw", ".bmpw"}, ".bpw", kUnderlayBmp, true},
        {{".jpw", ".jpgw"}, ".jpw", kUnderlayJpeg, true},
        {{".pgw"}, ".pgw", kUnderlayPng, true},
        {{".sdw"}, ".sdw", kUnderlayMrSid, true},
        {{".tab"}, ".tab", kUnderlayTab, false},
        {{".mif"}, ".mif", kUnderlayMif, false},
        {{".dxf"}, ".dxf", kUnderlayDxf, false},
        {{".dwg"}, ".dwg", kUnderlayDwg, false},
        {{".shp"}, ".shp", kUnderlayShp, false},
    };
    // No extension stands in two rows, so the order of the rows does not affect the result. A new
    // row must keep that, as the first match wins.
    for (const Row& r : rows)
        for (const char* x : r.exts)
            if (e == QLatin1String(x))
                return UnderlaySource{QString::fromLatin1(r.treated), r.kind, r.world};
    return std::nullopt;
}

// The .sdb goes into the source file's own folder, not the project's, so that folder has to be
// writable. The path is only composed here; CreateUnderlay checks it for clashes before anything
// is written.
QString UnderlayDatasourcePath(const QString& sourceFile)
{
    return common::ExcludeTrailingBackslashes(QFileInfo(sourceFile).path()) + QLatin1Char('/') +
           common::FileTitle(sourceFile, false) + QStringLiteral(".sdb");
}

// Looks for words inside lines rather than parsing the table's grammar. From the lines File
// "plan.tif" and Type "RASTER" in folder /maps it gets raster set and the picture
// "/maps/plan.tif".
MapInfoTabHeader ReadMapInfoTabHeader(const QStringList& lines, const QString& tableFolder)
{
    MapInfoTabHeader h;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Both words must stand on the same line, in upper or lower case.
        if (line.toLower().contains(QLatin1String("type")) &&
            line.toUpper().contains(QLatin1String("RASTER")))
            h.raster = true;
        if (line.toLower().contains(QLatin1String("file"))) {
            // The value is whatever follows the first blank, less the tabs, blanks and quotes
            // around it. For File "plan.tif" the blank is at 4, so the value starts at 5. A line
            // without a blank gives an empty name.
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            QString path = common::TrimCharset(blank < 0 ? QString() : line.mid(blank + 1),
                                               QStringLiteral("\t \""));
            // Only a bare file name is put into the table's folder; a name that already has a
            // separator of either kind is kept as written.
            if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
                path = common::ExcludeTrailingBackslashes(tableFolder) + QLatin1Char('/') + path;
            // A path written on Windows has backslashes between its folders.
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // A later line with the word overwrites an earlier one, so the last match decides.
            h.picture = path;
        }
    }
    return h;
}

// Looks beside the world file for a picture with the same base name. It expects the group spelling
// from UnderlayKindOf, so ".tfwx" must already have become ".tfw"; any other value leaves the list
// empty and no file is tried.
WorldFilePicture FindWorldFilePicture(const QString& worldFile, const QString& mappedExt)
{
    QStringList exts;
    if (mappedExt == QLatin1String(".tfw"))
        exts = {QStringLiteral(".tiff"), QStringLiteral(".tif")};
    else if (mappedExt == QLatin1String(".bpw"))
        exts = {QStringLiteral(".bmp")};
    else if (mappedExt == QLatin1String(".sdw"))
        exts = {QStringLiteral(".sid")};
    else if (mappedExt == QLatin1String(".jpw"))
        exts = {QStringLiteral(".jpeg"), QStringLiteral(".jpe"), QStringLiteral(".jpg")};
    else if (mappedExt == QLatin1String(".pgw"))
        exts = {QStringLiteral(".png")};
    WorldFilePicture found;
    // The first existing candidate wins, so plan.tiff is preferred to plan.tif. When none exists,
    // the path keeps the last one tried: for plan.jpw that is plan.jpg, and this is the name the
    // caller puts into its message.
    for (const QString& ext : exts) {
        found.path = WithSuffix(worldFile, ext);
        if (QFileInfo::exists(found.path)) {
            found.found = true;
            return found;
        }
    }
    return found;
}

UnderlayManager::UnderlayManager(project::Editor& editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
}

UnderlayManager::~UnderlayManager()
{
    // The window is created with the main window as its argument, not this object, so the clean-up
    // of this object's own children would not reach it.
    if (registerWindow_)
        delete registerWindow_.data();
}

void UnderlayManager::CreateActions()
{
    project::ActionRegistry& a = editor_.Actions();
    // Wraps a member function as the action's handler. The stored callback holds this manager's
    // pointer, so the manager has to live as long as its actions can be triggered.
    const auto add = [&](ActionName name, const char* caption, auto handler) {
        a.Add({.name = name, .caption = QString::fromUtf8(caption)},
              [this, handler] { (this->*handler)(); });
    };
    add(ACT_FILE_ADDCREATE, "Создать слой подложки", &UnderlayManager::ACT_FILE_ADDCREATEExecute);
    add(ACT_FILE_ADDOPEN, "Открыть слой подложки", &UnderlayManager::ACT_FILE_ADDOPENExecute);
    add(ACT_FILE_ADDCLOSE, "Закрыть слой подложки", &UnderlayManager::ACT_FILE_ADDCLOSEExecute);
    add(ACT_FILE_ADDREGISTER, "Подстройка подложки",
        &UnderlayManager::ACT_FILE_ADDREGISTERExecute);
    add(ACT_IMAGE_MOVE_FROM_TO, "Инструмент перемещения подложки по двум точкам",
        &UnderlayManager::ACT_IMAGE_MOVE_FROM_TOExecute);
    add(ACT_IMAGE_MOVE_TO_TOP, "Инструмент перемещения подложки по верхне-левому углу",
        &UnderlayManager::ACT_IMAGE_MOVE_TO_TOPExecute);
    const QString hint = QStringLiteral("В черновом режиме подложка скрывается");
    // The two modes are registered in full because the short helper sets only a name and a
    // caption. Their handlers take no argument: they read the checked state back from the
    // registry.
    a.Add({.name = ACT_SETT_HIDE_ADDFILE,
           .caption = QStringLiteral("Черновой режим (для подложки) /скрыть"),
           .hint = hint,
           .shortcut = QKeySequence(Qt::Key_F11),
           .checkable = true},
          [this] { ACT_SETT_HIDE_ADDFILEExecute(); });
    a.Add({.name = ACT_SETT_OPAQUE_ADDFILE,
           .caption = QStringLiteral("Полупрозрачный режим (для подложки)"),
           .hint = hint,
           .shortcut = QKeySequence(Qt::Key_F10),
           .checkable = true},
          [this] { ACT_SETT_OPAQUE_ADDFILEExecute(); });
    for (ActionName name :
         {kMenuSeparator, ACT_FILE_ADDCREATE, ACT_FILE_ADDOPEN, ACT_FILE_ADDCLOSE, ACT_FILE_ADDREGISTER})
        a.PlaceInMenu(QStringLiteral("MENU_FILE"), name);
    for (ActionName name : {ACT_FILE_ADDCREATE, ACT_FILE_ADDOPEN, ACT_FILE_ADDCLOSE})
        a.PlaceOnToolBar(QStringLiteral("TOOLBAR_FILE"), name);
    for (ActionName name : {kMenuSeparator, ACT_SETT_HIDE_ADDFILE, ACT_SETT_OPAQUE_ADDFILE})
        a.PlaceInMenu(QStringLiteral("MENU_SETT"), name);
    a.PlaceOnToolBar(QStringLiteral("TOOLBAR_VIEW"), ACT_SETT_OPAQUE_ADDFILE);
    // Both modes wait for an underlay.
    for (ActionName name : {ACT_SETT_HIDE_ADDFILE, ACT_SETT_OPAQUE_ADDFILE})
        if (QAction* action = a.Action(name))
            action->setEnabled(false);
}

// Null until ACT_FILE_ADDREGISTERExecute has made a window.
UnderlayRegisterWindow* UnderlayManager::RegisterWindow() const
{
    return registerWindow_.data();
}

// Looks the datasource up by the current alias on each call instead of keeping a pointer. Closing
// the datasource or changing the alias therefore makes the underlay count as closed at once.
// Without a workspace the result is null.
engine::DataSourcePtr UnderlayManager::Underlay() const
{
    engine::Workspace* ws = editor_.Workspace();
    return ws ? ws->Datasources().Item(editor_.State().UnderlayAlias) : nullptr;
}

bool UnderlayManager::IsOpen() const
{
    return Underlay() != nullptr;
}

QString UnderlayManager::ConverterPath() const
{
    return common::ProgramDir() + QStringLiteral("/dd.exe");
}

void UnderlayManager::RefreshMap()
{
    if (engine::MapControl* map = editor_.QuonMap())
        map->Refresh();
}

// Undoes a creation that failed after its datasource was made. It closes by the current alias, so
// the alias must still be the one the datasource was created with. The path must name files made
// by that creation, because they are deleted; an empty path only closes.
void UnderlayManager::Discard(const QString& sdbPath)
{
    // Closing comes before the deletion: on Windows a file that is still held open may refuse to
    // be removed.
    if (engine::Workspace* ws = editor_.Workspace())
        ws->Datasources().Close(editor_.State().UnderlayAlias);
    // The files of a creation that did not succeed hold nothing worth keeping, and would only
    // make the next attempt ask to replace them.
    if (!sdbPath.isEmpty()) {
        QFile::remove(sdbPath);
        QFile::remove(WithSuffix(sdbPath, QStringLiteral(".sdd")));
    }
}

// Compares resolved paths, so a relative spelling or a symbolic link to an open file is recognised
// too. CreateUnderlay asks this before it deletes or writes an .sdb, and OpenUnderlay before it
// opens one.
bool UnderlayManager::IsFileInUse(const QString& sdbPath) const
{
    const QString target = Canonical(sdbPath);
    if (!editor_.State().ProjectFileName.isEmpty() &&
        Canonical(editor_.State().ProjectFileName) == target)
        return true;
    if (engine::Workspace* ws = editor_.Workspace())
        for (int i = 1; i <= ws->Datasources().Count(); ++i)
            if (const engine::DataSourcePtr ds = ws->Datasources().Item(i))
                if (Canonical(ds->FilePath()) == target)
                    return true;
    return false;
}

// Runs the converter that lies beside the program. True means only that it ended by itself within
// the limit: neither its exit code nor the DXF is looked at. A missing converter, one that does
// not start, a press of the stop button and a timeout all give false.
bool UnderlayManager::ConvertDwg(const QString& dwg, const QString& dxf)
{
    const QString program = ConverterPath();
    if (!QFileInfo(program).isExecutable())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("/InFile"), dwg, QStringLiteral("/OutFile"), dxf,
                          QStringLiteral("/OutVer"), QStringLiteral("acad2009"),
                          QStringLiteral("/hide")});
    process.start();
    if (!process.waitForStarted(10000))
        return false;
    // The converter may hang on a damaged drawing: the wait has a limit and a stop button.
    constexpr int kStepMs = 100;
    // One step of the bar stands for one wait: a limit of 60000 ms with steps of 100 ms would give
    // 600 steps. A limit shorter than one step would give 0, so at least 1 is passed.
    editor_.ShowProgress(std::max(1, ConverterTimeoutMs / kStepMs),
                         QStringLiteral("Конвертация ") + QFileInfo(dwg).fileName() +
                             QStringLiteral(" в DXF..."));
    // The limit is measured by a clock and not by counting steps, because updating the progress
    // takes time on top of each wait.
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    // The short waits let the progress window be served between them. The loop ends when the
    // program finishes, when StepProgress returns false, or when the time is up.
    while (!(finished = process.waitForFinished(kStepMs))) {
        if (!editor_.StepProgress() || clock.elapsed() > ConverterTimeoutMs)
            break;
    }
    if (!finished) {
        // Killing takes effect with a delay, so up to five seconds are given for the program to go
        // before the process object is destroyed and the caller looks for the DXF.
        process.kill();
        process.waitForFinished(5000);
    }
    editor_.HideProgress();
    return finished;
}

void UnderlayManager::ACT_FILE_ADDCREATEExecute()
{
    // Asked before the file dialog, so that the user does not choose a file in vain.
    // CreateUnderlay checks again, as it takes a path without this dialog.
    if (IsOpen()) {
        common::ShowMessage(QStringLiteral(
            "Уже открыт слой подложки. Закройте его прежде, чем открывать новый."));
        return;
    }
    ExportFileRequest request;
    request.save = false;
    request.title = QStringLiteral("Открыть источник данных");
    request.filters = {
        QStringLiteral("Изображения (bmp;jpeg;tif;sid;png) "
                       "(*.bmp *.jpg *.tif *.tiff *.jpeg *.sid *.png *.jp2)"),
        QStringLiteral("Привязанные растры (tfw;tifw;tfwx;jpw;jpgw;pgw;bpw;bmpw;sdw;tab) "
                       "(*.tfw *.tifw *.tfwx *.jpw *.jpgw *.pgw *.bpw *.bmpw *.sdw *.tab)"),
        QStringLiteral("AutoCAD (dxf) (*.dxf)"),
        QStringLiteral("ArcGIS (shp) (*.shp)"),
        QStringLiteral("Mapinfo (tab;mif) (*.tab *.mif)"),
    };
    const QString file = AskExportFile(editor_.MainWindow(), request).path;
    if (file.isEmpty())
        return;
    CreateUnderlay(file);
}

// Works in stages: settle which file is read and as what kind, claim the .sdb, import, place a
// picture, add the layer. Until the datasource exists a refusal simply returns; from then on each
// failure goes through Discard, so that no half-made underlay stays open and blocks the next
// attempt. A new exit added after that point has to do the same.
void UnderlayManager::CreateUnderlay(const QString& chosenFile)
{
    if (IsOpen()) {
        common::ShowMessage(QStringLiteral(
            "Уже открыт слой подложки. Закройте его прежде, чем открывать новый."));
        return;
    }
    project::MainState& state = editor_.State();
    engine::Workspace* ws = editor_.Workspace();
    engine::MapControl* map = editor_.QuonMap();
    if (!ws)
        return;
    // The file, its extension and its kind are replaced on the way when a drawing is converted or
    // a table or world file leads to a picture. The source found below keeps describing what the
    // user chose.
    QString file = chosenFile;
    QString ext = common::FileExtLower(file);
    const std::optional<UnderlaySource> source = UnderlayKindOf(ext);
    // There is no reader of MrSID pictures here.
    if (!source || source->kind == kUnderlayMrSid) {
        common::ShowMessage(QStringLiteral("Тип файла ") + Quoted(source ? source->ext : ext) +
                            QStringLiteral(" не поддерживается."));
        return;
    }
    ext = source->ext;
    int kind = source->kind;
    // The file that tells where a picture lies: a raster table or a world file. Empty means that
    // the user has to place the picture.
    QString georeference;

    // A DWG is turned into a DXF of the same name in the same folder, and from then on handled as
    // if the user had chosen that DXF.
    if (kind == kUnderlayDwg) {
        if (common::AskConfirm(QStringLiteral("Формат DWG не поддерживается. Пересохранить его "
                                              "как DXF и попробовать открыть?"),
                               common::mbYes | common::mbCancel) != common::mrYes)
            return;
        const QString dxf = WithSuffix(file, QStringLiteral(".dxf"));
        bool convert = true;
        if (QFileInfo::exists(dxf)) {
            const int answer = common::AskConfirm(
                QStringLiteral("Файл ") + Quoted(dxf) + QStringLiteral(" существует. \r") +
                    QStringLiteral("Перезаписать его?"),
                common::mbYes | common::mbNo | common::mbCancel);
            if (answer == common::mrCancel)
                return;
            if (answer == common::mrYes) {
                QFile::remove(dxf);
                // Whether the old file is gone is judged by looking for it, before the converter
                // is run on a name it could not write.
                if (QFileInfo::exists(dxf)) {
                    common::ShowWarning(QStringLiteral("Файл ") + Quoted(dxf) +
                                        QStringLiteral(" невозможно перезаписать. \r") +
                                        QStringLiteral("Возможно он защищен от записи. Удалите "
                                                       "его вручную."));
                    return;
                }
            } else {
                // Keeping the DXF means using it as it is.
                convert = false;
            }
        }
        if (convert)
            ConvertDwg(file, dxf);
        // The file's presence decides, not the result of ConvertDwg. An old DXF was deleted above
        // unless the user kept it, so a file found here is either the kept one or was written by
        // this run.
        if (!QFileInfo::exists(dxf)) {
            common::ShowWarning(
                QStringLiteral("Файл ") + Quoted(file) + QStringLiteral(" не сконвертирован. \r") +
                QStringLiteral("Возможно диск защищен от записи, отсуствуют права или файл "
                               "поврежден. Попробуйте скопировать его в другое место."));
            return;
        }
        kind = kUnderlayDxf;
        ext = QStringLiteral(".dxf");
        file = dxf;
    }

    // One extension serves two things: a table of vector records, or a small text that points to a
    // picture. The header tells which; a file that cannot be read counts as having no lines.
    if (kind == kUnderlayTab) {
        const std::optional<QString> text = common::ReadTextFile(file);
        const MapInfoTabHeader header = ReadMapInfoTabHeader(
            text ? text->split(QLatin1Char('\n')) : QStringList(), QFileInfo(file).path());
        if (header.raster) {
            if (!QFileInfo::exists(header.picture)) {
                common::ShowMessage(
                    QStringLiteral("Ошибка открытия растрового TAB: файл изображения ") +
                    Quoted(header.picture) + QStringLiteral(" не найден."));
                return;
            }
            // The roles change here: the table becomes the georeference and the picture becomes
            // the file to import. The .sdb is therefore named after the picture.
            georeference = file;
            file = header.picture;
            const std::optional<UnderlaySource> picture =
                UnderlayKindOf(common::FileExtLower(file));
            ext = picture ? picture->ext : common::FileExtLower(file);
            // The comparison relies on the numeric order of the kUnderlay constants, so
            // renumbering them changes which pictures a table may name.
            if (!picture || picture->worldFile || picture->kind < kUnderlayTiff ||
                picture->kind == kUnderlayMrSid) {
                common::ShowMessage(QStringLiteral("Ошибка открытия растрового TAB: тип растра ") +
                                    Quoted(ext) + QStringLiteral(" не поддерживается."));
                return;
            }
            kind = picture->kind;
        }
    }
    // Same change of roles as for a raster table. The kind needs no update, because UnderlayKindOf
    // already gave that of the picture.
    if (source->worldFile) {
        const WorldFilePicture picture = FindWorldFilePicture(file, source->ext);
        if (!picture.found) {
            common::ShowMessage(
                QStringLiteral("Ошибка открытия привязанного растра: файл изображения ") +
                Quoted(picture.path) + QStringLiteral(" не найден."));
            return;
        }
        georeference = file;
        file = picture.path;
    }
    // Derived only now, when the file can no longer change. The .sdd beside it belongs to the same
    // datasource and is checked, replaced and deleted with it.
    const QString sdb = UnderlayDatasourcePath(file);
    const QString sdd = WithSuffix(sdb, QStringLiteral(".sdd"));
    // The file named like the picture may be the open project itself.
    if (IsFileInUse(sdb)) {
        common::ShowMessage(QStringLiteral("Файл проекта подложки ") + Quoted(sdb) +
                            QStringLiteral(" совпадает с открытым файлом программы.\rПереименуйте "
                                           "файл подложки или перенесите его в другую папку."));
        return;
    }
    // Nor another project: the question below would delete it.
    if (project::ProjectFileAmong({sdb, sdd}, project::OpenProjectFiles(editor_),
                                  project::WriteKind::Scratch)) {
        common::ShowMessage(QStringLiteral("Файл проекта подложки ") + Quoted(sdb) +
                            QStringLiteral(" принадлежит проекту.\rПереименуйте файл подложки или "
                                           "перенесите его в другую папку."));
        return;
    }
    // Either file alone is enough to ask, since a leftover .sdd would otherwise meet the new .sdb.
    // Both refusals above must come first: a yes here deletes the files.
    if (QFileInfo::exists(sdb) || QFileInfo::exists(sdd)) {
        if (common::AskConfirm(
                QStringLiteral("Файл проекта подложки уже существует, заменить его?"),
                common::mbYes | common::mbCancel) != common::mrYes)
            return;
        QFile::remove(sdb);
        QFile::remove(sdd);
        if (QFileInfo::exists(sdb)) {
            common::ShowMessage(QStringLiteral(
                "Файл проекта подложки невозможно перезаписать.\rВозможно, диск защищен от записи "
                "или не хватает места."));
            return;
        }
    }
    // The alias only grows, so a new datasource never takes the name of the one before it.
    // Starting from "U", creation gives "U1", closing "U1x" and the next creation "U1x1".
    state.UnderlayAlias += QStringLiteral("1");
    const engine::DataSourcePtr ds =
        ws->CreateDataSource(sdb, state.UnderlayAlias, kUnderlayDatasourceType);
    if (!ds) {
        common::ShowMessage(QStringLiteral(
            "Ошибка создания среды подложки.\rВозможно, файл используется другой программой или "
            "диск защищен от записи."));
        return;
    }
    const engine::Rect bounds = CreationBounds();
    // The message is put together before Discard, because Discard calls the engine again and the
    // error text must be that of the import.
    const auto importFailed = [&] {
        common::ShowMessage(QStringLiteral("Ошибка импорта данных:\r") +
                            engine::EngineError().Description());
        Discard(sdb);
    };
    const auto importPicture = [&](const QString& picture, int format) {
        engine::DataExchange ex(ds);
        ex.FileName = picture;
        ex.Format = format;
        ex.Option3 = true;
        ex.TargetName = kImgFile;
        ex.Option19 = true;
        ex.Option9 = false;
        return ex.Import();
    };
    const bool isPicture = kind == kUnderlayBmp || kind == kUnderlayJpeg ||
                           kind == kUnderlayTiff || kind == kUnderlayPng;
    // These two empty line datasets accompany a picture only. They are made before the picture is
    // read, so a failure here ends the work before the long part.
    if (isPicture) {
        for (const char* name : {"line", "length"})
            if (!ds->CreateDataset(QString::fromLatin1(name), engine::kDatasetLine, 0, bounds)) {
                importFailed();
                return;
            }
    }
    // A table whose records are read once its layer is on the map.
    engine::DatasetPtr vectorTable;
    // What a drawing's import left out, shown once the underlay is on the map.
    QString drawingWarning;
    // A JPEG is decoded here, written as a temporary BMP and imported as such; the engine is not
    // given the original file.
    if (kind == kUnderlayJpeg) {
        editor_.ShowProgress(1, QStringLiteral("Выполнение преобразования формата..."));
        QString error;
        const QImage bitmap = LoadImageAsBitmap(file, error);
        // Without a session folder the system's temporary folder is used.
        QString folder = common::GlobalVar().Settings.SessionDir;
        if (folder.isEmpty())
            folder = QDir::tempPath();
        const QString bmp = folder + QStringLiteral("/tmp.bmp");
        // Reading and writing share one error text, and writing is tried only if reading
        // succeeded, so the first cause is the one reported.
        if (error.isEmpty() && !bitmap.save(bmp, "BMP"))
            error = QStringLiteral("Невозможно записать файл ") + bmp;
        if (!error.isEmpty()) {
            common::ShowMessage(QStringLiteral("Ошибка преобразования формата в BMP:\r") + error);
            Discard(sdb);
            editor_.HideProgress();
            return;
        }
        editor_.HideProgress();
        const bool ok = importPicture(bmp, engine::kRasterBmp);
        // Deleted before the result is looked at, so the temporary file goes after a failed import
        // as well.
        QFile::remove(bmp);
        if (!ok) {
            importFailed();
            return;
        }
    } else if (isPicture) {
        // The kind itself is passed as the engine's format number. The constants for BMP, TIFF and
        // PNG must therefore keep the values that the engine expects.
        if (!importPicture(file, kind)) {
            importFailed();
            return;
        }
    } else if (kind == kUnderlayDxf) {
        engine::DataExchange ex(ds);
        ex.FileName = file;
        ex.Format = engine::kExchangeDxf;
        ex.Option3 = true;
        ex.VectorTargetName = kImgFile;
        ex.Option9 = true;
        ex.ImportParams.FileName = common::GlobalVar().Settings.SessionDir;
        ex.ImportParams.Option4 = true;
        ex.Option19 = false;
        if (!ex.Import()) {
            importFailed();
            return;
        }
        drawingWarning = ImportWarning(QStringLiteral("DXF"), ex);
    } else {
        // A shape file is first converted to a table and then follows the table's path, including
        // the later reading of its records. ImportTabToDataset reads the same variable afterwards,
        // so it has to name the table by then.
        if (kind == kUnderlayShp) {
            if (!ConvertShpToTab(file)) {
                Discard(sdb);
                return;
            }
            kind = kUnderlayTab;
        }
        // Unlike the branches above, where the import fills a dataset by name, the dataset is made
        // here first and handed to the reader. It is mixed, so one table may hold geometry of
        // different types.
        const engine::DatasetPtr table =
            ds->CreateDataset(kImgFile, engine::kDatasetMixed, 0, bounds);
        if (!table) {
            importFailed();
            return;
        }
        project::AddFieldIfMissing(*table, QStringLiteral("id_"), 100, engine::kFieldLongText);
        if (kind == kUnderlayMif) {
            // An interchange file holds the records of a table and is read as one, but keeps the
            // messages of a drawing: it is read before it is shown, and a refusal is an import
            // failure.
            TabImportResult result;
            if (!ImportTabToDataset(file, table, &result)) {
                common::ShowMessage(QStringLiteral("Ошибка импорта данных:\r") +
                                    common::LastError());
                Discard(sdb);
                return;
            }
            drawingWarning = ImportWarning(QStringLiteral("MIF"), result, common::LastError());
        } else {
            vectorTable = table;
        }
    }

    // Each branch above stored its data under the same name, so one lookup serves them all. If
    // nothing is found, the picture step is skipped and the failure is reported where the layer is
    // added.
    const engine::DatasetPtr picture = ds->Datasets().Item(kImgFile);
    if (isPicture && picture) {
        engine::DatasetRaster raster(picture);
        // A georeference that cannot be applied does not end the import: it is cleared, and the
        // picture goes to registration by hand like one that never had any.
        if (!georeference.isEmpty() &&
            RegisterFromGeoreference(georeference, file, raster) == Registration::Failed)
            georeference.clear();
        if (georeference.isEmpty()) {
            // The member of the same name, when set, replaces the dialog. Either way false means
            // that the picture was not placed, and the new underlay is dropped.
            const bool registered = RegisterInteractively
                                        ? RegisterInteractively()
                                        : UnderlayImportDialog::RegisterInteractively(editor_);
            if (!registered) {
                Discard(sdb);
                return;
            }
            // The datasource is already in the workspace under the current alias, so the check for
            // an open underlay in this call passes although the layer is not on the map yet.
            ACT_FILE_ADDREGISTERExecute();
        }
    }

    // A missing map, a missing dataset and a refusal by the map all end in the same null and the
    // same message.
    engine::Layer* layer = map && picture ? map->Layers().Add(picture, false) : nullptr;
    if (!layer) {
        common::ShowMessage(QStringLiteral("Ошибка добавления слоя подложки на карту.\r") +
                            engine::EngineError().Description());
        Discard(sdb);
        return;
    }
    layer->SetOption6(true);
    layer->SetOption5(true);
    if (vectorTable) {
        TabImportResult result;
        if (!ImportTabToDataset(file, vectorTable, &result)) {
            common::ShowMessage(QStringLiteral("Ошибка импорта данных векторного формата TAB.\r") +
                                common::LastError());
            // The layer is named dataset@alias, here "imgfile@" and the current alias. It has to
            // leave the map before Discard closes the datasource it draws from.
            map->Layers().Remove(kImgFile + QLatin1Char('@') + state.UnderlayAlias);
            RefreshMap();
            Discard(sdb);
            return;
        }
        // A table read only in part is shown, and the user is told what is missing and what
        // was left out.
        drawingWarning = ImportWarning(QStringLiteral("TAB"), result, common::LastError());
    }
    if (!drawingWarning.isEmpty())
        common::ShowWarning(drawingWarning);
    RefreshMap();
    editor_.RefreshWorkspaceViews();
    // These underlays lie where their own coordinates put them, which may be far from the current
    // view. After registration by hand the question is not needed, as the user has just placed the
    // picture.
    if (kind == kUnderlayTab || kind == kUnderlayDxf || !georeference.isEmpty())
        if (common::AskConfirm(QStringLiteral("Если вы не увидели объектов на карте,\rхотите "
                                              "выполнить операцию отображения всей подложки?"),
                               common::mbYes | common::mbNo) == common::mrYes)
            editor_.services().Project().ZoomToLayer(kImgFile);
    editor_.services().Project().UpdateUnderlayActions(true);
}

void UnderlayManager::ACT_FILE_ADDOPENExecute()
{
    if (IsOpen()) {
        common::ShowMessage(QStringLiteral(
            "Уже открыт слой подложки. Закройте его прежде, чем открывать новый."));
        return;
    }
    ExportFileRequest request;
    request.save = false;
    request.title = QStringLiteral("Открыть файл");
    request.filters = {QStringLiteral("Файлы QuonMap (*.sdb)")};
    const QString path = AskExportFile(editor_.MainWindow(), request).path;
    if (path.isEmpty())
        return;
    OpenUnderlay(path);
}

void UnderlayManager::OpenUnderlay(const QString& path)
{
    if (IsOpen()) {
        common::ShowMessage(QStringLiteral(
            "Уже открыт слой подложки. Закройте его прежде, чем открывать новый."));
        return;
    }
    engine::Workspace* ws = editor_.Workspace();
    if (!ws)
        return;
    project::MainState& state = editor_.State();
    // The project (or another file open here) must never be opened a second time as an
    // underlay.
    if (IsFileInUse(path)) {
        // The project may be known by its own path or by that of its working file. Either one gets
        // the message about the project; another open datasource gets the general one.
        const bool isProject = project::IsSameFile(editor_.State().ProjectFileName, path) ||
                               project::IsSameFile(editor_.State().WorkFilePath, path);
        common::ShowMessage(
            isProject
                ? QStringLiteral("Файл ") + Quoted(path) +
                      QStringLiteral(" является файлом открытого проекта, а не подложки.\rВыберите "
                                     "файл подложки.")
                : QStringLiteral("Файл ") + Quoted(path) +
                      QStringLiteral(" уже открыт в программе.\rВыберите другой файл "
                                     "подложки."));
        return;
    }
    state.UnderlayAlias += QStringLiteral("1");
    const engine::DataSourcePtr ds =
        ws->OpenDataSource(path, state.UnderlayAlias, kUnderlayDatasourceType);
    if (!ds) {
        common::ShowMessage(QStringLiteral("В файле не найдены данные о подложке."));
        return;
    }
    const engine::DatasetPtr picture = ds->Datasets().Item(kImgFile);
    if (!picture) {
        common::ShowMessage(QStringLiteral("В файле не найден слой подложки."));
        // The file opened but holds no underlay. It has to be closed, or IsOpen would stay true
        // and refuse the next choice. Discard is not used, because it could delete files and these
        // belong to the user.
        ws->Datasources().Close(state.UnderlayAlias);
        return;
    }
    engine::MapControl* map = editor_.QuonMap();
    engine::Layer* layer = map ? map->Layers().Add(picture, false) : nullptr;
    if (!layer) {
        common::ShowMessage(QStringLiteral("Ошибка добавления слоя подложки на карту:\r") +
                            engine::EngineError().Description());
        return;
    }
    // The same two options as after an import, so that the layer behaves alike whether it was
    // created or opened.
    layer->SetOption6(true);
    layer->SetOption5(true);
    RefreshMap();
    editor_.RefreshWorkspaceViews();
    editor_.services().Project().UpdateUnderlayActions(true);
}

// Takes the underlay apart from the outside in: the selection and the object panels, which may
// refer to its objects, then its layers, then the datasource, and last the alias. The .sdb stays
// on disk and can be opened again.
void UnderlayManager::ACT_FILE_ADDCLOSEExecute()
{
    const engine::DataSourcePtr ds = Underlay();
    if (!ds) {
        common::ShowMessage(QStringLiteral("Нет открытого слоя подложки."));
        return;
    }
    project::MainState& state = editor_.State();
    {
        // Lives until the end of the inner block, so it also covers the events processed there,
        // and is gone before the views are refreshed.
        const project::BusyGuard busy(state);
        if (engine::MapControl* map = editor_.QuonMap()) {
            map->Selection().Clear();
            editor_.services().Rooms().HideObjectPanels();
            map->Layers().Remove(kImgFile + QLatin1Char('@') + state.UnderlayAlias);
            // Layers of the underlay's other datasets (left by a registration) go with it.
            for (int i = map->Layers().Count(); i >= 1; --i)
                if (engine::Layer* l = map->Layers().Item(i);
                    l && l->Dataset() && l->Dataset()->DataSourceAlias() == state.UnderlayAlias)
                    map->Layers().Remove(i);
            map->Refresh();
        }
        ds->Operation44();
        // Closed for good: its files are let go and the workspace holds only the project.
        if (engine::Workspace* ws = editor_.Workspace())
            ws->Datasources().Close(state.UnderlayAlias);
        // Changed only after the closing, which needs the old alias to find the datasource. From
        // here on a lookup by alias finds nothing.
        state.UnderlayAlias += QStringLiteral("x");
        QCoreApplication::processEvents();
    }
    editor_.RefreshWorkspaceViews();
    // The argument is true here just as after opening, so it does not say whether an underlay is
    // open.
    editor_.services().Project().UpdateUnderlayActions(true);
}

void UnderlayManager::ACT_FILE_ADDREGISTERExecute()
{
    if (!IsOpen()) {
        common::ShowMessage(QStringLiteral("Нет открытого слоя подложки."));
        return;
    }
    // One window at a time: a second call brings the existing one to the front instead of making
    // another.
    if (registerWindow_) {
        registerWindow_->raise();
        return;
    }
    registerWindow_ = new UnderlayRegisterWindow(editor_, editor_.MainWindow());
    registerWindow_->show();
}

// Finds the first layer whose dataset comes from the underlay's datasource, passing over layers
// without a dataset. The index counts from 1 and is written only on success, and callers that do
// not need it may leave it out.
engine::Layer* UnderlayManager::UnderlayLayer(int* index) const
{
    engine::MapControl* map = editor_.QuonMap();
    if (!map)
        return nullptr;
    for (int i = 1; i <= map->Layers().Count(); ++i) {
        engine::Layer* layer = map->Layers().Item(i);
        if (layer && layer->Dataset() &&
            layer->Dataset()->DataSourceAlias() == editor_.State().UnderlayAlias) {
            if (index)
                *index = i;
            return layer;
        }
    }
    return nullptr;
}

void UnderlayManager::ACT_SETT_HIDE_ADDFILEExecute()
{
    if (!IsOpen())
        return;
    const QAction* action = editor_.Actions().Action(ACT_SETT_HIDE_ADDFILE);
    // Checked means hidden. If the action is not registered, the layer counts as not hidden and is
    // shown.
    if (engine::Layer* layer = UnderlayLayer())
        layer->SetVisible(!(action && action->isChecked()));
    RefreshMap();
}

void UnderlayManager::ACT_SETT_OPAQUE_ADDFILEExecute()
{
    if (!IsOpen())
        return;
    int index = 0;
    engine::Layer* layer = UnderlayLayer(&index);
    if (!layer)
        return;
    // The dataset needs no null check here, since UnderlayLayer returns only layers that have one.
    if (layer->Dataset()->DatasetType() != engine::kDatasetRaster) {
        common::ShowMessage(QStringLiteral("Неприменимо. Подложка не растровая"));
        return;
    }
    const QAction* action = editor_.Actions().Action(ACT_SETT_OPAQUE_ADDFILE);
    engine::MapControl* map = editor_.QuonMap();
    // Half transparent, the picture goes on top so that the map shows through it; at full opacity
    // it goes to the bottom, where it cannot cover the map. The index comes from the lookup above
    // and no longer fits once the layer has moved.
    if (action && action->isChecked()) {
        layer->SetOpacity(50);
        map->Layers().MoveToTop(index);
    } else {
        layer->SetOpacity(100);
        map->Layers().MoveToBottom(index);
    }
    RefreshMap();
}

// The mode is set between the two calls: after the reset, so that the reset cannot overwrite it,
// and before the start, so that it is in place when the tool begins.
void UnderlayManager::ACT_IMAGE_MOVE_FROM_TOExecute()
{
    project::ProjectServices& project = editor_.services().Project();
    project.ResetTool();
    editor_.State().ToolMode = project::kToolUnderlayByLine;
    project.StartCreateTool();
    editor_.SetStatusText(project::kStatusTool,
                          QStringLiteral("Текущий инструмент: Перемещение подложки"));
}

// Differs from ACT_IMAGE_MOVE_FROM_TOExecute only in the tool mode, and depends on the same order
// of calls.
void UnderlayManager::ACT_IMAGE_MOVE_TO_TOPExecute()
{
    project::ProjectServices& project = editor_.services().Project();
    project.ResetTool();
    editor_.State().ToolMode = project::kToolUnderlayToPoint;
    project.StartCreateTool();
    editor_.SetStatusText(project::kStatusTool,
                          QStringLiteral("Текущий инструмент: Перемещение подложки"));
}

// Shifts the picture by the vector from the first to the second point of the drawn line; further
// points and parts are ignored. Without a raster underlay, or with a line of fewer than two
// points, it does nothing and says nothing.
void UnderlayManager::MoveUnderlayByLine(const engine::Geometry& tracked)
{
    const engine::DataSourcePtr ds = Underlay();
    const engine::DatasetPtr picture = ds ? ds->Datasets().Item(kImgFile) : nullptr;
    if (!picture || picture->DatasetType() != engine::kDatasetRaster)
        return;
    const auto* line = dynamic_cast<const engine::GeoMultiPart*>(&tracked);
    if (!line || line->PartCount() < 1 || line->GetPart(1).Count() < 2)
        return;
    const engine::Points part = line->GetPart(1);
    // Parts and points count from 1. A line from (100, 200) to (130, 190) gives dx = 30 and dy =
    // -10.
    const double dx = part.Item(2).X - part.Item(1).X;
    const double dy = part.Item(2).Y - part.Item(1).Y;
    engine::DatasetRaster raster(picture);
    // Works on a copy of the bounds, so the dataset is unchanged until SetBounds. Moving all four
    // sides by the same vector keeps the width and the height: with dx = 30, Left 0 and Right 500
    // become 30 and 530.
    engine::Rect r = raster.Bounds();
    r.Top += dy;
    r.Bottom += dy;
    r.Left += dx;
    r.Right += dx;
    if (raster.SetBounds(r))
        RefreshMap();
    else
        common::ShowMessage(QStringLiteral("Ошибка регистрации изображения\r") +
                            engine::EngineError().Description());
}

void UnderlayManager::MoveUnderlayToPoint(const engine::Geometry& tracked)
{
    // This test is what permits the static_cast below; any other geometry is ignored without a
    // message.
    if (tracked.GeometryType() != engine::kGeoPoint)
        return;
    const auto& p = static_cast<const engine::GeoPoint&>(tracked);
    const engine::Point point{p.X, p.Y};
    const engine::DataSourcePtr ds = Underlay();
    const engine::DatasetPtr picture = ds ? ds->Datasets().Item(kImgFile) : nullptr;
    if (!picture || picture->DatasetType() != engine::kDatasetRaster)
        return;
    engine::DatasetRaster raster(picture);
    // The current resolution is passed back, so the picture moves without being scaled.
    if (raster.Move(point, raster.ResolutionX(), raster.ResolutionY()))
        RefreshMap();
    else
        common::ShowMessage(QStringLiteral("Ошибка регистрации изображения\r") +
                            engine::EngineError().Description());
}

} // namespace output
