// MapInfo text placement: the lower-left corner, height and width of a text's box by its
// alignment, turned and unturned.

#include "output/tab_text.h"

#include "common/geometry_kernel.h"
#include "output/mitab_c.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace kvz::test {
namespace {

using output::ComputeTabTextAnchor;

engine::GeoText Text(int align, double angle = 0, const QString& body = QStringLiteral("Кухня"))
{
    engine::GeoText t;
    engine::TextStyle s;
    s.Align = align;
    s.FontHeight = 1;
    t.SetTextStyle(s);
    t.AddPart({body, 10, 20, angle});
    return t;
}

// The box from (10, 20) to (14, 21) whatever the text says.
engine::Rect FixedBox(const engine::GeoText&)
{
    return engine::Rect{10, 21, 14, 20};
}

TEST(TabTextAnchor, UnturnedByAlignment)
{
    struct Case {
        int align;
        double x, y;
    };
    const Case cases[] = {
        {0, 10, 20},
        {6, 10, 20},
        {1, 10 + 4 / 6.89825, 20},
        {7, 10 + 4 / 6.89825, 20},
        {2, 10 + 4 / 3.449975, 20},
        {8, 10 + 4 / 3.449975, 20},
        {3, 10, 20 + 1.0 / 3},
        {4, 10 + 4 / 6.89825, 20 + 1.0 / 3},
        {5, 10 + 4 / 3.449975, 20 + 1.0 / 3},
        {11, 10, 20}, // unknown codes: the lower-left corner
    };
    for (const Case& c : cases) {
        double x = 0, y = 0, h = 0, w = 0;
        ASSERT_TRUE(ComputeTabTextAnchor(Text(c.align), x, y, h, w, FixedBox)) << c.align;
        EXPECT_NEAR(x, c.x, 1e-9) << c.align;
        EXPECT_NEAR(y, c.y, 1e-9) << c.align;
        EXPECT_DOUBLE_EQ(h, 1.0);
        EXPECT_DOUBLE_EQ(w, 4.0);
    }
}

TEST(TabTextAnchor, TurnedTextsFollowTheirBaseLine)
{
    // A 90° text: its base line runs north from the anchor A = (10, 20), B 0.1 above it.
    const auto at = [](int align, double angle) {
        double x = 0, y = 0, h = 0, w = 0;
        EXPECT_TRUE(ComputeTabTextAnchor(Text(align, angle), x, y, h, w, FixedBox));
        return std::pair{x, y};
    };
    for (int code : {3, 6}) {
        const auto [x, y] = at(code, 90);
        EXPECT_DOUBLE_EQ(x, 10); // the part's own anchor
        EXPECT_DOUBLE_EQ(y, 20);
    }
    {
        // Code 8: S 4 below A along the base line, E = A; the anchor 4/3.449975 from S.
        const auto [x, y] = at(8, 90);
        EXPECT_NEAR(x, 10, 1e-9);
        EXPECT_NEAR(y, 20 - 4 + 4 / 3.449975, 1e-9);
    }
    {
        // Code 7: E 2 above A, S 2 below; the anchor 4/6.89825 above S.
        const auto [x, y] = at(7, 90);
        EXPECT_NEAR(x, 10, 1e-9);
        EXPECT_NEAR(y, 18 + 4 / 6.89825, 1e-9);
    }
    {
        // Code 1: the same base line moved h to its right (east for a text running north).
        const auto [x, y] = at(1, 90);
        EXPECT_NEAR(x, 11, 1e-9);
        EXPECT_NEAR(y, 18 + 4 / 6.89825, 1e-9);
    }
    {
        // Code 4: moved by a third of the height.
        const auto [x, y] = at(4, 90);
        EXPECT_NEAR(x, 10 + 1.0 / 3, 1e-9);
        EXPECT_NEAR(y, 18 + 4 / 6.89825, 1e-9);
    }
    {
        // Code 0: from the flat box's top-left corner (10, 21) along the turned direction,
        // moved h to the right.
        const auto [x, y] = at(0, 90);
        EXPECT_NEAR(x, 11, 1e-9);
        EXPECT_NEAR(y, 21, 1e-9);
    }
    {
        // Unknown codes: the probe point 0.1 along the text.
        const auto [x, y] = at(9, 90);
        EXPECT_NEAR(x, 10, 1e-9);
        EXPECT_NEAR(y, 20.1, 1e-9);
    }
    // The smallest turn already follows these rules.
    const auto [x, y] = at(3, 0.000001);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    const auto [x0, y0] = at(3, 0);
    EXPECT_NEAR(y0, 20 + 1.0 / 3, 1e-12);
    (void)x0;
}

TEST(TabTextAnchor, EmptyTextsAreLeftOut)
{
    double x = 0, y = 0, h = 0, w = 0;
    EXPECT_FALSE(ComputeTabTextAnchor(engine::GeoText(), x, y, h, w, FixedBox));
    EXPECT_FALSE(ComputeTabTextAnchor(Text(0, 0, QString()), x, y, h, w, FixedBox));
}

TEST(TabTextAnchor, RealFontBoxes)
{
    // With the engine's own measure the lower-left anchor is the box corner below the anchor
    // of a top-left text, and the box is as high as the text's line.
    double x = 0, y = 0, h = 0, w = 0;
    ASSERT_TRUE(ComputeTabTextAnchor(Text(0), x, y, h, w));
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 19, 1e-9);
    EXPECT_NEAR(h, 1, 1e-9);
    EXPECT_GT(w, 1.5);
}

