/*
 * Checks the table that gives wall and column values their drawing style, and the theme filled
 * from it. WallThematicStyles builds pairs of value and style from a base style, a colour list and
 * options; FillWallTheme writes them into a theme, and GetWallThematicStyle leads from an object's
 * type, kind and material back to a style. The base is passed by reference and keeps a floor
 * colour once set, so a test that must not see an earlier colour takes a fresh StyleSet.
 */
#include "styles/style_set.h"
#include "tests/support/qt_printers.h"
#include "walls/wall_thematic.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace walls;

namespace {

// A unique-value theme with the members the thematic uses.
struct Theme {
    bool visible = false;
    QString expression;
    std::vector<std::pair<QString, engine::Style>> items;

    void Clear() { items.clear(); }
    void SetVisible(bool v) { visible = v; }
    void SetExpression(const QString& e) { expression = e; }
    // Returns the number of the new item. Items count from 1, so that is the size after the
    // insertion.
    int AddValue(const QString& v)
    {
        items.emplace_back(v, engine::Style{});
        return static_cast<int>(items.size());
    }
    // The index is 1-based, hence the - 1. With at() an index outside the list throws
    // std::out_of_range instead of writing past the vector.
    bool SetItemStyle(int i, const engine::Style& s)
    {
        items.at(static_cast<std::size_t>(i - 1)).second = s;
        return true;
    }
    int Count() const { return static_cast<int>(items.size()); }
    QString ItemValue(int i) const { return items.at(static_cast<std::size_t>(i - 1)).first; }
    // Optional in type alone: a present item gives a style, and for a wrong index at() throws
    // before an empty result could be returned.
    std::optional<engine::Style> ItemStyle(int i) const
    {
        return items.at(static_cast<std::size_t>(i - 1)).second;
    }
};

// Turns the list into a map for lookup by value. A value listed twice would collapse into one
// entry, so the size of the map also shows that the values are distinct.
std::map<QString, engine::Style> StyleMap(const WallThematicOptions& options,
                                          engine::Style* baseOut = nullptr)
{
    styles::StyleSet set;
    engine::Style& base = set.WallThematicBaseStyle();
    std::map<QString, engine::Style> map;
    for (auto& [value, style] : WallThematicStyles(base, set.WallMaterialColors, options))
        map[value] = style;
    // Copied after the call, because the call can change the base, and by value, because set ends
    // with this function.
    if (baseOut)
        *baseOut = base;
    return map;
}

TEST(WallThematic, StyleTableByKindAndMaterial)
{
    styles::StyleSet set;
    const styles::WallColors& colors = set.WallMaterialColors;
    const auto s = StyleMap({});
    ASSERT_EQ(s.size(), 44u);

    EXPECT_EQ(s.at("wall").FillStyle, 1);
    EXPECT_EQ(s.at("wall").Color, 0xFFFFFFu);
    EXPECT_EQ(s.at("wall").LineWidth, 0);
    EXPECT_EQ(s.at("wall").LineStyle, 5);

    EXPECT_EQ(s.at("wall_2").FillStyle, 1) << "no material: no fill";
    EXPECT_EQ(s.at("wall_1").LineWidth, 3);
    EXPECT_EQ(s.at("wall_3").LineStyle, 101);
    // The first number is the material group, the second the kind. The colour index is the group
    // plus 1 up to wall_6, which has colors[7], and the group plus 2 from wall_7 with colors[9] to
    // wall_10 with colors[12].
    EXPECT_EQ(s.at("wall_0_0").FillColor, colors[1]);
    EXPECT_EQ(s.at("wall_1_2").FillColor, colors[2]);
    EXPECT_EQ(s.at("wall_1_2").LineWidth, 1);
    EXPECT_EQ(s.at("wall_2_3").FillColor, colors[3]);
    EXPECT_EQ(s.at("wall_3_1").FillColor, colors[4]);
    EXPECT_EQ(s.at("wall_6_0").FillColor, colors[7]);
    EXPECT_EQ(s.at("wall_8_0").FillColor, colors[10]);
    EXPECT_EQ(s.at("wall_9_3").FillColor, colors[11]);
    EXPECT_EQ(s.at("wall_9_3").LineStyle, 101);

    const engine::Style& cinder = s.at("wall_5_1");
    EXPECT_EQ(cinder.FillColor, 0x0000FFu);
    // Here the group's colour goes into the background and the foreground has a fixed one. The
    // fill must not be transparent, or the background colour would not show.
    EXPECT_EQ(cinder.FillBackColor, colors[6]);
    EXPECT_EQ(cinder.FillStyle, 953022);
    EXPECT_FALSE(cinder.FillTransparent);
    EXPECT_EQ(cinder.LineWidth, 3);
    const engine::Style& concrete = s.at("wall_7_2");
    EXPECT_EQ(concrete.FillColor, 0xFF0000u);
    EXPECT_EQ(concrete.FillBackColor, colors[9]);
    EXPECT_EQ(concrete.FillStyle, 953022);

    EXPECT_EQ(s.at("wall_4").FillColor, colors[5]);
    EXPECT_EQ(s.at("wall_4").LineStyle, 5);
    EXPECT_EQ(s.at("wall_4").LineWidth, 0);
    EXPECT_EQ(s.at("column").LineWidth, 1);
    EXPECT_EQ(s.at("column").FillStyle, set.WallThematicBaseStyle().FillStyle);
    EXPECT_EQ(s.at("wall_10_0").FillColor, colors[12]);
    EXPECT_EQ(s.at("wall_10_0").Color, colors[12]);
    EXPECT_EQ(s.at("wall_10_0").LineStyle, 0);
}

TEST(WallThematic, ContourModeDrawsEveryValueAsContour)
{
    WallThematicOptions options;
    options.HideWalls = true;
    options.FloorSpecColor = QStringLiteral("clBlue");
    for (const auto& [value, style] : StyleMap(options)) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(style.LineWidth, 1);
        EXPECT_EQ(style.FillStyle, 1);
        // Holds for "wall" and "wall_10_0" as well, although a floor colour leaves those two alone
        // when the walls are not hidden.
        EXPECT_EQ(style.Color, 0xFF7100u);
    }
}

