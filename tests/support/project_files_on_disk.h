#pragma once

// The files of projects an export may meet on disk, each a real datasource with the datasets of
// floor 1: the open project as saved, another project, projects whose .dat is missing or empty,
// a project's .dat alone, and a file in the program's cache; and the bytes of every file under
// a folder, to tell that a refused export touched none.

#include "engine/datasource.h"
#include "engine/engine_error.h"
#include "engine/workspace.h"
#include "project/project_datasets.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace kvz::test {

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A project as the program saves it: its datasource pair and, when given, its .dat.
inline void WriteProject(const QString& sdb, const std::optional<QByteArray>& dat)
{
    QDir().mkpath(QFileInfo(sdb).absolutePath());
    {
        engine::Workspace ws;
        const engine::DataSourcePtr ds = ws.CreateDataSource(
            sdb, QLatin1String(project::kProjectAlias), project::kProjectSourceType);
        ASSERT_TRUE(ds) << engine::EngineError().Description().toStdString();
        ASSERT_TRUE(project::CreateFloorDatasets(*ds, 1));
    }
    if (dat)
        WriteBytes(QFileInfo(sdb).path() + QLatin1Char('/') + QFileInfo(sdb).completeBaseName() +
                       QStringLiteral(".dat"),
                   *dat);
}

struct ProjectFileKind {
    const char* what;
    QString file;
    bool inCache = false;
};

// Under folder: dom (the project the editor has open, as saved), other, nodat (no .dat yet),
// emptydat (an empty .dat), floors.dat alone; and a file in cacheDir.
inline std::vector<ProjectFileKind> MakeProjectFiles(const QString& folder, const QString& cacheDir)
{
    const QByteArray floors = "[LAYER_1]\r\nLitera=A\r\nEtazh=1\r\nIndexSloya=1\r\n";
    const auto in = [&](const char* name) { return QDir(folder).filePath(QLatin1String(name)); };
    WriteProject(in("dom.sdb"), floors);
    WriteProject(in("other.sdb"), floors);
    WriteProject(in("nodat.sdb"), std::nullopt);
    WriteProject(in("emptydat.sdb"), QByteArray());
    WriteBytes(in("floors.dat"), floors);
    const QString cached = QDir(cacheDir).filePath(QStringLiteral("25-01-01 10-00-00/plan.tab"));
    WriteBytes(cached, "a working file");
    return {
        {"the open project's .sdb", in("dom.sdb")},
        {"the open project's .sdd", in("dom.sdd")},
        {"the open project's .dat", in("dom.dat")},
        {"another project's .sdb", in("other.sdb")},
        {"another project's .sdd", in("other.sdd")},
        {"another project's .dat", in("other.dat")},
        {"a project's missing .dat", in("nodat.dat")},
        {"a project's empty .dat", in("emptydat.dat")},
        {"a project's .dat alone", in("floors.dat")},
        {"a file in the cache", cached, true},
    };
}

// Every file under folder with its bytes.
inline std::map<QString, QByteArray> FilesUnder(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

} // namespace kvz::test
