/*
 * Fills two passports in an open spreadsheet: that of a linear object and that of a power line.
 * RunPassport wraps either body in a CalcRun, and both bodies first load the site plan through
 * QueryObjects and choose their rows with ListedEntries. The linear body writes record fields
 * straight into its sheets and takes the letter of the file name from the floor plan. The power
 * line body turns an object into a list of keys and values with Attributes, and the sheet writers
 * read it by key. Tables make room for their rows before writing them, and a block that fails or
 * is stopped ends the body before the save.
 */
#include "reports/passport10_linear.h"

#include "common/date_routines.h"
#include "common/number_text.h"
#include "common/text_routines.h"
#include "office/open_office.h"
#include "reports/composition_report.h"
#include "reports/explication.h"
#include "reports/passport10_blocks.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

namespace reports {
namespace {

const QString kHouse = QStringLiteral("house");
const QString kLine = QStringLiteral("line");
const QString kPowerLine = QStringLiteral("line-el");
// The two values of land_type that decide between wires and cables; they are compared exactly, and
// another text counts as neither.
const QString kAerial = QStringLiteral("воздушное");
const QString kUnderground = QStringLiteral("подземное");

QString Text(const engine::Recordset& rs, const char* field)
{
    return FieldText(rs, QString::fromLatin1(field));
}

// An object is left out only by the exact value "Нет"; an empty noreport keeps it.
bool Listed(const engine::Recordset& rs)
{
    return FieldText(rs, QStringLiteral("noreport")) != QStringLiteral("Нет");
}

// The names are Cyrillic literals, so they are read as UTF-8, unlike the ASCII field names in
// Text.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromUtf8(n);
    return list;
}

// Shared by both passports of this file, so a name added here is written in both; the list is
// built once, on the first call.
const QStringList& TitleNames()
{
    static const QStringList n = Names(
        {"ПРОЕКТН_ОРГАН", "ПРОЕКТН_ОРГАН4", "ОБЪЕКТ", "СУБЪЕКТ", "ОКРУГ", "ГОРОД", "РАЙОН", "УЛИЦА",
         "ДОМ", "СТРОЕНИЕ", "МЕСТОПОЛОЖЕНИЕ", "СОСТАВЛЕН", "РУКОВОДИТЕЛЬ", "ИНВ_НОМЕР"});
    return n;
}

// The amenity record of an object; null when it has none or the lookup fails.
engine::RecordsetPtr Amenity(ReportEnvironment& env, const engine::Recordset& rs)
{
    try {
        return AmenityRecord(env, Text(rs, "id_"));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Gives an empty text both for an object without an amenity record and for a field that can't be
// read, so a writer can call it without checking and one bad field does not end the sheet.
QString AmenityText(const engine::RecordsetPtr& amenity, const char* field)
{
    if (!amenity)
        return QString();
    try {
        return Text(*amenity, field);
    } catch (const std::exception&) {
        return QString();
    }
}

// count empty rows at row; the office gives each the formats of the row above it.
void InsertRows(CalcRun& run, int row, int count)
{
    // Inserting at the same position each time keeps the same row above as the source of the
    // formats and pushes what lies below down by count rows.
    for (int i = 0; i < count; ++i)
        run.Sheet().Cells(row, 1).InsertCells(office::kCellInsertRows);
}

// Room for count data rows from the first one: the rows go in under it, so that they take its
// formats, not those of the header above it.
void MakeDataRows(CalcRun& run, int first, int count)
{
    // Four data rows from row 18 need three insertions at row 19 and fill rows 18 to 21. With one
    // or no data row the count is 0 or -1, and the loop inserts nothing.
    InsertRows(run, first + 1, count - 1);
}

// The object list of the site plan, each entry's kind set from its level.
struct SitePlanObjects {
    engine::RecordsetPtr Records;
    project::TDinLetterRec Entries;
};

// False when the run must end.
bool QueryObjects(CalcRun& run, SitePlanObjects& objects)
{
    objects.Records = run.Query(QStringLiteral("object_99"), StructureFilter(), StructureOrder());
    if (run.ShouldEnd() || !objects.Records)
        return false;
    // An empty site plan is not an error: Entries stays empty, and the linear blocks then skip
    // their tables.
    if (objects.Records->RecordCount() == 0)
        return true;
    run.Guarded(QueryErrorText(), [&] {
        engine::Recordset& rs = *objects.Records;
        objects.Entries = run.Env().BuildLetterOrder(rs, run.Env().FloorLettersList());
        for (project::LETTERREC& entry : objects.Entries) {
            rs.MoveTo(entry.Number);
            // The level is copied into the entry once, so later kind tests need not move the
            // record cursor.
            entry.Spare = Text(rs, "level_");
        }
    });
    return !run.ShouldEnd();
}

// The listed entries (noreport other than "Нет") of a kind; all listed ones for an empty kind.
std::vector<const project::LETTERREC*> ListedEntries(SitePlanObjects& objects,
                                                     bool (*kind)(const QString&))
{
    // The result points into objects.Entries, which must stay unchanged while it is used. The walk
    // also moves the shared cursor, so callers must call MoveTo again before reading a field.
    std::vector<const project::LETTERREC*> listed;
    for (const project::LETTERREC& entry : objects.Entries) {
        objects.Records->MoveTo(entry.Number);
        if (Listed(*objects.Records) && (!kind || kind(entry.Spare)))
            listed.push_back(&entry);
    }
    return listed;
}

// The exact opposite of IsLine, so each listed object gets a row on just one of the floor plan and
// network sheets. An empty or unknown level counts as a house.
bool IsHouse(const QString& level)
{
    return level != kLine && level != kPowerLine;
}

bool IsLine(const QString& level)
{
    return level == kLine || level == kPowerLine;
}

// --- the linear object passport ------------------------------------------------------------

constexpr int kUpperFirst = 17;
// The lower table follows the upper one directly: rows 17 to 23, then 24 to 30. The three
// constants must agree with each other and with the template.
constexpr int kLowerFirst = 24;
constexpr int kTableRows = 7;

bool LinearGeneral(CalcRun& run, SitePlanObjects& objects)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(QStringLiteral("Заполнение общих сведений..."));
    if (!run.SelectSheet(1))
        return false;
    if (objects.Entries.empty())
        return true;
    // A null kind takes all listed objects, houses and lines alike, since the general tables show
    // both.
    const auto listed = ListedEntries(objects, nullptr);
    env.SetGauge(static_cast<int>(listed.size()), 0);
    run.Guarded(FillErrorText(), [&] {
        // Both tables grow by the rows past their seven, so neither overwrites the other.
        const int extra = std::max(0, static_cast<int>(listed.size()) - kTableRows);
        // The upper table must grow first, because that moves the lower one. Nine objects give
        // extra = 2: two rows go in at row 24, the lower table now starts at 26, and its own two
        // go in at row 33. The upper rows then end at 25 and the lower ones at 34.
        InsertRows(run, kLowerFirst, extra);
        const int lower = kLowerFirst + extra;
        InsertRows(run, lower + kTableRows, extra);
        engine::Recordset& rs = *objects.Records;
        for (int i = 0; i < static_cast<int>(listed.size()); ++i) {
            rs.MoveTo(listed[i]->Number);
            const QString letter = Text(rs, "letter");
            const QString name = Text(rs, "obj_name");
            const QString year = Text(rs, "field1");
            const engine::RecordsetPtr amenity = Amenity(env, rs);
            const int upper = kUpperFirst + i;
            run.WriteText(upper, 2, letter);
            run.WriteText(upper, 4, name);
            run.WriteText(upper, 8, Text(rs, "field3"));
            run.WriteQuantity(upper, 12, Text(rs, "area_user"));
            run.WriteText(upper, 15, AmenityText(amenity, "steny"));
            run.WriteText(upper, 19, year);
            // The lower table numbers its rows from 1, while the upper one has no such column.
            run.WriteNumber(lower + i, 2, i + 1);
            run.WriteText(lower + i, 4, letter);
            run.WriteText(lower + i, 6, name);
            run.WriteText(lower + i, 13, year);
            run.WriteText(lower + i, 16, Text(rs, "field5"));
            run.WriteText(lower + i, 20, Text(rs, "field6"));
            if (!run.RowStep())
                break;
        }
    });
    return !run.ShouldEnd();
}

// The match is exact, case included; a storey word not in the list is counted as above the ground.
bool IsUndergroundWord(const QString& etazh)
{
    static const QStringList words = {"подвал",   "Подвал", "полуподвал",
                                      "П/подвал", "цоколь", "Цок.этаж"};
    return words.contains(etazh);
}

bool LinearFloorPlan(CalcRun& run, SitePlanObjects& objects, QString& fileLetter)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(QStringLiteral("Заполнение поэтажного плана..."));
    if (!run.SelectSheet(2))
        return false;
    if (objects.Entries.empty())
        return true;
    // Every listed object steps the gauge; the rows are those of this sheet's kind.
    const auto listed = ListedEntries(objects, nullptr);
    // Only the houses decide how many rows are inserted; the full list above is for the gauge and
    // the walk.
    const auto houses = ListedEntries(objects, IsHouse);
    env.SetGauge(static_cast<int>(listed.size()), 0);
    // Set by the first failed room query. From then on floors are still counted, but no more rooms
    // are read.
    bool roomsFailed = false;
    run.Guarded(FillErrorText(), [&] {
        MakeDataRows(run, 18, static_cast<int>(houses.size()));
        engine::Recordset& rs = *objects.Records;
        int r = 18;
        for (const project::LETTERREC* entry : listed) {
            // A line has no row here, so it steps the gauge and leaves r where it is.
            if (!IsHouse(entry->Spare)) {
                if (!run.RowStep())
                    break;
                continue;
            }
            rs.MoveTo(entry->Number);
            int above = 0;
            int under = 0;
            double area = 0;
            // All floors of the project are gone through for each house and matched by letter, as
            // a floor has no link to the structure's record.
            for (const QString& caption : env.FloorCaptions()) {
                const QString n = env.FloorSuffix(caption);
                if (n.isEmpty() || IsSkippedFloor(n))
                    continue;
                // Assigned before the match is tested, so it ends as the letter of the last floor
                // that was not skipped, whichever house that belongs to. Without a house on the
                // plan it stays empty. The caller uses it for the file name.
                fileLetter = FloorLitera(env, n);
                if (fileLetter != entry->Letter)
                    continue;
                ++(IsUndergroundWord(FloorEtazh(env, n)) ? under : above);
                if (roomsFailed)
                    continue;
                engine::RecordsetPtr rooms;
                try {
                    rooms = QueryProject(env, QStringLiteral("room_") + n, QString(),
                                         QStringLiteral("order by room_number"));
                } catch (const std::exception& e) {
                    // The pass goes on; the run ends after it.
                    roomsFailed = true;
                    // The failure is stored in the messages instead of being thrown, which would
                    // leave the remaining houses without rows.
                    run.Messages()[2] = QueryErrorText();
                    run.Messages()[3] = QString::fromUtf8(e.what());
                    continue;
                }
                if (rooms->RecordCount() == 0)
                    continue;
                for (const project::LETTERREC& room : env.BuildRoomOrder(*rooms)) {
                    rooms->MoveTo(room.Number);
                    // Rooms of the uncounted type are left out of the house's area.
                    if (env.DictValue(Text(*rooms, "square_type"), QStringLiteral("roomtype")) !=
                        UncountedRoomType())
                        area += NumberOrZero(Text(*rooms, "area_user"));
                }
            }
            const engine::RecordsetPtr amenity = Amenity(env, rs);
            // A missing storey count is shown as a dash: two floors above the ground and none
            // below give "2" and "-".
            auto count = [&](int col, int n) {
                if (n == 0)
                    run.WriteText(r, col, QStringLiteral("-"));
                else
                    run.WriteNumber(r, col, n);
            };
            run.WriteText(r, 2, Text(rs, "letter"));
            run.WriteText(r, 3, Text(rs, "obj_name"));
            run.WriteText(r, 4, Text(rs, "field3"));
            count(5, above);
            count(6, under);
            run.WriteNumber(r, 7, area);
            run.WriteQuantity(r, 8, Text(rs, "area_user"));
            run.WriteQuantity(r, 9, Text(rs, "volume"));
            run.WriteText(r, 10, AmenityText(amenity, "steny"));
            run.WriteText(r, 11, AmenityText(amenity, "fundament"));
            run.WriteText(r, 12, Text(rs, "field1"));
            run.WriteText(r, 13, Text(rs, "field7"));
            run.WriteText(r, 14, Text(rs, "field5"));
            ++r;
            if (!run.RowStep())
                break;
        }
    });
    return !run.ShouldEnd();
}

bool LinearNetworks(CalcRun& run, SitePlanObjects& objects, const PassportHeader& header)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(QStringLiteral("Заполнение инженерных сетей..."));
    if (!run.SelectSheet(3))
        return false;
    if (objects.Entries.empty())
        return true;
    // Every listed object steps the gauge; the rows are those of this sheet's kind.
    const auto listed = ListedEntries(objects, nullptr);
    const auto lines = ListedEntries(objects, IsLine);
    env.SetGauge(static_cast<int>(listed.size()), 0);
    run.Guarded(FillErrorText(), [&] {
        // Room is made for the lines only, the kind that gets rows on this sheet.
        MakeDataRows(run, 18, static_cast<int>(lines.size()));
        engine::Recordset& rs = *objects.Records;
        int r = 18;
        for (const project::LETTERREC* entry : listed) {
            if (!IsLine(entry->Spare)) {
                if (!run.RowStep())
                    break;
                continue;
            }
            rs.MoveTo(entry->Number);
            const engine::RecordsetPtr amenity = Amenity(env, rs);
            QString location;
            if (amenity) {
                // The start and the end of the line are joined by " - " and the loose separators
                // trimmed off: with only a start "A", the text "A - " becomes "A". With both empty
                // nothing remains, and the object's address stands in. Without an amenity record
                // the cell stays empty.
                location =
                    common::TrimCharset(AmenityText(amenity, "field3") + QStringLiteral(" - ") +
                                            AmenityText(amenity, "field4"),
                                        QStringLiteral(" -"));
                if (location.isEmpty())
                    location = ShortAddress(header);
            }
            const QString length = Text(rs, "area_user");
            const QString laying = Text(rs, "land_type");
            run.WriteText(r, 2, Text(rs, "letter"));
            run.WriteText(r, 3, Text(rs, "obj_name"));
            run.WriteText(r, 4, Text(rs, "field3"));
            run.WriteText(r, 5, location);
            run.WriteText(r, 7, Text(rs, "field1"));
            run.WriteText(r, 8, AmenityText(amenity, "steny"));
            run.WriteQuantity(r, 9, AmenityText(amenity, "field2"));
            run.WriteQuantity(r, 10, length);
            // The whole length goes to the column of its laying and the other column gets a dash.
            // With any other laying neither column is written.
            if (laying == kAerial) {
                run.WriteQuantity(r, 11, length);
                run.WriteText(r, 12, QStringLiteral("-"));
            } else if (laying == kUnderground) {
                run.WriteText(r, 11, QStringLiteral("-"));
                run.WriteQuantity(r, 12, length);
            }
            run.WriteText(r, 13, AmenityText(amenity, "field5"));
            run.WriteQuantity(r, 14, AmenityText(amenity, "field6"));
            run.WriteText(r, 15, Text(rs, "field7"));
            run.WriteText(r, 16, Text(rs, "field5"));
            ++r;
            if (!run.RowStep())
                break;
        }
    });
    return !run.ShouldEnd();
}

