/*
 * Checks the map view's rules as plain functions: values go in, a result comes out, and no window
 * is created or project opened. Most tests hold a table of inputs with expected results and loop
 * over it, streaming the inputs into the failure message so that the failing row can be found. The
 * functions cover wheel zoom and scale text, scroll bar movement, tool and menu choice, and the
 * reading of typed numbers and expressions. The tests share no state, so they can run in any
 * order.
 */
#include "project/calculator_dialog.h"
#include "project/map_view.h"
#include "project/object_kind.h"
#include "project/quick_menu.h"

#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace project;

// The step depends on the band the denominator lies in, and the lower edge belongs to the band.
// From 50 the step is 25, from 200 it is 50, from 800 it is 100 and from 1500 it is 1000. From 10
// up to 50 it is 10, and from 1 to 10 it is 1. Below 1 the value is halved or doubled, so 0.5 goes
// to 0.25 or to 1.
TEST(WheelStep, ScaleDependentStepsInAndOut)
{
    // The starting denominator, the wheel direction and the expected denominator. Forward zooms
    // in, so it makes the denominator smaller.
    struct Case {
        double s;
        bool forward;
        double n;
    };
    // Neighbouring values pin the band edges: 50 steps to 25 but 49 steps to 39, and 800 loses 100
    // where 799 gains only 50. Going forward, 1 gives 0, which is no usable scale and tells the
    // caller to stop. At the fine end 0.0005 gives 0.001 in both directions.
    const Case cases[] = {
        {100, true, 75},
        {1500, true, 500},
        {9, true, 8},
        {0.5, true, 0.25},
        {0.0005, true, 0.001},
        {1, false, 2},
        {1499, false, 1599},
        {0.5, false, 1},
        {0.0005, false, 0.001},
        {50, true, 25},
        {49, true, 39},
        {200, true, 150},
        {199, false, 224},
        {800, true, 700},
        {799, false, 849},
        {10000, true, 9000},
        {5, false, 6},
        {0.001, true, 0.0005},
        {1, true, 0},
        // At the bottom of the 10 … 50 band the finer step goes on instead of stopping.
        {10, true, 9},
        {10, false, 20},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WheelStepDenominator(c.s, c.forward), c.n)
            << "s " << c.s << (c.forward ? " forward" : " backward");
}

TEST(WheelStep, RepeatedStepsFromOneHundredWalkTheTable)
{
    // Steps in from 1:100 down to 1:1, where the wheel stops; then out again.
    double s = 100;
    // Collects what the step function returned, while s carries the value after the round trip
    // through the scale.
    std::vector<double> in;
    while (true) {
        const double n = WheelStepDenominator(s, true);
        // The check has to come before the division below, because 1.0 / 0 is no scale to zoom to.
        // As s is not updated on the way out, it still holds 1 for the second loop.
        if (n <= 0)
            break;
        in.push_back(n);
        // What the map gives back after the zoom.
        s = ScaleDenominator(1.0 / n);
    }
    // An exact comparison of doubles. It holds because ScaleDenominator removes the rounding error
    // of 1.0 / n; otherwise the error would be carried into the next subtraction or put a value on
    // the wrong side of a band edge.
    EXPECT_EQ(in, (std::vector<double>{75, 50, 25, 15, 5, 4, 3, 2, 1}));
    std::vector<double> out;
    // Starts from the 1 left by the first loop. The way out is not the way in reversed: it goes 5,
    // 6 in single steps, where the way in jumped from 15 to 5.
    for (int i = 0; i < 5; ++i) {
        s = ScaleDenominator(1.0 / WheelStepDenominator(s, false));
        out.push_back(s);
    }
    EXPECT_EQ(out, (std::vector<double>{2, 3, 4, 5, 6}));
}

