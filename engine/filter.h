#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// Building filter texts for Dataset::Query. A value from a record, a file or the user always
// goes through QuoteLiteral (or FieldEquals), never into the text as it is: the engine binds
// every literal as a parameter, and the quoting keeps the filter's structure intact.
//
// The language: comparisons = <> != < > <= >= between fields and literals, `like`, `and`,
// `or`, `not` in any case, parentheses, 'text' literals with '' for a quote, integers and
// decimals with ".", the system fields QmID, QmUserID, QmArea, QmPerimeter, an optional tail
// "order by a [asc|desc], b". An empty filter selects every record; "-1>0" selects none.
// Fields of text kinds compare as text ('007' stays '007').

// 'text' with each ' doubled.
QString QuoteLiteral(const QString& text);
// field='value', the value quoted.
QString FieldEquals(const QString& field, const QString& value);
// QmID=id.
QString QmIdEquals(qint64 id);
// The terms joined by " and " / " or ", each in parentheses; an empty list gives "".
QString FilterAnd(const QStringList& terms);
QString FilterOr(const QStringList& terms);

} // namespace engine
