#pragma once

// Records a test stores itself, before the command under test runs.

#include "engine/dataset.h"
#include "engine/geometry.h"
#include "engine/recordset.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>

namespace kvz::test {

// A new record of dataset with that geometry and those field values; its QmID.
inline qint64 AddRecord(engine::Dataset& dataset, const engine::Geometry& g,
                        const std::map<QString, QString>& fields = {})
{
    const engine::RecordsetPtr rs = dataset.Query(QStringLiteral("-1>0"));
    EXPECT_TRUE(rs && rs->AddNew(g));
    if (!rs)
        return 0;
    for (const auto& [name, value] : fields)
        EXPECT_TRUE(rs->SetFieldValue(name, value)) << name.toStdString();
    EXPECT_TRUE(rs->Update());
    return rs->GetID();
}

} // namespace kvz::test
