#pragma once

#include "engine/style.h"
#include "styles/style_set.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace walls {

// The group of a wall or column record of the wall layer (its WallThematicKey): the first rule
// of the re-combination table that matches its type_, obj_name (kind) and field1 (material);
// empty when none does (a conventional wall, a material outside the list).
[[nodiscard]] QString WallThematicKey(const QString& type, const QString& kind,
                                      const QString& material);
// The key under which the thematic draws such a description: the last rule that matches
// ("column" wins over the materials 0-4, not over 5-9); "wall" when none does.
[[nodiscard]] QString WallThematicLookupKey(const QString& type, const QString& kind,
                                            const QString& material);

// The 44 values of the wall theme in the order they are added ("wall" first, "wall_10_0" last).
[[nodiscard]] const QStringList& WallThematicValues();
// The order in which the re-combination pass writes its groups ("wall" first).
[[nodiscard]] const QStringList& WallGroupWriteOrder();

// The view switches of the thematic.
struct WallThematicOptions {
    bool HideWalls = false;     // ACT_SETT_HIDE_WALL: walls as contours only
    bool CapitalNoBold = false; // ACT_CAPITAL_NOBOLD: load-bearing walls drawn thin
    QString FloorSpecColor;     // "clBlack", "clBlue" or anything else (base colour kept)
};

// The style of each theme value, in WallThematicValues order. The floor colour is set into
// base (it stays there, as the thematic's base style keeps the last floor's colour).
[[nodiscard]] std::vector<std::pair<QString, engine::Style>>
WallThematicStyles(engine::Style& base, const styles::WallColors& colors,
                   const WallThematicOptions& options);

// The text of the thematic's error message when the wall layer or its theme is missing.
[[nodiscard]] QString WallThematicLoadError();

// ApplyWallThematic's body on a unique-value theme (Clear, SetVisible, SetExpression, AddValue,
// SetItemStyle, as the map layer's theme offers them): exactly 44 values on "type_".
template <class Theme>
void FillWallTheme(Theme& theme, const std::vector<std::pair<QString, engine::Style>>& values)
{
    theme.Clear();
    theme.SetVisible(true);
    theme.SetExpression(QStringLiteral("type_"));
    for (const auto& [value, style] : values) {
        const int index = theme.AddValue(value);
        theme.SetItemStyle(index, style);
    }
}
template <class Theme>
void FillWallTheme(Theme& theme, engine::Style& base, const styles::WallColors& colors,
                   const WallThematicOptions& options)
{
    FillWallTheme(theme, WallThematicStyles(base, colors, options));
}

// GetWallThematicStyle's lookup in a theme (Count, ItemValue, ItemStyle): the style of the
// value the description is drawn with; none when the theme lacks it.
template <class Theme>
std::optional<engine::Style> GetWallThematicStyle(const Theme& theme, const QString& objectType,
                                                  const QString& kind, const QString& material)
{
    const QString key = WallThematicLookupKey(objectType, kind, material);
    for (int i = 1; i <= theme.Count(); ++i)
        if (theme.ItemValue(i) == key)
            return theme.ItemStyle(i);
    return std::nullopt;
}

} // namespace walls
