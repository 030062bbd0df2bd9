/*
 * Builds a small project on disk and reduces any project to one string, so that tests can compare
 * two projects with a plain equality. MakeProject creates the datasets of each floor, fills them
 * through AddRecords, commits, and then writes the .dat beside the .sdb. The DigestOf overload
 * that takes a path opens the project and hands it to the other overload, which walks datasets,
 * fields and records in their stored order. That order is part of the digest, so the same records
 * in another order give another string.
 */
#pragma once

// Small projects made by code, and digests that tell two projects apart record by record.

#include "common/ini_file.h"
#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/geometry.h"
#include "engine/geometry_blob.h"
#include "engine/recordset.h"
#include "engine/workspace.h"
#include "project/floors.h"
#include "project/project_datasets.h"
#include "project/project_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace kvz::test {

// A file that cannot be opened gives the same empty array as an empty file, so a caller that cares
// must check for that separately.
inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds walls with their fields to object_<floor>.
inline bool AddRecords(engine::DataSource& ds, int floor, int count)
{
    const engine::DatasetPtr d =
        ds.Datasets().Item(project::FloorDatasetName(QStringLiteral("object"), floor));
    if (!d)
        return false;
    // The filter matches no record: the recordset serves only to append and loads none of the
    // existing rows.
    engine::RecordsetPtr rs = d->Query(QStringLiteral("-1>0"));
    // Read once before the loop, so that a second call for the same floor continues after the
    // first. With 30 walls on floor 5, the next one starts at x = 90 and gets id 1050030.
    const int start = d->RecordCount();
    for (int i = 0; i < count; ++i) {
        const double x = (start + i) * 3.0;
        // Each wall is 2.5 long on a step of 3.0, so neighbours stay 0.5 apart and no two walls of
        // a floor overlap.
        const engine::GeoRegion wall(engine::Points{
            {x, floor * 1.0}, {x + 2.5, floor * 1.0}, {x + 2.5, floor + 0.2}, {x, floor + 0.2}});
        if (!rs->AddNew(wall))
            return false;
        // The floor takes the ten-thousands, so ids of different floors stay distinct while a
        // floor has fewer than 10000 records.
        rs->SetFieldValue(QStringLiteral("id_"),
                          QString::number(1000000 + floor * 10000 + start + i));
        rs->SetFieldValue(QStringLiteral("type_"), QStringLiteral("wall"));
        rs->SetFieldValue(QStringLiteral("obj_name"), QString::fromUtf8("Капитальная"));
        rs->SetFieldValue(QStringLiteral("field1"), QString::fromUtf8("Кирпич"));
        rs->SetFieldValue(QStringLiteral("perimeter2"), QStringLiteral("20"));
        if (!rs->Update())
            return false;
    }
    return true;
}

// A project of floors 1..floors and the site plan, with records on every floor and a .dat.
inline engine::DataSourcePtr MakeProject(engine::Workspace& ws, const QString& sdb, int floors,
                                         int recordsPerFloor, const QString& alias)
{
    engine::DataSourcePtr ds = ws.CreateDataSource(sdb, alias, 14);
    if (!ds)
        return nullptr;
    const QString dat = project::DatPathFor(sdb);
    std::vector<int> numbers;
    for (int n = 1; n <= floors; ++n)
        numbers.push_back(n);
    numbers.push_back(project::kSiteFloor);
    {
        // All floors and the grid share one transaction, and any failure returns before Commit.
        // The block ends it before the .dat is written.
        engine::WriteTransaction group(*ds);
        for (int n : numbers) {
            if (!project::CreateFloorDatasets(*ds, n) || !AddRecords(*ds, n, recordsPerFloor))
                return nullptr;
        }
        if (!project::CreateGridDatasets(*ds) || !group.Commit())
            return nullptr;
    }
    // The site plan gets a section too, but with an empty letter and a title in place of the floor
    // number.
    for (int n : numbers) {
        const bool site = n == project::kSiteFloor;
        project::WriteFloorSection(
            dat, project::MakeFloorRecord(
                     site ? QString() : QString::fromUtf8("А"), QStringLiteral("1"), QString(),
                     site ? QString::fromUtf8("межевой план") : QString::number(n),
                     site ? QString() : QStringLiteral("1"), QStringLiteral("0"), QString(), n));
    }
    common::IniWriteString(dat, QStringLiteral("DATA"), QStringLiteral("Gorod"),
                           QString::fromUtf8("Тверь"));
    ds->Operation44();
    return ds;
}

// Every dataset in order with its kind, fields and records (id, every field, geometry).
inline QString DigestOf(engine::Workspace&, engine::DataSource& ds)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QString summary;
    const engine::DatasetList list = ds.Datasets();
    for (int i = 1; i <= list.Count(); ++i) {
        const engine::DatasetPtr d = list.Item(i);
        hash.addData(d->Name().toUtf8());
        hash.addData(QByteArray::number(d->DatasetType()));
        const engine::FieldInfos fields = d->GetFieldInfos();
        for (int f = 1; f <= fields.Count(); ++f)
            hash.addData((fields.Item(f)->Name + QString::number(fields.Item(f)->FieldType) +
                          QString::number(fields.Item(f)->Size))
                             .toUtf8());
        // Datasets without vector records count only with their name, type and fields.
        if (!d->IsVector())
            continue;
        // An empty filter selects every record.
        engine::RecordsetPtr rs = d->Query(QString());
        if (!rs)
            return QStringLiteral("unreadable ") + d->Name();
        // The readable part, such as "object_1:30 ", shows in a failed comparison which dataset
        // has gained or lost records.
        summary +=
            d->Name() + QLatin1Char(':') + QString::number(rs->RecordCount()) + QLatin1Char(' ');
        for (bool ok = rs->MoveFirst(); ok; ok = rs->MoveNext()) {
            hash.addData(QByteArray::number(rs->GetID()));
            for (int f = 1; f <= fields.Count(); ++f)
                hash.addData(rs->GetFieldValueText(fields.Item(f)->Name).toUtf8());
            // A record without geometry adds nothing here; its id and fields are already hashed.
            if (const engine::GeometryPtr g = rs->GetGeometry())
                hash.addData(engine::EncodeGeometry(*g));
        }
    }
    return summary + QString::fromLatin1(hash.result().toHex());
}

// The digest of the project at path, opened read-only; the engine's error when it cannot be.
inline QString DigestOf(const QString& sdb)
{
    engine::Workspace ws;
    const engine::DataSourcePtr ds = ws.OpenDataSource(sdb, QStringLiteral("digest"), 14, true);
    // The text returned here equals no digest, so a project that does not open fails the
    // comparison and shows the reason.
    if (!ds)
        return QStringLiteral("cannot open: ") + engine::EngineError().Description();
    return DigestOf(ws, *ds);
}

} // namespace kvz::test
