// Command names cannot be mistyped: each is declared once, reading as it is spelt, every one is
// made by the window that owns it and the windows make no other, and no source names a command
// (of any kind the registries hold) by a bare literal.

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

#include <algorithm>
#include <vector>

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

// Every command name of both headers (the separator aside).
QSet<QString> CommandNames()
{
    QSet<QString> names;
    for (const QString& header : {kMainNames, kFormNames})
        for (const Declared& d : DeclaredIn(header))
            if (d.constant != QStringLiteral("kMenuSeparator"))
                names.insert(d.name);
    return names;
}

// The fewest letters to add, drop, change or swap with a neighbour to make a of b.
int Edits(const QString& a, const QString& b)
{
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (int i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (int j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (int i = 1; i <= a.size(); ++i)
        for (int j = 1; j <= b.size(); ++j) {
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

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

    // And the registries hold no command besides: a name made from a literal is declared too.
    const QSet<QString> declared = CommandNames();
    for (const QStringList* made : {&mainMade, &previewMade})
        for (const QString& name : *made)
            EXPECT_TRUE(declared.contains(name)) << name.toStdString() << " is not declared";
}

TEST(ActionNames, NoSourceNamesACommandByALiteral)
{
    // A literal bypasses the declared names, so that a misspelt one finds nothing at run time.
    // Every kind of name the registries hold is looked for (ACT_…, POPUP_…, TOOL_…).
    const QSet<QString> commands = CommandNames();
    QSet<QString> kinds;
    for (const QString& name : commands)
        kinds.insert(name.section(QLatin1Char('_'), 0, 0));
    EXPECT_TRUE(kinds.contains(QStringLiteral("POPUP")) && kinds.contains(QStringLiteral("TOOL")))
        << "the headers were not read";
    const QRegularExpression literal(QStringLiteral(R"re("((?:%1)_[A-Za-z0-9_]*)")re")
                                         .arg(QStringList(kinds.begin(), kinds.end()).join('|')));
    // The popup menus' own items (the quick menus', the text field's, the start window's, the
    // coordinates' and the property panel's) are named like commands but are none: such a name
    // passes unless it is a command's or a slip away from one.
    const auto commandLike = [&commands](const QString& name) {
        if (!name.startsWith(QLatin1String("POPUP_")))
            return true;
        for (const QString& command : commands)
            if (Edits(name, command) <= 2)
                return true;
        return false;
    };
    const QString root = kvz::test::sourceDir();
    int read = 0;
    for (const char* folder :
         {"app", "common", "engine", "project", "walls", "rooms", "drawing", "annotation", "styles",
          "output", "reports", "office", "stylesync", "bench"}) {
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
                if (!commandLike(hit.captured(1)))
                    continue;
                ADD_FAILURE() << path.toStdString() << ":"
                              << text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1
                              << " names " << hit.captured().toStdString();
            }
        }
    }
    EXPECT_GT(read, 100) << "the sources were not found";
}
