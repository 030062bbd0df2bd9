#pragma once

// The underlay: a picture or drawing of the building in a datasource of its own beside its
// source file, shown under the floor plan. Creation from a file (pictures, world files and
// raster tables, MapInfo tables and interchange files, DXF, DWG through a converter, shape
// files), opening, closing, the display modes, and the move tools of the adjustment window.

#include "engine/datasource.h"
#include "engine/geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {
class Layer;
} // namespace engine

namespace project {
class Editor;
} // namespace project

namespace output {

class UnderlayRegisterWindow;

// Kinds of underlay source by the extension of the chosen file.
enum UnderlayKindCode : int {
    kUnderlayDwg = 2,
    kUnderlayDxf = 3,
    kUnderlayShp = 8,
    kUnderlayTab = 11,
    kUnderlayMif = 12,
    kUnderlayMrSid = 102,
    kUnderlayTiff = 103,
    kUnderlayBmp = 104,
    kUnderlayJpeg = 105,
    kUnderlayPng = 108,
};

struct UnderlaySource {
    QString ext; // the extension as it is treated (".jpg" for ".jpeg" …)
    int kind = 0;
    bool worldFile = false;
};

// The kind of a lower-case extension; nothing for one that is not an underlay source.
[[nodiscard]] std::optional<UnderlaySource> UnderlayKindOf(const QString& extLower);
// The underlay datasource beside its source: the source's folder and lower-case title, ".sdb".
[[nodiscard]] QString UnderlayDatasourcePath(const QString& sourceFile);

// What the lines of a MapInfo table say of it: a raster table and the path of its picture
// (with the table's folder in front of a bare name).
struct MapInfoTabHeader {
    bool raster = false;
    QString picture;
};
[[nodiscard]] MapInfoTabHeader ReadMapInfoTabHeader(const QStringList& lines,
                                                    const QString& tableFolder);

// The picture beside a world file: the first that exists of the names tried, else the last
// name tried (and found false).
struct WorldFilePicture {
    QString path;
    bool found = false;
};
[[nodiscard]] WorldFilePicture FindWorldFilePicture(const QString& worldFile,
                                                    const QString& mappedExt);

class UnderlayManager : public QObject {
    Q_OBJECT
public:
    explicit UnderlayManager(project::Editor& editor, QObject* parent = nullptr);
    ~UnderlayManager() override;

    // The commands and display modes in the File and Settings menus.
    void CreateActions();

    // The open underlay datasource; null when none is open.
    [[nodiscard]] engine::DataSourcePtr Underlay() const;

    void ACT_FILE_ADDCREATEExecute();
    void ACT_FILE_ADDOPENExecute();
    void ACT_FILE_ADDCLOSEExecute();
    void ACT_FILE_ADDREGISTERExecute();
    void ACT_SETT_HIDE_ADDFILEExecute();
    void ACT_SETT_OPAQUE_ADDFILEExecute();
    void ACT_IMAGE_MOVE_FROM_TOExecute();
    void ACT_IMAGE_MOVE_TO_TOPExecute();

    // The creation command after its dialog, and the open command after its dialog.
    void CreateUnderlay(const QString& chosenFile);
    void OpenUnderlay(const QString& path);

    // Finishers of the move tools 903 and 904.
    void MoveUnderlayByLine(const engine::Geometry& tracked);
    void MoveUnderlayToPoint(const engine::Geometry& tracked);

    // The registration of a picture chosen without georeference: the registration dialog
    // (replaced in tests). True when the picture was placed.
    std::function<bool()> RegisterInteractively;
    // The DWG converter and how long it may run.
    QString ConverterPath() const;
    int ConverterTimeoutMs = 30 * 60 * 1000;

    [[nodiscard]] UnderlayRegisterWindow* RegisterWindow() const;

private:
    bool IsOpen() const;
    // Forgets the underlay of a failed creation: closed, and its new files removed.
    void Discard(const QString& sdbPath);
    bool IsFileInUse(const QString& sdbPath) const;
    bool ConvertDwg(const QString& dwg, const QString& dxf);
    engine::Layer* UnderlayLayer(int* index = nullptr) const;
    void RefreshMap();

    project::Editor& editor_;
    QPointer<UnderlayRegisterWindow> registerWindow_;
};

} // namespace output
