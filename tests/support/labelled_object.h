#pragma once

// A structure of a floor's object dataset with one label made by the real label tools, its
// leader's object end pinned where it is stored (anchor "0", as after the user dragged it), and
// the leader read back after a rebuild: what the edits that move objects and labels are
// checked against.

#include "annotation/label_rules.h"
#include "annotation/label_tools.h"
#include "engine/dataset.h"
#include "engine/filter.h"
#include "engine/geometry.h"
#include "engine/recordset.h"

#include <gtest/gtest.h>

#include <optional>

namespace kvz::test {

struct LabelledObject {
    qint64 object = 0;
    qint64 textRow = 0;
    qint64 lineRow = 0;
    QString labelId;
    engine::Point objectEnd; // where the leader meets the object
};

inline engine::RecordsetPtr LabelRow(engine::Dataset& objects, const QString& labelId,
                                     const char* part)
{
    engine::RecordsetPtr rs = objects.Query(engine::FilterAnd(
        {engine::FieldEquals(QStringLiteral("field2"), labelId),
         engine::FieldEquals(QStringLiteral("field3"), QString::fromLatin1(part))}));
    if (!rs || !rs->MoveFirst())
        return nullptr;
    return rs;
}

// A house (level_ "house") of that outline and id_ in `objects`, labelled at labelAt with a
// leader; objectEnd is where the label tools put the leader's object end.
inline LabelledObject AddLabelledHouse(annotation::LabelTools& labels, engine::Dataset& objects,
                                       const engine::Geometry& outline, const QString& id,
                                       const engine::Point& labelAt)
{
    LabelledObject out;
    engine::RecordsetPtr rs = objects.Query(QStringLiteral("-1>0"));
    EXPECT_TRUE(rs->AddNew(outline));
    rs->SetFieldValue(QStringLiteral("id_"), id);
    rs->SetFieldValue(QStringLiteral("level_"), QStringLiteral("house"));
    rs->SetFieldValue(QStringLiteral("letter"), QString::fromUtf8("А"));
    EXPECT_TRUE(rs->Update());
    out.object = rs->GetID();
    labels.CreateLabel(*rs, objects.Name(), QString(), QString(), true, true, &labelAt, false,
                       false, QString());
    engine::RecordsetPtr text = objects.Query(
        engine::FilterAnd({engine::FieldEquals(QStringLiteral("field1"), id),
                           engine::FieldEquals(QStringLiteral("field3"), QStringLiteral("text"))}));
    EXPECT_TRUE(text && text->MoveFirst());
    if (!text || !text->MoveFirst())
        return out;
    out.textRow = text->GetID();
    out.labelId = text->GetFieldValueText(QStringLiteral("field2"));
    annotation::LabelPlacement placement =
        annotation::LabelPlacement::Parse(text->GetFieldValueText(QStringLiteral("field9")));
    placement.Items[6] = QStringLiteral("0");
    EXPECT_TRUE(text->Edit());
    text->SetFieldValue(QStringLiteral("field9"), placement.ToText());
    EXPECT_TRUE(text->Update());
    out.objectEnd = {placement.Number(5).value_or(0), placement.Number(6).value_or(0)};
    if (engine::RecordsetPtr line = LabelRow(objects, out.labelId, "line"))
        out.lineRow = line->GetID();
    return out;
}

// The two ends of the label's leader: the label end, then the object end.
inline std::optional<std::pair<engine::Point, engine::Point>> LeaderOf(engine::Dataset& objects,
                                                                       const QString& labelId)
{
    engine::RecordsetPtr line = LabelRow(objects, labelId, "line");
    const engine::GeometryPtr g = line ? line->GetGeometry() : nullptr;
    if (!g || g->GeometryType() != engine::kGeoLine)
        return std::nullopt;
    const engine::Points part = static_cast<const engine::GeoLine&>(*g).GetPart(1);
    if (part.Count() != 2)
        return std::nullopt;
    return std::pair{part.Item(1), part.Item(2)};
}

} // namespace kvz::test