// ScaleDenominator turns a scale into its reciprocal and cleans it; the two status functions turn
// numbers into the text shown to the user.
TEST(ScaleText, DenominatorWithoutNoiseAndUpToFiveDecimals)
{
    // The disturbed scale has a reciprocal slightly below 75, yet the result must equal 75
    // exactly.
    EXPECT_EQ(ScaleDenominator(1.0 / 75 * (1 + 1e-15)), 75);
    EXPECT_EQ(ScaleDenominator(4.0), 0.25);
    EXPECT_EQ(ScaleStatusText(100), QString::fromUtf8("Масштаб 1:100"));
    EXPECT_EQ(ScaleStatusText(0.25), QString::fromUtf8("Масштаб 1:0.25"));
    // One third is cut to five decimals, while 100 and 0.25 above show that no trailing zeros are
    // added.
    EXPECT_EQ(ScaleStatusText(1.0 / 3), QString::fromUtf8("Масштаб 1:0.33333"));
    // Coordinates, unlike scales, keep two decimals, so -5.6 becomes -5.60. The space before the
    // comma is part of the expected text.
    EXPECT_EQ(CursorStatusText(1.234, -5.6), QStringLiteral("X: 1.23 ,Y: -5.60"));
}

TEST(ScrollJoystick, StepsPagesAndDragsByTheTable)
{
    // A view of 100 × 50 centred on (50, 25): a step is 10 across and 5 up.
    const engine::Rect view{0, 50, 100, 0};
    // The rectangle is given as left, top, right, bottom with top above bottom, so Y grows upwards
    // and scrolling up adds to Y.
    const engine::Point c{50, 25};
    // One scroll message: barPosition is where the thumb rests and scrollPos is the position
    // reported with the message. An empty expected value means that the map must not move.
    struct Case {
        bool horizontal;
        int code;
        int barPosition, scrollPos;
        std::optional<engine::Point> expected;
    };
    // A line moves a tenth of the view and a page half of it, so a page left goes from X 50 to 0
    // and a page up from Y 25 to 50. For tracking only the side of the rest position counts, not
    // the distance: 70 against 50 on the vertical bar still moves one step of 5. A position equal
    // to the rest position counts as forward, so 50 against 50 gives X 60.
    const Case cases[] = {
        {true, kScrollLineUp, 50, 0, engine::Point{40, 25}},
        {true, kScrollLineDown, 50, 100, engine::Point{60, 25}},
        {true, kScrollPageUp, 50, 0, engine::Point{0, 25}},
        {true, kScrollPageDown, 50, 100, engine::Point{100, 25}},
        {true, kScrollTrack, 50, 60, engine::Point{60, 25}},
        {true, kScrollTrack, 50, 40, engine::Point{40, 25}},
        {true, kScrollTrack, 50, 50, engine::Point{60, 25}},
        {false, kScrollLineUp, 50, 0, engine::Point{50, 30}},
        {false, kScrollLineDown, 50, 100, engine::Point{50, 20}},
        {false, kScrollPageUp, 50, 0, engine::Point{50, 50}},
        {false, kScrollPageDown, 50, 100, engine::Point{50, 0}},
        {false, kScrollTrack, 50, 70, engine::Point{50, 20}},
        {false, kScrollTrack, 50, 30, engine::Point{50, 30}},
        {true, kScrollPosition, 50, 70, std::nullopt},
        {true, kScrollTop, 50, 0, std::nullopt},
        {false, kScrollBottom, 50, 100, std::nullopt},
        {false, kScrollEnd, 50, 100, std::nullopt},
    };
    for (const Case& k : cases) {
        const auto got = ScrollCenter(k.horizontal, k.code, k.barPosition, k.scrollPos, view, c);
        // ASSERT leaves the test on a mismatch, so inside the branch below both optionals are
        // known to hold a point.
        ASSERT_EQ(got.has_value(), k.expected.has_value())
            << (k.horizontal ? "horizontal" : "vertical") << " code " << k.code;
        if (got) {
            EXPECT_DOUBLE_EQ(got->X, k.expected->X) << "code " << k.code;
            EXPECT_DOUBLE_EQ(got->Y, k.expected->Y) << "code " << k.code;
        }
    }
}

