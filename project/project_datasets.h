#pragma once

#include "engine/dataset.h"
#include "engine/datasource.h"
#include "engine/workspace.h"

#include <QString>
#include <QStringList>

#include <span>

namespace project {

// Datasource aliases of the project, the history project and the save target.
inline constexpr const char* kProjectAlias = "kvz";
inline constexpr const char* kHistoryAlias = "kvz_history";
inline constexpr const char* kSaveAlias = "kvzsave";
inline constexpr int kProjectSourceType = 14;

// The dataset kinds in the order the floor walk takes them: "main", "room", "object", "x",
// "cosmetic", "blago", "grid_top", "grid_left", "grid_bottom", "grid_right".
const QStringList& DatasetKinds();

// One attribute field as the project creates it.
struct ProjectField {
    const char* name;
    int type; // engine field kind 1, 10 or 12
    int size; // characters, for kind 10
};

// The fields of a kind's datasets in creation order ("main", "room", "object", "x",
// "cosmetic", "blago"); empty for other kinds.
std::span<const ProjectField> KindFields(const QString& kind);
// The engine dataset type of a floor kind: 5 for "main", 149 for the rest; 0 for grid kinds.
int KindDatasetType(const QString& kind);

// The bounds every dataset gets at creation, and those of blago_99 made by the upgrade.
engine::Rect CreationBounds();
engine::Rect BlagoUpgradeBounds();

// kind + "_" + the floor number (room_3, blago_99).
QString FloorDatasetName(const QString& kind, int floor);

// The grid frame: four line datasets and four text datasets.
inline constexpr const char* kGridLineDatasets[] = {"grid_top", "grid_left", "grid_bottom",
                                                    "grid_right"};
inline constexpr const char* kGridTextDatasets[] = {"dist_top", "dist_left", "dist_bottom",
                                                    "dist_right"};

// Adds the field unless one of that name exists. True only when it was created now; false when
// it existed (LastError empty) or cannot be created (LastError says why).
bool AddFieldIfMissing(engine::Dataset& dataset, const QString& name, int size, int typeCode);

// Creates the eight grid-frame datasets of kvz that are missing. True only when all eight
// exist afterwards; false without a datasource kvz or when one could not be made (LastError).
bool CreateGridDatasets(engine::Workspace& workspace);
bool CreateGridDatasets(engine::DataSource& kvz);

// The dataset step of adding floor n: main, room, object, x, cosmetic (and blago for floor 99)
// with their fields and indexes. A dataset that exists already is kept and the walk goes on
// with the next kind. False with LastError when a dataset cannot be created.
bool CreateFloorDatasets(engine::DataSource& kvz, int floor);

// Indexes on the fields the program filters by (type_, id_, level_, field1 … field3, objid),
// where the dataset has them. Failures are ignored: an index only speeds up queries.
void EnsureProjectIndexes(engine::Dataset& dataset);
void EnsureProjectIndexes(engine::DataSource& kvz);

} // namespace project
