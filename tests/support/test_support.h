#pragma once

#include <QString>
#include <QStringList>

namespace kvz::test {

// Folder under the build tree where tests leave PNGs and files for a person to look at.
QString outputDir();
QString outputPath(const QString& fileName);

// Folder of the source tree (fixtures, resources).
QString sourceDir();

// Makes a lookup of a command that a complete action registry does not have fail the running
// test (the test main installs it).
void FailOnUnknownActions();

// While one lives, such lookups are collected here instead, for a test that makes one on
// purpose.
class UnknownActionWarnings {
public:
    UnknownActionWarnings();
    ~UnknownActionWarnings();
    UnknownActionWarnings(const UnknownActionWarnings&) = delete;
    UnknownActionWarnings& operator=(const UnknownActionWarnings&) = delete;

    // The names looked up, in order.
    QStringList names;
};

} // namespace kvz::test
