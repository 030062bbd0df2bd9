#pragma once

#include "engine/datasource.h"

#include <QString>

#include <vector>

namespace engine {

// The open datasources of a workspace in opening order (1-based).
class DataSources {
public:
    int Count() const { return static_cast<int>(list_.size()); }
    // Null when out of range.
    DataSourcePtr Item(int index) const;
    // By alias in any case; null when absent.
    DataSourcePtr Item(const QString& alias) const;
    // Closes and forgets the datasource; false when the alias is not open.
    bool Close(const QString& alias);
    void CloseAll();

private:
    friend class Workspace;
    std::vector<DataSourcePtr> list_;
};

// One per process: opens and creates datasources under aliases.
class Workspace {
public:
    Workspace() = default;
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    DataSources& Datasources() { return sources_; }
    const DataSources& Datasources() const { return sources_; }

    // A new, empty datasource at path (.sdb; the .sdd is made beside it). Refused when either
    // file exists or the alias is in use. The type code is carried and has no meaning here.
    DataSourcePtr CreateDataSource(const QString& path, const QString& alias, int type = 14);
    // Opens an existing datasource; readOnly refuses every write. The three further flags are
    // carried for the callers. Null with a clear engine error for a missing or damaged file, a
    // missing .sdd, or an .sdd of another generation.
    DataSourcePtr OpenDataSource(const QString& path, const QString& alias, int type = 14,
                                 bool readOnly = false, bool flag2 = true, bool flag3 = false,
                                 bool flag4 = false);

    // Writes a small description of the open datasources (alias, file, mode) to path.
    bool SaveWorkspace(const QString& path, int option = 0) const;

private:
    DataSources sources_;
};

} // namespace engine
