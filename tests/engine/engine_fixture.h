/*
 * Gives the engine tests a common starting point: a workspace, a folder that is removed after the
 * test, and helpers that fill them with small known data. Create makes a datasource file in the
 * folder, MakeObjects adds a dataset of squares to it, and Reopen opens the file again under the
 * same alias. A failed create or open is recorded with the engine's error text and the null
 * pointer is still returned to the test.
 */
#pragma once

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/recordset.h"
#include "engine/workspace.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvz::test {

inline engine::Rect WideBounds()
{
    return engine::Rect{-10000000, 10000000, 10000000, -10000000};
}

// Corners run counter-clockwise from (x, y) and the ring is left open, since GeoRegion closes it;
// Square(2, 0, 1) gives (2,0), (3,0), (3,1), (2,1).
inline engine::GeoRegion Square(double x, double y, double side)
{
    return engine::GeoRegion(
        engine::Points{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

inline engine::FieldInfo TextField(const QString& name, int size = 10)
{
    engine::FieldInfo f;
    f.Name = name;
    f.FieldType = engine::kFieldText;
    f.Size = size;
    return f;
}

// A workspace over a temporary folder, with one datasource "kvz" made on demand.
class EngineTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    engine::DataSourcePtr Create(const QString& file = QStringLiteral("kvz.sdb"),
                                 const QString& alias = QStringLiteral("kvz"))
    {
        auto ds = ws.CreateDataSource(Path(file), alias, 14);
        // EXPECT rather than ASSERT, because ASSERT can only return from a void function.
        EXPECT_TRUE(ds) << engine::EngineError().Description().toStdString();
        return ds;
    }

    engine::DataSourcePtr Reopen(const QString& file = QStringLiteral("kvz.sdb"),
                                 const QString& alias = QStringLiteral("kvz"),
                                 bool readOnly = false)
    {
        if (ws.Datasources().Item(alias))
            ws.Datasources().Close(alias);
        auto ds = ws.OpenDataSource(Path(file), alias, 14, readOnly);
        EXPECT_TRUE(ds) << engine::EngineError().Description().toStdString();
        return ds;
    }

    // A mixed dataset with type_ and id_ and n squares typed "wall", then "door".
    engine::DatasetPtr MakeObjects(engine::DataSource& ds, const QString& name, int walls,
                                   int doors = 0)
    {
        auto d = ds.CreateDataset(name, engine::kDatasetMixed, 0, WideBounds());
        EXPECT_TRUE(d);
        EXPECT_TRUE(d->CreateField(TextField(QStringLiteral("id_"))));
        EXPECT_TRUE(d->CreateField(TextField(QStringLiteral("type_"))));
        // No record meets this condition, so the recordset starts empty and serves only for
        // adding.
        auto rs = d->Query(QStringLiteral("-1>0"));
        for (int i = 0; i < walls + doors; ++i) {
            const auto g = Square(i * 2.0, 0, 1);
            EXPECT_TRUE(rs->AddNew(g));
            // With two walls and one door the ids run from 1000000 to 1000002 and the last is the
            // door.
            rs->SetFieldValue(QStringLiteral("id_"), QString::number(1000000 + i));
            rs->SetFieldValue(QStringLiteral("type_"),
                              i < walls ? QStringLiteral("wall") : QStringLiteral("door"));
            EXPECT_TRUE(rs->Update()) << engine::EngineError().Description().toStdString();
        }
        return d;
    }

    // Declared before the workspace and so destroyed after it: the folder goes only once the
    // workspace is gone.
    QTemporaryDir dir;
    engine::Workspace ws;
};

} // namespace kvz::test
