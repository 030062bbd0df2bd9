/*
 * Appends to a key/value list and searches it from the front, so a repeated key stays stored
 * behind its first entry.
 */
#include "common/list_items.h"

#include "common/number_text.h"

namespace common {

void ClearListItems(TDinListItem& list)
{
    list.clear();
}

void AddListItem(TDinListItem& list, const QString& key, const QString& value)
{
    list.append({key, value == QLatin1String("NULL") ? QString() : value});
}

QString ListItemValue(const TDinListItem& list, const QString& key, const QString& option)
{
    for (const TListItems& item : list) {
        if (item.Key != key)
            continue;
        // An empty value skips the conversion and comes back empty, not as "0".
        if (option == QLatin1String("askm") && !item.Value.isEmpty())
            return FloatToStr(TryStrToFloat(item.Value).value_or(0.0) / 1000.0);
        return item.Value;
    }
    return QString();
}

} // namespace common
