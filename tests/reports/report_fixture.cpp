/*
 * Builds the input a report filler reads and records what the filler does with it. The constructor
 * opens a datasource in a temporary folder, AddFloor creates a floor's datasets and its section of
 * the .dat, and AddRoom, AddObject and AddAmenity then insert rows, so a floor has to be added
 * before its rows. The stored list of floors answers the caption, suffix and letter queries, while
 * the message and question overrides count passes and hand out prepared answers. The free
 * functions at the end assemble templates in memory from number formats and cell names.
 */
#include "tests/reports/report_fixture.h"

#include "common/ini_file.h"
#include "engine/dataset.h"
#include "engine/recordset.h"
#include "project/project_datasets.h"

#include <QDir>

#include <algorithm>

namespace reports::test {

ReportProject::ReportProject() : classifiers_(project::MakeClassifierList())
{
    Kvz = Workspace.CreateDataSource(Dir.filePath(QStringLiteral("house.sdb")),
                                     QStringLiteral("kvz"), 14);
    Dat = Dir.filePath(QStringLiteral("house.dat"));
    Session = Dir.filePath(QStringLiteral("session"));
    QDir().mkpath(Session);
}

// The order of calls matters: ordinary floors stay in the order they were added, and the first
// floor added becomes the current one until SetCurrentFloor names another.
void ReportProject::AddFloor(int number, const QString& litera, const QString& etazh,
                             const QString& kvartira)
{
    project::CreateFloorDatasets(*Kvz, number);
    const QString section = QStringLiteral("LAYER_%1").arg(number);
    common::IniWriteString(Dat, section, QStringLiteral("Litera"), litera);
    common::IniWriteString(Dat, section, QStringLiteral("Etazh"), etazh);
    common::IniWriteString(Dat, section, QStringLiteral("Kvartira"), kvartira);
    QString caption;
    // The three special numbers have fixed captions whatever letter and storey are passed. Other
    // floors get a composed one: А, 1 and 1 give "А; 1-й этаж; 1 кв".
    if (number == 99)
        caption = QStringLiteral("межевой план");
    else if (number == 98)
        caption = QStringLiteral("план для печати 1");
    else if (number == 97)
        caption = QStringLiteral("план для печати 2");
    else
        caption = litera + QStringLiteral("; ") + etazh + QStringLiteral("-й этаж; ") + kvartira +
                  QStringLiteral(" кв");
    Floor floor{caption, QString::number(number), litera};
    if (number >= 97) {
        // The special floors stand first, 99, 98, 97.
        auto at = std::find_if(floors_.begin(), floors_.end(), [&](const Floor& f) {
            // With the list 99, 1, 2, adding 98 passes 99, because 99 is not below 98, and stops
            // at 1, which gives 99, 98, 1, 2.
            return f.Suffix.toInt() < 97 || f.Suffix.toInt() < number;
        });
        floors_.insert(at, floor);
    } else {
        floors_.push_back(floor);
    }
    if (current_.isEmpty())
        current_ = floor.Suffix;
}

void ReportProject::Add(const QString& dataset, const Fields& fields)
{
    // The condition is false for every row, so the recordset opens empty and serves just to insert
    // the new one.
    engine::RecordsetPtr rs = Kvz->Datasets().Item(dataset)->Query(QStringLiteral("-1>0"));
    rs->AddNew(nullptr);
    for (const auto& [name, value] : fields)
        rs->SetFieldValue(name, value);
    rs->Update();
}

void ReportProject::AddRoom(int floor, const Fields& fields)
{
    Add(QStringLiteral("room_%1").arg(floor), fields);
}

void ReportProject::AddObject(int floor, const Fields& fields)
{
    Add(QStringLiteral("object_%1").arg(floor), fields);
}

// Amenity rows live in the dataset of the site plan, so floor 99 must exist first. A row belongs
// to the structure whose id_ equals its objid.
void ReportProject::AddAmenity(const Fields& fields)
{
    Add(QStringLiteral("blago_99"), fields);
}

void ReportProject::SetData(const QString& key, const QString& value)
{
    common::IniWriteString(Dat, QStringLiteral("DATA"), key, value);
}

// Writes to the same section as AddFloor, so a call after AddFloor can replace its Litera, Etazh
// or Kvartira. The caption and letter kept in floors_ do not follow.
void ReportProject::SetLayer(int floor, const QString& key, const QString& value)
{
    common::IniWriteString(Dat, QStringLiteral("LAYER_%1").arg(floor), key, value);
}

// The floor stays in floors_ and in the chooser, so a report still selects it and then meets the
// gap in its data.
void ReportProject::DropDataset(const QString& name)
{
    Kvz->DeleteDataset(name);
}

QStringList ReportProject::FloorCaptions()
{
    QStringList captions;
    for (const Floor& f : floors_)
        captions << f.Caption;
    return captions;
}

// An empty caption means the current floor. An unknown caption gives a null string, and of two
// floors with equal captions the one earlier in the list answers.
QString ReportProject::FloorSuffix(const QString& caption)
{
    if (caption.isEmpty())
        return current_;
    for (const Floor& f : floors_)
        if (f.Caption == caption)
            return f.Suffix;
    return QString();
}

// Letters that differ in case count as one and keep the first spelling: floors А, Б and а give
// "А|Б". Without a letter the result is a single space, not an empty string.
QString ReportProject::FloorLettersList()
{
    QStringList letters;
    for (const Floor& f : floors_)
        if (!f.Litera.isEmpty() && !letters.contains(f.Litera, Qt::CaseInsensitive))
            letters << f.Litera;
    letters.sort(Qt::CaseInsensitive);
    return letters.isEmpty() ? QStringLiteral(" ") : letters.join(QLatin1Char('|'));
}

QString ReportProject::DictValue(const QString& value, const QString& dictName)
{
    return project::DictValue(classifiers_, value, dictName);
}

project::TDinLetterRec ReportProject::BuildRoomOrder(engine::Recordset& rs)
{
    // Flats, then room numbers, each padded with zeros and compared without letter case.
    project::TDinLetterRec entries;
    int number = 0;
    for (bool ok = rs.MoveFirst(); ok && !rs.IsEOF(); ok = rs.MoveNext()) {
        project::LETTERREC e;
        // Number is the record's place in the recordset as read, counted from 1. It is taken
        // before the sort, so it still leads back to the record afterwards.
        e.Number = ++number;
        auto text = [&](const char* field, const char* fallback) {
            QString v = rs.GetFieldValueText(QString::fromLatin1(field));
            return v == QLatin1String("NULL") || v.isEmpty() ? QString::fromUtf8(fallback) : v;
        };
        e.Letter = text("letter", "А");
        // Padding makes text order equal numeric order: "2" and "12" become "000000002" and
        // "000000012". A room without a number becomes eight zeros and a space and sorts before
        // room 1.
        e.RoomNumber = text("room_number", " ").rightJustified(9, QLatin1Char('0'));
        e.Flat = text("flat", "1").rightJustified(5, QLatin1Char('0'));
        entries.push_back(e);
    }
    // The letter takes no part in the comparison. Rooms equal in flat and number keep their
    // reading order, thanks to the stable sort.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int flat = a.Flat.compare(b.Flat, Qt::CaseInsensitive);
        return flat != 0 ? flat < 0 : a.RoomNumber.compare(b.RoomNumber, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

project::TDinLetterRec ReportProject::BuildLetterOrder(engine::Recordset& rs, const QString&)
{
    return project::RecordsetOrder(rs);
}

void ReportProject::ProcessMessages()
{
    ++MessagePasses;
    if (StopAtPass > 0 && MessagePasses >= StopAtPass)
        Stop = true;
}

int ReportProject::AskQuestion(const QString& text, common::MsgButtons)
{
    Questions << text;
    return Answers.isEmpty() ? Answer : Answers.takeFirst();
}

void SetFormats(office::FakeDocument& d, std::initializer_list<CellFormat> formats)
{
    for (const CellFormat& f : formats) {
        // A template cut short for an error case has not every sheet.
        if (f.Sheet >= static_cast<int>(d.Sheets.size()))
            continue;
        office::FakeSheet& sheet = d.Sheets[f.Sheet];
        // Formats count rows and columns from 1, the fake sheet's keys from 0. The entry {1, 10,
        // 1, 19, 20} thus gives one decimal to the cells {18, 9} and {19, 9} of the second sheet.
        if (f.First == 0)
            sheet.ColumnDecimals[f.Column - 1] = f.Decimals;
        for (int row = f.First; f.First > 0 && row <= f.Last; ++row)
            sheet.Cells[{row - 1, f.Column - 1}].Decimals = f.Decimals;
    }
}

void SetColumnFormats(office::FakeDocument& d, int sheet, int first, int last, int decimals)
{
    for (int column = first; column <= last; ++column)
        SetFormats(d, {{sheet, column, decimals}});
}

namespace {

// The explications' areas F … L with one decimal, the height K with two.
void AreaFormats(office::FakeDocument& d, int sheet)
{
    SetColumnFormats(d, sheet, 6, 12, 1);
    // Has to follow the line above, which also covers column 11; in the reverse order the height
    // would end up with one decimal.
    SetFormats(d, {{sheet, 11, 2}});
}

} // namespace

office::FakeDocument FakeExplicationTemplate()
{
    office::FakeDocument d = office::FakeDocument::Spreadsheet(1);
    AreaFormats(d, 0);
    d.AddName(QStringLiteral("_END_"), 0, 35, 1);
    return d;
}

office::FakeDocument FakeHousePassportTemplate()
{
    office::FakeDocument d = office::FakeDocument::Spreadsheet(9);
    // The explication is the last of the nine sheets here, while the flat passport keeps it at
    // index 4 of six.
    AreaFormats(d, 8);
    // The summary's areas, the composition's sizes, the improvements' areas.
    SetFormats(d, {{1, 10, 1, 19, 20}, {2, 26, 1}, {2, 30, 1}, {2, 35, 2}, {2, 36, 0}});
    SetColumnFormats(d, 6, 2, 12, 1);
    // Each pair is a cell name and its row; the loop below puts them all in column 3 of the title
    // sheet.
    const std::pair<const char*, int> title[] = {
        {"ПРОЕКТН_ОРГАН", 2}, {"ИНВ_НОМЕР", 12}, {"СУБЪЕКТ", 13}, {"ОКРУГ", 14},
        {"ГОРОД", 15},        {"РАЙОН", 16},     {"УЛИЦА", 17},   {"ДОМ", 18},
        {"СТРОЕНИЕ", 19},     {"СОСТАВЛЕН", 22}, {"РУКОВОДИТЕЛЬ", 25}};
    for (const auto& [name, row] : title)
        d.AddName(QString::fromUtf8(name), 0, row, 3);
    d.AddName(QStringLiteral("ПРОЕКТН_ОРГАН1"), 4, 39, 3);
    d.AddName(QStringLiteral("РУКОВОДИТЕЛЬ1"), 4, 40, 3);
    d.AddName(QStringLiteral("АДРЕС1"), 4, 41, 2);
    d.AddName(QStringLiteral("ПРОЕКТН_ОРГАН2"), 7, 39, 3);
    d.AddName(QStringLiteral("РУКОВОДИТЕЛЬ2"), 7, 40, 3);
    d.AddName(QStringLiteral("АДРЕС2"), 7, 41, 2);
    d.AddName(QStringLiteral("СОСТАВЛЕН2"), 8, 31, 5);
    d.AddName(QStringLiteral("ПОДГОТОВИЛ2"), 8, 32, 5);
    d.AddName(QStringLiteral("ПРОВЕРИЛ2"), 8, 33, 5);
    return d;
}

office::FakeDocument FakeFlatPassportTemplate()
{
    office::FakeDocument d = office::FakeDocument::Spreadsheet(6);
    AreaFormats(d, 4);
    SetFormats(d, {{1, 14, 1, 20, 22}});
    const std::pair<const char*, int> title[] = {
        {"ПРОЕКТН_ОРГАН", 2}, {"ОБЪЕКТ", 9},  {"СУБЪЕКТ", 13},  {"ОКРУГ", 14},
        {"ГОРОД", 15},        {"РАЙОН", 16},  {"УЛИЦА", 17},    {"ДОМ", 18},
        {"СТРОЕНИЕ", 19},     {"КВАРТИРА", 20}, {"ЛИТЕРА", 21}, {"СОСТАВЛЕН", 24},
        {"РУКОВОДИТЕЛЬ", 27}};
    for (const auto& [name, row] : title)
        d.AddName(QString::fromUtf8(name), 0, row, 3);
    d.AddName(QStringLiteral("ПРОЕКТН_ОРГАН4"), 2, 39, 3);
    d.AddName(QStringLiteral("РУКОВОДИТЕЛЬ4"), 2, 40, 3);
    d.AddName(QStringLiteral("АДРЕС4"), 2, 41, 2);
    d.AddName(QStringLiteral("СОСТАВЛЕН2"), 4, 31, 5);
    d.AddName(QStringLiteral("ПОДГОТОВИЛ2"), 4, 32, 5);
    d.AddName(QStringLiteral("ПРОВЕРИЛ2"), 4, 33, 5);
    d.AddName(QStringLiteral("РУКОВОДИТЕЛЬ3"), 5, 6, 3);
    d.AddName(QStringLiteral("СОСТАВЛЕН3"), 5, 4, 3);
    return d;
}

office::FakeDocument FakeCompositionTemplate()
{
    return office::FakeDocument::TextWithTable(46, 10);
}

} // namespace reports::test