TEST(StandardScale, OnlyTheListedScaleFixTexts)
{
    EXPECT_EQ(StandardScaleOf(QStringLiteral("100")), 100);
    EXPECT_EQ(StandardScaleOf(QStringLiteral("500")), 500);
    EXPECT_EQ(StandardScaleOf(QStringLiteral("10000")), 10000);
    // The text has to match a listed scale exactly. " 100" and "100.0" are refused although they
    // mean 100 as numbers, and "300" is refused because it is not in the list.
    for (const char* other : {"300", "50", "", " 100", "100.0", "1:100"})
        EXPECT_FALSE(StandardScaleOf(QString::fromLatin1(other))) << other;
}

// Four tools form a ring. None and ZoomFree are outside it and enter at Select, so the cycle can
// be started from any tool tried here.
TEST(ViewTools, SelectorCycleAndSelectionAction)
{
    EXPECT_EQ(NextViewTool(ViewTool::Select), ViewTool::Pan);
    EXPECT_EQ(NextViewTool(ViewTool::Pan), ViewTool::ZoomIn);
    EXPECT_EQ(NextViewTool(ViewTool::ZoomIn), ViewTool::ZoomOut);
    EXPECT_EQ(NextViewTool(ViewTool::ZoomOut), ViewTool::Select);
    EXPECT_EQ(NextViewTool(ViewTool::None), ViewTool::Select);
    EXPECT_EQ(NextViewTool(ViewTool::ZoomFree), ViewTool::Select);
    // The second flag outranks the first: once it is set the result is 41 whatever the first one
    // says.
    EXPECT_EQ(SelectionAction(false, false), 1005);
    EXPECT_EQ(SelectionAction(true, false), 40);
    EXPECT_EQ(SelectionAction(true, true), 41);
    EXPECT_EQ(SelectionAction(false, true), 41);
}

TEST(Rotation, TextIsCheckedBeforeItBecomesANumber)
{
    // A sign or a point without digits is no number, and neither is text with a decimal comma or
    // trailing letters. A lone space is refused, though spaces around a number are accepted below.
    for (const char* bad : {"", "-", ".", "-.", " ", "1,5", "12a", "+"})
        EXPECT_FALSE(RotationFromText(QString::fromLatin1(bad))) << '"' << bad << '"';
    EXPECT_EQ(RotationFromText(QStringLiteral("30")), 30);
    EXPECT_EQ(RotationFromText(QStringLiteral("-12.5")), -12.5);
    EXPECT_EQ(RotationFromText(QStringLiteral(" 45 ")), 45);
    EXPECT_EQ(RotationFromText(QStringLiteral("0.5")), 0.5);
}