void LinearBody(CalcRun& run)
{
    PassportRun p = StartPassportRun(run.Env());
    // Empty until the floor plan sets it. The document gets a name at once all the same, so that a
    // run that ends early has one.
    QString fileLetter;
    run.SetDocumentName(PassportFileName(run.Env(), fileLetter));
    if (!run.SitePlanFloor().isEmpty()) {
        SitePlanObjects objects;
        if (!QueryObjects(run, objects) || !LinearGeneral(run, objects))
            return;
        const bool planned = LinearFloorPlan(run, objects, fileLetter);
        // Named again before the result is checked, so that the letter found also counts when the
        // floor plan failed.
        run.SetDocumentName(PassportFileName(run.Env(), fileLetter));
        if (!planned || !LinearNetworks(run, objects, p.Header))
            return;
    }
    const std::vector<NamedCellSet> sets = {
        {0, TitleNames()},
        {2, Names({"ПРОЕКТН_ОРГАН1", "РУКОВОДИТЕЛЬ1", "АДРЕС1"})},
        {3, Names({"ПРОЕКТН_ОРГАН5", "РУКОВОДИТЕЛЬ5", "АДРЕС5"})},
        {4, Names({"СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3"})},
    };
    if (!WriteNamedCellSets(run, p, sets) || run.HasError())
        return;
    SavePassportDocument(run, fileLetter);
}