TEST(TabTextAnchor, FixedSizeTextsTakeTheirMapHeight)
{
    engine::GeoText t = Text(0);
    t.GetTextStyle().FixedSize = true;
    t.GetTextStyle().FixedFontSize = 35;
    t.GetTextStyle().FontWidth = 2;
    const engine::GeoText exported = output::TextForExport(t, 0.001);
    EXPECT_FALSE(exported.GetTextStyle().FixedSize);
    EXPECT_DOUBLE_EQ(exported.GetTextStyle().FontHeight, 3.5);
    EXPECT_EQ(exported.GetTextStyle().FontWidth, 0);
    EXPECT_TRUE(t.GetTextStyle().FixedSize); // the text itself does not change
    double x = 0, y = 0, h = 0, w = 0;
    ASSERT_TRUE(ComputeTabTextAnchor(exported, x, y, h, w));
    EXPECT_NEAR(h, 3.5, 1e-9);
}

TEST(TabTextAnchor, WrittenTextKeepsLineFeedsOnly)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("t.tab"));
    output::mitab_handle h = output::mitab_c_create(file, QStringLiteral("tab"),
                                                    QStringLiteral("Units \"m\""), 100, 0, 100, 0);
    ASSERT_TRUE(h);
    engine::GeoText t;
    engine::TextStyle s;
    s.FontHeight = 2;
    s.Color = 0x0000FF;
    t.SetTextStyle(s);
    t.AddPart({QString::fromUtf8("Первая\r\nвторая"), 10, 20, 30});
    t.AddPart({QStringLiteral("second part"), 50, 50, 0});
    ASSERT_TRUE(output::WriteTabText(t, h, 0.01, FixedBox));
    output::mitab_c_close(h);
    ASSERT_EQ(output::mitab_c_getlasterrorno(), 0) << output::mitab_c_getlasterrormsg().toStdString();

    h = output::mitab_c_open(file);
    ASSERT_TRUE(h);
    const int id = output::mitab_c_next_feature_id(h, -1);
    output::mitab_feature f = output::mitab_c_read_feature(h, id);
    ASSERT_TRUE(f);
    EXPECT_EQ(output::mitab_c_get_type(f), output::TABFC_Text);
    EXPECT_EQ(output::mitab_c_get_text(f), QString::fromUtf8("Первая\nвторая"));
    EXPECT_NEAR(output::mitab_c_get_text_angle(f), 30, 1e-9);
    EXPECT_NEAR(output::mitab_c_get_text_height(f), 1, 1e-9); // the box height
    EXPECT_EQ(output::mitab_c_get_text_fgcolor(f), 0xFF0000); // red as MapInfo writes it
    EXPECT_EQ(output::mitab_c_get_font(f), QStringLiteral("Arial"));
    output::mitab_c_destroy_feature(f);
    // Only the first part is written.
    EXPECT_EQ(output::mitab_c_next_feature_id(h, id), -1);
    output::mitab_c_close(h);
}

} // namespace
} // namespace kvz::test
