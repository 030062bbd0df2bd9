/*
 * Pins the values a StyleSet starts with and the ways to reach and reset them. The styles are
 * turned into text by the codec functions and compared with literal strings, so a changed default
 * and a changed text format both fail here. The other tests check that the alternative accessors
 * return references to the same members, that InitDefaultStyles restores styles in place, and how
 * wall colour keys map to slots.
 */
#include "styles/style_codec.h"
#include "styles/style_set.h"

#include <gtest/gtest.h>

using namespace styles;

namespace {

TEST(StyleSetDefaults, BuiltInStylesAsTheirTexts)
{
    const StyleSet set;
    struct Case {
        const char* member;
        QString text;
        const char* expected;
    };
    // In these texts each field ends with a comma, the last one too. A line gives colour, width
    // and style; a text style has its anchor first, the fixed size third and the map height fifth.
    // One of those two sizes is set while the other is 0: StyleSetkaText has 28 and 0,
    // StyleDefText has 0 and 0.32. The members ending in 500 hold five times the height of their
    // namesakes, as in 0.27 × 5 = 1.35.
    const Case cases[] = {
        {"StyleRoomBorderLine", RegionStyleToStr(set.StyleRoomBorderLine),
         "255,1,0,16777215,16777215,1,-1,"},
        {"StyleRoomSquareText", TextStyleToStr(set.StyleRoomSquareText),
         "1,GOST type A,50,0,0,0,0,0,0,0,-1,0,0,-1,255,16777215,0,"},
        {"StyleRoomDistanceText", TextStyleToStr(set.StyleRoomDistanceText),
         "0,GOST type A,0,0,0.27,0,0,0,0,0,0,0,0,0,0,16777215,0,"},
        {"StyleRoomDistanceText500", TextStyleToStr(set.StyleRoomDistanceText500),
         "0,GOST type A,0,0,1.35,0,0,0,0,0,0,0,0,0,0,16777215,0,"},
        {"StyleSetkaLine", LineStyleToStr(set.StyleSetkaLine), "0,1,2,"},
        {"StyleSetkaText", TextStyleToStr(set.StyleSetkaText),
         "0,Courier New,28,0,0,0,0,0,0,0,0,0,0,-1,0,16777215,0,"},
        {"StyleOppt", PointStyleToStr(set.StyleOppt), "0,100,100001,255,"},
        {"StylePiket", PointStyleToStr(set.StylePiket), "0,100,1300,0,"},
        {"StyleDefSymbol", PointStyleToStr(set.StyleDefSymbol), "0,100,2360,0,"},
        {"StyleDefLine", LineStyleToStr(set.StyleDefLine), "0,1,0,"},
        {"StyleDefRegion", RegionStyleToStr(set.StyleDefRegion), "0,1,0,16777215,16777215,1,-1,"},
        {"StyleDefText", TextStyleToStr(set.StyleDefText),
         "1,GOST type A,0,0,0.32,0,0,0,0,0,0,0,0,0,0,16777215,0,"},
        {"StyleDefText500", TextStyleToStr(set.StyleDefText500),
         "1,GOST type A,0,0,1.6,0,0,0,0,0,0,0,0,0,0,16777215,0,"},
        {"StyleLabelText", TextStyleToStr(set.StyleLabelText),
         "0,GOST type A,0,0,0.27,0,0,0,0,0,0,0,0,0,0,16777215,0,"},
        {"StyleLabelText500", TextStyleToStr(set.StyleLabelText500),
         "0,GOST type A,0,0,1.35,0,0,0,0,0,0,0,0,0,0,16777215,0,"},
        {"StyleLabelLine", LineStyleToStr(set.StyleLabelLine), "0,1,0,"},
        {"WallStyle", RegionStyleToStr(set.WallStyle), "0,1,5,16777215,16777215,1,0,"},
        {"DoorStyle", RegionStyleToStr(set.DoorStyle), "0,1,0,16777215,16777215,0,-1,"},
        {"WindowStyle", RegionStyleToStr(set.WindowStyle), "0,1,0,16777215,16777215,0,-1,"},
        {"OpeningStyle", RegionStyleToStr(set.OpeningStyle), "16777215,1,0,16777215,16777215,0,0,"},
        {"ObjectStyle region", RegionStyleToStr(set.ObjectStyle), "0,1,0,16777215,16777215,0,0,"},
        {"ObjectStyle point", PointStyleToStr(set.ObjectStyle), "0,100,2360,0,"},
        {"DirectionStyle", LineStyleToStr(set.DirectionStyle), "255,1,10000,"},
        {"PreviewTextStyle", TextStyleToStr(set.PreviewTextStyle),
         "1,Arial,57,0,0,0,0,0,0,0,0,0,0,-1,16711680,16777215,0,"},
        {"PreviewLineStyle", LineStyleToStr(set.PreviewLineStyle), "16711680,1,0,"},
        {"PreviewRegionStyle", RegionStyleToStr(set.PreviewRegionStyle),
         "16711680,1,0,16777215,16777215,1,-1,"},
        {"PreviewBaseStyle", LineStyleToStr(set.PreviewBaseStyle), "0,1,0,"},
        {"LabelWorkTextStyle1", TextStyleToStr(set.LabelWorkTextStyle1),
         "0,GOST type A,0,0,0.27,0,0,0,0,0,0,0,0,0,0,16777215,0,"},
        {"LabelWorkLineStyle", LineStyleToStr(set.LabelWorkLineStyle), "0,1,0,"},
        {"WallThematicStyle", RegionStyleToStr(set.WallThematicStyle),
         "0,1,0,16777215,16777215,0,0,"},
    };
    // ObjectStyle appears twice above because one engine style carries both region and point
    // fields, and each codec writes its own part. The member name is printed on failure, since all
    // cases share this source line.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, QString::fromLatin1(c.expected)) << c.member;
    // The ruler size is a plain string without a codec, so it is compared directly.
    EXPECT_EQ(set.StyleRulerSize, QStringLiteral("Стандартный"));
}

TEST(StyleSetDefaults, OtherNamesReachTheSameMembers)
{
    StyleSet set;
    // A write through one name must show up under the other two, which a returned copy would not
    // do.
    set.TrackLineStyle().LineStyle = 124;
    EXPECT_EQ(set.PreviewLineStyle.LineStyle, 124);
    EXPECT_EQ(set.TrackingLineStyle().LineStyle, 124);
    // Addresses are compared, not values: some of these styles start out equal, as the door and
    // window styles do, so equal values would not prove the same member. PreviewStyle leads to
    // ObjectStyle in spite of its name.
    EXPECT_EQ(&set.PreviewStyle(), &set.ObjectStyle);
    EXPECT_EQ(&set.TrackShapeStyle(), &set.PreviewRegionStyle);
    EXPECT_EQ(&set.TrackingRegionStyle(), &set.PreviewRegionStyle);
    EXPECT_EQ(&set.TrackTextStyle(), &set.PreviewTextStyle);
    EXPECT_EQ(&set.TrackingTextStyle(), &set.PreviewTextStyle);
    EXPECT_EQ(&set.TrackLabelStyle(), &set.PreviewBaseStyle);
    EXPECT_EQ(&set.DoorSymbolStyle(), &set.DoorStyle);
    EXPECT_EQ(&set.WindowSymbolStyle(), &set.WindowStyle);
    EXPECT_EQ(&set.OpeningSymbolStyle(), &set.OpeningStyle);
    EXPECT_EQ(&set.WallThematicBaseStyle(), &set.WallThematicStyle);
    EXPECT_EQ(&set.LabelOverrideTextStyle1(), &set.LabelWorkTextStyle1);
    EXPECT_EQ(&set.LabelOverrideTextStyle2(), &set.LabelWorkTextStyle2);
    EXPECT_EQ(&set.LabelOverrideLineStyle(), &set.LabelWorkLineStyle);
}

TEST(StyleSetDefaults, ResetRestoresStylesAndKeepsWallColours)
{
    StyleSet set;
    set.StyleDefLine.LineStyle = 142;
    set.PreviewTextStyle.Color = 0;
    set.StyleRulerSize = QStringLiteral("Крупный");
    set.WallMaterialColors[3] = 0x123456;
    // The reset works on a set in use: it has to overwrite the styles changed above and leave the
    // wall colours alone, so slot 3 keeps 0x123456.
    InitDefaultStyles(set);
    const StyleSet fresh;
    EXPECT_EQ(set.StyleDefLine, fresh.StyleDefLine);
    EXPECT_EQ(set.PreviewTextStyle, fresh.PreviewTextStyle);
    EXPECT_EQ(set.StyleRulerSize, QStringLiteral("Стандартный"));
    EXPECT_EQ(set.WallMaterialColors[3], 0x123456u);
}

TEST(WallColours, DefaultsAndKeySlots)
{
    const WallColors colors;
    // Slots count from 1 and this array from 0, and it needs an entry for each of the SlotCount
    // slots.
    const engine::ColorRef expected[] = {14671839, 11782395, 13290740, 10813439, 7697919,  14671839,
                                         16777215, 16777215, 14671839, 16767152, 12040191, 0};
    for (int slot = 1; slot <= WallColors::SlotCount; ++slot)
        EXPECT_EQ(colors[slot], expected[slot - 1]) << slot;
    for (int key = 1; key <= 7; ++key)
        EXPECT_EQ(WallColors::SlotOfKey(key), key);
    // No key leads to slot 8, so keys from 8 on are shifted by one: 8 goes to 9 and 11 to 12.
    EXPECT_EQ(WallColors::SlotOfKey(8), 9);
    EXPECT_EQ(WallColors::SlotOfKey(11), 12);
}

} // namespace
