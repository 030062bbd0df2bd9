/*
 * Tests the service registry, the start values of the editing state and the busy flag, with no
 * window, map or project behind them. A Services object answers through do-nothing services until
 * Install puts another one in, and a counter in a recording subclass shows which of the two a call
 * reached. The state tests pin the defaults and show that a BusyGuard holds the flag for its own
 * scope, giving it back as it found it when guards are nested.
 */
#include "project/main_state.h"
#include "project/null_services.h"
#include "project/services.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace project;

namespace {

class RecordingWalls : public NoWallServices {
public:
    void WallUpdateMessage() override { ++updates; }
    int updates = 0;
};

} // namespace

TEST(Services, NullServicesUntilASubsystemInstallsItsOwn)
{
    Services s;
    // Without a project subsystem the window may close; nothing is built or found.
    EXPECT_TRUE(s.Project().FormCloseQuery());
    EXPECT_EQ(s.Project().FloorSuffix(), QString());
    EXPECT_EQ(s.Walls().GetWallThematicStyle(QStringLiteral("wall"), {}, {}), nullptr);
    EXPECT_EQ(s.Walls().OpeningFootprint(engine::GeoPoint(1, 2), QStringLiteral("door")), nullptr);
    // Out of order along x on purpose: a sorting service would give 0, 1, 2, 3, while the null one
    // hands back 0, 3, 1, 2.
    const engine::Points points{{0, 0}, {3, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(s.Walls().SortPointsFromFirst(points), points);
    // Passed by reference. When nothing is asked, the caller's 5 has to survive.
    double length = 5;
    EXPECT_FALSE(s.Walls().AskLength(QStringLiteral("?"), true, length));
    EXPECT_EQ(length, 5);
    EXPECT_TRUE(s.StyleSync().LoadStyleMapping().empty());

    RecordingWalls walls;
    s.Install(&walls);
    s.Walls().WallUpdateMessage();
    EXPECT_EQ(walls.updates, 1);
    // The cast gives the null pointer a service type, which tells Install whose service to take
    // out.
    s.Install(static_cast<WallServices*>(nullptr));
    s.Walls().WallUpdateMessage();
    // Still 1: the call went to the null service again, neither to the old one nor through a null
    // pointer.
    EXPECT_EQ(walls.updates, 1);
}

TEST(MainState, TheEditingStateStartsAsTheProgramStartsIt)
{
    const MainState s;
    EXPECT_EQ(s.ToolMode, ToolCode{0});
    EXPECT_EQ(s.WallThickness, 20);
    EXPECT_EQ(s.WallThicknessStart, 20);
    EXPECT_EQ(s.WallThicknessEnd, 40);
    EXPECT_EQ(s.WallPosition, 0);
    EXPECT_EQ(s.ColumnSize1, 20);
    EXPECT_EQ(s.ColumnSize2, 20);
    EXPECT_EQ(s.DoorKindIndex, 1);
    EXPECT_EQ(s.DoorWidth, 85);
    EXPECT_EQ(s.WindowKindIndex, 1);
    EXPECT_EQ(s.WindowWidth, 87);
    EXPECT_EQ(s.OpeningWidth, 87);
    EXPECT_EQ(s.StairsKindIndex, 0);
    EXPECT_EQ(s.StairsStepLength, 40);
    EXPECT_EQ(s.StairsStepCount, 10);
    EXPECT_EQ(s.StairsWidth, 150);
    EXPECT_FALSE(s.StairsFlag);
    EXPECT_EQ(s.RefPointValues, (std::array<double, 10>{45, 45, 1, 1, 1, 1, 45, 1, 45, 1}));
    EXPECT_EQ(s.RefPointDistance, 0);
    EXPECT_EQ(s.CloneCount, 1);
    EXPECT_EQ(s.FlipMode, 2);
    EXPECT_EQ(s.RotationAngle, 90);
    EXPECT_EQ(s.RotationOption, 0);
    EXPECT_EQ(s.ScaleFactor, 2);
    EXPECT_EQ(s.CopyBufferCount, 0);
    EXPECT_EQ(s.LastLibraryCategory, QString::fromUtf8("Прочее"));
    EXPECT_EQ(s.CircleRoundPrecision, 100);
    EXPECT_EQ(s.UnderlayAlias, QStringLiteral("img"));
    for (const engine::Point& p :
         {s.PickedPoint1, s.PickedPoint2, s.PickedPoint3, s.ShapeStartPoint, s.ShapeSecondPoint,
          s.TrackStartPoint, s.TrackCurrentPoint})
        EXPECT_TRUE(IsUnset(p));
    EXPECT_TRUE(s.TrackPoints.IsEmpty());
    EXPECT_EQ(s.DatasetKinds, QStringList({"main", "room", "object", "x", "cosmetic", "blago",
                                           "grid_top", "grid_left", "grid_bottom", "grid_right"}));
}

TEST(MainState, BusyIsClearedOnEveryPathOut)
{
    MainState s;
    try {
        BusyGuard busy(s);
        EXPECT_TRUE(s.Busy);
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(s.Busy);
    {
        BusyGuard outer(s);
        {
            // Ends while the outer guard still runs. If it simply cleared the flag, the rest of
            // the outer work would go on as not busy.
            BusyGuard inner(s);
        }
        EXPECT_TRUE(s.Busy);
    }
    EXPECT_FALSE(s.Busy);
}
