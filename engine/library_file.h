#pragma once

// Changing a library file (engine/LIBRARIES.md) entry by entry: an entry taken out, entries
// taken over from another file of the same kind. The rest of the file (its comments, the
// other entries, their order) stays as it was; the new text is checked as the engine loads
// it and replaces the file in one rename, so that the file is always either the old or the
// new one.

#include "engine/resource_library.h"

#include <QString>

#include <vector>

namespace engine {

// Writes path anew without the entry of code. False with the reason in EngineError() (no such
// entry, a file that cannot be read or written); the file is then as it was.
bool RemoveLibraryFileEntry(const QString& path, LibraryKind kind, int code);

// Writes path anew with the entries of codes taken from the file source (with the comment
// lines above each): an entry of a code the file has takes that entry's place, the others
// come at the end in source order. False with the reason in EngineError().
bool AddLibraryFileEntries(const QString& path, const QString& source, LibraryKind kind,
                           const std::vector<int>& codes);

} // namespace engine
