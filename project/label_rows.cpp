/*
 * Keeps label records in step with the records they belong to when an edit moves or copies them.
 * For a move, NoteMove first collects the moves of the other records by id, and MovePlacement then
 * rewrites the ends held in a label's placement text. For a copy, NoteCopy collects old and new
 * ids before RelinkCopy points the copied label at its object's copy. The collected maps serve one
 * round of an edit, until Clear.
 */
#include "project/label_rows.h"

#include "common/number_text.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/filter.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "project/object_id.h"

#include <QStringList>

namespace project {
namespace {

const QString kType = QStringLiteral("type_");
const QString kId = QStringLiteral("id_");
const QString kTarget = QStringLiteral("field1");
const QString kLabelId = QStringLiteral("field2");
const QString kPart = QStringLiteral("field3");
const QString kPlacement = QStringLiteral("field9");

// A field as the program reads it: the engine's "NULL" is no value.
QString Value(const engine::Recordset& rs, const QString& field)
{
    const QString v = rs.GetFieldValueText(field);
    return v == QLatin1String("NULL") ? QString() : v;
}

} // namespace

PointMove MoveBy(const engine::Affine& move)
{
    // The transform is captured by value, so the returned function may outlive the argument.
    return [move](const engine::Point& p) { return move.Apply(p); };
}

bool MoveLabelPlacement(QString& placement, const PointMove& labelEnd, const PointMove& objectEnd)
{
    QStringList items = placement.split(QLatin1Char(';'));
    if (items.size() < 6)
        return false;
    const auto number = [&](int i) {
        return common::TryStrToFloat(QString(items[i]).replace(QLatin1Char(','), QLatin1Char('.')));
    };
    // All four numbers are parsed before anything is written, so a refusal leaves the text
    // untouched. With "a;b;10;20;30,5;40", a label move of +5 in X and an empty object move, the
    // result is "a;b;15;20;30,5;40": an end that does not move keeps its original spelling, comma
    // included.
    const std::optional<double> lx = number(2), ly = number(3), ox = number(4), oy = number(5);
    if (!lx || !ly || !ox || !oy)
        return false;
    const auto write = [&](int i, const PointMove& move, engine::Point p) {
        if (!move)
            return;
        p = move(p);
        items[i] = common::FloatToStr(p.X);
        items[i + 1] = common::FloatToStr(p.Y);
    };
    write(2, labelEnd, {*lx, *ly});
    write(4, objectEnd, {*ox, *oy});
    placement = items.join(QLatin1Char(';'));
    return true;
}

bool IsLabelRow(const engine::Recordset& rs)
{
    return rs.GetFieldValueText(kType) == QLatin1String("label");
}

// Order within each group is kept: for label, wall, label, room the result is 2, 4, 1, 3. The scan
// moves the recordset's current position, so callers must call MoveTo again.
std::vector<int> LabelRowsLast(engine::Recordset& rs)
{
    std::vector<int> objects;
    std::vector<int> labels;
    for (int i = 1; i <= rs.RecordCount(); ++i)
        if (rs.MoveTo(i))
            (IsLabelRow(rs) ? labels : objects).push_back(i);
    objects.insert(objects.end(), labels.begin(), labels.end());
    return objects;
}

QString NewLabelId(engine::DataSource& kvz, engine::Dataset& labels)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString id = NewObjectId(kvz);
        if (id.isEmpty())
            return id;
        engine::RecordsetPtr used =
            labels.Query(engine::FilterAnd({engine::FieldEquals(kType, QStringLiteral("label")),
                                            engine::FieldEquals(kLabelId, id)}),
                         false);
        if (!used || used->RecordCount() == 0)
            return id;
    }
    return QString();
}

void LabelRowsFollow::NoteMove(const engine::Recordset& record, PointMove move)
{
    if (IsLabelRow(record))
        return;
    // Records without an id are left out, so a label with no target cannot match an entry in
    // moves_.
    const QString id = Value(record, kId);
    if (!id.isEmpty())
        moves_[id] = std::move(move);
}

bool LabelRowsFollow::MovePlacement(engine::Recordset& row, const PointMove& own) const
{
    if (!IsLabelRow(row) || row.GetFieldValueText(kPart) != QLatin1String("text"))
        return true;
    QString placement = Value(row, kPlacement);
    const auto object = moves_.find(Value(row, kTarget));
    const PointMove objectEnd = object != moves_.end() ? object->second : PointMove();
    if (!MoveLabelPlacement(placement, own, objectEnd))
        return true;
    return row.SetFieldValue(kPlacement, placement);
}

void LabelRowsFollow::NoteCopy(const QString& oldId, const QString& newId)
{
    if (!oldId.isEmpty() && !newId.isEmpty())
        copies_[oldId] = newId;
}

QString LabelRowsFollow::RelinkCopy(engine::Recordset& row, engine::DataSource& kvz,
                                    engine::Dataset& labels)
{
    if (!IsLabelRow(row))
        return {};
    const auto copy = copies_.find(Value(row, kTarget));
    if (copy != copies_.end() && !row.SetFieldValue(kTarget, copy->second))
        return engine::EngineError().Description();
    // The key is the old label id, so the first row of a label draws a new id and its other rows
    // reuse it. If none was found the entry stays empty, and the next row tries again.
    QString& id = labelIds_[Value(row, kLabelId)];
    if (id.isEmpty())
        id = NewLabelId(kvz, labels);
    if (id.isEmpty())
        return NoFreeObjectIdText();
    if (!row.SetFieldValue(kLabelId, id))
        return engine::EngineError().Description();
    return {};
}

void LabelRowsFollow::Clear()
{
    moves_.clear();
    copies_.clear();
    // Dropping these too gives the next clone step new label ids instead of those of the previous
    // copy.
    labelIds_.clear();
}

} // namespace project
