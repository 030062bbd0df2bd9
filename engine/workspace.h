#pragma once

#include "engine/datasource.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Maps;
class Resources;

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
    Workspace();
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

    // The symbol, line and fill libraries every map of the workspace draws with.
    engine::Resources& Resources() { return *resources_; }
    const engine::Resources& Resources() const { return *resources_; }
    // Map views stored by name (MapControl::SaveMapAs).
    engine::Maps& Maps() { return *maps_; }
    const engine::Maps& Maps() const { return *maps_; }

private:
    DataSources sources_;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<engine::Maps> maps_;
};

// The generation id stored in one file of a datasource (.sdb or .sdd), read without opening the
// pair and without changing the file; nothing when the file is missing, not a datasource file
// or carries no id. Lets a caller tell which files of several copies belong together.
[[nodiscard]] std::optional<QString> FileGenerationId(const QString& path);

// The names of the datasets a datasource's catalogue (.sdb) lists, read the same way; nothing
// when the file is missing, cannot be read or is not a catalogue.
[[nodiscard]] std::optional<QStringList> FileDatasetNames(const QString& sdbPath);

} // namespace engine
