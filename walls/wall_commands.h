#pragma once

#include <QString>

#include <optional>

namespace walls {

// WallKindIndex read back from a stored obj_name by the wall settings command: "NULL" and the
// empty text count as "Не задан" (0), "Условная" is 0 too; another text gives nothing (the
// setting stays).
[[nodiscard]] std::optional<int> CopiedWallKindIndex(const QString& objName);
// WallMaterialIndex read back from field1 the same way.
[[nodiscard]] std::optional<int> CopiedWallMaterialIndex(const QString& field1);

} // namespace walls
