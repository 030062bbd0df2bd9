#pragma once

#include <QString>

namespace common {

// The environment variable that replaces the program folder (portable installs, tests).
inline constexpr const char* kProgramDirVariable = "QUONKVZRU_PROGRAM_DIR";

// The folder of the running executable (or QUONKVZRU_PROGRAM_DIR), without a trailing "/".
[[nodiscard]] QString ProgramDir();
[[nodiscard]] bool IsProgramDirWritable();

// The user's configuration folder of the program (XDG), where writable files go when the
// program folder is read-only. Not created here.
[[nodiscard]] QString UserConfigDir();

// The working-copy cache: "Cache" beside the program when that folder is writable, otherwise
// in the user's XDG cache folder. Not created here.
[[nodiscard]] QString CacheDir();

// The file a bare name (no folder part) stands for: beside the program when that folder is
// writable, otherwise in UserConfigDir(). A name with a folder part is returned unchanged.
// forWrite: when the file goes to the user folder and is still missing there, a copy that
// ships beside the program is copied in first, so a write keeps the other keys; for reads the
// shipped copy is read until the user has one.
[[nodiscard]] QString ResolveProgramFile(const QString& fileName, bool forWrite);

namespace detail {
// ResolveProgramFile with the folders and the writability given.
[[nodiscard]] QString ResolveProgramFile(const QString& programDir, bool programDirWritable,
                                         const QString& userDir, const QString& fileName,
                                         bool forWrite);
} // namespace detail

} // namespace common