// The dataset prefix is looked at first. room_ and cosmetic_ are the kind themselves, object_ goes
// on to the type and then to the level, and the other prefixes tried give an empty kind even for a
// wall.
TEST(ObjectKind, ByDatasetThenLevelThenType)
{
    struct Case {
        const char* dataset;
        const char* level;
        const char* type;
        const char* kind;
    };
    // Types such as label and distance are no kinds of their own, so the level shows through. The
    // level is passed on as it stands, which is why the text "NULL" comes back unchanged. The
    // number after the underscore plays no part: object_3 and object_99 follow the same rule.
    const Case cases[] = {
        {"object_3", "", "door", "door_"},
        {"object_3", "", "wall", "wall_"},
        {"object_3", "", "column", "column_"},
        {"object_3", "", "window", "window_"},
        {"object_3", "", "empty", "empty_"},
        {"object_3", "house", "label", "house"},
        {"object_3", "NULL", "label", "NULL"},
        {"object_3", "land", "", "land"},
        // type_ overrides level_.
        {"object_3", "house", "wall", "wall_"},
        {"object_99", "line-el", "distance", "line-el"},
        {"room_3", "house", "wall", "room_"},
        {"cosmetic_3", "", "123", "cosmetic_"},
        {"x_3", "house", "wall", ""},
        {"main_3", "", "wall", ""},
        {"blago_99", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectKindOf(QString::fromLatin1(c.dataset), QString::fromLatin1(c.level),
                               QString::fromLatin1(c.type)),
                  QString::fromLatin1(c.kind))
            << c.dataset << " " << c.level << " " << c.type;
}

TEST(QuickMenuChoice, BySelectionDatasetTypeAndGeometry)
{
    using namespace engine;
    // The first four fields describe the selection; special is handed over separately, next to the
    // current floor.
    struct Case {
        int count;
        const char* dataset;
        const char* type;
        int geometry;
        bool special;
        QuickMenu menu;
    };
    const QString floor1 = QStringLiteral("1");
    // The count decides first: 0 gives no menu and 2 gives Many. For a single object the dataset
    // must belong to the current floor; then a known type such as wall wins over the geometry.
    // With an empty type the geometry chooses, and distance falls through to it as well, so a
    // distance text gets the Text menu.
    const Case cases[] = {
        {0, "object_1", "wall", kGeoRegion, false, QuickMenu::None},
        {2, "object_1", "wall", kGeoRegion, false, QuickMenu::Many},
        {1, "object_1", "wall", kGeoRegion, false, QuickMenu::Wall},
        {1, "object_1", "door", kGeoCompound, false, QuickMenu::Door},
        {1, "object_1", "column", kGeoRegion, false, QuickMenu::Door},
        {1, "object_1", "window", kGeoCompound, false, QuickMenu::Door},
        {1, "object_1", "empty", kGeoRegion, false, QuickMenu::Door},
        {1, "object_1", "", kGeoText, false, QuickMenu::Text},
        {1, "object_1", "label", kGeoCompound, false, QuickMenu::Label},
        {1, "object_1", "", kGeoCompound, false, QuickMenu::Group},
        {1, "object_1", "", kGeoPoint, false, QuickMenu::Pt},
        {1, "object_1", "", kGeoRegion, false, QuickMenu::Rect},
        {1, "object_1", "", kGeoCircle, false, QuickMenu::Rect},
        {1, "object_1", "", kGeoSector, false, QuickMenu::Rect},
        {1, "object_1", "", kGeoLine, false, QuickMenu::Line},
        {1, "object_1", "", kGeoBezier, false, QuickMenu::Line},
        {1, "object_1", "", kGeoClosedCurve, false, QuickMenu::None},
        {1, "object_1", "distance", kGeoText, false, QuickMenu::Text},
        {1, "room_1", "", kGeoRegion, false, QuickMenu::Room},
        {1, "cosmetic_1", "", kGeoText, false, QuickMenu::Cosmo},
        {1, "x_1", "", kGeoPoint, false, QuickMenu::None},
        // Another floor's datasets have no menu.
        {1, "object_2", "wall", kGeoRegion, false, QuickMenu::None},
        {1, "room_2", "", kGeoRegion, false, QuickMenu::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseQuickMenu({c.count, QString::fromLatin1(c.dataset),
                                   QString::fromLatin1(c.type), c.geometry},
                                  floor1, c.special),
                  c.menu)
            << c.count << " " << c.dataset << " " << c.type << " " << c.geometry;

    // On the special floors the group, point, area and line cases are the abris menu.
    const QString floor99 = QStringLiteral("99");
    // Fixes the count, the dataset and the special flag, so the lines below differ only in type
    // and geometry.
    const auto on99 = [&](const char* type, int geometry) {
        return ChooseQuickMenu(
            {1, QStringLiteral("object_99"), QString::fromLatin1(type), geometry}, floor99, true);
    };
    EXPECT_EQ(on99("", kGeoLine), QuickMenu::Abris);
    EXPECT_EQ(on99("", kGeoRegion), QuickMenu::Abris);
    EXPECT_EQ(on99("", kGeoPoint), QuickMenu::Abris);
    EXPECT_EQ(on99("", kGeoCompound), QuickMenu::Abris);
    // A label, a text and a wall keep their own menus on a special floor; only the cases that
    // geometry would otherwise decide are replaced.
    EXPECT_EQ(on99("label", kGeoCompound), QuickMenu::Label);
    EXPECT_EQ(on99("", kGeoText), QuickMenu::Text);
    EXPECT_EQ(on99("wall", kGeoRegion), QuickMenu::Wall);
}

TEST(QuickMenuItems, EveryMenuHasItsItemsInOrder)
{
    EXPECT_EQ(QuickMenuName(QuickMenu::Wall), QStringLiteral("PopupMenuQuickWall"));
    EXPECT_EQ(QuickMenuName(QuickMenu::None), QString());
    // Reduces a menu to its item names in list order, so one comparison catches a missing, an
    // extra and a misplaced item.
    const auto names = [](QuickMenu m) {
        QStringList out;
        for (const QuickMenuItem& item : QuickMenuItems(m))
            out << QString::fromLatin1(item.name);
        return out;
    };
    EXPECT_EQ(names(QuickMenu::Wall),
              (QStringList{"POPUP_QUICK_WALL_INFO", "POPUP_QUICK_WALL_RESIZE",
                           "POPUP_QUICK_WALL_MOVE", "POPUP_QUICK_WALL_COPY_STYLE"}));
    // The dash is an entry of its own, so this list has eight entries and the place of the dash is
    // checked too.
    EXPECT_EQ(
        names(QuickMenu::Abris),
        (QStringList{"POPUP_QUICK_ABRIS_INFO", "POPUP_QUICK_ABRIS_VERTEX", "POPUP_QUICK_ABRIS_MOVE",
                     "POPUP_QUICK_ABRIS_CONVERT", "POPUP_QUICK_ABRIS_DIRECTION", "-",
                     "POPUP_QUICK_ABRIS_DEFINE_ASHOUSE", "POPUP_QUICK_ABRIS_OUTSIDE"}));
    EXPECT_EQ(names(QuickMenu::Label), (QStringList{"POPUP_QUICK_LABEL_SETT"}));
    // None is left out because it has no name. The list is written by hand, so a new menu has to
    // be added here to be covered.
    for (QuickMenu m : {QuickMenu::Wall, QuickMenu::Door, QuickMenu::Cosmo, QuickMenu::Text,
                        QuickMenu::Room, QuickMenu::Rect, QuickMenu::Many, QuickMenu::Pt,
                        QuickMenu::Abris, QuickMenu::Group, QuickMenu::Line, QuickMenu::Label}) {
        EXPECT_FALSE(QuickMenuItems(m).empty()) << QuickMenuName(m).toStdString();
        EXPECT_TRUE(QuickMenuName(m).startsWith(QLatin1String("PopupMenuQuick")));
    }
}

TEST(Calculator, ExpressionValueOrErrorText)
{
    bool ok = false;
    // The flag is an optional out parameter: it is passed here and left out in the next calls.
    // 2+3*4 gives 14 and not 20, so multiplication binds tighter.
    EXPECT_EQ(CalculatorResultText(QStringLiteral("2+3*4"), &ok), QStringLiteral("14"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(CalculatorResultText(QStringLiteral("(1.5+2.5)/8")), QStringLiteral("0.5"));
    EXPECT_EQ(CalculatorResultText(QStringLiteral("sqrt(16)")), QStringLiteral("4"));
    // The flag is still true from the first call, so the first bad expression shows that a failure
    // really clears it. Division by zero counts as an error like a syntax fault, and all of them
    // give the same text.
    for (const char* bad : {"", "1/0", "2+", "abc", "1,5"}) {
        EXPECT_EQ(CalculatorResultText(QString::fromLatin1(bad), &ok),
                  QString::fromUtf8("Ошибка в выражении"))
            << bad;
        EXPECT_FALSE(ok);
    }
}
