#pragma once

#include <QString>

namespace kvz::test {

// Folder under the build tree where tests leave PNGs and files for a person to look at.
QString outputDir();
QString outputPath(const QString& fileName);

// Folder of the source tree (fixtures, resources).
QString sourceDir();

} // namespace kvz::test
