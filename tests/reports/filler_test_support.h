#pragma once

// A filler run on the recording office: the document opened from a fake template, the
// messages, and short ways to make rooms and objects.

#include "tests/reports/report_fixture.h"

#include "office/open_office.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <memory>

namespace reports::test {

inline Fields Room(const QString& letter, const QString& flat, const QString& number,
                   const QString& name, const QString& type, const QString& area,
                   const Fields& more = {})
{
    Fields f = {{QStringLiteral("letter"), letter},      {QStringLiteral("flat"), flat},
                {QStringLiteral("room_number"), number}, {QStringLiteral("room_name"), name},
                {QStringLiteral("square_type"), type},   {QStringLiteral("area_user"), area}};
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

class FillerTest : public ::testing::Test {
protected:
    // Opens a copy of the template in the recording office; the launcher's template path is
    // that of the real template's name.
    office::FakeDocument& Open(const QString& name, office::FakeDocument document)
    {
        if (doc)
            doc->CloseDocument();
        office.AddFile(name, std::move(document));
        project.Template = QStringLiteral("/templ/") + name;
        if (name.endsWith(QLatin1String(".fodt")))
            doc = std::make_unique<office::TOOWriter>(office);
        else
            doc = std::make_unique<office::TOOCalc>(office);
        doc->Connect(true);
        doc->Open(QStringLiteral("/work/") + name);
        office.Log.clear();
        return office.LastDocument();
    }
    office::FakeDocument& Doc() { return office.LastDocument(); }
    // A cell's shown text and formula (1-based rows and columns), a named cell's shown text.
    QString S(int sheet, int row, int col) { return Doc().Shown(sheet, row, col); }
    QString F(int sheet, int row, int col) { return Doc().Formula(sheet, row, col); }
    QString N(const QString& name)
    {
        for (const office::FakeName& n : Doc().Names)
            if (n.Name == name)
                return Doc().Shown(n.Sheet, n.Row + 1, n.Column + 1);
        return QStringLiteral("<none>");
    }
    // The fill reported no error (messages 2 and 3 hold its text).
    void ExpectNoError()
    {
        ASSERT_TRUE(messages[2].isEmpty())
            << messages[2].toStdString() << " " << messages[3].toStdString();
    }
    // "Стоп" ended the run, and the warning names the document kept and the working folder's
    // "ТД", where it went.
    void ExpectStoppedAndKept(const QString& fileName)
    {
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Прервано пользователем.\r")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("«") + fileName + QStringLiteral("»")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith(project.Session + QStringLiteral("/ТД")))
            << messages[0].toStdString();
    }
    // The stores of the document (its file names).
    QStringList Stored()
    {
        QStringList names;
        for (const office::FakeStore& s : Doc().Stores)
            names << QUrl(s.URL).toLocalFile();
        return names;
    }
    QString SessionFile(const QString& name)
    {
        return project.Session + QStringLiteral("/ТД/") + name;
    }

    ReportProject project;
    office::FakeOffice office;
    std::unique_ptr<office::TOpenOffice> doc;
    common::TMessages messages;
};

} // namespace reports::test
