/*
 * Checks how a style key and its text become a typed value and how that value lands in a geometry.
 * Text goes through ParseStyleProperty, which gives nothing for a value of the wrong kind, and the
 * result goes to ApplyStylePropertyTo together with the map scale. The scale matters because a
 * text size is held either as a fixed paper size or as a height in map units; the conversions
 * between the two are pinned first. The last tests cover the commands that switch a text style's
 * anchor and its fixed state.
 */
#include "engine/geometry.h"
#include "engine/geometry_shapes.h"
#include "engine/geometry_text.h"
#include "styles/style_property.h"
#include "styles/text_size.h"

#include <gtest/gtest.h>

using namespace styles;

namespace {

constexpr double k100 = 0.01; // 1:100

TEST(TextSize, PointsAgainstHeights)
{
    // A point counts as 3.5 fixed units, and a fixed unit is worth 0.0001 / scale map units: 10
    // points are 35, and at 1:100 that is 35 × 0.0001 × 100 = 0.35.
    EXPECT_EQ(TextSizeToFixedHeight(10), 35);
    // Halves to even: 7 × 3.5 = 24.5.
    EXPECT_EQ(TextSizeToFixedHeight(7), 24);
    EXPECT_EQ(TextSizeToFixedHeight(5), 18);
    EXPECT_DOUBLE_EQ(TextSizeToMapUnits(10, k100), 0.35);
    EXPECT_DOUBLE_EQ(TextSizeToMapUnits(10, 1.0 / 500), 1.75);
    EXPECT_EQ(MapUnitsToTextSize(true, 35, 0, k100), 10);
    EXPECT_EQ(MapUnitsToTextSize(false, 0, 0.35, k100), 10);
    // 0.27 at 1:100 is 27 fixed units, and 27 / 3.5 = 7.71, so the nearest whole size is 8.
    EXPECT_EQ(MapUnitsToTextSize(false, 0, 0.27, k100), 8);
}

TEST(StyleProperty, ValueTypes)
{
    struct Case {
        const char* key;
        const char* text;
        bool accepted;
    };
    // Whole numbers may be decimal or hexadecimal with $, yes/no values are the Russian words in
    // either letter case, and fractions need a point, not a comma. An empty text is a valid
    // font_name but not a valid line_style.
    const Case cases[] = {
        {"font_size", "12", true},
        {"font_size", "1.5", false},
        {"font_size", "$10", true},
        {"font_size", "abc", false},
        {"font_bold", "ДА", true},
        {"font_bold", "нет", true},
        {"font_bold", "yes", false},
        {"font_bold", "1", false},
        {"brush_color", "-5", false},
        {"brush_color", "clRed", true},
        {"brush_color", "$00DFDFDF", true},
        {"brush_color", "16777215", true},
        {"brush_color", "notacolour", false},
        {"font_rotate", "12.5", true},
        {"font_rotate", "12,5", false},
        {"font_name", "", true},
        {"line_style", "", false},
        {"symbol_rotate", "45", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ParseStyleProperty(QString::fromUtf8(c.key), QString::fromUtf8(c.text)).has_value(),
            c.accepted)
            << c.key << " " << c.text;
    EXPECT_FALSE(IsStylePropertyKey(QStringLiteral("font_weight")));
    // The angle is given in degrees and kept in tenths, so 45 becomes 450.
    EXPECT_DOUBLE_EQ(
        ParseStyleProperty(QStringLiteral("symbol_rotate"), QStringLiteral("45"))->Number, 450);
    EXPECT_EQ(
        static_cast<engine::ColorRef>(
            ParseStyleProperty(QStringLiteral("line_color"), QStringLiteral("$00DFDFDF"))->Int),
        14671839u);
}

TEST(StyleProperty, TargetsByGeometryType)
{
    for (int t : {3, 23, 5, 11, 20})
        EXPECT_TRUE(PropertyFits(PropertyTarget::Line, t)) << t;
    EXPECT_FALSE(PropertyFits(PropertyTarget::Line, 7));
    EXPECT_FALSE(PropertyFits(PropertyTarget::Fill, 3));
    EXPECT_TRUE(PropertyFits(PropertyTarget::Fill, 12));
    EXPECT_FALSE(PropertyFits(PropertyTarget::Text, 1000));
}

TEST(StyleProperty, FontSizeFollowsTheFixedState)
{
    engine::GeoText fixed;
    fixed.GetTextStyle().FixedSize = true;
    fixed.GetTextStyle().FontHeight = 0.5;
    const auto size = ParseStyleProperty(QStringLiteral("font_size"), QStringLiteral("12"));
    ASSERT_TRUE(ApplyStylePropertyTo(fixed, *size, k100));
    EXPECT_EQ(fixed.GetTextStyle().FixedFontSize, 42);
    // Only the size in use changes: the fixed size takes 12 × 3.5 = 42 while the map height keeps
    // its 0.5.
    EXPECT_DOUBLE_EQ(fixed.GetTextStyle().FontHeight, 0.5);

    engine::GeoText scalable;
    scalable.GetTextStyle().FontWidth = 0.2;
    ASSERT_TRUE(ApplyStylePropertyTo(scalable, *size, k100));
    EXPECT_DOUBLE_EQ(scalable.GetTextStyle().FontHeight, 0.42);
    // Setting the map height also clears the width, so the 0.2 set above does not survive.
    EXPECT_DOUBLE_EQ(scalable.GetTextStyle().FontWidth, 0);
}

TEST(StyleProperty, FontFixedKeepsTheMapHeight)
{
    engine::GeoText t;
    t.GetTextStyle().FontHeight = 0.35; // 10 points at 1:100
    const auto on = ParseStyleProperty(QStringLiteral("font_fixed"), QString::fromUtf8("да"));
    const auto off = ParseStyleProperty(QStringLiteral("font_fixed"), QString::fromUtf8("нет"));
    ApplyStylePropertyTo(t, *on, k100);
    EXPECT_TRUE(t.GetTextStyle().FixedSize);
    EXPECT_EQ(t.GetTextStyle().FixedFontSize, 35);
    // Shown at another scale, then made scalable again: the old map height is back.
    ApplyStylePropertyTo(t, *off, 1.0 / 500);
    // Recomputing from the fixed 35 at 1:500 would give 1.75, so the 0.35 below shows that
    // switching off reuses the stored height.
    EXPECT_FALSE(t.GetTextStyle().FixedSize);
    EXPECT_DOUBLE_EQ(t.GetTextStyle().FontHeight, 0.35);
}

TEST(StyleProperty, OtherKeysWriteTheirProperty)
{
    engine::GeoPoint p(0, 0);
    ASSERT_TRUE(ApplyStylePropertyTo(
        p, *ParseStyleProperty(QStringLiteral("symbol_rotate"), QStringLiteral("45")), k100));
    EXPECT_DOUBLE_EQ(p.GetStyle()->SymbolAngle, 450);
    engine::GeoRect r(engine::Rect{0, 1, 1, 0});
    ASSERT_TRUE(ApplyStylePropertyTo(
        r, *ParseStyleProperty(QStringLiteral("brush_transparent"), QString::fromUtf8("Да")),
        k100));
    EXPECT_TRUE(r.GetStyle()->FillTransparent);
    // A key of another target leaves the geometry alone.
    engine::GeoText t;
    EXPECT_FALSE(ApplyStylePropertyTo(
        t, *ParseStyleProperty(QStringLiteral("line_color"), QStringLiteral("255")), k100));
}

TEST(TextCommands, AnchorSwitch)
{
    const int expected[9] = {7, 7, 7, 1, 1, 1, 1, 1, 1};
    for (int a = 0; a < 9; ++a)
        EXPECT_EQ(InvertedTextAlign(a), expected[a]) << a;
    // The switch is not its own inverse: 0 goes to 7, and 7 goes to 1, not back to 0.
    EXPECT_EQ(InvertedTextAlign(InvertedTextAlign(0)), 1);
}

TEST(TextCommands, FixedAndScalableRoundTrip)
{
    engine::TextStyle s;
    s.FixedSize = true;
    s.FixedFontSize = 35;
    // Unlike the font_fixed property, this switch derives the new size from the old one at the
    // given scale. It returns true when the state changed and false when the style was in that
    // state already.
    EXPECT_TRUE(SetTextStyleFixed(s, false, k100));
    EXPECT_DOUBLE_EQ(s.FontHeight, 0.35);
    EXPECT_EQ(s.FontWidth, 0);
    EXPECT_TRUE(SetTextStyleFixed(s, true, 1.0 / 200));
    // The look is kept at the scale of the switch: 0.35 m at 1:200 are 5 points.
    EXPECT_EQ(s.FixedFontSize, 18);
    s.FixedFontSize = 35;
    EXPECT_FALSE(SetTextStyleFixed(s, true, k100));
    SetTextStyleFixed(s, false, k100);
    SetTextStyleFixed(s, true, k100);
    EXPECT_EQ(s.FixedFontSize, 35);
}

} // namespace