// --- the power line passport ---------------------------------------------------------------

// The attribute list of one object; general: the material under "Основной_материал".
common::TDinListItem Attributes(ReportEnvironment& env, const engine::Recordset& rs,
                                const QString& level, bool general)
{
    common::TDinListItem list;
    // The left side is the key the sheet writers ask for through V, the right side the field. A
    // key changed here must be changed in the writers too.
    const std::pair<const char*, const char*> own[] = {
        {"Литера", "letter"},        {"Название", "obj_name"},  {"Протяженость_м", "area_user"},
        {"Пролегание", "land_type"}, {"Год", "field1"},         {"Износ", "field2"},
        {"Назначение", "field3"},    {"Фактическое", "field4"}, {"Инвномер", "field5"},
    };
    for (const auto& [key, field] : own)
        common::AddListItem(list, QString::fromUtf8(key), Text(rs, field));
    const engine::RecordsetPtr amenity = Amenity(env, rs);
    if (!amenity)
        return list;
    try {
        common::AddListItem(
            list, general ? QStringLiteral("Основной_материал") : QStringLiteral("Материал"),
            Text(*amenity, "steny"));
        // Objects that are not lines stop at the material; the network keys below are added for
        // lines, and the second batch for power lines alone.
        if (!IsLine(level))
            return list;
        const std::pair<const char*, const char*> line[] = {
            {"Напряжение", "field2"},      {"Номер_учетного", "field20"},
            {"Начало_учетного", "field3"}, {"Конец_учетного", "field4"},
            {"Опоры_материал", "field5"},  {"Опоры_шт", "field6"},
            {"Кабели_марка", "field7"},    {"Глубина_залегания", "field8"},
        };
        for (const auto& [key, field] : line)
            common::AddListItem(list, QString::fromUtf8(key), Text(*amenity, field));
        if (level != kPowerLine)
            return list;
        const std::pair<const char*, const char*> power[] = {
            {"Кабели_м", "field9"},
            {"Провода_материал", "field10"},
            {"Провода_м", "field11"},
            {"Кронштейны_материал", "field12"},
            {"Кронштейны_шт", "field13"},
            {"Светильники_материал", "field14"},
            {"Светильники_шт", "field15"},
            {"Дорожное_покрытие_вид", "field16"},
            {"Дорожное_покрытие_квм", "field17"},
        };
        for (const auto& [key, field] : power)
            common::AddListItem(list, QString::fromUtf8(key), Text(*amenity, field));
    } catch (const std::exception&) {
        // The keys read before the failure stay; the others are empty.
    }
    return list;
}

