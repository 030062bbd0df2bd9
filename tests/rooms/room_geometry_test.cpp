#include "rooms/room_geometry.h"
#include "tests/rooms/rooms_fixture.h"

#include <gtest/gtest.h>

using namespace rooms;
using namespace rooms::test;
using engine::GeoRegion;
using engine::Point;
using engine::Points;

namespace {

class RoomGeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<GeoRegion> walls = PlanWalls();
        walls.push_back(PlanColumn());
        layer = WallUnion(walls);
        ASSERT_TRUE(layer);
        // outer, two rooms, the block and its closet, the column
        ASSERT_EQ(layer->PartCount(), 6);
        rows = {layer.get()};
    }

    std::unique_ptr<GeoRegion> Room(const Point& p,
                                    std::vector<const engine::Geometry*> columns = {},
                                    std::vector<const engine::Geometry*> excluded = {})
    {
        return RoomOutlineAt(p, rows, columns, excluded);
    }

    std::unique_ptr<GeoRegion> layer;
    std::vector<const GeoRegion*> rows;
};

TEST_F(RoomGeometryTest, OuterRingIsTheLargest)
{
    EXPECT_NEAR(RingArea(layer->GetPart(OuterRingIndex(*layer))), 60, 1e-9);
    GeoRegion two(Points{{0, 0}, {1, 0}, {1, 1}});
    two.AddPart(Points{{5, 5}, {6, 5}, {6, 6}});
    EXPECT_EQ(OuterRingIndex(two), 2); // equal rings: the second
    GeoRegion three(Points{{0, 0}, {1, 0}, {1, 1}});
    three.AddPart(Points{{5, 5}, {7, 5}, {7, 7}});
    three.AddPart(Points{{8, 8}, {10, 8}, {10, 10}});
    EXPECT_EQ(OuterRingIndex(three), 2); // more rings: the first of the largest
}

TEST_F(RoomGeometryTest, HallLosesTheBlockStandingInIt)
{
    const auto room = Room({3, 4});
    ASSERT_TRUE(room);
    EXPECT_NEAR(room->Area(), 4.8 * 5.6 - 1.0, 1e-9);
    EXPECT_FALSE(room->Operation17({1.5, 1.5})); // the closet is not part of the hall
    EXPECT_TRUE(room->Operation17({3, 4}));
}

TEST_F(RoomGeometryTest, ClosetInsideTheBlockIsItsOwnRoom)
{
    const auto room = Room({1.5, 1.5});
    ASSERT_TRUE(room);
    EXPECT_NEAR(room->Area(), 0.6 * 0.6, 1e-9);
}

TEST_F(RoomGeometryTest, ColumnsAndExcludedInteriorsAreCut)
{
    // The column of the wall layer is an island of the room.
    auto room = Room({8, 1});
    ASSERT_TRUE(room);
    EXPECT_NEAR(room->Area(), 4.7 * 5.6 - 0.16, 1e-9);

    // A column record and an excluded interior (a rectangle) that are not in the layer.
    const GeoRegion column = Box(8, 4, 8.3, 4.3);
    const engine::GeoRect bath(Point{6, 2}, Point{7, 1});
    const engine::GeoLine pipe(Points{{6, 5}, {7, 5}}); // not an area: skipped
    room = Room({8, 1}, {&column}, {&bath, &pipe});
    ASSERT_TRUE(room);
    EXPECT_NEAR(room->Area(), 4.7 * 5.6 - 0.16 - 0.09 - 1.0, 1e-9);
}

TEST_F(RoomGeometryTest, NothingOutsideTheBuilding)
{
    EXPECT_FALSE(Room({11, 1}));
    EXPECT_FALSE(Room({-3, -3}));
}

TEST_F(RoomGeometryTest, SecondBuildingOfTheSameRow)
{
    std::vector<GeoRegion> walls = PlanWalls();
    for (const GeoRegion& w : PlanWalls(20))
        walls.push_back(w);
    const auto both = WallUnion(walls);
    ASSERT_TRUE(both);
    rows = {both.get()};
    // The room of the second building, not the second building's outline.
    const auto room = Room({28, 1});
    ASSERT_TRUE(room);
    EXPECT_NEAR(room->Area(), 4.7 * 5.6, 1e-9);
}

TEST_F(RoomGeometryTest, RowsOfOneRingAreSkipped)
{
    const GeoRegion solid = Box(0, 0, 10, 6);
    rows = {&solid, layer.get()};
    const std::optional<RoomHole> hole = FindRoomHole({3, 4}, rows);
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->Row, 1u);
}

TEST_F(RoomGeometryTest, InternalContourIsTheInteriorWithPartitions)
{
    std::vector<GeoRegion> walls = PlanWalls();
    std::vector<const engine::Geometry*> wallRecords;
    for (const GeoRegion& w : walls)
        wallRecords.push_back(&w);
    const auto contour = InternalAreaContour(rows, wallRecords);
    ASSERT_TRUE(contour);
    // Every room and the partition between them, but none of the outer walls.
    EXPECT_NEAR(contour->Area(), 9.6 * 5.6, 1e-9);
    EXPECT_FALSE(contour->Operation17({0.1, 3}));
    EXPECT_TRUE(contour->Operation17({5.05, 3}));

    const GeoRegion outline(layer->GetPart(OuterRingIndex(*layer)));
    EXPECT_TRUE(IsInternalWall(outline, walls[4]));  // the partition
    EXPECT_FALSE(IsInternalWall(outline, walls[0])); // an outer wall
}

TEST_F(RoomGeometryTest, InternalContourOfEachBuildingOfAFloor)
{
    // Two buildings of the same plan, 20 m apart, in one row of the wall layer; the second
    // also once in a row of its own, as the layer's rows by kind repeat parts.
    const struct {
        const char* name;
        double secondBuilding; // x offset of the second building
        bool ownRow;
    } cases[] = {
        {"apart", 20, false},
        {"the second building also in a row of its own", 20, true},
        {"side by side, one metre apart", 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GeoRegion> walls = PlanWalls();
        for (const GeoRegion& w : PlanWalls(c.secondBuilding))
            walls.push_back(w);
        const auto both = WallUnion(walls);
        ASSERT_TRUE(both);
        const auto second = WallUnion(PlanWalls(c.secondBuilding));
        std::vector<const GeoRegion*> wallRows = {both.get()};
        if (c.ownRow)
            wallRows.push_back(second.get());
        std::vector<const engine::Geometry*> wallRecords;
        for (const GeoRegion& w : walls)
            wallRecords.push_back(&w);
        const auto contour = InternalAreaContour(wallRows, wallRecords);
        ASSERT_TRUE(contour);
        // The inside of each building, partition included; no outer wall of either.
        EXPECT_NEAR(contour->Area(), 2 * 9.6 * 5.6, 1e-6);
        for (double dx : {0.0, c.secondBuilding}) {
            EXPECT_TRUE(contour->Operation17({dx + 3, 4})) << dx;
            EXPECT_TRUE(contour->Operation17({dx + 5.05, 3})) << dx;
            EXPECT_FALSE(contour->Operation17({dx + 0.1, 3})) << dx;
            EXPECT_FALSE(contour->Operation17({dx + 9.9, 3})) << dx;
            EXPECT_FALSE(contour->Operation17({dx + 5, 0.1})) << dx;
        }
    }
}

TEST_F(RoomGeometryTest, InternalContourOfNothing)
{
    EXPECT_FALSE(InternalAreaContour({}, {}));
    const GeoRegion solid = Box(0, 0, 10, 6);
    EXPECT_FALSE(InternalAreaContour({&solid}, {}));
}

} // namespace
