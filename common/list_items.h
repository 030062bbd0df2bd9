#pragma once

#include <QList>
#include <QString>

namespace common {

// An ordered key/value list; keys may repeat and the first match wins.
struct TListItems {
    QString Key;
    QString Value;
};
using TDinListItem = QList<TListItems>;

void ClearListItems(TDinListItem& list);
// Appends (key, value); the engine's null text "NULL" is stored as an empty value.
void AddListItem(TDinListItem& list, const QString& key, const QString& value);
// The value of the first item whose key equals key exactly, empty when none. With the option
// "askm" a non-empty value is read as metres (0 when it is no number) and returned in
// kilometres in the shortest decimal form: 1500 gives "1.5".
[[nodiscard]] QString ListItemValue(const TDinListItem& list, const QString& key,
                                    const QString& option = QString());

} // namespace common
