#pragma once

#include <QString>

namespace app {

// Where a resource of the program (the manual, Templ) is found: beside the program, else in
// the installed share folder (<prefix>/share/quonkvzru); common::ResolveProgramFile.
[[nodiscard]] QString ReadOnlyResource(const QString& name);

// The installed share folder that goes with the program folder.
[[nodiscard]] QString InstalledShareDir();

} // namespace app
