/*
 * Passes resource lookups on to the common path routines, keeping their signatures out of the
 * callers.
 */
#include "app/resource_paths.h"

#include "common/program_paths.h"

namespace app {

QString InstalledShareDir()
{
    return common::InstalledShareDir();
}

QString ReadOnlyResource(const QString& name)
{
    return common::ResolveProgramFile(name, false);
}

} // namespace app
