#pragma once

// What the object operations (geometry_operations.cpp and operations_*.cpp) share besides the
// class: the text of their common refusal and the record tests they all make.

#include "engine/recordset.h"

#include <QString>

namespace annotation::ops {

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

inline constexpr const char* kNotApplicable = "К этим выделенным объектам функция неприменима.";

inline bool IsLabelRecord(const engine::Recordset& rs)
{
    return rs.GetFieldValueText(QStringLiteral("type_")) == QLatin1String("label");
}

// A wall or a column: the wall layer is built from these records.
inline bool IsWallRecord(const engine::Recordset& rs)
{
    const QString type = rs.GetFieldValueText(QStringLiteral("type_"));
    return type == QLatin1String("wall") || type == QLatin1String("column");
}

} // namespace annotation::ops