// A short form for the many lookups below; the keys are Cyrillic, hence UTF-8.
QString V(const common::TDinListItem& list, const char* key)
{
    return common::ListItemValue(list, QString::fromUtf8(key));
}

// The metres of a key in kilometres, read as every report reads a typed number; empty for
// an empty value.
QString Km(const common::TDinListItem& list, const char* key)
{
    // 1250 metres give 1.25. An empty value stays empty instead of becoming 0, which lets
    // PowerGeneralCells skip its group.
    const QString metres = V(list, key);
    return metres.isEmpty() ? QString() : common::FloatToStr(NumberOrZero(metres) / 1000.0);
}

// One group of rows on the general sheets: a total row and, under it, a row for each kind the
// total can fall into.
struct Group {
    int Sheet;
    // The key whose value fills the group; when it is empty the group is not written.
    const char* Trigger;
    bool InKm;
    // The total row. PowerGeneralCells also recognises the length group by 25 and the cables by
    // 22, so these two numbers can't be moved here alone.
    int First;
    const char* MaterialKey; // null: the length group or the cables
    // In the order of the template's rows, since the position in the list gives the row.
    QStringList Materials;
};

// The groups of sheet 1 must stand before those of sheet 2, because the writer changes sheet once
// and does not go back.
const std::vector<Group>& Groups()
{
    static const std::vector<Group> groups = {
        {1, "Протяженость_м", true, 25, nullptr, {}},
        {1, "Опоры_шт", false, 31, "Опоры_материал",
         Names({"деревянные на деревянных приставках", "деревянные с ж/б приставками",
                "железнобетонные", "троссовые подвесы", "эстакада"})},
        {2, "Провода_м", true, 4, "Провода_материал",
         Names({"медные", "алюминиевые", "сталеалюминиевые", "стальные"})},
        {2, "Кронштейны_шт", false, 10, "Кронштейны_материал",
         Names({"железнобетонные", "металлические"})},
        {2, "Светильники_шт", false, 14, "Светильники_материал",
         Names({"светильники с лампами накаливания", "светильники с ртутными лампами",
                "светильники со светодиодными лампами", "светильники с люминисцентными лампами",
                "прожекторы", "плафон антивандальный"})},
        {2, "Кабели_м", true, 22, nullptr, {}},
        {2, "Дорожное_покрытие_квм", false, 35, "Дорожное_покрытие_вид",
         Names({"асфальтобетонные", "булыжные", "тротуары"})},
    };
    return groups;
}

