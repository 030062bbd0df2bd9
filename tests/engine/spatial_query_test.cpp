/*
 * Runs a table of geometry queries against one small dataset and compares the ids that come back,
 * order included. Each case pairs a query shape with relation 5, where touching a boundary is
 * enough, or 6, where area must be shared, and some add a filter on attributes.
 */
#include "engine_fixture.h"

#include "engine/geometry_shapes.h"

using namespace engine;
using kvz::test::EngineTest;
using kvz::test::Square;

// Squares of side 1 at x = 0, 2, 4, 6 (walls), 8 (door).
TEST_F(EngineTest, QueryByGeometryAppliesTheRelationAndTheFilter)
{
    auto ds = Create();
    auto d = MakeObjects(*ds, QStringLiteral("object_1"), 4, 1);
    struct Case {
        const char* name;
        GeometryPtr query;
        int relation;
        QString filter;
        std::vector<qint64> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"click inside", std::make_unique<GeoPoint>(2.5, 0.5), 5, {}, {2}});
    cases.push_back({"click on an edge", std::make_unique<GeoPoint>(3.0, 0.5), 5, {}, {2}});
    cases.push_back({"click in a gap", std::make_unique<GeoPoint>(1.5, 0.5), 5, {}, {}});
    // The box spans x 0.5 to 4.5, so it meets the squares at 0, 2 and 4.
    cases.push_back(
        {"box over three", std::make_unique<GeoRegion>(Square(0.5, 0.2, 4)), 5, {}, {1, 2, 3}});
    // This one spans x 5.5 to 8.5 and meets both wall 4 and the door; the filter leaves the wall.
    cases.push_back({"box with filter", std::make_unique<GeoRegion>(Square(5.5, 0.2, 3)), 5,
                     QStringLiteral("type_='wall'"), {4}});
    // A neighbour that only touches the boundary shares no area.
    cases.push_back(
        {"touching shares no area", std::make_unique<GeoRegion>(Square(1, 0, 1)), 6, {}, {}});
    cases.push_back(
        {"overlap shares area", std::make_unique<GeoRegion>(Square(1.5, 0, 1)), 6, {}, {2}});
    for (const Case& c : cases) {
        RecordsetPtr rs = d->QueryByGeometry(*c.query, c.relation, c.filter);
        ASSERT_TRUE(rs) << c.name << ": " << EngineError().Description().toStdString();
        EXPECT_EQ(rs->IDs(), c.expected) << c.name;
    }
    EXPECT_EQ(d->QueryByGeometry(GeoPoint(0.5, 0.5), 5, QStringLiteral("nosuch='x'")), nullptr);
}
