#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace kvz::test {

// Folder under the build tree where tests leave PNGs and files for a person to look at.
QString outputDir();
QString outputPath(const QString& fileName);

// Folder of the source tree (fixtures, resources).
QString sourceDir();

// An object that lives as long as the running test: what is parented to it (a polling timer,
// a queued call's context) goes when the test ends, before the next one starts.
QObject* TestScope();
void BeginTestScope();
void EndTestScope();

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
