// A label's stored ends moved with an edit: the placement text's items 3 to 6.

#include "project/label_rows.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(MoveLabelPlacement, MovesBothEndsAndKeepsTheOtherItems)
{
    const project::PointMove up = [](const engine::Point& p) {
        return engine::Point{p.X, p.Y + 10};
    };
    const project::PointMove right = [](const engine::Point& p) {
        return engine::Point{p.X + 1.5, p.Y};
    };
    struct Case {
        const char* placement;
        bool objectEndMoves;
        const char* expected; // null: refused, the text stays
    };
    const Case cases[] = {
        {"1;142;12.5;4;10;3;0;3", true, "1;142;12.5;14;11.5;3;0;3"},
        // The object end stays where its object still is.
        {"1;0;12.5;4;10;3;0;", false, "1;0;12.5;14;10;3;0;"},
        // A decimal comma is read; the text is written back with points.
        {"0;0;12,5;4;10;3;2", true, "0;0;12.5;14;11.5;3;2"},
        {"1;0;12.5;4;10", true, nullptr},
        {"1;0;12.5;x;10;3;0;", true, nullptr},
        {"", true, nullptr},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.placement);
        const bool moved =
            project::MoveLabelPlacement(text, up, c.objectEndMoves ? right : project::PointMove());
        EXPECT_EQ(moved, c.expected != nullptr) << c.placement;
        EXPECT_EQ(text, QString::fromLatin1(c.expected ? c.expected : c.placement)) << c.placement;
    }
}

} // namespace