void PowerGeneralCells(CalcRun& run, const common::TDinListItem& a)
{
    // These cells belong to sheet 1, which the caller must have selected.
    run.WriteText(17, 2, V(a, "Название") + QStringLiteral(", Литера ") + V(a, "Литера"));
    run.WriteText(18, 6, V(a, "Назначение"));
    run.WriteText(19, 10, V(a, "Год"));
    run.WriteText(20, 10, V(a, "Инвномер"));
    run.WriteText(24, 6, V(a, "Название"));
    const double voltage = NumberOrZero(V(a, "Напряжение"));
    for (const Group& g : Groups()) {
        // Changes to sheet 2 at its first group and stays there; later groups find it current
        // already.
        if (g.Sheet == 2 && run.CurrentSheet() != 2 && !run.SelectSheet(2))
            return;
        const QString value = g.InKm ? Km(a, g.Trigger) : V(a, g.Trigger);
        if (value.isEmpty())
            continue;
        // The breakdown row comes from the laying and voltage for the length, is fixed at 23 for
        // the cables, and comes from the material for the other groups.
        int breakdown = g.First;
        if (g.First == 25)
            breakdown = LengthBreakdownRow(V(a, "Пролегание"), voltage);
        else if (g.First == 22)
            breakdown = 23;
        else
            breakdown = MaterialBreakdownRow(g.First, V(a, g.MaterialKey), g.Materials);
        run.WriteText(g.First, 2, V(a, "Литера"));
        run.WriteText(g.First, 4, V(a, "Номер_учетного"));
        run.WriteQuantity(g.First, 18, value);
        // The same value goes into the total row and its breakdown row. When no kind matched, both
        // are the same row and the cell is simply written again.
        run.WriteQuantity(breakdown, 18, value);
        if (g.First == 22) {
            run.WriteText(23, 6,
                          QStringLiteral("а) марки _") + V(a, "Кабели_марка") +
                              QStringLiteral("_ напряжением _") + V(a, "Напряжение") +
                              QStringLiteral("_Кв"));
            run.WriteText(23, 21,
                          QStringLiteral("Глубина заложения ") + V(a, "Глубина_залегания") +
                              QStringLiteral(" м."));
        }
    }
}

