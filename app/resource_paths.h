#pragma once

#include <QString>

namespace app {

// Where a read-only resource of the program (a style library, the manual, Templ) is found:
// beside the program, else in the installed share folder (<prefix>/share/quonkvzru). When it
// is in neither, the path beside the program.
[[nodiscard]] QString ReadOnlyResource(const QString& name);

// The installed share folder that goes with the program folder.
[[nodiscard]] QString InstalledShareDir();

} // namespace app
