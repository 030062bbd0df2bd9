#pragma once

#include <QString>

namespace common {

// The environment variable that replaces the program folder (portable installs, tests).
inline constexpr const char* kProgramDirVariable = "QUONKVZRU_PROGRAM_DIR";

// The folder of the running executable (or QUONKVZRU_PROGRAM_DIR), without a trailing "/".
[[nodiscard]] QString ProgramDir();
[[nodiscard]] bool IsProgramDirWritable();

// The installed share folder that goes with the program folder (<prefix>/share/quonkvzru).
[[nodiscard]] QString InstalledShareDir();

// The user's configuration folder of the program (XDG), where writable files go when the
// program folder is read-only. Not created here.
[[nodiscard]] QString UserConfigDir();

// A file as it ships with the program: beside it, else in the installed share folder; empty when
// in neither.
[[nodiscard]] QString ShippedProgramFile(const QString& fileName);

// The working-copy cache: "Cache" beside the program when that folder is writable, otherwise
// in the user's XDG cache folder. Not created here.
[[nodiscard]] QString CacheDir();

// The file a bare name (no folder part) stands for; both programs find their shared files
// (settings, libraries, the style mapping, the custom colours) through it. A name with a
// folder part is returned unchanged.
// Reads: the user's copy when the program folder is read-only and the user has one, else the
// copy shipped beside the program, else the one in the installed share folder.
// forWrite: beside the program when that folder is writable, otherwise in UserConfigDir();
// when the file is still missing there, the shipped copy is copied in first, so that a write
// keeps what the program came with.
[[nodiscard]] QString ResolveProgramFile(const QString& fileName, bool forWrite);
// The same for a folder (the interior-object library): on the first write the shipped folder
// is copied in whole.
[[nodiscard]] QString ResolveProgramFolder(const QString& folderName, bool forWrite);

// Where a change goes of a file (a folder) read from readPath: for the program's own file, the
// one ResolveProgramFile (ResolveProgramFolder) reads for its name, the write target of that
// name, with the shipped copy copied in first when copy is true; any other file is changed
// where it is.
[[nodiscard]] QString ProgramFileToChange(const QString& readPath, bool copy);
[[nodiscard]] QString ProgramFolderToChange(const QString& readPath, bool copy);

namespace detail {
// Where the program's files may be.
struct ProgramFolders {
    QString Program;
    bool ProgramWritable = false;
    QString Share;
    QString User;
};
// The routines above over the given folders.
[[nodiscard]] QString ResolveProgramFile(const ProgramFolders& folders, const QString& fileName,
                                         bool forWrite);
[[nodiscard]] QString ResolveProgramFolder(const ProgramFolders& folders, const QString& folderName,
                                           bool forWrite);
[[nodiscard]] QString ProgramFileToChange(const ProgramFolders& folders, const QString& readPath,
                                          bool folder, bool copy);
} // namespace detail

} // namespace common