constexpr int kObjectFirst = 5;
// The template holds two tables of nine rows, 5 to 13 and 14 to 22, on each of the two sheets
// ObjectTable fills.
constexpr int kObjectRows = 9;

void ExplicationRows(CalcRun& run, int r, int second, const common::TDinListItem& a)
{
    const QString laying = V(a, "Пролегание");
    run.WriteText(r, 2, V(a, "Литера"));
    run.WriteText(r, 3, V(a, "Номер_учетного"));
    run.WriteText(r, 4, V(a, "Начало_учетного"));
    run.WriteText(r, 8, V(a, "Конец_учетного"));
    run.WriteQuantity(r, 12, Km(a, "Протяженость_м"));
    // An underground line shows its cables, an aerial one its wires; with another laying columns
    // 15 and 18 are left as they are.
    if (laying == kUnderground) {
        run.WriteQuantity(r, 15, Km(a, "Кабели_м"));
        run.WriteText(r, 18, V(a, "Кабели_марка"));
    } else if (laying == kAerial) {
        run.WriteQuantity(r, 15, Km(a, "Провода_м"));
        run.WriteText(r, 18, V(a, "Провода_материал"));
    }
    run.WriteText(second, 2, V(a, "Литера"));
    run.WriteText(second, 3, V(a, "Номер_учетного"));
    run.WriteText(second, 4, V(a, "Название"));
    run.WriteText(second, 8, V(a, "Материал"));
    run.WriteQuantity(second, 10, V(a, "Напряжение"));
    run.WriteQuantity(second, 12, Km(a, "Протяженость_м"));
    // The age in whole years, worked out from the year of construction when the report is made.
    run.WriteQuantity(second, 15, AgeText(V(a, "Год")));
    run.WriteText(second, 21, V(a, "Износ"));
}

