#include "output/export_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the file dialog once it is up.
void OnDialog(std::function<void(QFileDialog&)> act)
{
    QTimer::singleShot(200, [act] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dialog = d;
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        act(*dialog);
    });
}

TEST(ExportFileDialog, StartsAtHomeThenWhereTheLastFileWasChosen)
{
    QTemporaryDir dir;
    output::ExportFileRequest request;
    request.title = QStringLiteral("Экспорт");
    request.filters = {QStringLiteral("Mapinfo TAB (*.tab)")};

    QString first;
    OnDialog([&](QFileDialog& d) {
        first = QDir(d.directory()).absolutePath();
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QDir(dir.path()).filePath(QStringLiteral("plan.tab")));
        QMetaObject::invokeMethod(&d, "accept");
    });
    const output::ExportFileAnswer answer = output::AskExportFile(nullptr, request);
    EXPECT_EQ(first, QDir::home().absolutePath()) << "not the folder the program started in";
    EXPECT_EQ(answer.path, QDir(dir.path()).filePath(QStringLiteral("plan.tab")));

    QString second;
    OnDialog([&](QFileDialog& d) {
        second = QDir(d.directory()).absolutePath();
        d.reject();
    });
    EXPECT_TRUE(output::AskExportFile(nullptr, request).path.isEmpty());
    EXPECT_EQ(second, QDir(dir.path()).absolutePath());
}

} // namespace
