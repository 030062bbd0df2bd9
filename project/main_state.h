#pragma once

#include "engine/geometry_types.h"
#include "project/project_datasets.h"
#include "project/tool_code.h"
#include "styles/style_set.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace project {

// A tool point is unset while both coordinates hold this value.
inline constexpr double UnsetCoordinate = -999999999.0;

inline engine::Point UnsetPoint()
{
    return {UnsetCoordinate, UnsetCoordinate};
}
inline bool IsUnset(const engine::Point& p)
{
    return p.X == UnsetCoordinate && p.Y == UnsetCoordinate;
}

// The eleven texts of one floor description (section LAYER_<n> of the project .dat).
struct FLOORREC {
    QString Litera;
    QString Etazhei;
    QString Postroen;
    QString Etazh;
    QString Kvartira;
    QString Tip;
    QString BuildName;
    QString Comment;
    QString ScaleFix;
    QString SpecColor;
    QString IndexSloya;
};

// The state the main form shares between the subsystems. It has one owner (the main form);
// controllers read and write it through Editor::State() and never keep a copy. The values
// are the ones the editing state starts with.
struct MainState {
    // Project (the lifecycle sets these).
    QString ProjectFileName;
    QString LastProjectPath;
    // The working .sdb in SessionDir and the working .dat beside it.
    QString WorkFilePath;
    QString DatFilePath;
    // The history project, when one is open (its file is never opened as the project).
    bool HistoryOpen = false;
    QString HistoryFileName;
    QString UnderlayAlias = QStringLiteral("img");
    // Set while a project-level step runs; map handlers return at once meanwhile.
    bool Busy = false;

    // Floors.
    std::vector<FLOORREC> FloorList;
    std::vector<FLOORREC> FloorListHist;
    int OrdinaryFloorCount = 0;
    int CurFloorNum = 0;
    bool IsSpecialFloor = false;
    QString FloorScaleFix = QStringLiteral("100");
    QString FloorSpecColor = QStringLiteral("clBlack");
    QStringList DatasetKinds = project::DatasetKinds();

    // Tool state.
    ToolCode ToolMode = kToolNone;
    bool ToolArmed = false;
    int LastEditHandle = 0;
    double TrackAngle = 0.0;
    double StairsTrackAngle = 0.0;
    engine::Point PickedPoint1 = UnsetPoint();
    engine::Point PickedPoint2 = UnsetPoint();
    engine::Point PickedPoint3 = UnsetPoint();
    engine::Point ShapeStartPoint = UnsetPoint();
    engine::Point ShapeSecondPoint = UnsetPoint();
    engine::Point TrackStartPoint = UnsetPoint();
    engine::Point TrackCurrentPoint = UnsetPoint();
    engine::Point DragStartPoint = UnsetPoint();
    engine::Point DragEndPoint = UnsetPoint();
    engine::Points TrackPoints;

    // Walls, columns, openings, stairs (sizes in centimetres).
    double WallThickness = 20;
    double WallThicknessStart = 20;
    double WallThicknessEnd = 40;
    int WallPosition = 0; // 0 above the cursor line, 1 below, 2 centred
    int WallKindIndex = 0;
    int WallMaterialIndex = 0;
    double ColumnSize1 = 20;
    double ColumnSize2 = 20;
    // The sides of the last four walls typed in (metres).
    double FourWallSide1 = 0;
    double FourWallSide2 = 0;
    int DoorKindIndex = 1;
    double DoorWidth = 85;
    int WindowKindIndex = 1;
    double WindowWidth = 87;
    int OpeningKindIndex = 0;
    double OpeningWidth = 87;
    int StairsKindIndex = 0;
    double StairsStepLength = 40;
    int StairsStepCount = 10;
    double StairsWidth = 150;
    bool StairsFlag = false;

    // Reference-point constructions: the ten remembered values, the distance and three points.
    std::array<double, 10> RefPointValues{45, 45, 1, 1, 1, 1, 45, 1, 45, 1};
    double RefPointDistance = 0;
    std::array<engine::Point, 3> RefPoints{UnsetPoint(), UnsetPoint(), UnsetPoint()};

    // Clone, flip, rotate and scale parameters.
    int CloneCount = 1;
    int FlipMode = 2;
    double RotationAngle = 90;
    int RotationOption = 0;
    double ScaleFactor = 2;

    // The default styles every builder copies into the geometry it makes.
    styles::StyleSet StyleSet;

    // Number of objects in the object copy buffer.
    int CopyBufferCount = 0;

    // Interior-object library.
    QString LibraryRoot; // ProgramDir + "/library", set at start
    QString LastLibraryCategory = QStringLiteral("Прочее");
    QString LastLibraryName;
    int LibraryObjectAngle = 0;

    // Options read at start and kept current by their commands.
    int CircleRoundPrecision = 100;
    bool ReportsPreferOpenOffice = false;
    bool TrackingInfoShow = true;

    // The information panels show an object of the history map.
    bool PanelsShowHistory = false;

    // The choices the information panel hands to the map-label tool (906): the caption of the
    // chosen row, "1" for the height and the leader, "2" for the stretched layout.
    QString MapLabelField;
    QString MapLabelPlusHeight;
    QString MapLabelPlusLeader;
    QString MapLabelLayout;
};

// Sets Busy for one project-level step and clears it on every path out.
class BusyGuard {
public:
    explicit BusyGuard(MainState& state) : state_(state), previous_(state.Busy)
    {
        state_.Busy = true;
    }
    ~BusyGuard() { state_.Busy = previous_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    MainState& state_;
    bool previous_;
};

} // namespace project