void NetworkRows(CalcRun& run, int r, int second, const common::TDinListItem& a,
                 const QString& inventoryDate)
{
    // Quantities (kilovolts, kilometres, metres, square metres, pieces) go in as numbers.
    const std::tuple<int, QString, bool> first[] = {
        {2, inventoryDate, false},
        {4, V(a, "Литера"), false},
        {5, V(a, "Номер_учетного"), false},
        {6, V(a, "Название"), false},
        {9, V(a, "Год"), false},
        {10, V(a, "Напряжение"), true},
        {11, V(a, "Начало_учетного"), false},
        {13, V(a, "Провода_материал"), false},
        {15, Km(a, "Провода_м"), true},
        {16, V(a, "Кабели_марка"), false},
        {18, V(a, "Глубина_залегания"), true},
        {19, Km(a, "Кабели_м"), true},
        {20, V(a, "Дорожное_покрытие_вид"), false},
        {22, V(a, "Дорожное_покрытие_квм"), true},
    };
    const std::tuple<int, QString, bool> next[] = {
        {3, V(a, "Опоры_материал"), false},
        {5, V(a, "Опоры_шт"), true},
        {6, V(a, "Кронштейны_материал"), false},
        {8, V(a, "Кронштейны_шт"), true},
        {9, V(a, "Светильники_материал"), false},
        {11, V(a, "Светильники_шт"), true},
        {19, V(a, "Износ"), false},
    };
    // The span lets one writer take both arrays, though their lengths differ. The flag decides
    // between a number and a text cell, so a code such as the account number keeps its exact form.
    auto write = [&](int row, std::span<const std::tuple<int, QString, bool>> cells) {
        for (const auto& [col, text, quantity] : cells)
            quantity ? run.WriteQuantity(row, col, text) : run.WriteText(row, col, text);
    };
    write(r, first);
    write(second, next);
}

// The rows of every reported object on one sheet: r = 5 + i and the second table's row.
bool ObjectTable(CalcRun& run, SitePlanObjects& objects, const QString& stageText, int sheet,
                 const std::function<void(int, int, const common::TDinListItem&)>& rows)
{
    ReportEnvironment& env = run.Env();
    run.StartBlock(stageText);
    env.SetGauge(static_cast<int>(objects.Entries.size()), 0);
    if (!run.SelectSheet(sheet))
        return false;
    const auto listed = ListedEntries(objects, nullptr);
    run.Guarded(FillErrorText(), [&] {
        // Both tables grow by the objects past their nine, so neither overwrites the other.
        const int extra = std::max(0, static_cast<int>(listed.size()) - kObjectRows);
        // Same scheme as in LinearGeneral: eleven objects give extra = 2, so two rows go in at row
        // 14 and the second table starts at 16. Its own two go in at row 25, and it ends at 26.
        InsertRows(run, kObjectFirst + kObjectRows, extra);
        const int second = kObjectFirst + kObjectRows + extra;
        InsertRows(run, second + kObjectRows, extra);
        engine::Recordset& rs = *objects.Records;
        for (int i = 0; i < static_cast<int>(listed.size()); ++i) {
            rs.MoveTo(listed[i]->Number);
            // The list is read once for each object and serves both of its rows, so the two tables
            // stay in step.
            rows(kObjectFirst + i, second + i, Attributes(env, rs, listed[i]->Spare, false));
            if (!run.RowStep())
                break;
        }
    });
    return !run.ShouldEnd();
}

void PowerLineBody(CalcRun& run)
{
    ReportEnvironment& env = run.Env();
    PassportRun p = StartPassportRun(env);
    run.SetDocumentName(PassportFileName(env, QString()));
    const QString noPowerLine = QStringLiteral("Нет объекта ЛЭП");
    // Without a site plan there is no power line either: nothing to save.
    if (run.SitePlanFloor().isEmpty()) {
        // The notice goes into the messages and the body returns before any save.
        run.Messages()[0] = noPowerLine;
        return;
    }
    SitePlanObjects objects;
    if (!QueryObjects(run, objects))
        return;
    // With several power lines the last one in letter order is taken for the general sheets; the
    // tables after them show all listed objects.
    const project::LETTERREC* selected = nullptr;
    for (const project::LETTERREC& entry : objects.Entries)
        if (entry.Spare == kPowerLine)
            selected = &entry;
    if (!selected) {
        run.Messages()[0] = noPowerLine;
        return;
    }

    run.StartBlock(QStringLiteral("Заполнение общих сведений..."));
    // Sheet 2 is tried first so that a missing one ends the run before anything is written; sheet
    // 1 comes second because the general cells start on it.
    if (!run.SelectSheet(2) || !run.SelectSheet(1))
        return;
    engine::Recordset& rs = *objects.Records;
    rs.MoveTo(selected->Number);
    // An unlisted power line leaves the general cells as they are, but the tables of the listed
    // objects are still filled.
    if (Listed(rs)) {
        const common::TDinListItem a = Attributes(env, rs, kPowerLine, true);
        if (!run.Guarded(FillErrorText(), [&] { PowerGeneralCells(run, a); }) || run.ShouldEnd())
            return;
    }
    if (!ObjectTable(run, objects, QStringLiteral("Заполнение экспликации..."), 3,
                     [&](int r, int second, const common::TDinListItem& a) {
                         ExplicationRows(run, r, second, a);
                     }))
        return;
    if (!ObjectTable(run, objects, QStringLiteral("Заполнение стоимости сети..."), 4,
                     [&](int r, int second, const common::TDinListItem& a) {
                         NetworkRows(run, r, second, a, p.Header.InventoryDate);
                     }))
        return;
    const std::vector<NamedCellSet> sets = {
        {0, TitleNames()},
        {5, Names({"ПРОЕКТН_ОРГАН5", "РУКОВОДИТЕЛЬ5", "АДРЕС5"})},
        {6, Names({"СОСТАВЛЕН3", "ПОДГОТОВИЛ3", "ПРОВЕРИЛ3", "РУКОВОДИТЕЛЬ3"})},
    };
    if (!WriteNamedCellSets(run, p, sets) || run.HasError())
        return;
    SavePassportDocument(run, QString());
}

