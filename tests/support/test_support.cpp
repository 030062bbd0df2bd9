/*
 * Helpers shared by the tests: a Qt message handler that turns warnings about unknown commands
 * into test failures, an object whose life is bounded by the running test, and the folders for
 * output and sources. The handler, the collector and the scope object are held in file-level
 * pointers, so one of each is current at a time.
 */
#include "tests/support/test_support.h"

#include "project/action_registry.h"

#include <QDir>
#include <QObject>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace kvz::test {
namespace {

QtMessageHandler previousHandler = nullptr;
UnknownActionWarnings* collecting = nullptr;

void ActionWarningHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QString prefix = QString::fromLatin1(project::kUnknownActionWarning);
    if (type == QtWarningMsg && text.startsWith(prefix)) {
        const QString name = text.mid(prefix.size()).trimmed();
        if (collecting) {
            collecting->names << name;
            // Collected names go no further, neither to a failure nor to the previous handler.
            return;
        }
        ADD_FAILURE() << "a command that no controller made was looked up: "
                      << name.toStdString();
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

void FailOnUnknownActions()
{
    previousHandler = qInstallMessageHandler(ActionWarningHandler);
}

UnknownActionWarnings::UnknownActionWarnings()
{
    collecting = this;
}

UnknownActionWarnings::~UnknownActionWarnings()
{
    collecting = nullptr;
}

namespace {
QObject* scope = nullptr;
} // namespace

QObject* TestScope()
{
    if (!scope)
        BeginTestScope();
    return scope;
}

void BeginTestScope()
{
    // Ends a scope still open, so its children are deleted before the new one starts.
    EndTestScope();
    scope = new QObject;
}

void EndTestScope()
{
    delete scope;
    scope = nullptr;
}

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
