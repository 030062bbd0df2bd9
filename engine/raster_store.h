#pragma once

// Inside the engine only: where the pixels of a raster dataset are kept (engine/STORAGE.md),
// for the datasource's delete and copy of datasets.

#include "engine/storage.h"

namespace engine {

// Removes the pixels of a raster dataset, in the current write scope.
bool DropRasterContent(DataSource::Impl& impl, const DatasetDef& def);
// Copies the pixels of source (in from) into target (in to, in its current write scope).
bool CopyRasterContent(DataSource::Impl& from, const DatasetDef& source, DataSource::Impl& to,
                       const DatasetDef& target);

} // namespace engine