// The part both passports share. The sheet count is needed only for the message about an
// unsuitable document.
void RunPassport(ReportEnvironment& env, office::TOpenOffice& document, common::TMessages& messages,
                 int sheets, void (*body)(CalcRun&))
{
    auto* calc = dynamic_cast<office::TOOCalc*>(&document);
    if (!calc) {
        messages[2] = SheetErrorText();
        messages[3] = CheckSpreadsheet(document, sheets);
        return;
    }
    CalcRun run(env, *calc, messages);
    run.StartRun(stage::Start());
    body(run);
    run.EndRun();
}

} // namespace

// The total row 25 is also the answer when there is no voltage or the laying is unknown. Otherwise
// the laying picks a pair of rows and 10 splits it: an aerial line of 6 goes to row 26 and one of
// 10 to row 27, an underground one to 28 and 29.
int LengthBreakdownRow(const QString& laying, double voltage)
{
    if (voltage <= 0)
        return 25;
    if (laying == kAerial)
        return voltage < 10 ? 26 : 27;
    if (laying == kUnderground)
        return voltage < 10 ? 28 : 29;
    return 25;
}

// For supports the first row is 31, and "железнобетонные" stands third in the list, at index 2,
// which gives row 34. A material not in the list gives the total row itself.
int MaterialBreakdownRow(int first, const QString& material, const QStringList& materials)
{
    const int at = static_cast<int>(materials.indexOf(material));
    return at < 0 ? first : first + 1 + at;
}

// Counts from 1 January of the year and drops the fraction: 1990 seen on 1 July 2020 is 11139
// days, or 30.5 years, shown as 30. A year that doesn't make a date gives an empty text.
QString AgeText(const QString& year, const QDateTime& now)
{
    const std::optional<QDate> date = common::TryStrToDate(QStringLiteral("01.01.") + year);
    if (!date)
        return QString();
    const double days = std::abs(QDateTime(*date, QTime(0, 0)).secsTo(now) / 86400.0);
    return QString::number(static_cast<long long>(days / 365.25));
}

QString ShortAddress(const PassportHeader& header)
{
    // Works on a copy, so the caller's header keeps its region.
    PassportHeader h = header;
    h.Oblast.clear();
    // Cuts the lead-in by its length, without checking it, so this text must match the one
    // AddressText begins with.
    return AddressText(h).mid(QStringLiteral("Адрес объекта: ").size());
}

void FillPassportLinear(ReportEnvironment& env, office::TOpenOffice& document,
                        common::TMessages& messages)
{
    RunPassport(env, document, messages, kLinearPassportSheets, LinearBody);
}

void FillPassportPowerLine(ReportEnvironment& env, office::TOpenOffice& document,
                           common::TMessages& messages)
{
    RunPassport(env, document, messages, kPowerLinePassportSheets, PowerLineBody);
}

// The first callback keeps a reference to env, which must live as long as the filler.
ReportFiller PassportLinearFiller(ReportEnvironment& env)
{
    return ReportFiller{
        [&env](office::TOpenOffice& d, common::TMessages& m) { FillPassportLinear(env, d, m); },
        [](office::TOpenOffice& d) { return CheckSpreadsheet(d, kLinearPassportSheets); }};
}

ReportFiller PassportPowerLineFiller(ReportEnvironment& env)
{
    return ReportFiller{
        [&env](office::TOpenOffice& d, common::TMessages& m) { FillPassportPowerLine(env, d, m); },
        [](office::TOpenOffice& d) { return CheckSpreadsheet(d, kPowerLinePassportSheets); }};
}

} // namespace reports
