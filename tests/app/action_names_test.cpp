// Command names cannot be mistyped: each is declared once, reading as it is spelt, every one is
// made by the window that owns it, and no source names a command by a bare literal.

#include "app/main_form.h"
#include "output/print_preview.h"
#include "output/underlay_import_dialog.h"
#include "project/action_registry.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using kvz::test::ShellTest;

namespace {

struct Declared {
    QString constant;
    QString name;
    // The comment heading the block it stands in.
    QString block;
};

QString ReadSource(const QString& relative)
{
    QFile file(kvz::test::sourceDir() + QLatin1Char('/') + relative);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(file.readAll());
}

std::vector<Declared> DeclaredIn(const QString& header)
{
    static const QRegularExpression line(
        QStringLiteral(R"re(^//\s*(.*)$|inline constexpr ActionName (\w+)\{\s*"([^"]*)"\})re"),
        QRegularExpression::MultilineOption);
    std::vector<Declared> declared;
    QString block;
    for (auto it = line.globalMatch(ReadSource(header)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1))
            block = m.captured(1);
        else if (m.capturedLength(2))
            declared.push_back({m.captured(2), m.captured(3), block});
    }
    EXPECT_GT(declared.size(), 10u) << header.toStdString() << " was not read";
    return declared;
}

const QString kMainNames = QStringLiteral("project/action_names.h");
const QString kFormNames = QStringLiteral("project/form_action_names.h");

} // namespace

TEST(ActionNames, EveryNameIsDeclaredOnceAsItIsSpelt)
{
    QSet<QString> seen;
    for (const QString& header : {kMainNames, kFormNames})
        for (const Declared& d : DeclaredIn(header)) {
            if (d.constant == QStringLiteral("kMenuSeparator"))
                continue;
            EXPECT_EQ(d.constant, d.name) << "a constant that names another command";
            EXPECT_FALSE(seen.contains(d.name)) << "declared twice: " << d.name.toStdString();
            seen.insert(d.name);
        }
}

TEST_F(ShellTest, EveryCommandNameIsMadeByTheWindowThatOwnsIt)
{
    auto form = MakeForm();
    const QStringList mainMade = form->Actions().ActionNames();
    for (const Declared& d : DeclaredIn(kMainNames)) {
        if (d.constant == QStringLiteral("kMenuSeparator"))
            continue;
        EXPECT_TRUE(mainMade.contains(d.name))
            << "no controller of the main window makes " << d.name.toStdString();
    }

    output::TFormPrintPreview preview;
    const QStringList previewMade = preview.Actions().ActionNames();
    output::UnderlayImportDialog underlay(*form);
    QStringList underlayMade;
    for (const QAction* a : underlay.findChildren<QAction*>())
        underlayMade << a->objectName();
    for (const Declared& d : DeclaredIn(kFormNames)) {
        const bool underlayTool = d.block.contains(QStringLiteral("underlay"));
        EXPECT_TRUE((underlayTool ? underlayMade : previewMade).contains(d.name))
            << (underlayTool ? "the underlay window" : "the print preview") << " does not make "
            << d.name.toStdString();
    }
}

TEST(ActionNames, NoSourceNamesACommandByALiteral)
{
    // A literal bypasses the declared names, so that a misspelt one finds nothing at run time.
    static const QRegularExpression literal(QStringLiteral(R"re("ACT_[A-Za-z0-9_]*")re"));
    const QString root = kvz::test::sourceDir();
    int read = 0;
    for (const char* folder :
         {"app", "common", "engine", "project", "walls", "rooms", "drawing", "annotation", "styles",
          "output", "reports", "office", "stylesync"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(root).relativeFilePath(it.next());
            if (path == kMainNames || path == kFormNames)
                continue;
            ++read;
            const QString text = ReadSource(path);
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch hit = m.next();
                ADD_FAILURE() << path.toStdString() << ":"
                              << text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1
                              << " names " << hit.captured().toStdString();
            }
        }
    }
    EXPECT_GT(read, 100) << "the sources were not found";
}
