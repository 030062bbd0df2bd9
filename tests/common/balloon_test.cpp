/*
 * Pins the geometry and the lifetime of balloon hints, first through pure calculations and then
 * through real windows shown over a control. The pure part feeds sizes, a tip and a position into
 * the anchor, layout and shape functions and compares whole results. The window part calls
 * ShowBalloonHint and reads the outcome back from the shared BalloonControl(), so a test that
 * leaves a balloon up there hides it before it ends. The last two tests fill a TBalloonControl of
 * their own instead. Where a balloon ends by a click or by its timer, deferred deletes are
 * delivered by hand before the pointer is checked.
 */
#include "common/balloon.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace common;

// Right and bottom are x + width and y + height, one pixel beyond QRect::right() and
// QRect::bottom(): 10 + 7 = 17, not 16. Halves go to the even neighbour, so height 5 from y 20
// gives 20 + 2 = 22, where rounding half up would give 23.
TEST(Balloon, AnchorOnAControlRoundsHalvesToEven)
{
    struct Case {
        QRect rect;
        TBalloonHoriz h;
        TBalloonVert v;
        QPoint expected;
    } cases[] = {
        {QRect(10, 20, 7, 5), blnLeft, blnTop, {10, 20}},
        {QRect(10, 20, 7, 5), blnMiddle, blnCenter, {14, 22}}, // 3.5 → 4, 2.5 → 2
        {QRect(10, 20, 7, 5), blnRight, blnBottom, {17, 25}},
        {QRect(0, 0, 9, 11), blnMiddle, blnCenter, {4, 6}}, // 4.5 → 4, 5.5 → 6
        {QRect(-5, 3, 100, 21), blnLeft, blnBottom, {-5, 24}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalloonAnchor(c.rect, c.h, c.v), c.expected) << c.expected.x();
}

TEST(Balloon, LayoutOfTitleTextAndPicture)
{
    const QSize title(20, 14);
    const QSize text(100, 14);
    // The tail is above the body here, so the content starts 20 lower than in the second case. The
    // title row needs 24 + 20 = 44 and the text 100, so the text decides the width: 100 + 2 * 10 =
    // 120.
    const BalloonLayout bottom = LayoutBalloon(title, text, blnArrowBottomRight);
    EXPECT_EQ(bottom.title, QPoint(34, 32));
    EXPECT_EQ(bottom.picture, QPoint(10, 30));
    EXPECT_EQ(bottom.text, QPoint(10, 32 + 14 + 8));
    EXPECT_EQ(bottom.size, QSize(10 + 110, 54 + 14 + 10));

    // Now the title row is the wider one: 24 + 200 = 224, plus both margins makes 244. The 20
    // pixels for the tail move from the top to the bottom, so the height is 78 in both cases.
    const BalloonLayout top = LayoutBalloon(QSize(200, 14), text, blnArrowTopLeft);
    EXPECT_EQ(top.title, QPoint(34, 12));
    EXPECT_EQ(top.picture, QPoint(10, 10));
    EXPECT_EQ(top.text, QPoint(10, 34));
    EXPECT_EQ(top.size, QSize(10 + 234, 34 + 14 + 30));
}

// The position names tell where the balloon lies as seen from the point: blnArrowTopLeft puts the
// body above and to the left of it. The tip is 20 in from one side, hence the origin x of 500 -
// 200 + 20 = 320.
TEST(Balloon, OriginAndTailPutTheTipOnThePoint)
{
    const QSize size(200, 80);
    const QPoint tip(500, 400);
    struct Case {
        TBalloonPosition position;
        QPoint origin;
        QPoint tailTip; // in window coordinates
        QRect body;
    } cases[] = {
        {blnArrowTopLeft, {500 - 200 + 20, 400 - 80}, {180, 80}, QRect(0, 0, 200, 62)},
        {blnArrowTopRight, {480, 320}, {20, 80}, QRect(0, 0, 200, 62)},
        {blnArrowBottomRight, {480, 398}, {20, 2}, QRect(0, 22, 200, 58)},
        {blnArrowBottomLeft, {320, 398}, {180, 2}, QRect(0, 22, 200, 58)},
    };
    for (const Case& c : cases) {
        const BalloonShape s = ShapeBalloon(tip, size, c.position);
        EXPECT_EQ(s.origin, c.origin) << c.position;
        EXPECT_EQ(s.body, c.body) << c.position;
        ASSERT_EQ(s.tail.size(), 3) << c.position;
        // QPolygon::contains looks for an equal vertex, not for a point inside the area, so the
        // tip must be one of the three corners exactly.
        EXPECT_TRUE(s.tail.contains(c.tailTip)) << c.position;
        // Ties the two coordinate systems together: for the first case 320 + 180 = 500 and 320 +
        // 80 = 400.
        EXPECT_EQ(s.origin + c.tailTip, tip) << c.position;
    }
}

// The tail is in window coordinates, so an empty tip at (0, 0) does for all four. Polygons are
// compared point by point, so the vertex order counts too. The base at y 60 lies within the 62
// pixel high body, which leaves no gap between body and tail.
TEST(Balloon, TailShapesOfEveryPosition)
{
    const QSize size(200, 80);
    EXPECT_EQ(ShapeBalloon({}, size, blnArrowTopLeft).tail,
              QPolygon({QPoint(160, 60), QPoint(180, 80), QPoint(180, 60)}));
    EXPECT_EQ(ShapeBalloon({}, size, blnArrowTopRight).tail,
              QPolygon({QPoint(20, 60), QPoint(20, 80), QPoint(40, 60)}));
    EXPECT_EQ(ShapeBalloon({}, size, blnArrowBottomRight).tail,
              QPolygon({QPoint(20, 2), QPoint(20, 22), QPoint(40, 22)}));
    EXPECT_EQ(ShapeBalloon({}, size, blnArrowBottomLeft).tail,
              QPolygon({QPoint(180, 2), QPoint(180, 22), QPoint(160, 22)}));
}

namespace {

// The window owns the edit as its Qt parent. It must stay declared before the pointer, because the
// edit is created with the window's address.
struct Host {
    QWidget window;
    QLineEdit* edit;
    Host() : edit(new QLineEdit(&window))
    {
        window.resize(400, 300);
        edit->setGeometry(50, 60, 150, 24);
        window.show();
    }
};

} // namespace

TEST(Balloon, WarningAtAnEditPointsAtItsLowerLeftCorner)
{
    Host host;
    ShowBalloonHint(QString::fromUtf8("Предупреждение"),
                    QString::fromUtf8("Поле должно иметь значение."), 2, host.edit);
    TBalloon* b = BalloonControl().Balloon();
    ASSERT_NE(b, nullptr);
    const QPoint corner = host.edit->mapToGlobal(QPoint(0, host.edit->height()));
    // (20, 2) is where the tail's tip lies inside a window placed below and right of the point, so
    // adding it to the window position gives the spot pointed at.
    EXPECT_EQ(b->pos() + QPoint(20, 2), corner);
    EXPECT_EQ(b->DurationMs(), 2000);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(b->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window is its shape: the tail's tip is in, the corner above the body is out.
    EXPECT_TRUE(b->mask().contains(QPoint(21, 6)));
    EXPECT_FALSE(b->mask().contains(QPoint(2, 2)));
    EXPECT_EQ(BalloonControl().BalloonType, blnWarning);
    // The picture is for looking at; no check here reads it.
    b->grab().save(kvz::test::outputPath(QStringLiteral("balloon_warning.png")));
    BalloonControl().HideBalloon();
}

TEST(Balloon, KindsOneAndThreeAnchorAtTheCornerAndTheCentre)
{
    Host host;
    ShowBalloonHint(QStringLiteral("t"), QStringLiteral("x"), 1, host.edit);
    ASSERT_NE(BalloonControl().Balloon(), nullptr);
    EXPECT_EQ(BalloonControl().BalloonType, blnInfo);
    EXPECT_EQ(BalloonControl().Balloon()->pos() + QPoint(20, 2),
              host.edit->mapToGlobal(QPoint(0, 0)));

    // No hide is needed in between, since a new hint replaces the one on show. Kind 3 has the same
    // type as kind 2 and differs in the anchor.
    ShowBalloonHint(QStringLiteral("t"), QStringLiteral("x"), 3, host.edit);
    ASSERT_NE(BalloonControl().Balloon(), nullptr);
    EXPECT_EQ(BalloonControl().BalloonType, blnWarning);
    // Half of the edit's 150 by 24 pixels.
    const QPoint centre = host.edit->mapToGlobal(QPoint(75, 12));
    EXPECT_EQ(BalloonControl().Balloon()->pos() + QPoint(20, 2), centre);
    BalloonControl().HideBalloon();
}

TEST(Balloon, WarningAtAGridPointsAtTheCurrentCell)
{
    QTableWidget grid(5, 3);
    grid.resize(300, 200);
    grid.show();
    grid.setCurrentCell(2, 1);
    ShowBalloonHint(QStringLiteral("t"), QStringLiteral("x"), 2, &grid);
    ASSERT_NE(BalloonControl().Balloon(), nullptr);
    const QRect cell = grid.visualRect(grid.currentIndex());
    // visualRect answers in viewport coordinates, so the viewport does the mapping; mapping
    // through the grid would be off by the headers.
    const QPoint corner = grid.viewport()->mapToGlobal(QPoint(cell.x(), cell.y() + cell.height()));
    EXPECT_EQ(BalloonControl().Balloon()->pos() + QPoint(20, 2), corner);
    BalloonControl().HideBalloon();
}

TEST(Balloon, OnlyOneAtATimeAndAClickReleasesIt)
{
    Host host;
    ShowBalloonHint(QStringLiteral("first"), QStringLiteral("x"), 2, host.edit);
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching a dead window.
    QPointer<TBalloon> first = BalloonControl().Balloon();
    ASSERT_TRUE(first);
    ShowBalloonHint(QStringLiteral("second"), QStringLiteral("y"), 2, host.edit);
    // No events were processed since the second call, so the first balloon must have been
    // destroyed within it.
    EXPECT_TRUE(first.isNull());
    QPointer<TBalloon> second = BalloonControl().Balloon();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->TitleLabel()->text(), QStringLiteral("second"));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40), QPointF(30, 40), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(second.data(), &press);
    // A deleteLater request waits for an event loop, and none runs here, so it has to be delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(BalloonControl().Balloon(), nullptr);
}

