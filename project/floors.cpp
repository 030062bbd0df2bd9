/*
 * Converts floors between records, the LAYER_<n> sections of the project .dat and the captions a
 * user picks from. One table of the special floors drives the conversions: in memory Etazh holds a
 * special floor's caption, while WriteFloorSection stores a shorter word that ReadFloorSection
 * turns back. LoadFloorList ties the parts together: it adds default sections for wall datasets
 * that have none and then reads the sections, so loading can itself change the .dat. A floor is
 * identified by IndexSloya, kept as text, or by its computed caption, and lookups compare those
 * strings exactly.
 */
#include "project/floors.h"

#include "common/ini_file.h"
#include "common/text_routines.h"
#include "project/action_names.h"
#include "project/project_datasets.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace project {
namespace {

// The row order counts as much as the values: ChooserOrder and SpecialInsertPosition walk the
// table from the top, so it fixes the order in the chooser. caption and storedWord are matched
// exactly against records and files; after a change of wording, existing sections would be read as
// ordinary floors.
constexpr SpecialFloorInfo kSpecialFloors[] = {
    {kSiteFloor, "межевой план", "абрис", ACT_ABRIS_ADD, "Добавить межевой план",
     "Слой межевой уже существует."},
    {kPrint1Floor, "план для печати 1", "для архитектуры", ACT_ARCHI_ADD,
     "Добавить план для печати 1", "Слой печати 1 уже существует."},
    {kPrint2Floor, "план для печати 2", "сводный", ACT_SVODNIY_ADD, "Добавить план для печати 2",
     "Слой печати 2 уже существует."},
};

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The number of a "LAYER_<n>" section, -1 when the name is no floor section.
int SectionNumber(const QString& section)
{
    static const QString prefix = QStringLiteral("LAYER_");
    if (!section.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    const QString digits = section.mid(prefix.size());
    // At most two digits keeps the number within 0..99, so toInt cannot overflow. LAYER_7 gives 7,
    // while LAYER_, LAYER_120 and LAYER_-1 give -1.
    if (digits.isEmpty() || digits.size() > 2 || !common::IsIntegerText(digits) ||
        digits.startsWith(QLatin1Char('-')))
        return -1;
    const int n = digits.toInt();
    // "LAYER_05" would never be found again under LAYER_5.
    if (QString::number(n) != digits)
        return -1;
    return n;
}

} // namespace

std::span<const SpecialFloorInfo> SpecialFloors()
{
    return kSpecialFloors;
}

const SpecialFloorInfo* SpecialFloorByCaption(const QString& caption)
{
    for (const SpecialFloorInfo& s : kSpecialFloors)
        if (caption == U(s.caption))
            return &s;
    return nullptr;
}

const SpecialFloorInfo* SpecialFloorByNumber(int number)
{
    for (const SpecialFloorInfo& s : kSpecialFloors)
        if (s.number == number)
            return &s;
    return nullptr;
}

// A range test instead of a table search: it holds because the special numbers are the unbroken
// run 97..99. A special floor numbered outside that run would need this test changed along with
// the table.
bool IsSpecialFloorNumber(int number)
{
    return number >= kPrint2Floor && number <= kSiteFloor;
}

bool IsSpecialCaption(const QString& caption)
{
    return SpecialFloorByCaption(caption) != nullptr;
}

// A section that already holds the full caption, as DefaultSectionKeys writes it, matches no
// stored word and passes through unchanged, so both spellings end as the same caption in memory.
QString CaptionFromStoredEtazh(const QString& etazh)
{
    for (const SpecialFloorInfo& s : kSpecialFloors)
        if (etazh == U(s.storedWord))
            return U(s.caption);
    return etazh;
}

// The inverse of CaptionFromStoredEtazh for special floors. A section that was read with the long
// caption therefore gets the short word the next time WriteFloorSection saves it.
QString StoredEtazh(const QString& etazh)
{
    if (const SpecialFloorInfo* s = SpecialFloorByCaption(etazh))
        return U(s->storedWord);
    return etazh;
}

const QStringList& FloorKindWords()
{
    static const QStringList words = {U("подвал"),   U("полуподвал"), U("цоколь"),
                                      U("мансарда"), U("мезонин"),    U("технический")};
    return words;
}

QString FloorCaption(const FLOORREC& floor)
{
    if (IsSpecialCaption(floor.Etazh))
        return floor.Etazh;
    QString caption;
    // Letter А, Etazh 2 and flat 5 give "А; 2-й этаж; 5 кв"; with Etazh "подвал" the middle part
    // is just "подвал".
    if (common::IsIntegerText(floor.Etazh))
        caption = floor.Litera + QStringLiteral("; ") + floor.Etazh + U("-й этаж; ") +
                  floor.Kvartira + U(" кв");
    else
        caption = floor.Litera + QStringLiteral("; ") + floor.Etazh + QStringLiteral("; ") +
                  floor.Kvartira + U(" кв");
    // With an empty flat the text so far is "А; 2-й этаж;  кв", with two spaces before "кв";
    // cutting exactly that tail leaves "А; 2-й этаж". If the separators or the suffix above
    // change, this pattern must change with them.
    return common::ReplaceAll(caption, U(";  кв"), QString());
}

bool IsSpecialFloorRecord(const FLOORREC& floor)
{
    return IsSpecialCaption(floor.Etazh);
}

int CountOrdinaryFloors(const std::vector<FLOORREC>& floors)
{
    return static_cast<int>(std::count_if(
        floors.begin(), floors.end(), [](const FLOORREC& f) { return !IsSpecialFloorRecord(f); }));
}

QString FloorNumberOfCaption(const std::vector<FLOORREC>& floors, const QString& caption)
{
    for (const FLOORREC& f : floors)
        if (FloorCaption(f) == caption)
            return f.IndexSloya;
    return {};
}

// The comparison is on text, so a record holding "05" is not found under 5. The result points into
// the caller's vector and is invalid once that vector reallocates or is destroyed.
const FLOORREC* FindFloor(const std::vector<FLOORREC>& floors, int number)
{
    const QString n = QString::number(number);
    for (const FLOORREC& f : floors)
        if (f.IndexSloya == n)
            return &f;
    return nullptr;
}

int NextFreeFloorIndex(const std::vector<FLOORREC>& floors)
{
    if (floors.empty())
        return 1;
    std::set<QString> used;
    for (const FLOORREC& f : floors)
        used.insert(f.IndexSloya);
    // With 1, 2 and 4 taken the answer is 3. Special floors also put their numbers into the set,
    // but the loop stops at 96 and so never hands out 97..99.
    for (int n = 1; n <= kLastOrdinaryFloor; ++n)
        if (!used.count(QString::number(n)))
            return n;
    // Two floors on one number would share their datasets.
    return used.count(QStringLiteral("0")) ? -1 : 0;
}

QString FloorLettersList(const std::vector<FLOORREC>& floors)
{
    QStringList letters;
    for (const FLOORREC& f : floors) {
        if (f.Litera.isEmpty())
            continue;
        const bool seen = std::any_of(letters.begin(), letters.end(), [&](const QString& l) {
            return l.compare(f.Litera, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            letters.append(f.Litera);
    }
    // The result for no letters is one space, so a caller cannot detect that case with isEmpty().
    if (letters.isEmpty())
        return QStringLiteral(" ");
    std::stable_sort(letters.begin(), letters.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return letters.join(QLatin1Char('|'));
}

// The pointers refer to elements of floors, so the vector must outlive the result and must not be
// changed while the result is in use.
std::vector<const FLOORREC*> ChooserOrder(const std::vector<FLOORREC>& floors)
{
    std::vector<const FLOORREC*> order;
    // The first record of each special caption is taken. A further record with the same caption
    // appears nowhere in the result, since the second pass accepts ordinary floors only.
    for (const SpecialFloorInfo& s : kSpecialFloors)
        for (const FLOORREC& f : floors)
            if (f.Etazh == U(s.caption)) {
                order.push_back(&f);
                break;
            }
    for (const FLOORREC& f : floors)
        if (!IsSpecialFloorRecord(f))
            order.push_back(&f);
    return order;
}

int SpecialInsertPosition(const QStringList& captions, int number)
{
    // After every special caption that comes before this one.
    int position = 0;
    // Missing special captions do not move the position: inserting 97 when only 99 is present, at
    // index 0, gives 1, and 99 itself gives 0. A number outside the table never breaks the loop
    // and lands behind the last special caption found.
    for (const SpecialFloorInfo& s : kSpecialFloors) {
        if (s.number == number)
            break;
        if (captions.contains(U(s.caption)))
            position = static_cast<int>(captions.indexOf(U(s.caption))) + 1;
    }
    return position;
}

// etazh must be the in-memory caption for a special floor. Given the stored word "абрис" instead,
// the record would count as ordinary and get the scale "100".
FLOORREC MakeFloorRecord(const QString& litera, const QString& etazhei, const QString& postroen,
                         const QString& etazh, const QString& kvartira, const QString& tip,
                         const QString& buildName, int number)
{
    FLOORREC f;
    f.Litera = litera;
    f.Etazhei = etazhei;
    f.Postroen = postroen;
    f.Etazh = etazh;
    f.Kvartira = kvartira;
    f.Tip = tip;
    f.BuildName = buildName;
    f.ScaleFix = IsSpecialCaption(etazh) ? QStringLiteral("500") : QStringLiteral("100");
    f.SpecColor = QStringLiteral("clBlack");
    f.IndexSloya = QString::number(number);
    return f;
}

QString FloorSectionName(int number)
{
    return QStringLiteral("LAYER_") + QString::number(number);
}

// WriteFloorSection and ReadFloorSection address these keys by position, 0 to 10. Inserting or
// moving a key here means shifting the indexes in both.
const QStringList& FloorSectionKeys()
{
    static const QStringList keys = {
        QStringLiteral("Litera"),    QStringLiteral("Etazhei"),   QStringLiteral("Postroen"),
        QStringLiteral("Etazh"),     QStringLiteral("Kvartira"),  QStringLiteral("Tip"),
        QStringLiteral("BuildName"), QStringLiteral("Comment"),   QStringLiteral("ScaleFix"),
        QStringLiteral("SpecColor"), QStringLiteral("IndexSloya")};
    return keys;
}

bool WriteFloorSection(const QString& datPath, const FLOORREC& f)
{
    const QStringList& k = FloorSectionKeys();
    const QList<QPair<QString, QString>> values = {
        {k[0], f.Litera},   {k[1], f.Etazhei},   {k[2], f.Postroen},   {k[3], StoredEtazh(f.Etazh)},
        {k[4], f.Kvartira}, {k[5], f.Tip},       {k[6], f.BuildName},  {k[7], f.Comment},
        {k[8], f.ScaleFix}, {k[9], f.SpecColor}, {k[10], f.IndexSloya}};
    bool ok = false;
    // The record's own IndexSloya chooses the section, so a text that is no number ends the call
    // before the file is touched.
    const int number = f.IndexSloya.toInt(&ok);
    if (!ok)
        return false;
    return common::IniWriteStrings(datPath, FloorSectionName(number), values);
}

FLOORREC ReadFloorSection(const QString& datPath, int number)
{
    const QString section = FloorSectionName(number);
    const QStringList& k = FloorSectionKeys();
    auto read = [&](int i) { return common::IniReadString(datPath, section, k[i]); };
    FLOORREC f;
    f.Litera = read(0);
    f.Etazhei = read(1);
    f.Postroen = read(2);
    f.Etazh = CaptionFromStoredEtazh(read(3));
    f.Kvartira = read(4);
    f.Tip = read(5);
    f.BuildName = read(6);
    f.Comment = read(7);
    f.ScaleFix = read(8);
    f.SpecColor = read(9);
    // This is the value from the file, which may differ from the number asked for; LoadFloorList
    // compares the two.
    f.IndexSloya = read(10);
    return f;
}

// ScaleFix and SpecColor are left out; FloorScaleFixOf and FloorSpecColorOf supply a value when
// the key is empty. Number 5 gets letter А, Etazh 5 and flat 1, number 0 gets "подвал", and 98
// gets its caption with letter, flat and Tip empty.
QList<QPair<QString, QString>> DefaultSectionKeys(int number)
{
    const bool special = IsSpecialFloorNumber(number);
    QString etazh = number == 0 ? U("подвал") : QString::number(number);
    if (const SpecialFloorInfo* s = SpecialFloorByNumber(number))
        etazh = U(s->caption);
    else if (special)
        etazh.clear();
    return {{QStringLiteral("Litera"), special ? QString() : U("А")},
            {QStringLiteral("Etazhei"), QString()},
            {QStringLiteral("Postroen"), QString()},
            {QStringLiteral("Etazh"), etazh},
            {QStringLiteral("Kvartira"), special ? QString() : QStringLiteral("1")},
            {QStringLiteral("Tip"), special ? QString() : QStringLiteral("0")},
            {QStringLiteral("IndexSloya"), QString::number(number)}};
}

QString FloorScaleFixOf(const QString& datPath, int number)
{
    const QString value =
        common::IniReadString(datPath, FloorSectionName(number), QStringLiteral("ScaleFix"));
    if (!value.isEmpty())
        return value;
    return IsSpecialFloorNumber(number) ? QStringLiteral("500") : QStringLiteral("100");
}

QString FloorSpecColorOf(const QString& datPath, int number)
{
    const QString value =
        common::IniReadString(datPath, FloorSectionName(number), QStringLiteral("SpecColor"));
    return value.isEmpty() ? QStringLiteral("clBlack") : value;
}

FloorListLoad LoadFloorList(engine::DataSource* kvz, const QString& datPath)
{
    FloorListLoad result;
    // Taken before step 1, whose writes to the same path could otherwise change the answer.
    result.datMissing = !QFileInfo::exists(datPath);

    // 1. A section for every wall layer that has none.
    std::set<int> withDatasets;
    if (kvz) {
        const engine::DatasetList list = kvz->Datasets();
        for (int i = 1; i <= list.Count(); ++i) {
            const engine::DatasetPtr d = list.Item(i);
            if (!d)
                continue;
            const QString name = d->Name();
            if (!name.contains(QLatin1String("main")))
                continue;
            // Everything after the first underscore: main_12 gives "12", while main_1_a gives
            // "1_a", which fails toInt and is passed over, as is a name without an underscore.
            const QString suffix = name.section(QLatin1Char('_'), 1);
            bool ok = false;
            const int n = suffix.toInt(&ok);
            if (!ok || n < 0 || n > kSiteFloor)
                continue;
            // Recorded whether or not the section exists, because step 2 uses the set to find
            // sections that have no wall dataset.
            withDatasets.insert(n);
            if (!common::IniSectionExists(datPath, FloorSectionName(n)))
                common::IniWriteStrings(datPath, FloorSectionName(n), DefaultSectionKeys(n));
        }
    }

    // 2. The floor sections in file order.
    std::set<int> seen;
    // The names are read after step 1 so that the sections just added are listed too.
    for (const QString& section : common::IniSectionNames(datPath)) {
        if (!section.startsWith(QLatin1String("LAYER_"), Qt::CaseInsensitive))
            continue;
        if (!common::IniSectionExists(datPath, section))
            continue;
        const int n = SectionNumber(section);
        if (n < 0) {
            result.problems << U("[%1]: номер слоя не распознан, раздел пропущен").arg(section);
            continue;
        }
        if (!seen.insert(n).second) {
            result.problems
                << U("[%1]: слой %2 описан повторно, раздел пропущен").arg(section).arg(n);
            continue;
        }
        FLOORREC f = ReadFloorSection(datPath, n);
        // The section name wins over the stored key. Both the record and the file are corrected,
        // since FindFloor and WriteFloorSection go by IndexSloya and would otherwise reach another
        // floor.
        if (f.IndexSloya != QString::number(n)) {
            result.problems
                << U("[%1]: номер слоя \"%2\" исправлен на %3").arg(section, f.IndexSloya).arg(n);
            f.IndexSloya = QString::number(n);
            common::IniWriteString(datPath, FloorSectionName(n), QStringLiteral("IndexSloya"),
                                   f.IndexSloya);
        }
        // Without a datasource nothing is known about datasets, so no floor is reported as lacking
        // them.
        if (kvz && !withDatasets.count(n))
            result.floorsWithoutDatasets.push_back(n);
        result.floors.push_back(std::move(f));
    }

    // 3. At least the base floor.
    if (result.floors.empty()) {
        FLOORREC f;
        f.Litera = U("А");
        f.Etazhei = QStringLiteral("1");
        f.Etazh = QStringLiteral("1");
        f.Kvartira = QStringLiteral("1");
        f.Tip = QStringLiteral("0");
        f.ScaleFix = QStringLiteral("100");
        f.SpecColor = QStringLiteral("clBlack");
        f.IndexSloya = QStringLiteral("1");
        result.floors.push_back(f);
    }
    return result;
}

// The caption is the unique key, not the number: a second "А; 2-й этаж; 5 кв" is refused even
// under a free number, while flat 6 passes. FloorNumberOfCaption returns the first match, so a
// duplicate caption would make the later floor unreachable through it.
QString CheckNewFloor(const std::vector<FLOORREC>& floors, const FLOORREC& floor)
{
    const QString caption = FloorCaption(floor);
    for (const FLOORREC& f : floors)
        if (FloorCaption(f) == caption)
            return U("Слой \"%1\" уже есть в проекте.").arg(caption);
    return {};
}

} // namespace project
