#include "tests/support/test_support.h"

#include <QDir>

namespace kvz::test {

QString outputDir()
{
    const QString dir = QStringLiteral(KVZ_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir;
}

QString outputPath(const QString& fileName)
{
    return QDir(outputDir()).filePath(fileName);
}

QString sourceDir()
{
#ifdef KVZ_SOURCE_DIR
    return QStringLiteral(KVZ_SOURCE_DIR);
#else
    return QDir::currentPath();
#endif
}

} // namespace kvz::test