// The lines are joined with line breaks first and the whole is trimmed afterwards: the blank first
// line and the blanks after "two" go, the break between the words stays.
TEST(Balloon, TextLinesAreJoinedAndTrimmed)
{
    TBalloonControl control;
    control.Text = {QStringLiteral("  \n"), QStringLiteral("one"), QStringLiteral("two  ")};
    control.Title = QStringLiteral("T");
    control.PixelCoordinateX = 100;
    control.PixelCoordinateY = 100;
    control.Position = blnArrowTopRight;
    control.ShowAtPoint();
    ASSERT_NE(control.Balloon(), nullptr);
    EXPECT_EQ(control.Balloon()->TextLabel()->text(), QStringLiteral("one\ntwo"));
    // The top positions put the tip below the body.
    EXPECT_EQ(control.Balloon()->pos() + QPoint(20, control.Balloon()->height()), QPoint(100, 100));
}

TEST(Balloon, ItReleasesItselfAfterItsDuration)
{
    TBalloonControl control;
    control.Duration = 0;
    control.ShowAtPoint();
    QPointer<TBalloon> b = control.Balloon();
    ASSERT_TRUE(b);
    QTimer::singleShot(20, [] {});
    // The loop ends as soon as the balloon is gone; the bound of 50 turns a balloon that never
    // goes into a failure, not a hang.
    for (int i = 0; i < 50 && b; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(b.isNull());
}
