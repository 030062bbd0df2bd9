/*
 * Works out a record's kind key from its dataset's name prefix. The object_ case also reads two
 * field texts of the record, and GetObjectKind gathers these before ObjectKindOf decides.
 */
#include "project/object_kind.h"

#include "engine/recordset.h"

namespace project {

QString ObjectKindOf(const QString& datasetName, const QString& level, const QString& type)
{
    QString kind;
    if (datasetName.startsWith(QLatin1String("object_"))) {
        kind = level;
        static const char* const elements[] = {"wall", "column", "door", "window", "empty"};
        for (const char* element : elements) {
            if (type == QLatin1String(element))
                kind = QLatin1String(element) + QLatin1Char('_');
        }
    }
    if (datasetName.startsWith(QLatin1String("room_")))
        kind = QStringLiteral("room_");
    if (datasetName.startsWith(QLatin1String("cosmetic_")))
        kind = QStringLiteral("cosmetic_");
    return kind;
}

QString GetObjectKind(const QString& datasetName, const engine::Recordset& record)
{
    // The record's fields are read just for an object_ dataset, because ObjectKindOf ignores both
    // texts for other names; those datasets need no level_ or type_ field.
    if (!datasetName.startsWith(QLatin1String("object_")))
        return ObjectKindOf(datasetName, QString(), QString());
    return ObjectKindOf(datasetName, record.GetFieldValueText(QStringLiteral("level_")),
                        record.GetFieldValueText(QStringLiteral("type_")));
}

} // namespace project
