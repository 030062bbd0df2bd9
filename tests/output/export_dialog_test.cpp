/*
 * Answers the modal export question from a script: the helper is armed first, the blocking call
 * opens the dialog, and the helper then fills it in or rejects it. The question is asked twice,
 * because the second start folder depends on the first answer.
 */
#include "output/export_file_dialog.h"
#include "tests/support/modal_answer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs act on the file dialog once it is up; the test fails when it never is.
std::unique_ptr<kvz::test::ModalAnswer> OnDialog(std::function<void(QFileDialog&)> act)
{
    // act is captured by copy, since the returned object outlives this call and the parameter with
    // it.
    return std::make_unique<kvz::test::ModalAnswer>([act](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << "no file dialog";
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
    auto chooser = OnDialog([&](QFileDialog& d) {
        first = QDir(d.directory()).absolutePath();
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QDir(dir.path()).filePath(QStringLiteral("plan.tab")));
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(&d, "accept");
    });
    const output::ExportFileAnswer answer = output::AskExportFile(nullptr, request);
    EXPECT_EQ(first, QDir::home().absolutePath()) << "not the folder the program started in";
    EXPECT_EQ(answer.path, QDir(dir.path()).filePath(QStringLiteral("plan.tab")));

    QString second;
    chooser = OnDialog([&](QFileDialog& d) {
        second = QDir(d.directory()).absolutePath();
        d.reject();
    });
    // A rejected dialog gives an empty path, yet it still opened in the folder of the earlier
    // answer.
    EXPECT_TRUE(output::AskExportFile(nullptr, request).path.isEmpty());
    EXPECT_EQ(second, QDir(dir.path()).absolutePath());
}

} // namespace