TEST(WallThematic, ThinCapitalChangesOnlyLoadBearingValues)
{
    WallThematicOptions thin;
    thin.CapitalNoBold = true;
    const auto bold = StyleMap({});
    const auto light = StyleMap(thin);
    int changed = 0;
    for (const auto& [value, style] : bold) {
        SCOPED_TRACE(value.toStdString());
        const bool capital = value.endsWith(QLatin1String("_1"));
        if (capital) {
            EXPECT_EQ(style.LineWidth, 3);
            EXPECT_EQ(light.at(value).LineWidth, 1);
            // Counted so that the test cannot pass on a table without such values.
            ++changed;
        } else {
            // Compares whole styles, so a change to another field would show as well.
            EXPECT_EQ(style, light.at(value));
        }
    }
    EXPECT_EQ(changed, 10); // "wall_1" and the nine material groups of kind 1
}

TEST(WallThematic, FloorColourGoesIntoTheBase)
{
    WallThematicOptions blue;
    blue.FloorSpecColor = QStringLiteral("clBlue");
    engine::Style base;
    for (const auto& [value, style] : StyleMap(blue, &base)) {
        SCOPED_TRACE(value.toStdString());
        if (value == "wall")
            EXPECT_EQ(style.Color, 0xFFFFFFu);
        else if (value == "wall_10_0")
            EXPECT_EQ(style.Color, 0u);
        else
            EXPECT_EQ(style.Color, 0xFF7100u);
    }
    EXPECT_EQ(base.Color, 0xFF7100u);

    // Back to black, and a colour name of neither kind keeps what the base has.
    styles::StyleSet set;
    // One base goes through three calls, and their order matters: blue sets it to 0xFF7100, clRed
    // leaves that as it is, and clBlack sets 0. Without blue first, an ignored red could not be
    // told from the starting colour.
    engine::Style& live = set.WallThematicBaseStyle();
    (void)WallThematicStyles(live, set.WallMaterialColors, blue);
    WallThematicOptions other;
    other.FloorSpecColor = QStringLiteral("clRed");
    // The fourth entry serves as an ordinary value that takes its line colour from the base.
    EXPECT_EQ(WallThematicStyles(live, set.WallMaterialColors, other)[3].second.Color, 0xFF7100u);
    WallThematicOptions black;
    black.FloorSpecColor = QStringLiteral("clBlack");
    EXPECT_EQ(WallThematicStyles(live, set.WallMaterialColors, black)[3].second.Color, 0u);
}

TEST(WallThematic, ThemeHoldsExactly44ValuesAndLooksThemUp)
{
    styles::StyleSet set;
    Theme theme;
    theme.AddValue(QStringLiteral("stale"));
    // The theme starts with a leftover value and is filled twice. If filling did not clear it
    // first, the count would be 1 + 44 + 44 = 89.
    for (int i = 0; i < 2; ++i)
        FillWallTheme(theme, set.WallThematicBaseStyle(), set.WallMaterialColors, {});
    ASSERT_EQ(theme.Count(), 44);
    EXPECT_TRUE(theme.visible);
    EXPECT_EQ(theme.expression, QStringLiteral("type_"));
    // The positions are fixed here because the lookups below name the expected style by its
    // number.
    EXPECT_EQ(theme.ItemValue(1), QStringLiteral("wall"));
    EXPECT_EQ(theme.ItemValue(18), QStringLiteral("column"));
    EXPECT_EQ(theme.ItemValue(34), QStringLiteral("wall_3"));
    EXPECT_EQ(theme.ItemValue(44), QStringLiteral("wall_10_0"));

    auto styleOf = [&](const char* type, const char* kind, const char* material) {
        return GetWallThematicStyle(theme, QString::fromUtf8(type), QString::fromUtf8(kind),
                                    QString::fromUtf8(material));
    };
    auto valueStyle = [&](int i) { return theme.ItemStyle(i); };
    EXPECT_EQ(styleOf("wall", "Неполная", "Перегородка"), valueStyle(44));
    EXPECT_EQ(styleOf("wall", "Условная", ""), valueStyle(1));
    EXPECT_EQ(styleOf("wall", "Капитальная", "Кирпич"), valueStyle(8));
    // The last matching rule wins: a brick column is drawn as "column", a metal one as metal.
    EXPECT_EQ(styleOf("column", "", "Кирпич"), valueStyle(18));
    EXPECT_EQ(styleOf("column", "", "Металл"), valueStyle(30));
    // The metal rule comes after the column rule and replaces its key, so this column gets
    // material group 8 with kind 0, the 30th value of the theme.
    EXPECT_EQ(WallThematicLookupKey(QStringLiteral("column"), QString(), QStringLiteral("Металл")),
              QStringLiteral("wall_8_0"));

    Theme empty;
    // With no values the lookup gives an empty result. It must not ask for an item, since at()
    // would throw.
    EXPECT_FALSE(GetWallThematicStyle(empty, QStringLiteral("wall"), QString(), QString()));
}

} // namespace
