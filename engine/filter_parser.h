#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace engine::filter {

// How a field compares: text fields as text, the rest as numbers.
enum class ColumnKind { Text, Integer, Real };

struct Column {
    QByteArray sql; // an expression made of our internal ids only, e.g. a.c3
    ColumnKind kind = ColumnKind::Text;
};

// Maps a field name of the filter to its column; nullopt for an unknown field.
using Resolver = std::function<std::optional<Column>(const QString& name)>;

struct Compiled {
    QByteArray where;   // empty: every record
    QByteArray orderBy; // column list without "ORDER BY"; empty: none
    std::vector<QVariant> params;
};

// Parses the filter (and an optional separate "order by" tail) into parameterised SQL.
// nullopt with *error set when the text does not parse or names an unknown field.
std::optional<Compiled> Compile(const QString& filter, const QString& orderTail,
                                const Resolver& resolve, QString* error);

} // namespace engine::filter
