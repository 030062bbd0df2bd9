/*
 * Gives each test its own project on disk: SetUp creates the data source, then the floor's
 * datasets in it, then an edit history over it, and the accessors look the datasets up by name.
 * They need the open data source, so a derived SetUp calls this one before using them.
 */
#pragma once

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/edit_history.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/project_datasets.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace walls::test {

// A new project in a temporary folder with the datasets of floor 1, and the map's history.
class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kvz = workspace.CreateDataSource(QDir(dir.path()).filePath(QStringLiteral("plan.sdb")),
                                         QStringLiteral("kvz"));
        ASSERT_TRUE(kvz) << engine::EngineError().Description().toStdString();
        ASSERT_TRUE(project::CreateFloorDatasets(*kvz, 1));
        history = std::make_unique<engine::EditHistory>(kvz);
    }

    engine::DatasetPtr Objects() const { return kvz->Datasets().Item(QStringLiteral("object_1")); }
    engine::DatasetPtr Main() const { return kvz->Datasets().Item(QStringLiteral("main_1")); }
    // The kinds (type_) of the wall layer's records, in their order.
    QStringList MainKeys()
    {
        QStringList keys;
        engine::RecordsetPtr rs = Main()->Query(QString());
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            keys << rs->GetFieldValueText(QStringLiteral("type_"));
        // Empty when the layer has no records, as the loop then ends before its first step.
        return keys;
    }

    // Declared first and so destroyed last: the history, the data source and the workspace are
    // gone before the folder is deleted.
    QTemporaryDir dir;
    engine::Workspace workspace;
    engine::DataSourcePtr kvz;
    std::unique_ptr<engine::EditHistory> history;
};

} // namespace walls::test
